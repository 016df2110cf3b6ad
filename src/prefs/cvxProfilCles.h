#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The profile keys the profiles page shows and stores: which control carries each one, how a
// stored value is read into it, what it falls back to, and in which form it goes back. Also the
// small readings and names the page's commands share.
namespace cvxProfilCles {

// How the control carries the value.
enum class Sorte
{
    Champ,       // a text field: its text
    Legende,     // a button: its caption
    Coche,       // a check box: ticked
    IndiceLigne, // a pop-up: row index = value + decalage
    TagLigne,    // a pop-up: the row whose tag is the value, row decalage when none is
    Particuliere // loaded and stored by the page's own steps
};

// When the store writes the key.
enum class Stockage
{
    Toujours,
    MySQLSinonVide,  // the control for a MySQL profile, the empty text for a SQLite one
    SQLiteSinonVide, // the control for a SQLite profile, the empty text for a MySQL one
    SQLiteSeulement, // a MySQL profile leaves the stored value alone
    Jamais           // shown only
};

struct Cle
{
    const char* cle;
    const char* controle;
    Sorte sorte;
    int decalage;
    Stockage stockage;
};

// Every profile key the page touches, in the order a profile is loaded.
[[nodiscard]] const QList<Cle>& Table();

// One profile's values by key, taken from the store in one go and given back in one go. A key
// the profile lacks is absent and reads as "", false or 0, as in the store.
class Valeurs
{
public:
    [[nodiscard]] QVariant valeur(const char* cle) const { return m_parCle.value(QLatin1String(cle)); }
    [[nodiscard]] QString texte(const char* cle) const;
    [[nodiscard]] qint64 entier(const char* cle) const;
    void fixer(const char* cle, const QVariant& valeur) { m_parCle.insert(QLatin1String(cle), valeur); }
    [[nodiscard]] const QMap<QString, QVariant>& parCle() const { return m_parCle; }

private:
    QMap<QString, QVariant> m_parCle;
};

// The profile's values for every key of the table; nothing for a profile the store lacks. The
// empty name is the default profile, as in the store.
[[nodiscard]] Valeurs Lire(const QString& profil);
// Stores each key the value holds, and only those. False, storing nothing, when there is no such
// profile. Writing the file stays the caller's.
[[nodiscard]] bool Ecrire(const QString& profil, const Valeurs& valeurs);

// Whether the values name a SQLite file of the databases folder.
[[nodiscard]] bool BaseInterne(const Valeurs& valeurs);

// The row whose tag equals the value, letter case ignored; the last of several, repli when none.
[[nodiscard]] int LigneDuTag(const QStringList& tags, const QString& valeur, int repli);

// "base (n)" for the first n from 1 that no profile has.
[[nodiscard]] QString NomPropose(const QString& base, const std::function<bool(const QString&)>& existe);

// The port as typed: the number at the start of the text, 0 when there is none. Only 1 to 65535
// are ports: 0 would make the client library take its default port in silence.
[[nodiscard]] qint64 LirePort(const QString& texte);
[[nodiscard]] bool PortValide(qint64 port);
// A stored port for its field: a whole number, "0" when absent or not a number.
[[nodiscard]] QString TextePort(const QVariant& stocke);

// The publishing poster widths, in the pop-up's order, and the row a stored width selects (the
// fourth, "150", for any other width).
[[nodiscard]] const QList<qint64>& TaillesAffiches();
[[nodiscard]] int LigneTailleAffiches(const QList<qint64>& tailles, qint64 largeur);

// The rules of the too-wide-poster menu, in its order; a separator follows "ask" (0).
[[nodiscard]] const QList<qint64>& ReglesAffichesTropLarges();

// A search-source entry "language&&&name&&&site&&&code": its site identifier and its caption
// "name [CODE]".
[[nodiscard]] QString SiteDeLaSource(const QString& entree);
[[nodiscard]] QString LegendeDeLaSource(const QString& entree);
// The caption of the site button for a stored site; empty stored sites stand for DVDfr with a
// French interface and for English TMDb otherwise.
[[nodiscard]] QString LegendeSiteRecherche(const QString& stocke, const QString& langueInterface);

// Only web addresses go to the browser.
[[nodiscard]] bool AdresseWeb(const QString& texte);

// Whether the file lies directly in the folder, links resolved; false for a missing file.
[[nodiscard]] bool FichierDansDossier(const QString& fichier, const QString& dossier);

// Sends the database files of removed profiles to the trash, or deletes them when the trash cannot
// take them. Only a file lying in the databases folder is ever touched.
void JeterBases(const QStringList& fichiers, const QString& dossierBases);

} // namespace cvxProfilCles
