#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the preferences window decides without its widgets: the checks before saving, the global
// values it stores and in which order, and the texts and rows built from stored values.
namespace cvxPrefsRules {

// What the checks read from the window.
struct Saisie
{
    bool mysql = false;
    QString hote, port, base, utilisateur;
    bool sqlite = false;
    QString cheminBase;
    bool proxy = false;
    QString proxyURL, proxyPort;
};

// The decimal number at the start of a text; 0 when the text does not start with a digit.
[[nodiscard]] qint64 NombreEnTete(const QString& text);

// The messages of the failed checks, each followed by a carriage return; empty when all pass.
[[nodiscard]] QString Controles(const Saisie& saisie);

// The backup frequency menu: its rows, the row a stored number of days selects, and the number
// of days a row's text stands for.
[[nodiscard]] const QStringList& FrequenceLignes();
[[nodiscard]] int FrequenceLigne(qint64 jours);
[[nodiscard]] double FrequenceJours(const QString& ligne);

// The interface-language menu: "label (code)" with the code as tag, sorted by label.
struct Langue
{
    QString texte;
    QString code;
};
[[nodiscard]] QList<Langue> LanguesInterface(const QString& langueInterface);

// The TMDb languages: the row tags the list carries and the key a tag is stored under (empty for
// any other tag).
[[nodiscard]] const QStringList& CodesTMDb();
[[nodiscard]] QString CleTMDb(const QString& tag);

// The last-backup line: the stored date-time in the display date format, or "Never".
[[nodiscard]] QString TexteDerniereSauvegarde(const QString& stocke, const QString& formatDates);

// The caption of the large-poster button for its value: -1, 0 or a width.
[[nodiscard]] QString LegendeTailleMaxAffiches(qint64 reduction);

// The default profile the settings file names while the profile chosen on OK is tried: the stored
// one while it names a profile (the chosen one becomes the default once it has opened), else the
// chosen one, so that a default renamed or removed in the window never leaves the file on none.
[[nodiscard]] QString ProfilDefautAvantEssai(const QString& choisi);

// The global values the whole window stores on OK, read from its controls.
struct ValeursGenerales
{
    QString profilDefaut;
    bool verifierVersion = true;
    bool verifierVersionScripts = true;
    bool proxy = false;
    QString proxyURL;
    QString proxyPort;
    bool dvdfr = true;
    bool movieCovers = true;
    bool tmdb = true;
    QList<std::pair<QString, bool>> lignesTMDb; // row tag, ticked
    bool ouvrirMaximise = false;
    QString langue;
    bool sauvegardeAuto = true;
    QString frequence; // the selected row's text
};

// Stores the values in the settings store in the order the settings file expects them. An empty
// language keeps the stored one.
void EnregistrerValeursGenerales(const ValeursGenerales& valeurs);
// Only the data-source choices: DVDfr, MovieCovers, TMDb and its languages.
void EnregistrerSources(const ValeursGenerales& valeurs);

} // namespace cvxPrefsRules
