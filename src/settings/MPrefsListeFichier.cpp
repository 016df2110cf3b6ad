/*
 * Loads the list settings from one XML file in the data folder into the shared store, and writes
 * the store back as a whole new document. Reading clears the stored settings, takes the default
 * name, then turns the setting elements one by one into maps keyed by name. The start-up entry
 * runs initialisation, reading and, when there is no usable default setting, creation and writing,
 * in that order. Details of a failure go out through an optional error pointer, while the bool
 * tells the caller whether the step worked.
 */
#include "MPrefsListe.h"

#include "Commun.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "MPrefsListeStore.h"
#include "cvxSystemLog.h"
#include "cvxVersion.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcListSettings, "cvx.settings.list", QtInfoMsg)

namespace MPrefsListe {
namespace {

const QString kRacine = QStringLiteral("mode_liste");
const QString kVersion = QStringLiteral("version");
const QString kReglageDefaut = QStringLiteral("reglage_defaut");
const QString kReglage = QStringLiteral("reglage");
const QString kColonne = QStringLiteral("colonne_");
const QString kNombreColonnes = QStringLiteral("nombre_colonnes");

// More columns than any list shows: a count beyond it is taken as this many.
constexpr qint64 kMaxColonnes = 1000;

void signaler(cvxError* error, cvxError value)
{
    if (error)
        *error = std::move(value);
}

// The data folder, or nothing once it has gone.
QString dossierDonnees()
{
    // An empty result is the sign of a missing folder and must be tested before a path is built,
    // because QDir on an empty string means the current directory.
    const QString dossier = MPref2::PreferencesGetPreferencesFolder();
    return !dossier.isEmpty() && QFileInfo(dossier).isDir() ? dossier : QString();
}

// A file that is there but can't be read is moved aside before the start-up's new default
// setting is written over it, and the user is told where it went, or that it could not go.
cvxError mettreDeCote(const QString& chemin)
{
    // KeepAside() acts on the file while the message is being put together, so this function is to
    // be called once per failure; the text it returns forms the second line.
    return {0,
            MPref2::kPrefsFichierIncorrect(),
            Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), kNomFichier) + QLatin1Char('\n') +
                MPref2::KeepAside(chemin, MPref2::kPrefsImpossibleEnregistrerPreferencesListe()),
            {}};
}

QString texteTaille(const QVariant& taille)
{
    return QString::number(taille.toDouble(), 'g', 15); // 12 stays "12", 12.5 stays "12.5"
}

void lireReglage(const cvxXML& xml, qint64 i)
{
    const auto texte = [&](const QString& nom, const QString& defaut) {
        return xml.GetSubnodeStringValue(i, kReglage, nom, defaut);
    };
    QVariantMap reglage;
    reglage.insert(Cle::kPolice, texte(Cle::kPolice, kPoliceSysteme));
    reglage.insert(Cle::kTaille, int(xml.GetSubnodeIntegerValue(i, kReglage, Cle::kTaille, 12)));
    reglage.insert(Cle::kOrientation, texte(Cle::kOrientation, kHorizontal));
    const QString nom = texte(Cle::kNomReglage, QString());
    reglage.insert(Cle::kNomReglage, nom);
    reglage.insert(Cle::kNoteGraphique, xml.GetSubnodeBooleanValue(i, kReglage, Cle::kNoteGraphique, true));
    // An absent count reads as -1 and gives no columns, since the loop below never starts; a
    // damaged count of 5000 stops at 1000.
    const qint64 n = std::min(xml.GetSubnodeIntegerValue(i, kReglage, kNombreColonnes, -1), kMaxColonnes);
    QStringList colonnes;
    for (qint64 j = 0; j < n; ++j)
        colonnes.append(texte(kColonne + QString::number(j), QString()));
    reglage.insert(Cle::kColonnes, CreationTableau(colonnes));
    reglage.insert(Cle::kLargeursColonnes, texte(Cle::kLargeursColonnes, QString()));
    // Inserting under a name already in the map replaces that entry, so of two elements with the
    // same name the later one stays.
    detail::store().reglages.insert(nom, reglage);
}

} // namespace

bool PrefsListeRead(cvxError* error)
{
    auto& store = detail::store();
    // Done before the early returns, so settings from a previous load are gone even when this read
    // fails.
    store.reglages.clear();
    const QString dossier = dossierDonnees();
    // Neither a missing folder nor a missing file fills in error: the false result is the only
    // sign of them.
    if (dossier.isEmpty())
        return false;
    const QString chemin = QDir(dossier).filePath(kNomFichier);
    if (!QFileInfo::exists(chemin))
        return false;

    cvxXML xml;
    if (!xml.OpenXML(chemin)) {
        signaler(error, mettreDeCote(chemin));
        return false;
    }
    try {
        store.nomDefaut = xml.GetNodeStringValue(kReglageDefaut, QString());
        for (qint64 i = 0; i < xml.CountSubnode(kReglage, QStringLiteral("*")); ++i)
            lireReglage(xml, i);
    } catch (const std::exception& e) {
        qCWarning(lcListSettings) << "reading" << chemin << "broke off:" << e.what();
        signaler(error, mettreDeCote(chemin));
        return false;
    }
    // cvxXML can also record a reading error without throwing, so a loop that ran to its end is
    // not yet proof of a good read.
    if (const cvxError& misuse = xml.readError()) {
        qCWarning(lcListSettings) << "reading" << chemin << "broke off:" << misuse.message;
        signaler(error, mettreDeCote(chemin));
        return false;
    }
    return true;
}

bool PrefsListeWrite(cvxError* error)
{
    const cvxError echec{
        0, MPref2::kPrefsErreurEcritureFichier(), MPref2::kPrefsImpossibleEnregistrerPreferencesListe(), {}};
    const QString dossier = dossierDonnees();
    if (dossier.isEmpty()) {
        signaler(error, echec);
        return false;
    }

    const auto& store = detail::store();
    cvxXML xml;
    xml.CreateXML(kRacine);
    xml.AddNodeStringValue(kVersion, cvxVersion::ProgramVersionText());
    xml.AddNodeStringValue(kReglageDefaut, store.nomDefaut);
    for (const QVariantMap& reglage : store.reglages) {
        xml.BeginSubnode(kReglage);
        xml.AddNodeStringValue(Cle::kNomReglage, reglage.value(Cle::kNomReglage));
        xml.AddNodeStringValue(Cle::kPolice, reglage.value(Cle::kPolice));
        xml.AddNodeStringValue(Cle::kTaille, texteTaille(reglage.value(Cle::kTaille)));
        xml.AddNodeBooleanValue(Cle::kNoteGraphique, reglage.value(Cle::kNoteGraphique));
        xml.AddNodeStringValue(Cle::kLargeursColonnes, reglage.value(Cle::kLargeursColonnes));
        xml.AddNodeStringValue(Cle::kOrientation, reglage.value(Cle::kOrientation));
        const QStringList colonnes = reglage.value(Cle::kColonnes).toStringList();
        for (qsizetype j = 0; j < colonnes.size(); ++j)
            xml.AddNodeStringValue(kColonne + QString::number(j), colonnes[j]);
        // The reader goes by this count rather than looking for tags: two columns give colonne_0,
        // colonne_1 and a count of 2.
        xml.AddNodeIntegerValue(kNombreColonnes, colonnes.size());
        xml.EndSubnode();
    }

    if (!xml.WriteXML(QDir(dossier).filePath(kNomFichier))) {
        cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + kNomFichier + QLatin1Char('(') +
                            QString::number(xml.lastWriteError.code) + QLatin1Char(')'));
        signaler(error, {xml.lastWriteError.code, echec.title, echec.message, xml.lastWriteError.detail});
        return false;
    }
    return true;
}

bool PrefsListeLoadAtStartup(QList<cvxError>* errors)
{
    const auto noter = [errors](const cvxError& error) {
        // An error left in its initial state has an empty title, which here means that there is
        // nothing to report.
        if (errors && !error.title.isEmpty())
            errors->append(error);
    };
    PrefsListeInit();
    cvxError lecture;
    const bool lu = PrefsListeRead(&lecture);
    noter(lecture);
    // A file that reads well but names a default setting it does not hold goes on to the fallback
    // too; lu is then true, so the file is written again with the added setting.
    if (lu && PrefsListeSettingExists(PrefsListeGetDefautSettingName()))
        return true;

    PrefsListeCreateSetting(kNomDefaut());
    PrefsListeSetDefautSettingName(kNomDefaut());
    // An unreadable file that could not be moved aside is never overwritten: the user was told.
    const QString dossier = dossierDonnees();
    if (!lu && !dossier.isEmpty() && QFileInfo::exists(QDir(dossier).filePath(kNomFichier)))
        return false;
    cvxError ecriture;
    const bool ecrit = PrefsListeWrite(&ecriture);
    noter(ecriture);
    return ecrit;
}

} // namespace MPrefsListe
