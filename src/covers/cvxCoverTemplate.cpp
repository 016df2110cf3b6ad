/*
 * Stores cover options as XML template files and reads them back. Writing turns menu rows, the
 * logo and the top/bottom flags into fixed tags; reading looks elements up by the same names and
 * turns them back, with a fallback for what is absent or unknown. The two halves must change
 * together, since a name or tag altered on one side no longer matches the other. The folder
 * functions map a template name to its file and list the files present. Nothing is kept between
 * calls: the folder, the font list and the "same as cover" text come from the caller.
 */
#include "cvxCoverTemplate.h"

#include "CommunFichiers.h"
#include "cvxVersion.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

// Rows other than the two extremes, such as -1 for no selection, are stored as kTagNormale, so the
// file carries a size that ligneTaille can read back.
QString tagTaille(int ligne)
{
    switch (ligne) {
    case cvxCoverOptions::kTaillePlusPetite:
        return QString::fromLatin1(cvxCoverTemplate::kTagPlusPetite);
    case cvxCoverOptions::kTaillePlusGrande:
        return QString::fromLatin1(cvxCoverTemplate::kTagPlusGrande);
    default:
        return QString::fromLatin1(cvxCoverTemplate::kTagNormale);
    }
}

// Row of a size menu from its stored tag; the general menu has no "same as cover" row.
int ligneTaille(const QString& tag)
{
    if (tag.compare(QLatin1String(cvxCoverTemplate::kTagPlusPetite), Qt::CaseInsensitive) == 0)
        return cvxCoverOptions::kTaillePlusPetite;
    if (tag.compare(QLatin1String(cvxCoverTemplate::kTagPlusGrande), Qt::CaseInsensitive) == 0)
        return cvxCoverOptions::kTaillePlusGrande;
    // An unknown or empty tag lands here too, so a misspelt size reads as the normal one.
    return cvxCoverOptions::kTailleNormale;
}

// LireReglages compares against these same names. The switch has no default branch, so a compiler
// can warn when a new cvxCoverLogo value has no name.
QString nomLogo(cvxCoverLogo logo)
{
    switch (logo) {
    case cvxCoverLogo::Nero:
        return QStringLiteral("Nero");
    case cvxCoverLogo::Divx:
        return QStringLiteral("Divx");
    case cvxCoverLogo::BluRay:
        return QStringLiteral("Blu-ray");
    case cvxCoverLogo::DVD:
        break;
    }
    return QStringLiteral("DVD");
}

// Letter case is ignored, so a hand-edited "haut" or "BLU-RAY" is still understood.
bool egal(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The menu's row for a stored font: the row of that name, else "Arial", else the first row.
// An empty result is the spine menu's "same as cover" row.
QString police(const QString& stockee, const QStringList& polices, bool menuTranche, const QString& idemJaquette)
{
    // An exact compare: idemJaquette has to be the text that EnregistrerReglages was given. It
    // comes before the font search, where the label would be taken for a family name.
    if (menuTranche && stockee == idemJaquette)
        return {};
    QString trouvee;
    QString arial;
    // One pass looks for both the stored family and Arial. The result takes the menu's own
    // spelling: a stored "verdana" gives "Verdana" when the menu lists that.
    for (const QString& p : polices) {
        if (p.compare(stockee, Qt::CaseInsensitive) == 0)
            trouvee = p;
        if (p.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
            arial = p;
    }
    if (!trouvee.isEmpty())
        return trouvee;
    if (!arial.isEmpty())
        return arial;
    if (menuTranche)
        return {};
    // With an empty font list, value() hands back the stored name instead of reading past the end.
    return polices.value(0, stockee);
}

} // namespace

namespace cvxCoverTemplate {

QString DossierModeles(const QString& dossierPreferences)
{
    return QDir(dossierPreferences).filePath(QString::fromLatin1(kDossier));
}

// Only joins the parts: nom is not checked here, so a name typed by the user has to pass
// NomModeleAutorise first. To find a file already there, whose extension may be ".xml", use
// FichierExistant.
QString FichierModele(const QString& dossierPreferences, const QString& nom)
{
    return QDir(DossierModeles(dossierPreferences)).filePath(nom + QStringLiteral(".XML"));
}

bool NomModeleAutorise(const QString& nom)
{
    if (nom.isEmpty())
        return false;
    // A template bearing the name of a menu entry could not be told from the entry itself. The
    // names come from lsCommuns, so the refusal follows the texts in use.
    for (const QString& reserve :
         {lsCommuns::kDefaut(), lsCommuns::kEnregistrerCeModele(), lsCommuns::kGererLesModeles(), QStringLiteral("-")})
        if (nom.compare(reserve, Qt::CaseInsensitive) == 0)
            return false;
    return Commun::NomFichierAutorise(nom);
}

Liste ListeModeles(const QString& dossierPreferences)
{
    Liste liste;
    // An empty path is turned away first, because QDir would read it as the current directory.
    if (dossierPreferences.isEmpty() || !QFileInfo(dossierPreferences).isDir()) {
        liste.introuvable = true;
        return liste;
    }
    const QDir dossier(DossierModeles(dossierPreferences));
    // Unsorted leaves the order to the file system, so a caller that shows the list has to sort it
    // if order matters.
    const QFileInfoList entrees = dossier.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entree : entrees) {
        const QString nom = entree.fileName();
        // Four is the length of ".XML". A file called just ".XML" has no template name and is
        // skipped, while "Kids.xml", 8 characters long, is kept and its name becomes "Kids".
        if (entree.isDir() || nom.size() <= 4 || nom.right(4).toUpper() != QLatin1String(".XML"))
            continue;
        liste.modeles.append({nom.left(nom.size() - 4), entree.filePath()});
    }
    return liste;
}

QString FichierExistant(const QString& dossierPreferences, const QString& nom)
{
    // The closest spelling wins: the name as written before any other letter case, and among
    // those the extension the program writes, ".XML", first.
    QString trouve;
    // One above the worst rank, 3, so the first match is taken whatever its spelling.
    int rangTrouve = 4;
    for (const Modele& m : ListeModeles(dossierPreferences).modeles) {
        if (m.nom.compare(nom, Qt::CaseInsensitive) != 0)
            continue;
        // For the name Kids, Kids.XML ranks 0, Kids.xml 1, kids.XML 2 and kids.xml 3. The name
        // weighs more than the extension, so an exact name wins even with the other extension.
        const int rang = (m.nom == nom ? 0 : 2) + (m.fichier.endsWith(QLatin1String(".XML")) ? 0 : 1);
        // Strictly lower: of two files with the same rank, the first in folder order stays.
        if (rang < rangTrouve) {
            trouve = m.fichier;
            rangTrouve = rang;
        }
    }
    return trouve;
}

cvxCoverOptions InitDefaut(const cvxCoverOptions& actuelles)
{
    // The member initialisers of cvxCoverOptions are the defaults, so a new template option needs
    // no line here. A new per-film field does, or a return to the defaults would clear it.
    cvxCoverOptions o;
    o.titre = actuelles.titre;
    o.titreVO = actuelles.titreVO;
    o.saisieLibre = actuelles.saisieLibre;
    o.longueurSynopsis = actuelles.longueurSynopsis;
    o.longueurBonus = actuelles.longueurBonus;
    o.longueurCommentaires = actuelles.longueurCommentaires;
    return o;
}

bool EnregistrerReglages(const cvxCoverOptions& o, const QString& fichier, const QString& idemJaquette,
                         cvxError* erreur)
{
    // The failures below leave through this: it fills erreur only when the caller passed one, and
    // returns false so that one statement ends the function.
    const auto echec = [erreur](const cvxError& raison) {
        if (erreur)
            *erreur = raison;
        return false;
    };
    // mkpath makes missing parent folders too, and succeeds when the folder is already there. It
    // reports no error code, hence the 0.
    if (!QDir().mkpath(QFileInfo(fichier).absolutePath()))
        return echec({0, {}, QStringLiteral("Cannot create the folder %1").arg(QFileInfo(fichier).absolutePath()), {}});

    cvxXML xml;
    // The document is built up first; the template file itself is touched only by WriteXML at the
    // end.
    xml.CreateXML(QString::fromLatin1(kRacine));
    const auto texte = [&xml](const char* nom, const QString& valeur) {
        xml.AddNodeStringValue(QString::fromLatin1(nom), valeur);
    };
    const auto oui = [&xml](const char* nom, bool valeur) {
        xml.AddNodeBooleanValue(QString::fromLatin1(nom), valeur);
    };
    const auto entier = [&xml](const char* nom, qint64 valeur) {
        xml.AddNodeIntegerValue(QString::fromLatin1(nom), valeur);
    };
    const auto couleur = [&xml](const char* nom, const QColor& valeur) {
        xml.AddNodeColorValue(QString::fromLatin1(nom), valeur);
    };
    // On reading, "HAUT" means top and other text means bottom.
    const auto position = [&texte](const char* nom, bool haut) {
        texte(nom, haut ? QStringLiteral("HAUT") : QStringLiteral("BAS"));
    };
    QString tailleTranche;
    switch (o.tranche_taille_police) {
    case cvxCoverOptions::kTrancheTaillePlusPetite:
        tailleTranche = QString::fromLatin1(kTagPlusPetite);
        break;
    case cvxCoverOptions::kTrancheTailleNormale:
        tailleTranche = QString::fromLatin1(kTagNormale);
        break;
    case cvxCoverOptions::kTrancheTaillePlusGrande:
        tailleTranche = QString::fromLatin1(kTagPlusGrande);
        break;
    // The separator's row 1 and a missing selection, -1, come here along with row 0, so the spine
    // then follows the cover.
    default:
        tailleTranche = QString::fromLatin1(kTagIdemJaquette);
        break;
    }

    // LireReglages does not look at this element.
    texte("version", cvxVersion::ProgramVersionText());
    texte("format_jaquette", cvxCoverFormats::NomFormat(o.format_jaquette));
    entier("perso_hauteur", o.perso.PersoHauteur);
    oui("perso_hauteur_unique", o.perso.PersoHauteurUnique);
    oui("perso_recto_afficher", o.perso.PersoRectoAfficher);
    entier("perso_recto_hauteur", o.perso.PersoRectoHauteur);
    entier("perso_recto_largeur", o.perso.PersoRectoLargeur);
    oui("perso_tranche_afficher", o.perso.PersoTrancheAfficher);
    entier("perso_tranche_hauteur", o.perso.PersoTrancheHauteur);
    entier("perso_tranche_largeur", o.perso.PersoTrancheLargeur);
    oui("perso_verso_afficher", o.perso.PersoVersoAfficher);
    entier("perso_verso_hauteur", o.perso.PersoVersoHauteur);
    entier("perso_verso_largeur", o.perso.PersoVersoLargeur);
    texte("general_police", o.general_police);
    texte("general_taille_police", tagTaille(o.general_taille_police));
    texte("logo", nomLogo(o.logo));
    oui("copie_couleurs", o.copie_couleurs);
    couleur("verso_couleur_texte", o.verso_couleur_texte);
    couleur("verso_couleur_fond", o.verso_couleur_fond);
    oui("verso_logo", o.verso_logo);
    oui("verso_titrevo", o.verso_titrevo);
    oui("verso_bonus", o.verso_bonus);
    oui("verso_commentaires", o.verso_commentaires);
    oui("verso_reference", o.verso_reference);
    couleur("tranche_couleur_texte", o.tranche_couleur_texte);
    couleur("tranche_couleur_fond", o.tranche_couleur_fond);
    oui("tranche_inverser_titre", o.tranche_inverser_titre);
    // An empty family stands for the cover's font. The menu's label is stored in its place, which
    // police() recognises and turns back into an empty string.
    texte("tranche_police", o.tranche_police.isEmpty() ? idemJaquette : o.tranche_police);
    texte("tranche_taille_police", tailleTranche);
    oui("tranche_gras", o.tranche_gras);
    oui("tranche_italique", o.tranche_italique);
    oui("tranche_genre", o.tranche_genre);
    oui("tranche_reference", o.tranche_reference);
    position("tranche_genre_position", o.tranche_genre_haut);
    oui("tranche_vignette", o.tranche_vignette);
    position("tranche_vignette_position", o.tranche_vignette_haut);
    position("tranche_reference_position", o.tranche_reference_haut);
    oui("tranche_logo", o.tranche_logo);
    position("tranche_logo_position", o.tranche_logo_haut);
    oui("tranche_logo_inverse", o.tranche_logo_inverse);
    couleur("recto_couleur_texte", o.recto_couleur_texte);
    couleur("recto_couleur_fond", o.recto_couleur_fond);
    oui("recto_titrevf", o.recto_titrevf);
    oui("recto_titrevo", o.recto_titrevo);
    oui("recto_genre", o.recto_genre);
    entier("recto_taille_affiche", o.recto_taille_affiche);

    if (!xml.WriteXML(fichier))
        return echec(xml.lastWriteError);
    return true;
}

Lecture LireReglages(const QString& fichier, const cvxCoverOptions& actuelles, const QStringList& polices,
                     const QString& idemJaquette)
{
    Lecture lecture;
    // Starting from the caller's options means that an unreadable file hands them back unchanged,
    // and that fields without an element, such as the titles, keep their values.
    lecture.options = actuelles;
    cvxXML xml;
    if (!xml.OpenXML(fichier)) {
        lecture.etat = Lecture::Etat::Illisible;
        lecture.detail = xml.lastOpenError().detail;
        return lecture;
    }
    // The options are overwritten one after another. An exception midway leaves lecture.options
    // part new and part old, so use them only when etat is Lu.
    try {
        cvxCoverOptions& o = lecture.options;
        const auto texte = [&xml](const char* nom, const char* defaut) {
            return xml.GetNodeStringValue(QString::fromLatin1(nom), QString::fromUtf8(defaut));
        };
        const auto oui = [&xml](const char* nom, bool defaut) {
            return xml.GetNodeBooleanValue(QString::fromLatin1(nom), defaut);
        };
        const auto entier = [&xml](const char* nom, qint64 defaut) {
            return xml.GetNodeIntegerValue(QString::fromLatin1(nom), defaut);
        };
        const auto couleur = [&xml](const char* nom, const QColor& defaut) {
            return xml.GetNodeColorValue(QString::fromLatin1(nom), defaut);
        };
        // The fallback goes through the same compare as a stored value: "BAS" gives false, "HAUT"
        // true.
        const auto haut = [&texte](const char* nom, const char* defaut) {
            return egal(texte(nom, defaut), "HAUT");
        };

        const QString format = texte("format_jaquette", "DVD");
        // Set before the search, so an unknown format name reads as DVD. A new cvxCoverFormat has
        // to join the list below to be read back.
        o.format_jaquette = cvxCoverFormat::DVD;
        for (cvxCoverFormat f : {cvxCoverFormat::DVD, cvxCoverFormat::DVDSlim, cvxCoverFormat::CD, cvxCoverFormat::VHS,
                                 cvxCoverFormat::CD1Face, cvxCoverFormat::CD1FaceBoitier, cvxCoverFormat::CDStandard,
                                 cvxCoverFormat::Personnalise})
            if (format.compare(cvxCoverFormats::NomFormat(f), Qt::CaseInsensitive) == 0) {
                o.format_jaquette = f;
                break;
            }
        cvxCoverCustomSize& p = o.perso;
        // The fallbacks are the sizes that cvxCoverState::PersoDVDStandard sets, so the two must
        // stay equal. At 300 dpi, 1535 pixels make about 130 mm and 2160 about 183 mm.
        p.PersoHauteur = entier("perso_hauteur", 2160);
        p.PersoHauteurUnique = oui("perso_hauteur_unique", false);
        p.PersoRectoAfficher = oui("perso_recto_afficher", true);
        p.PersoRectoHauteur = entier("perso_recto_hauteur", 2160);
        p.PersoRectoLargeur = entier("perso_recto_largeur", 1535);
        p.PersoTrancheAfficher = oui("perso_tranche_afficher", true);
        p.PersoTrancheHauteur = entier("perso_tranche_hauteur", 2160);
        p.PersoTrancheLargeur = entier("perso_tranche_largeur", 163);
        p.PersoVersoAfficher = oui("perso_verso_afficher", true);
        p.PersoVersoHauteur = entier("perso_verso_hauteur", 2160);
        p.PersoVersoLargeur = entier("perso_verso_largeur", 1535);
        // A hand-edited file can't ask for an empty or a gigantic sheet.
        p = p.Clamped();

        o.general_police = police(texte("general_police", "Arial"), polices, false, idemJaquette);
        o.general_taille_police = ligneTaille(texte("general_taille_police", "Normale"));
        const QString logo = texte("logo", "");
        // An empty or unknown name ends as DVD, the same logo that nomLogo falls back on.
        o.logo = egal(logo, "Divx")      ? cvxCoverLogo::Divx
                 : egal(logo, "Nero")    ? cvxCoverLogo::Nero
                 : egal(logo, "Blu-ray") ? cvxCoverLogo::BluRay
                                         : cvxCoverLogo::DVD;
        o.verso_couleur_texte = couleur("verso_couleur_texte", Qt::black);
        o.verso_couleur_fond = couleur("verso_couleur_fond", Qt::white);
        o.verso_logo = oui("verso_logo", false);
        o.verso_titrevo = oui("verso_titrevo", true);
        o.verso_bonus = oui("verso_bonus", false);
        o.verso_commentaires = oui("verso_commentaires", false);
        o.verso_reference = oui("verso_reference", false);
        o.tranche_couleur_texte = couleur("tranche_couleur_texte", Qt::black);
        o.tranche_couleur_fond = couleur("tranche_couleur_fond", Qt::white);
        o.tranche_inverser_titre = oui("tranche_inverser_titre", false);
        o.tranche_police = police(texte("tranche_police", "Arial"), polices, true, idemJaquette);
        const QString tailleTranche = texte("tranche_taille_police", kTagIdemJaquette);
        // An unknown tag gives the normal size, while a missing element gives "same as cover"
        // through the fallback above.
        o.tranche_taille_police = egal(tailleTranche, kTagIdemJaquette) ? cvxCoverOptions::kTrancheTailleIdem
                                  : egal(tailleTranche, kTagPlusPetite) ? cvxCoverOptions::kTrancheTaillePlusPetite
                                  : egal(tailleTranche, kTagPlusGrande) ? cvxCoverOptions::kTrancheTaillePlusGrande
                                                                        : cvxCoverOptions::kTrancheTailleNormale;
        o.tranche_gras = oui("tranche_gras", false);
        o.tranche_italique = oui("tranche_italique", false);
        o.tranche_genre = oui("tranche_genre", true);
        o.tranche_reference = oui("tranche_reference", false);
        o.tranche_genre_haut = haut("tranche_genre_position", "BAS");
        o.tranche_vignette = oui("tranche_vignette", true);
        o.tranche_vignette_haut = haut("tranche_vignette_position", "HAUT");
        o.tranche_logo = oui("tranche_logo", false);
        o.tranche_logo_haut = haut("tranche_logo_position", "BAS");
        o.tranche_logo_inverse = oui("tranche_logo_inverse", false);
        o.tranche_reference_haut = haut("tranche_reference_position", "BAS");
        o.recto_couleur_texte = couleur("recto_couleur_texte", Qt::black);
        o.recto_couleur_fond = couleur("recto_couleur_fond", Qt::white);
        o.recto_titrevf = oui("recto_titrevf", true);
        o.recto_titrevo = oui("recto_titrevo", true);
        o.recto_genre = oui("recto_genre", true);
        // Clamped as a qint64 before the cast, so a number too large for int becomes 125 instead
        // of wrapping; 30 becomes 50.
        o.recto_taille_affiche = int(std::clamp<qint64>(entier("recto_taille_affiche", 70), 50, 125));
    } catch (const std::exception& e) {
        lecture.etat = Lecture::Etat::Incorrect;
        lecture.detail = QString::fromUtf8(e.what());
        return lecture;
    }
    // Reached only once the last option has been read.
    lecture.etat = Lecture::Etat::Lu;
    return lecture;
}

} // namespace cvxCoverTemplate
