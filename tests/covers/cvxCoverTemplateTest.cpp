// Cover template files: the written file read by other programs (xmllint, python3 ElementTree),
// the round trip, and a table of hostile files read tolerantly.
#include "cvxCoverTemplate.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Text of the spine font's "same as cover" row, given to the writer and the reader alike. The
// default settings are written with it in tranche_police, and the reader turns it back into an
// empty font name, so both sides must get the same text.
const QString kIdem = QStringLiteral("(Same as cover)");
// Stands for the font menu's rows. Arial is the reader's fallback for a missing or unknown font,
// and Zapf comes last so that a search ending one row early is noticed.
const QStringList kPolices = {QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"), QStringLiteral("Zapf")};

// Returns the path so that the write can stand where the file's name is wanted.
QString ecrire(const QString& chemin, const QByteArray& contenu)
{
    (void)cvxTest::writeFile(chemin, contenu);
    return chemin;
}

// "name=value" lines of the root's children, in order, as python3 reads the file.
QStringList enfantsSelonPython(const QString& fichier)
{
    // The script prints the root's tag first, then one line for each direct child. An element
    // without text has None as its text in ElementTree, hence the "or ''". If python3 can't be run
    // the list comes back empty, which the caller's count catches.
    cvxTest::Process python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                                            "r = E.parse(sys.argv[1]).getroot()\n"
                                                            "print(r.tag)\n"
                                                            "for c in r: print(c.tag + '=' + (c.text or ''))\n"),
                                             fichier});
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Pins the file format itself: element names, their order and the words used for values. A change
// here means that files written earlier may be read differently, so the round trip at the end is
// not enough by itself.
TEST(cvxCoverTemplate, DefaultsWrittenAsTheFileHoldsThem)
{
    QTemporaryDir prefs;
    const QString fichier = cvxCoverTemplate::FichierModele(prefs.path(), QStringLiteral("T1"));
    EXPECT_TRUE(fichier.endsWith(QStringLiteral("/Cinovaxel_jaquettes/T1.XML")));
    // The test makes no templates folder, so the write succeeds only if that folder is made on the
    // way.
    ASSERT_TRUE(cvxCoverTemplate::EnregistrerReglages(cvxCoverTemplate::InitDefaut(), fichier, kIdem));

    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), fichier}), 0);
    QStringList lignes = enfantsSelonPython(fichier);
    // The root's tag, the version and 45 settings make 47 lines. This must be an ASSERT, because
    // takeFirst below may not be called on an empty list.
    ASSERT_EQ(lignes.size(), 47);
    EXPECT_EQ(lignes.takeFirst(), QStringLiteral("cinovaxel_pref_jaquette"));
    EXPECT_TRUE(lignes.takeFirst().startsWith(QStringLiteral("version=")));
    // Whole lists are compared, so order counts too. Flags are written OUI or NON, positions HAUT
    // or BAS, and colours as red, green and blue in decimal. The spine's font takes the text
    // passed in kIdem, while its size keeps the fixed French "(Idem jaquette)" whatever the
    // interface language.
    const QStringList attendues = {"format_jaquette=DVD",
                                   "perso_hauteur=2160",
                                   "perso_hauteur_unique=NON",
                                   "perso_recto_afficher=OUI",
                                   "perso_recto_hauteur=2160",
                                   "perso_recto_largeur=1535",
                                   "perso_tranche_afficher=OUI",
                                   "perso_tranche_hauteur=2160",
                                   "perso_tranche_largeur=163",
                                   "perso_verso_afficher=OUI",
                                   "perso_verso_hauteur=2160",
                                   "perso_verso_largeur=1535",
                                   "general_police=Arial",
                                   "general_taille_police=Normale",
                                   "logo=DVD",
                                   "copie_couleurs=OUI",
                                   "verso_couleur_texte=0,0,0",
                                   "verso_couleur_fond=255,255,255",
                                   "verso_logo=OUI",
                                   "verso_titrevo=OUI",
                                   "verso_bonus=NON",
                                   "verso_commentaires=NON",
                                   "verso_reference=NON",
                                   "tranche_couleur_texte=0,0,0",
                                   "tranche_couleur_fond=255,255,255",
                                   "tranche_inverser_titre=NON",
                                   "tranche_police=(Same as cover)",
                                   "tranche_taille_police=(Idem jaquette)",
                                   "tranche_gras=NON",
                                   "tranche_italique=NON",
                                   "tranche_genre=OUI",
                                   "tranche_reference=NON",
                                   "tranche_genre_position=BAS",
                                   "tranche_vignette=OUI",
                                   "tranche_vignette_position=HAUT",
                                   "tranche_reference_position=BAS",
                                   "tranche_logo=OUI",
                                   "tranche_logo_position=BAS",
                                   "tranche_logo_inverse=NON",
                                   "recto_couleur_texte=0,0,0",
                                   "recto_couleur_fond=255,255,255",
                                   "recto_titrevf=OUI",
                                   "recto_titrevo=OUI",
                                   "recto_genre=OUI",
                                   "recto_taille_affiche=70"};
    EXPECT_EQ(lignes, attendues);

    const auto lu = cvxCoverTemplate::LireReglages(fichier, {}, kPolices, kIdem);
    ASSERT_EQ(lu.etat, cvxCoverTemplate::Lecture::Etat::Lu);
    EXPECT_TRUE(lu.options.memesReglages(cvxCoverTemplate::InitDefaut()));
}

// The values are chosen away from the default settings, so an option dropped by the writer or the
// reader comes back with another value and fails the comparison. A new option needs a line here,
// or its loss would go unnoticed.
TEST(cvxCoverTemplate, EveryOptionComesBack)
{
    cvxCoverOptions o;
    o.format_jaquette = cvxCoverFormat::Personnalise;
    // Filled by position, in the order the struct declares its fields. The seven sizes all differ,
    // so two swapped elements would show. They also have to lie within the reader's bounds, or
    // they would come back changed: a verso width, for instance, stops at 1652.
    o.perso = {1200, 1300, 300, 1400, 1600, 1500, false, true, false, 2000, true};
    o.general_police = QStringLiteral("Zapf");
    o.general_taille_police = 2;
    o.logo = cvxCoverLogo::BluRay;
    o.verso_couleur_texte = QColor(1, 2, 3);
    o.verso_couleur_fond = QColor(255, 0, 0);
    o.verso_logo = false;
    o.verso_titrevo = false;
    o.verso_bonus = o.verso_commentaires = o.verso_reference = true;
    o.tranche_couleur_texte = QColor(10, 20, 30);
    o.tranche_couleur_fond = QColor(40, 50, 60);
    o.tranche_inverser_titre = o.tranche_gras = o.tranche_italique = true;
    o.tranche_police = QStringLiteral("DejaVu Sans");
    o.tranche_taille_police = cvxCoverOptions::kTrancheTaillePlusGrande;
    o.tranche_genre = false;
    o.tranche_genre_haut = true;
    o.tranche_vignette = false;
    o.tranche_vignette_haut = false;
    o.tranche_reference = true;
    o.tranche_reference_haut = true;
    o.tranche_logo = false;
    o.tranche_logo_haut = true;
    o.tranche_logo_inverse = true;
    o.recto_couleur_texte = QColor(70, 80, 90);
    o.recto_couleur_fond = QColor(100, 110, 120);
    o.recto_titrevf = o.recto_titrevo = o.recto_genre = false;
    // The largest poster size the reader keeps, so this also checks that the upper bound itself
    // passes unchanged.
    o.recto_taille_affiche = 125;

    QTemporaryDir prefs;
    const QString fichier = cvxCoverTemplate::FichierModele(prefs.path(), QStringLiteral("Kids"));
    ASSERT_TRUE(cvxCoverTemplate::EnregistrerReglages(o, fichier, kIdem));
    cvxCoverOptions actuelles;
    actuelles.copie_couleurs = false; // not read back: the current choice stays
    // Changed only after the write: the expected value follows the options handed to the reader,
    // not what the file holds.
    o.copie_couleurs = false;
    const auto lu = cvxCoverTemplate::LireReglages(fichier, actuelles, kPolices, kIdem);
    ASSERT_EQ(lu.etat, cvxCoverTemplate::Lecture::Etat::Lu);
    EXPECT_TRUE(lu.options.memesReglages(o));
}

// One file's content and what reading it must give. verifie runs for unreadable files as well,
// because the reader returns options in that state too: the ones it was given.
struct Hostile
{
    const char* nom;
    QByteArray contenu;
    cvxCoverTemplate::Lecture::Etat etat;
    std::function<void(const cvxCoverOptions&)> verifie;
};

TEST(cvxCoverTemplate, HostileFilesAreReadTolerantly)
{
    using Etat = cvxCoverTemplate::Lecture::Etat;
    // VHS and Zapf differ both from the default settings and from the reader's fallbacks. A check
    // can therefore tell a setting that was kept from one that was replaced.
    cvxCoverOptions actuelles = cvxCoverTemplate::InitDefaut();
    actuelles.format_jaquette = cvxCoverFormat::VHS; // kept by files that can't be read
    actuelles.tranche_police = QStringLiteral("Zapf");
    // What a readable file without any known element gives. Each value comes from the reader's
    // fallbacks and not from the current options: the format is DVD although the current one is
    // VHS.
    const auto lesDefautsDuLecteur = [](const cvxCoverOptions& o) {
        EXPECT_EQ(o.format_jaquette, cvxCoverFormat::DVD);
        EXPECT_EQ(o.general_police, QStringLiteral("Arial"));
        EXPECT_EQ(o.general_taille_police, 1);
        EXPECT_EQ(o.logo, cvxCoverLogo::DVD);
        EXPECT_EQ(o.perso, cvxCoverCustomSize{});
        EXPECT_EQ(o.recto_couleur_fond, QColor(Qt::white));
        EXPECT_EQ(o.verso_couleur_texte, QColor(Qt::black));
        // The reader's own fallbacks, unlike the default settings.
        EXPECT_FALSE(o.verso_logo);
        EXPECT_FALSE(o.tranche_logo);
        // A missing spine font becomes Arial, not the "same as cover" of the default settings.
        EXPECT_EQ(o.tranche_police, QStringLiteral("Arial"));
        EXPECT_FALSE(o.tranche_genre_haut);
        EXPECT_TRUE(o.tranche_vignette_haut);
        EXPECT_EQ(o.recto_taille_affiche, 70);
    };
    // For an unreadable file the current options must come back whole, with no fallback mixed in.
    const auto inchangees = [&actuelles](const cvxCoverOptions& o) {
        EXPECT_TRUE(o.memesReglages(actuelles));
    };
    const Hostile cases[] = {
        {"another root", "<autre><format_jaquette>VHS</format_jaquette><logo>nero</logo></autre>", Etat::Lu,
         [](const cvxCoverOptions& o) {
             // The root's name is not checked, only its children count, and the logo's word is
             // found although it is written in lower case.
             EXPECT_EQ(o.format_jaquette, cvxCoverFormat::VHS);
             EXPECT_EQ(o.logo, cvxCoverLogo::Nero);
         }},
        {"no elements", "<cinovaxel_pref_jaquette/>", Etat::Lu, lesDefautsDuLecteur},
        {"not XML", "format_jaquette=VHS\n<<<", Etat::Illisible, inchangees},
        {"empty", "", Etat::Illisible, inchangees},
        {"unknown words",
         "<r><format_jaquette>Betamax</format_jaquette><logo>HD-DVD</logo>"
         "<general_taille_police>Enorme</general_taille_police><tranche_taille_police>Minuscule</tranche_taille_police>"
         "<tranche_genre_position>MILIEU</tranche_genre_position><general_police>Comic</general_police>"
         "<tranche_police>Comic</tranche_police><verso_couleur_fond>bleu</verso_couleur_fond></r>",
         Etat::Lu,
         [](const cvxCoverOptions& o) {
             // A word the reader doesn't know counts like a missing element and gives that
             // option's fallback; it neither fails the read nor keeps the current value.
             EXPECT_EQ(o.format_jaquette, cvxCoverFormat::DVD);
             EXPECT_EQ(o.logo, cvxCoverLogo::DVD);
             EXPECT_EQ(o.general_taille_police, 1);
             EXPECT_EQ(o.tranche_taille_police, cvxCoverOptions::kTrancheTailleNormale);
             EXPECT_FALSE(o.tranche_genre_haut);
             EXPECT_EQ(o.general_police, QStringLiteral("Arial"));
             EXPECT_EQ(o.tranche_police, QStringLiteral("Arial"));
             // Colours are the exception: text that is no colour gives black, even for a
             // background, whereas a missing background element gives white.
             EXPECT_EQ(o.verso_couleur_fond, QColor(0, 0, 0));
         }},
        {"oui, NON and empty",
         "<r><recto_genre>NON</recto_genre><verso_bonus>oui</verso_bonus>"
         "<perso_recto_afficher></perso_recto_afficher><recto_titrevf>yes</recto_titrevf>"
         "<format_jaquette>cdstandard</format_jaquette></r>",
         Etat::Lu,
         [](const cvxCoverOptions& o) {
             // OUI is recognised in any letter case. Another word such as "yes" reads as no, even
             // for recto_titrevf, which the default settings turn on.
             EXPECT_FALSE(o.recto_genre);
             EXPECT_TRUE(o.verso_bonus);
             EXPECT_TRUE(o.perso.PersoRectoAfficher); // empty: its default
             EXPECT_FALSE(o.recto_titrevf);
             EXPECT_EQ(o.format_jaquette, cvxCoverFormat::CDStandard);
         }},
        {"sizes 0",
         "<r><format_jaquette>Personnalise</format_jaquette><perso_verso_largeur>0</perso_verso_largeur>"
         "<perso_tranche_largeur>0</perso_tranche_largeur><perso_recto_hauteur>0</perso_recto_hauteur>"
         "<recto_taille_affiche>0</recto_taille_affiche></r>",
         Etat::Lu,
         [](const cvxCoverOptions& o) {
             // A size of 0 is raised to a lower bound instead of being replaced by the default:
             // the verso width becomes 1180 and not 1535, the spine 59 and not 163, the poster
             // size 50 and not 70.
             EXPECT_EQ(o.perso.PersoVersoLargeur, 1180);
             EXPECT_EQ(o.perso.PersoTrancheLargeur, 59);
             EXPECT_EQ(o.perso.PersoRectoHauteur, 1180);
             EXPECT_EQ(o.recto_taille_affiche, 50);
         }},
        {"sizes 10^9",
         "<r><perso_verso_largeur>1000000000</perso_verso_largeur>"
         "<perso_verso_hauteur>1000000000</perso_verso_hauteur><perso_hauteur>1000000000</perso_hauteur>"
         "<recto_taille_affiche>1000000000</recto_taille_affiche></r>",
         Etat::Lu,
         [](const cvxCoverOptions& o) {
             // 1000000000 still fits in a 32-bit int, so this tests the upper bounds and not a
             // failed conversion. Width and height have bounds of their own, 1652 and 2360.
             EXPECT_EQ(o.perso.PersoVersoLargeur, 1652);
             EXPECT_EQ(o.perso.PersoVersoHauteur, 2360);
             EXPECT_EQ(o.perso.PersoHauteur, 2360);
             EXPECT_EQ(o.recto_taille_affiche, 125);
         }},
    };
    QTemporaryDir dossier;
    // Each case writes the same h.XML again, so the cases must run one after the other.
    for (const auto& c : cases) {
        // Names the case in failures reported from inside the lambdas, whose own line numbers
        // don't tell which file was read.
        SCOPED_TRACE(c.nom);
        const QString fichier = ecrire(dossier.filePath(QStringLiteral("h.XML")), c.contenu);
        const auto lu = cvxCoverTemplate::LireReglages(fichier, actuelles, kPolices, kIdem);
        EXPECT_EQ(lu.etat, c.etat);
        c.verifie(lu.options);
    }
    // A missing file is one that can't be read.
    EXPECT_EQ(
        cvxCoverTemplate::LireReglages(dossier.filePath(QStringLiteral("absent.XML")), actuelles, kPolices, kIdem).etat,
        Etat::Illisible);
}

TEST(cvxCoverTemplate, FontsAreFoundInTheMenusRows)
{
    QTemporaryDir dossier;
    // The file holds just the two font elements; all other options come from the fallbacks and are
    // not looked at.
    const auto lire = [&](const QByteArray& general, const QByteArray& tranche, const QStringList& polices) {
        const QString fichier = ecrire(dossier.filePath(QStringLiteral("f.XML")),
                                       "<r><general_police>" + general + "</general_police><tranche_police>" + tranche +
                                           "</tranche_police></r>");
        return cvxCoverTemplate::LireReglages(fichier, {}, polices, kIdem).options;
    };
    // The last font of the list, in another letter case.
    cvxCoverOptions o = lire("zapf", "Zapf", kPolices);
    // The name comes back as the menu spells it, not as the file does, so "zapf" gives "Zapf".
    EXPECT_EQ(o.general_police, QStringLiteral("Zapf"));
    EXPECT_EQ(o.tranche_police, QStringLiteral("Zapf"));
    // The spine's "same as cover" row by its text.
    EXPECT_EQ(lire("Arial", "(Same as cover)", kPolices).tranche_police, QString());
    // No such font and no "Arial": the first row (for the spine, "same as cover").
    const QStringList sansArial = {QStringLiteral("DejaVu Sans"), QStringLiteral("Zapf")};
    // "Comic" is missing and so is the fallback Arial. The general menu then gives its first font,
    // DejaVu Sans. The spine's menu has "same as cover" before the fonts, so its first row is that
    // one and the name is empty.
    o = lire("Comic", "Comic", sansArial);
    EXPECT_EQ(o.general_police, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(o.tranche_police, QString());
}

TEST(cvxCoverTemplate, AFailedWriteIsReported)
{
    QTemporaryDir prefs;
    // The file's place is taken by a folder: nothing can be written there.
    const QString fichier = cvxCoverTemplate::FichierModele(prefs.path(), QStringLiteral("T1"));
    // Makes T1.XML itself a folder, along with the folder above it.
    ASSERT_TRUE(QDir().mkpath(fichier));
    cvxError erreur;
    // The error is an optional last argument; the final call of this test leaves it out and must
    // still return false.
    EXPECT_FALSE(cvxCoverTemplate::EnregistrerReglages(cvxCoverOptions{}, fichier, kIdem, &erreur));
    EXPECT_FALSE(erreur.text().isEmpty());
    // The failed write must leave in place what stood there before.
    EXPECT_TRUE(QFileInfo(fichier).isDir());
    // A folder that can't be made.
    ecrire(prefs.filePath(QStringLiteral("fichier")), "x");
    // "fichier" is a plain file, so no folder can be made below it. Unlike a folder with its write
    // permission removed, this also fails for a user with full rights.
    EXPECT_FALSE(cvxCoverTemplate::EnregistrerReglages(
        cvxCoverOptions{}, prefs.filePath(QStringLiteral("fichier/Cinovaxel_jaquettes/T.XML")), kIdem));
}

} // namespace
