/*
 * Carries the window-position globals to and from an XML file. Reading runs in a fixed order:
 * defaults, then the file's values over them, then the checks on whatever results. Writing takes
 * the globals as they stand, without checking them. The two directions are tied only by the node
 * names, so a value added or renamed on one side needs the same change on the other.
 */
#include "CommunFenetres.h"

#include "CommunTextes.h"
#include "cvxDossierDuProgramme.h"
#include "cvxSystemLog.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFileInfo>

namespace {

// These two stand only until a file is opened, as lireValeurs then assigns both splitters again.
constexpr qint64 kSplitterDetailDefaut = 407;
constexpr qint64 kSplitterListeDefaut = 413;
constexpr qint64 kTailleMax = 32000;

QString modeDefaut()
{
    return QString::fromLatin1(Commun::kModeListe);
}

// An unusable size becomes 0 instead of being brought to the nearest limit: 32000 stays, 32001
// gives 0.
void verifieTaille(qint64& taille)
{
    if (taille < 0 || taille > kTailleMax)
        taille = 0;
}

// A window whose left or top lies past the screen comes back at its designed place and size.
void verifiePosition(const QSize& ecran, qint64& top, qint64& left, qint64& width, qint64& height)
{
    // Only the right and bottom edges are tested, so negative coordinates pass, as on a screen
    // placed to the left. On 1920 x 1080, a left of 1920 is kept and 1921 clears all four values.
    // An empty screen size turns the check off.
    if (ecran.isEmpty() || (ecran.width() >= left && ecran.height() >= top))
        return;
    top = left = width = height = 0;
}

// Assigns each global outright, passing 0 as the fallback for numbers, so the defaults set before
// the call don't outlive it. The paths must match the nodes EcrirePositionFenetres writes.
void lireValeurs(const cvxXML& xml)
{
    using namespace Commun;
    const auto entier = [&xml](const char* nom) {
        return xml.GetNodeIntegerValue(QString::fromLatin1(nom), 0);
    };
    gPositionFenetrePrincipale_left = entier("principale/gauche");
    gPositionFenetrePrincipale_top = entier("principale/haut");
    gPositionFenetrePrincipale_width = entier("principale/largeur");
    gPositionFenetrePrincipale_height = entier("principale/hauteur");
    gPositionFenetrePrincipale_splitterDetail = entier("principale/splitter_detail");
    gPositionFenetrePrincipale_splitterListe = entier("principale/splitter_liste");
    gPositionFenetrePrincipale_splitterListeH = entier("principale/splitter_listeH");
    gPositionFenetrePrincipale_splitterListeV = entier("principale/splitter_listeV");
    // The saved "index_courant" is not read back: a new run starts with no current record number.
    gCurID = -1;
    gModeAffichage = xml.GetNodeStringValue(QStringLiteral("principale/mode"), modeDefaut());
    gColonneListe = xml.GetNodeStringValue(QStringLiteral("principale/colonnes"), {});
    gPositionFenetreInternet_left = entier("internet/gauche");
    gPositionFenetreInternet_top = entier("internet/haut");
    gPositionFenetreInternet_width = entier("internet/largeur");
    gPositionFenetreInternet_height = entier("internet/hauteur");
}

} // namespace

namespace Commun {

cvxError LirePositionFenetres(const QString& dossierPreferences, const QSize& ecranDisponible)
{
    // The "splitterListeH" and "splitterListeV" values, gColonneListe and gCurID are not reset
    // here; they change only if a file is opened.
    gPositionFenetrePrincipale_top = gPositionFenetrePrincipale_left = 0;
    gPositionFenetrePrincipale_width = gPositionFenetrePrincipale_height = 0;
    gPositionFenetreInternet_top = gPositionFenetreInternet_left = 0;
    gPositionFenetreInternet_width = gPositionFenetreInternet_height = 0;
    gPositionFenetrePrincipale_splitterDetail = kSplitterDetailDefaut;
    gPositionFenetrePrincipale_splitterListe = kSplitterListeDefaut;
    gModeAffichage = modeDefaut();

    const QString fichier = QDir(dossierPreferences).filePath(QString::fromLatin1(kFichierPositionFenetres));
    // The empty folder is ruled out because QDir would take it for the current one and a file
    // lying there would be loaded.
    if (!dossierPreferences.isEmpty() && QFileInfo(fichier).isFile()) {
        cvxXML xml;
        if (xml.OpenXML(fichier)) {
            lireValeurs(xml);
            if (xml.readError())
                return {
                    0,
                    kFichierEnvironnementIncorrect(),
                    LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), QFileInfo(fichier).fileName()),
                    {}};
        }
    }

    // Sizes are checked before places, and a size dropped here leaves top and left alone;
    // verifiePosition clears all four together.
    verifieTaille(gPositionFenetrePrincipale_width);
    verifieTaille(gPositionFenetrePrincipale_height);
    verifiePosition(ecranDisponible, gPositionFenetrePrincipale_top, gPositionFenetrePrincipale_left,
                    gPositionFenetrePrincipale_width, gPositionFenetrePrincipale_height);
    verifiePosition(ecranDisponible, gPositionFenetreInternet_top, gPositionFenetreInternet_left,
                    gPositionFenetreInternet_width, gPositionFenetreInternet_height);
    return {};
}

bool EcrirePositionFenetres(const QString& dossierPreferences, const cvxBuildInfo& version, QString* cause)
{
    // Each failing exit goes through this, so that none returns false without a line in the system
    // log. Code 0 stands for the missing folder, the others come from the write.
    const auto echec = [](qint64 code) {
        cvxSystemLog::error(u"Erreur à l'écriture de Cinovaxel_Fenetres.xml(" + QString::number(code) + u')');
        return false;
    };
    // No folder must not mean the working folder.
    if (dossierPreferences.isEmpty())
        return echec(0);
    (void)cvxDossierDuProgramme::PreparerPrive(dossierPreferences);
    // The folder's preparation just above has its result ignored on purpose: if the folder can't
    // be used, WriteXML fails and reports it.
    cvxXML xml;
    xml.CreateXML(QStringLiteral("cinovaxel_fenetres"));
    xml.AddNodeStringValue(QStringLiteral("version"), version.VersionText());

    // Nodes added up to EndSubnode belong to this one, which gives the "principale/haut" form of
    // path that lireValeurs asks for. An unpaired call would shift all that follows.
    xml.BeginSubnode(QStringLiteral("principale"));
    xml.AddNodeIntegerValue(QStringLiteral("haut"), gPositionFenetrePrincipale_top);
    xml.AddNodeIntegerValue(QStringLiteral("gauche"), gPositionFenetrePrincipale_left);
    xml.AddNodeIntegerValue(QStringLiteral("largeur"), gPositionFenetrePrincipale_width);
    xml.AddNodeIntegerValue(QStringLiteral("hauteur"), gPositionFenetrePrincipale_height);
    xml.AddNodeIntegerValue(QStringLiteral("splitter_detail"), gPositionFenetrePrincipale_splitterDetail);
    xml.AddNodeIntegerValue(QStringLiteral("splitter_liste"), gPositionFenetrePrincipale_splitterListe);
    xml.AddNodeIntegerValue(QStringLiteral("splitter_listeH"), gPositionFenetrePrincipale_splitterListeH);
    xml.AddNodeIntegerValue(QStringLiteral("splitter_listeV"), gPositionFenetrePrincipale_splitterListeV);
    xml.AddNodeIntegerValue(QStringLiteral("index_courant"), gCurID);
    xml.AddNodeStringValue(QStringLiteral("mode"), gModeAffichage);
    xml.AddNodeStringValue(QStringLiteral("colonnes"), gColonneListe);
    xml.EndSubnode();

    xml.BeginSubnode(QStringLiteral("internet"));
    xml.AddNodeIntegerValue(QStringLiteral("haut"), gPositionFenetreInternet_top);
    xml.AddNodeIntegerValue(QStringLiteral("gauche"), gPositionFenetreInternet_left);
    xml.AddNodeIntegerValue(QStringLiteral("largeur"), gPositionFenetreInternet_width);
    xml.AddNodeIntegerValue(QStringLiteral("hauteur"), gPositionFenetreInternet_height);
    xml.EndSubnode();

    const QString fichier = QDir(dossierPreferences).filePath(QString::fromLatin1(kFichierPositionFenetres));
    if (xml.WriteXML(fichier))
        return true;
    // The cause is filled only after a failed write. It is left as it was on success and when
    // there is no folder, so the caller should pass an empty text.
    if (cause)
        *cause = xml.lastWriteError.detail;
    // The code is read from the same xml object that failed, which is why it must still be alive
    // here.
    return echec(xml.lastWriteError.code);
}

} // namespace Commun
