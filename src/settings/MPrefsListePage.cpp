/*
 * Translates between the variants that the settings store holds and the plain values shown on the
 * list settings page. Going in, LireReglage() checks stored types and gives up on the whole
 * setting when one doesn't fit; going out, EnregistrerReglage() makes the setting the default and
 * stores the values again, with column widths adapted to the number of columns. The remaining
 * functions prepare what the page offers: fields sorted by label, ticked and unticked rows, a free
 * name and an entry of the size menu.
 */
#include "MPrefsListePage.h"

#include "MPrefsListe.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace MPrefsListePage {
namespace {

// A list of texts, or nothing when the value holds something else.
std::optional<QStringList> texts(const QVariant& value)
{
    if (!value.isValid())
        return QStringList();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

const QStringList& ChampsProposes()
{
    static const QStringList champs{
        QStringLiteral("ID"),           QStringLiteral("TitreVF"),
        QStringLiteral("TitreVO"),      QStringLiteral("Genre"),
        QStringLiteral("Pays"),         QStringLiteral("Annee"),
        QStringLiteral("Duree"),        QStringLiteral("Note"),
        QStringLiteral("Synopsis"),     QStringLiteral("Acteurs"),
        QStringLiteral("Realisateurs"), QStringLiteral("Commentaires"),
        QStringLiteral("Support"),      QStringLiteral("NombreSupport"),
        QStringLiteral("Edition"),      QStringLiteral("Zone"),
        QStringLiteral("Langues"),      QStringLiteral("Audio"),
        QStringLiteral("SousTitres"),   QStringLiteral("Bonus"),
        QStringLiteral("EntreeType"),   QStringLiteral("EntreeSource"),
        QStringLiteral("EntreeDate"),   QStringLiteral("EntreePrix"),
        QStringLiteral("SortieType"),   QStringLiteral("SortieDestinataire"),
        QStringLiteral("SortieDate"),   QStringLiteral("SortiePrix"),
        QStringLiteral("Reference"),    QStringLiteral("BAChemin"),
        QStringLiteral("MediaChemin"),  QStringLiteral("Emprunteur"),
        QStringLiteral("DateEmprunt"),
    };
    return champs;
}

QStringList ColonnesParLibelle(const Libelle& libelle)
{
    QList<std::pair<QString, QString>> parLibelle; // label, key
    for (const QString& cle : ChampsProposes())
        parLibelle.append({libelle(cle), cle});
    std::sort(parLibelle.begin(), parLibelle.end(), [](const auto& a, const auto& b) {
        if (MPrefsListe::NameLess(a.first, b.first))
            return true;
        // Labels that compare equal both ways fall back to the key. std::sort is not stable, so
        // without this the order of two fields with the same label would be unspecified.
        return !MPrefsListe::NameLess(b.first, a.first) && a.second < b.second;
    });
    QStringList colonnes;
    for (const auto& [texte, cle] : parLibelle)
        colonnes.append(cle);
    return colonnes;
}

QList<Ligne> LignesChamps(const QStringList& colonnes, const QStringList& listeColonnes)
{
    QList<Ligne> lignes;
    for (const QString& cle : colonnes)
        lignes.append({cle, true});
    // With columns {Genre, ID} and offered fields {ID, Genre, Note}, the rows are Genre and ID
    // ticked, then Note unticked.
    const QSet<QString> cochees(colonnes.cbegin(), colonnes.cend());
    for (const QString& cle : listeColonnes) {
        if (!cochees.contains(cle))
            lignes.append({cle, false});
    }
    return lignes;
}

QString Largeurs(const QString& largeurs, qsizetype nombreColonnes)
{
    // "20,1*,1*" has two commas, so three widths, which fits two columns. The empty text is
    // counted as 0 because the comma rule would give it 1 and make it pass for a setting without
    // columns.
    const qsizetype champs = largeurs.isEmpty() ? 0 : largeurs.count(QLatin1Char(',')) + 1;
    if (champs == nombreColonnes + 1)
        return largeurs;
    QString nouvelles = QStringLiteral("20");
    for (qsizetype i = 0; i < nombreColonnes; ++i)
        nouvelles += QStringLiteral(",1*");
    return nouvelles;
}

QString NomNouveauReglage(const QString& base)
{
    for (int k = 1;; ++k) {
        const QString nom = base + QStringLiteral(" (") + QString::number(k) + QLatin1Char(')');
        if (!MPrefsListe::PrefsListeSettingExists(nom))
            return nom;
    }
}

int IndexTaille(double taille)
{
    // NaN and infinity go to the first entry; converting NaN to int would be undefined.
    if (!std::isfinite(taille))
        return 0;
    // Clamped before the conversion so that a huge value can't overflow int: 12.5 rounds to 13 and
    // gives entry 4, 40 becomes 14 and gives entry 5.
    const double plusProche = std::clamp(std::round(taille), double(kTailleMin), double(kTailleMax));
    return int(plusProche) - kTailleMin;
}

std::optional<Valeurs> LireReglage(const QString& nom)
{
    using namespace MPrefsListe;
    if (!PrefsListeSettingExists(nom))
        return std::nullopt;
    Valeurs valeurs;
    const auto colonnes = texts(PrefsListeGetSettingValue(Cle::kColonnes, nom));
    if (!colonnes)
        return std::nullopt;
    valeurs.colonnes = *colonnes;

    const QVariant police = PrefsListeGetSettingValue(Cle::kPolice, nom);
    if (police.isValid() && police.typeId() != QMetaType::QString)
        return std::nullopt;
    valeurs.police = police.toString();

    bool nombre = false;
    const double taille = PrefsListeGetSettingValue(Cle::kTaille, nom).toDouble(&nombre);
    if (!nombre)
        return std::nullopt;
    valeurs.taille = kTailleMin + IndexTaille(taille);

    const QVariant note = PrefsListeGetSettingValue(Cle::kNoteGraphique, nom);
    // Unlike the font, which may be absent, this flag has to be there: an invalid variant is not a
    // Bool and ends the reading.
    if (note.typeId() != QMetaType::Bool)
        return std::nullopt;
    valeurs.noteGraphique = note.toBool();

    valeurs.horizontal = PrefsListeGetSettingValue(Cle::kOrientation, nom).toString() == kHorizontal;
    return valeurs;
}

void EnregistrerReglage(const QString& nom, const Valeurs& valeurs)
{
    using namespace MPrefsListe;
    PrefsListeSetDefautSettingName(nom);
    PrefsListeSetSettingValue(Cle::kPolice, valeurs.police, nom);
    PrefsListeSetSettingValue(Cle::kTaille, valeurs.taille, nom);
    PrefsListeSetSettingValue(Cle::kNoteGraphique, valeurs.noteGraphique, nom);
    PrefsListeSetSettingValue(Cle::kNomReglage, nom, nom);
    PrefsListeSetSettingValue(Cle::kColonnes, CreationTableau(valeurs.colonnes), nom);
    // The page doesn't show widths, so they are taken from the store: "20,1*,1*" stays for two
    // columns and becomes "20,1*,1*,1*" for three.
    const QString largeurs = PrefsListeGetSettingValue(Cle::kLargeursColonnes, nom).toString();
    PrefsListeSetSettingValue(Cle::kLargeursColonnes, Largeurs(largeurs, valeurs.colonnes.size()), nom);
    PrefsListeSetSettingValue(Cle::kOrientation, valeurs.horizontal ? kHorizontal : kVertical, nom);
}

} // namespace MPrefsListePage
