/*
 * Checks the rules behind the site editor by comparing their results with fixed tables: which
 * template names are refused, which link name is reported as a duplicate, what the menus offer and
 * which folders count as templates. Two tests go further and use a template on disk: LireModele
 * reads it into a SiteWebClass, the form's Load takes the values over, and Apply writes them into
 * another SiteWebClass. Each of these works on its own copy of the fixture, so it can change or
 * delete files freely. Label rows must be in the form before Load, because Load fills existing
 * rows and adds none.
 */
#include "SiteWebClass.h"
#include "cvxSiteEditorForm.h"
#include "cvxSiteEditorRules.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace cvxSiteEditorRules;

namespace {

// The hand-written template "Maison" copied into a themes folder; the folder's path.
QString themesWithMaison()
{
    // The trailing slash matters: callers append folder names straight onto the returned path.
    const QString themes = cvxTest::tempPath(QStringLiteral("themes/"));
    for (const char* file : {"Maison.xml", "top.png"}) {
        const QString name = QString::fromLatin1(file);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. A
        // failed copy is reported here, but the calling test still runs on.
        EXPECT_TRUE(cvxTest::writeFile(themes + QStringLiteral("Maison/") + name,
                                       cvxTest::readFile(CVX_FIXTURE("themes/Maison/") + name)));
    }
    return themes;
}

// The label rows as the editor makes them when it opens: each default label with its text.
cvxSiteEditorForm formWithLabelRows()
{
    cvxSiteEditorForm form;
    const SiteWebClass defaults;
    for (const auto& entry : defaults.Libelles.entries())
        form.Libelles.append(entry);
    return form;
}

} // namespace

TEST(SiteEditorRules, NameDialogAcceptsOrRefusesEachName)
{
    const QString empty = QStringLiteral("Template name cannnot be empty");
    struct Row
    {
        QString name;
        QString message; // empty: accepted as typed
    };
    const Row rows[] = {
        {QString(), empty},
        {QStringLiteral("   "), QString()},
        {QStringLiteral(" name "), QString()},
        {QStringLiteral("Default"), QStringLiteral("You cannot name a template 'Default'")},
        {QStringLiteral("dEFAULT"), QStringLiteral("You cannot name a template 'dEFAULT'")},
        {QStringLiteral("Save this template"), QStringLiteral("You cannot name a template 'Save this template'")},
        {QStringLiteral("SAVE THIS TEMPLATE"), QStringLiteral("You cannot name a template 'SAVE THIS TEMPLATE'")},
        {QStringLiteral("manage templates"), QStringLiteral("You cannot name a template 'manage templates'")},
        {QStringLiteral("-"), QStringLiteral("You cannot name a template '-'")},
        {QStringLiteral("a/b"), QStringLiteral("You cannot name a template 'a/b'")},
        {QStringLiteral("a:b"), QStringLiteral("You cannot name a template 'a:b'")},
        {QStringLiteral("a\\b"), QStringLiteral("You cannot name a template 'a\\b'")},
        {QStringLiteral("a|b"), QStringLiteral("You cannot name a template 'a|b'")},
        {QStringLiteral("."), QStringLiteral("You cannot name a template '.'")},
        {QStringLiteral(".."), QStringLiteral("You cannot name a template '..'")},
        {QStringLiteral("..x"), QString()},
        {QStringLiteral("Default2"), QString()},
        {QStringLiteral("--"), QString()},
        {QStringLiteral("Mon thème"), QString()},
    };
    for (const Row& r : rows) {
        // An empty optional means the name is accepted; otherwise it holds the message, which
        // quotes the name in the letter case it was typed in.
        const std::optional<QString> refus = RefusNomModele(r.name);
        if (r.message.isEmpty())
            EXPECT_FALSE(refus.has_value())
                << '"' << r.name.toStdString() << "\": " << refus.value_or("").toStdString();
        else
            EXPECT_EQ(refus.value_or(QStringLiteral("(accepted)")), r.message) << '"' << r.name.toStdString() << '"';
    }
}

// The result is the zero-based row of the last name that already occurs higher up, or -1 when all
// differ. For x, Y, y, X both row 2 and row 3 repeat an earlier name, and 3 is reported.
// Comparison ignores case for accented letters too, counts empty names as equal to each other, and
// keeps trailing blanks significant, so "Site" and "Site " are different.
TEST(SiteEditorRules, DuplicateLinkNamesReportTheLastDuplicate)
{
    struct Row
    {
        QStringList names;
        int reported;
    };
    const Row rows[] = {
        {{}, -1},
        {{QStringLiteral("A")}, -1},
        {{QStringLiteral("A"), QStringLiteral("B")}, -1},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")}, 2},
        {{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}, 2},
        {{QString(), QStringLiteral("x"), QString()}, 2},
        {{QStringLiteral("x"), QStringLiteral("Y"), QStringLiteral("y"), QStringLiteral("X")}, 3},
        {{QStringLiteral("Été"), QStringLiteral("ÉTÉ")}, 1},
        {{QStringLiteral("Site"), QStringLiteral("Site ")}, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LienEnDouble(r.names), r.reported) << r.names.join(u',').toStdString();
}

// Rows pair the text shown with the tag that is stored, and the two differ for most columns, as in
// "Original title" with TitreVO. Row order matters as well, because the first-row constants and
// the lookups are indexes into these lists.
TEST(SiteEditorRules, MenusOfferTheirFixedRows)
{
    auto texts = [](const QList<MenuRow>& rows) {
        QStringList t;
        for (const MenuRow& r : rows)
            t << r.text + u'=' + r.tag.toString();
        return t.join(u' ');
    };
    EXPECT_EQ(texts(DernieresEntreesRows()), u"5=5 10=10 15=15 20=20");
    EXPECT_EQ(texts(NbFilmsParPageRows()), u"25=25 50=50 75=75 100=100 150=150 200=200 300=300");
    EXPECT_EQ(texts(SecondeColonneRows()), u"Genre=Genre Original title=TitreVO Actors=Acteurs Directors=Realisateurs "
                                           u"Reference=Reference Year=Annee Runtime=Duree");
    // The preselected rows are checked by their text, so a value inserted earlier in a menu
    // without moving its constant makes the test fail.
    EXPECT_EQ(DernieresEntreesRows().at(kDernieresEntreesFirstRow).text, u"15");
    EXPECT_EQ(NbFilmsParPageRows().at(kNbFilmsParPageFirstRow).text, u"50");
    // Column lookup goes by tag, ignores case and needs a full match: "ACTEURS" finds row 2, while
    // "Titre" does not match TitreVO. A value that is not offered gives -1.
    EXPECT_EQ(RowOfColumn(SecondeColonneRows(), QStringLiteral("ACTEURS")), 2);
    EXPECT_EQ(RowOfColumn(SecondeColonneRows(), QStringLiteral("Titre")), -1);
    EXPECT_EQ(RowOfNumber(NbFilmsParPageRows(), 60), -1);
    EXPECT_EQ(RowOfNumber(NbFilmsParPageRows(), 300), 6);
}

// Covers the full round trip from template to form and back, with values the menus do not offer or
// spell differently. The 60 films per page has no menu row and still survives both ways, and
// "realisateurs" stays in the form in the letter case shown here.
TEST(SiteEditorRules, FormTakesAHandWrittenTemplateAndGivesItBack)
{
    const QString themes = themesWithMaison();
    SiteWebClass site;
    LireModele(site, themes, QStringLiteral("Maison"));
    cvxSiteEditorForm form = formWithLabelRows();
    const QString defaultCopyright = form.CopyrightTexte;
    form.Load(site);

    // QVariant lets flags, numbers, strings and a colour share one table; the first member names
    // the failing row.
    struct Row
    {
        const char* what;
        QVariant actual;
        QVariant expected;
    };
    const Row rows[] = {
        {"TitreFenetre", form.TitreFenetre, QStringLiteral("Ma vidéothèque")},
        {"index page INDEX.PHP", form.PHPIndex, true},
        {"header Texte", form.HautDePageImage, false},
        {"header title", form.TitreHautDePage, QStringLiteral("Chez moi")},
        {"latest entries", form.DernieresEntrees, false},
        {"latest number", form.DernieresEntreesNombre, 10},
        {"paginate", form.Paginer, true},
        {"per page", form.NbFilmsParPage, 60},
        {"second column", form.SecondeColonne, QStringLiteral("realisateurs")},
        {"publishing date", form.DatePublication, false},
        {"lent", form.AfficherPrets, true},
        {"not seen", form.AfficherFilmsVus, false},
        {"list links", form.ListeLiens, true},
        {"list code 1", form.ListeCodePerso1, true},
        {"list code 2", form.ListeCodePerso2, false},
        {"bonus", form.AfficherBonus, false},
        {"comments", form.AfficherCommentaires, true},
        {"media informations", form.AfficherInformationsSupport, false},
        {"detail links", form.DetailLiens, true},
        {"detail code 1", form.DetailCodePerso1, false},
        {"detail code 2", form.DetailCodePerso2, true},
        {"copyright", form.Copyright, true},
        {"copyright text", form.CopyrightTexte, QStringLiteral("© 1999 La maison")},
        {"mail", form.Mail, false},
        {"mail name", form.MailNom, QStringLiteral("Écrivez-moi")},
        {"mail address", form.MailAdresse, QStringLiteral("moi@example.org")},
        {"links title", form.TitreLiens, QStringLiteral("Sites amis")},
        {"code 1 title", form.TitreCodePerso1, QStringLiteral("Annonce")},
        {"code 1", form.CodePerso1, QStringLiteral("<b>Fermé</b> en août")},
        {"code 2 title", form.TitreCodePerso2, QStringLiteral("Pied")},
        {"code 2", form.CodePerso2, QStringLiteral("<i>merci</i>")},
        {"header picture width", form.Image.width(), 40},
        {"header picture colour", form.Image.pixelColor(3, 3), QColor(200, 30, 30)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.what;
    // Stops the test here on a wrong count, because the at() calls below need both entries. Zèbre
    // comes before Abricot, so the links are not sorted by name.
    ASSERT_EQ(form.Liens.size(), 2);
    EXPECT_EQ(form.Liens.at(0), qMakePair(QStringLiteral("Zèbre"), QStringLiteral("https://zebre.example/")));
    EXPECT_EQ(form.Liens.at(1),
              qMakePair(QStringLiteral("Abricot"), QStringLiteral("http://abricot.example/?a=1&b=2")));
    // Label rows: those the file names (in any letter case) take its text, the others keep theirs;
    // a label without a row is not shown.
    ASSERT_EQ(form.Libelles.size(), 17);
    // Rows other than the two named ones are compared with a fresh SiteWebClass, whose labels are
    // the defaults.
    for (const auto& [key, text] : form.Libelles) {
        if (key == u"navbar_go")
            EXPECT_EQ(text, u"Allez !");
        else if (key == u"powered_by")
            EXPECT_EQ(text, u"Propulsé par");
        else
            EXPECT_EQ(text, SiteWebClass().Libelles.value(key).value_or(QString())) << key.toStdString();
    }
    EXPECT_NE(defaultCopyright, form.CopyrightTexte);

    // Back into a template: names are written in their one spelling, links in row order with the
    // lower row winning a shared name, labels set by row and the others kept.
    form.PHPIndex = false;
    form.HautDePageImage = true;
    // B appears twice on purpose. The result is B=3 then A=2: the later value wins but B keeps its
    // first position, and the two links loaded from the template are gone.
    form.Liens = {{QStringLiteral("B"), QStringLiteral("1")},
                  {QStringLiteral("A"), QStringLiteral("2")},
                  {QStringLiteral("B"), QStringLiteral("3")}};
    form.Libelles[0].second = QStringLiteral("Mon site");
    // Starts from a copy of the loaded site, so that whatever Apply leaves alone can be checked
    // too, such as the template name and the label extra_label that has no row.
    SiteWebClass back = site;
    back.NomModele = QStringLiteral("unchanged");
    form.Apply(back);
    EXPECT_EQ(back.NomPageIndex, u"cinovaxel_liste.php");
    EXPECT_EQ(back.HautDePageFormat, u"Image");
    EXPECT_EQ(back.ListePaginerNombre, 60);
    EXPECT_EQ(back.NomModele, u"unchanged");
    // Held in a variable because the commas inside the braces would otherwise be split into
    // separate macro arguments.
    const QList<QPair<QString, QString>> liens = {{QStringLiteral("B"), QStringLiteral("3")},
                                                  {QStringLiteral("A"), QStringLiteral("2")}};
    EXPECT_EQ(back.LiensURL.entries(), liens);
    EXPECT_EQ(back.Libelles.value(QStringLiteral("navbar_title")), QStringLiteral("Mon site"));
    EXPECT_EQ(back.Libelles.value(QStringLiteral("extra_label")), QStringLiteral("en plus"));
    // Applies again to the same object with both switches reversed, so each flag is seen writing
    // both of its values. The index name comes back as "index.php", whatever case the template
    // used.
    form.PHPIndex = true;
    form.HautDePageImage = false;
    form.Apply(back);
    EXPECT_EQ(back.NomPageIndex, u"index.php");
    EXPECT_EQ(back.HautDePageFormat, u"Texte");
}

// Reading a template that is gone is not a plain no-op: the name is set, the links are emptied and
// the header picture is replaced, while other values such as the window title stay from the
// previous read.
TEST(SiteEditorRules, AMissingTemplateKeepsTheValuesAndTakesTheNameAndTheLogo)
{
    const QString themes = themesWithMaison();
    SiteWebClass site;
    LireModele(site, themes, QStringLiteral("Maison"));
    // Makes sure there are links to lose, or the zero count further down would prove nothing.
    ASSERT_EQ(site.LiensURL.size(), 2);
    ASSERT_TRUE(QDir(themes + QStringLiteral("Maison")).removeRecursively());
    LireModele(site, themes, QStringLiteral("Maison"));
    EXPECT_EQ(site.NomModele, u"Maison");
    EXPECT_EQ(site.LiensURL.size(), 0);
    EXPECT_EQ(site.TitreFenetre, u"Ma vidéothèque");
    EXPECT_FALSE(site.HautDePageImage.isNull());
    // The earlier picture was red at this point, so a different colour shows it did not linger
    // from the first read.
    EXPECT_NE(site.HautDePageImage.pixelColor(3, 3), QColor(200, 30, 30));

    // A folder without a template file still gives its own picture.
    ASSERT_TRUE(cvxTest::writeFile(themes + QStringLiteral("Nu/top.png"),
                                   cvxTest::readFile(CVX_FIXTURE("themes/Maison/top.png"))));
    LireModele(site, themes, QStringLiteral("Nu"));
    EXPECT_EQ(site.HautDePageImage.size(), QSize(40, 10));
    EXPECT_EQ(site.NomModele, u"Nu");
}

// Separates "no answer" from "no templates": an empty data path gives no list at all, while a data
// folder without a themes folder gives an empty list.
TEST(SiteEditorRules, TemplatesAreTheSubFoldersOfTheThemesFolder)
{
    EXPECT_FALSE(ListeThemes(QString()).has_value());
    const QString data = cvxTest::tempPath(QStringLiteral("data/"));
    ASSERT_TRUE(QDir().mkpath(data));
    // The "?" stands in for a missing list, so a result without a value cannot pass as an empty
    // one.
    EXPECT_EQ(ListeThemes(data).value_or(QStringList{QStringLiteral("?")}), QStringList());
    const QString themes = data + QStringLiteral("Cinovaxel_themes/");
    // Hidden folders and folders without a template file are listed as well; the loose fichier.xml
    // created next to them is not.
    for (const char* folder : {"Un", "Deux sans fichier", ".cache", "Mon thème"})
        ASSERT_TRUE(QDir().mkpath(themes + QString::fromUtf8(folder)));
    ASSERT_TRUE(cvxTest::writeFile(themes + QStringLiteral("fichier.xml"), "<x/>"));
    QStringList found = ListeThemes(data).value_or(QStringList());
    // Sorted so that the test does not depend on the order in which folders are returned.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral(".cache"), QStringLiteral("Deux sans fichier"),
                                  QStringLiteral("Mon thème"), QStringLiteral("Un")}));

    EXPECT_EQ(DossierModele(QStringLiteral("/t/themes"), QStringLiteral("Un")), u"/t/themes/Un");
    // Names that are empty, are "." or "..", or contain a separator yield an empty path, so a
    // template name cannot lead outside the themes folder.
    for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b"})
        EXPECT_EQ(DossierModele(QStringLiteral("/t/themes"), QString::fromLatin1(bad)), QString()) << bad;
    EXPECT_EQ(DossierModele(QString(), QStringLiteral("Un")), QString());
}
