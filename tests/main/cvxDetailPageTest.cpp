/*
 * Checks the film detail page from both ends: the HTML built by cvxDetailPage and the addresses
 * that cvxDetailAction turns back into commands. The page tests feed hostileFilm() and, where
 * loans matter, twoLoans() to FilmPage, then either search the raw HTML or load it into
 * ParsedPage, which asks the external program xmllint about it. Raw searches pin exact markup and
 * order, while XPath queries pin what a reader of the parsed page gets. The tests are mostly
 * tables of inputs and expected results, so a new rule usually means a new row. The style sheet
 * test also needs CVX_BOOTSTRAP_DIR to point to the Bootstrap files.
 */
#include "cvxDetailPage.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDetailAction.h"
#include "cvxTestEnvironment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Command = cvxDetailAction::Command;

// A film whose every text field carries markup, quotes, accents or line breaks.
cvxDBRecord hostileFilm()
{
    cvxDBRecord r;
    r.ID = 7;
    r.TitreVF = QStringLiteral("L'été <à> \"Paris\" & co");
    // Written without escaping, this would close the surrounding span early and add a script
    // element. The page test counts script elements and compares the whole paragraph text, so
    // either effect would show.
    r.TitreVO = QStringLiteral("Summer </span><script>alert(1)</script>");
    r.Genre = QStringLiteral("Drame & <b>noir</b>");
    r.Annee = QStringLiteral("1999");
    r.Duree = 120;
    r.Pays = QStringLiteral("France");
    r.Note = 7;
    r.Realisateurs = QStringLiteral("Renée O'Brien");
    // Bare carriage returns separate three people: one with a role in parentheses, one with a role
    // after a colon, and one whose name reads like button commands. With the single director they
    // make the four links that the page test counts.
    r.Acteurs = QStringLiteral("Ann Lee (Mary)\rBob \"B\" <Ray>: Sheriff\rimprimer preter=oui & co");
    // Each of the two line-ending characters becomes its own break, which is why the page test
    // expects two br elements inside the synopsis.
    r.Synopsis = QStringLiteral("Line 1\r\nLine <2>");
    r.Bonus = QString();
    // The two tagged blocks are cut before display, so only "Good" and its line break remain for
    // the page.
    r.Commentaires =
        QStringLiteral("Good\n[XBMC-POSTERS]http://a/p.jpg[/XBMC-POSTERS]\n[XBMC-FANARTS]f[/XBMC-FANARTS]");
    r.PretEnCours = QStringLiteral("OUI");
    r.FilmVu = QStringLiteral("NON");
    r.Reference = QStringLiteral("<b>ref</b>");
    r.Support = QStringLiteral("DVD");
    r.NombreSupport = 2;
    r.Langues = QStringLiteral("Français\rEnglish");
    r.EntreeType = QStringLiteral("Achat");
    r.EntreeSource = QStringLiteral("Shop \"A&B\"");
    // Shown with the day first, as 04/03/2011. The price below is shown with a decimal comma and
    // two digits, as 12,50 €.
    r.EntreeDate = QStringLiteral("2011-03-04");
    r.EntreePrix = 12.5;
    // Keeps the exit box off the page. Tests that need that box overwrite this field with OUI.
    r.Sortie = QStringLiteral("NON");
    return r;
}

// One finished and one running loan, because the page shows them differently. They appear in the
// order of the keys, 3 before 9, below a heading row.
cvxDBBorrowerList twoLoans()
{
    cvxDBBorrowerList loans;
    cvxDBBorrower returned;
    returned.setEmprunteur(QStringLiteral("Zoé <&>"));
    returned.setDateEmprunt(QStringLiteral("2011-03-04"));
    returned.setDateRetour(QStringLiteral("2011-04-01"));
    loans.setValue(QStringLiteral("3"), returned);
    cvxDBBorrower running;
    running.setEmprunteur(QStringLiteral("Max \"M\""));
    running.setDateEmprunt(QStringLiteral("2012-05-06"));
    // A date of zeros means not yet returned: the page leaves the third cell empty and gives the
    // row's first cell the text-error class.
    running.setDateRetour(QStringLiteral("0-00-00"));
    loans.setValue(QStringLiteral("9"), running);
    return loans;
}

// The page as libxml2's HTML parser reads it: its complaints and the answers to XPath questions.
class ParsedPage
{
public:
    // Writes the page to disk because xmllint reads a file. Pages built under the same name in one
    // test share a path, so finish querying one before building the next. A failed write is
    // reported but doesn't stop the test.
    explicit ParsedPage(const QString& html, const QString& name = QStringLiteral("page.html"))
        : mFile(cvxTest::tempPath(name))
    {
        EXPECT_TRUE(cvxTest::writeFile(mFile, html.toUtf8()));
    }

    // Returns what the parser wrote to its error stream; an empty result means that it accepted
    // the markup. Callers must compare this text themselves, since only the exit code is checked
    // here.
    [[nodiscard]] QString complaints() const
    {
        const cvxTest::ProgramRun run = cvxTest::execute(QStringLiteral("xmllint"), {"--html", "--noout", mFile});
        EXPECT_EQ(run.exitCode, 0);
        return QString::fromUtf8(run.errors);
    }

    // Every answer comes back as text, so counts are compared with strings such as "3". Entities
    // are already resolved: &amp; in the markup is read as a plain ampersand.
    [[nodiscard]] QString xpath(const QString& expression) const
    {
        const cvxTest::ProgramRun run =
            cvxTest::execute(QStringLiteral("xmllint"), {"--html", "--xpath", expression, mFile});
        // xmllint ends its answer with a line break of its own.
        const QString answer = QString::fromUtf8(run.output);
        // Removes one line break only, so that a line break belonging to the queried value itself
        // survives.
        return answer.endsWith(QLatin1Char('\n')) ? answer.chopped(1) : answer;
    }

private:
    QString mFile;
};

} // namespace

TEST(DetailPageText, LineBreaksAndPeopleLinks)
{
    // The field decides the treatment: Acteurs and Realisateurs turn each name into a link, others
    // only get escaping and break replacement. CR and LF each become a separator, so "A\r\nB"
    // gives an empty link between A and B. Names are split at the exact separator: in "Bob Ray,
    // Ann Lee" the second space stays with Ann Lee and is encoded as %20. A role starts at the
    // first parenthesis or colon, whichever comes first, so the colon in "(voice: Mary)" is left
    // alone, whereas ": Sheriff" becomes " :  Sheriff" because its own space is kept.
    const struct
    {
        QString text, separator, field, expected;
    } cases[] = {
        {"Ann Lee (Mary)", ", ", "Acteurs", R"(<a href="http://voir_acteur?nom=Ann%20Lee">Ann Lee</a> (Mary))"},
        {"Bob Ray: Sheriff", ", ", "Acteurs", R"(<a href="http://voir_acteur?nom=Bob%20Ray">Bob Ray</a> :  Sheriff)"},
        {"Ann Lee (voice: Mary)", ", ", "Acteurs",
         R"(<a href="http://voir_acteur?nom=Ann%20Lee">Ann Lee</a> (voice: Mary))"},
        {"Bob Ray: Sheriff (uncredited)", ", ", "Acteurs",
         R"(<a href="http://voir_acteur?nom=Bob%20Ray">Bob Ray</a> :  Sheriff (uncredited))"},
        {"A\nB", ", ", "Acteurs",
         R"(<a href="http://voir_acteur?nom=A">A</a>, <a href="http://voir_acteur?nom=B">B</a>)"},
        {"A\r\nB", ", ", "Acteurs",
         R"(<a href="http://voir_acteur?nom=A">A</a>, <a href="http://voir_acteur?nom="></a>, )"
         R"(<a href="http://voir_acteur?nom=B">B</a>)"},
        {"Bob Ray,  Ann Lee", ", ", "Acteurs",
         R"(<a href="http://voir_acteur?nom=Bob%20Ray">Bob Ray</a>, <a href="http://voir_acteur?nom=%20Ann%20Lee"> Ann Lee</a>)"},
        {"Tom & \"Jerry\" <x>", ", ", "Realisateurs",
         R"(<a href="http://voir_realisateur?nom=Tom%20%26%20%22Jerry%22%20%3Cx%3E">Tom &amp; &quot;Jerry&quot; &lt;x&gt;</a>)"},
        {"a\r\nb", "<br />", "", "a<br /><br />b"},
        {"x & <y> \"z\"", "<br />", "", "x &amp; &lt;y&gt; &quot;z&quot;"},
        {"plain text", "<br />", "Synopsis", "plain text"},
        {"", ", ", "Acteurs", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxDetailPage::SautDeLigneHTML(c.text, c.separator, c.field), c.expected) << c.text.toStdString();
}

TEST(DetailPageText, CommentsLoseTheFirstMediaCentreBlocks)
{
    // A cut takes the block and the one character after it, whatever that is: "mid[...]Xsentence"
    // loses the X and becomes "midsentence". That character is normally the line break between
    // blocks. A block at the very end has nothing more to lose. A closing tag before its opening
    // tag cuts nothing, and a second block of the same kind stays.
    const struct
    {
        QString comments, shown;
    } cases[] = {
        {"Text\n[XBMC-POSTERS]p1\np2[/XBMC-POSTERS]\n[XBMC-FANARTS]f1[/XBMC-FANARTS]", "Text\n"},
        {"a [/XBMC-POSTERS] b [XBMC-POSTERS] c", "a [/XBMC-POSTERS] b [XBMC-POSTERS] c"},
        {"mid[XBMC-POSTERS]x[/XBMC-POSTERS]Xsentence", "midsentence"},
        {"end[XBMC-POSTERS]x[/XBMC-POSTERS]", "end"},
        {"[XBMC-FANARTS]1[/XBMC-FANARTS]\n[XBMC-FANARTS]2[/XBMC-FANARTS]", "[XBMC-FANARTS]2[/XBMC-FANARTS]"},
        {"nothing to cut", "nothing to cut"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxDetailPage::CommentairesAffiches(c.comments), c.shown) << c.comments.toStdString();
}

TEST(DetailPageActions, AddressesGiveTheirCommandAndNothingElseDoes)
{
    // The host is looked at first. For actionbutton the query must hold a known key with the value
    // oui, so preter=non and xpreter=oui give None. For the two voir_ hosts only nom is read:
    // percent codes are decoded, a plus sign stays a plus, and a missing nom still selects the
    // command, with an empty name. The slash before the query is optional.
    const struct
    {
        const char* url;
        Command command;
        QString nom;
    } cases[] = {
        {"http://actionbutton/?preter=oui", Command::Preter, {}},
        {"http://actionbutton?preter=oui", Command::Preter, {}},
        {"http://actionbutton/?imprimer=oui", Command::Imprimer, {}},
        {"http://actionbutton/?affiche=oui", Command::Affiche, {}},
        {"http://actionbutton/?restituer=oui", Command::Restituer, {}},
        {"http://actionbutton/?voir_ba=oui", Command::VoirBA, {}},
        {"http://actionbutton/?voir_media=oui", Command::VoirMedia, {}},
        {"http://actionbutton/?marquernonvu=oui", Command::MarquerNonVu, {}},
        {"http://actionbutton/?marquervu=oui", Command::MarquerVu, {}},
        {"http://actionbutton/?preter=non", Command::None, {}},
        {"http://actionbutton/?xpreter=oui", Command::None, {}},
        {"http://voir_acteur?nom=Ann%20Lee", Command::VoirActeur, "Ann Lee"},
        {"http://voir_acteur/?nom=Ren%C3%A9e", Command::VoirActeur, "Renée"},
        {"http://voir_acteur?nom=A+B", Command::VoirActeur, "A+B"},
        {"http://voir_acteur", Command::VoirActeur, ""},
        {"http://voir_realisateur?nom=Jo", Command::VoirRealisateur, "Jo"},
        // Names that hold other commands' markers are names.
        {"http://voir_acteur?nom=imprimer", Command::VoirActeur, "imprimer"},
        {"http://voir_acteur?nom=x%20preter%3Doui%26restituer%3Doui", Command::VoirActeur,
         "x preter=oui&restituer=oui"},
        {"http://voir_realisateur?nom=affiche=oui", Command::VoirRealisateur, "affiche=oui"},
        // Other hosts and schemes load as they are.
        {"http://example.com/?preter=oui", Command::None, {}},
        {"http://example.com/voir_acteur?nom=x", Command::None, {}},
        {"file:///tmp/temp.html", Command::None, {}},
        {"file:///tmp/imprimer/voir_acteur.html", Command::None, {}},
        {"ftp://actionbutton/?preter=oui", Command::None, {}},
    };
    for (const auto& c : cases) {
        const cvxDetailAction action = cvxDetailAction::FromUrl(QUrl(QString::fromUtf8(c.url)));
        // Compared as numbers so that a failure prints readable values.
        EXPECT_EQ(int(action.command), int(c.command)) << c.url;
        EXPECT_EQ(action.nom, c.nom) << c.url;
    }
}

// Each name, written into a link by the page and read back by a browser's parser, comes back as
// typed and selects its person's films.
TEST(DetailPageActions, HostileNamesRoundTripThroughThePage)
{
    // Each name would break a different step if left unencoded: & would start a new parameter, #
    // would start a fragment, and the literal %20 would come back as a space. None contains the
    // separator, a parenthesis or a colon, as those would split the name or begin a role.
    const QStringList names = {QStringLiteral("imprimer"),
                               QStringLiteral("preter=oui"),
                               QStringLiteral("A&nom=B"),
                               QStringLiteral("Jo \"Q\" <O'Neil>"),
                               QStringLiteral("Zoë + Renée %20 #x"),
                               QStringLiteral("restituer=oui&affiche=oui")};
    for (const char* field : {"Acteurs", "Realisateurs"}) {
        for (const QString& name : names) {
            // SautDeLigneHTML returns a fragment, so it is wrapped in a full document. The charset
            // declaration is needed for the parser to read the accented names as UTF-8.
            const QString html = QLatin1String(R"(<html><head><meta http-equiv="Content-Type" )"
                                               R"(content="text/html; charset=utf-8" /></head><body><p>)") +
                                 cvxDetailPage::SautDeLigneHTML(name, QStringLiteral(", "), QLatin1String(field)) +
                                 QLatin1String("</p></body></html>");
            const ParsedPage page(html);
            // The parser resolves HTML entities but leaves percent codes in place, so the address
            // reaches FromUrl just as a browser would pass it on.
            const QString href = page.xpath(QStringLiteral("string(//a/@href)"));
            EXPECT_EQ(page.xpath(QStringLiteral("string(//a)")), name);
            const cvxDetailAction action = cvxDetailAction::FromUrl(QUrl(href));
            EXPECT_EQ(
                int(action.command),
                int(QLatin1String(field) == QLatin1String("Acteurs") ? Command::VoirActeur : Command::VoirRealisateur))
                << href.toStdString();
            EXPECT_EQ(action.nom, name) << href.toStdString();
        }
    }
}

TEST(DetailPage, FilmPageIsWellFormedAndShowsEveryFieldAsText)
{
    const cvxDBRecord film = hostileFilm();
    const ParsedPage page(cvxDetailPage::FilmPage(film, twoLoans(), cvxDetailPageSettings(), false));
    // Checked apart from the queries below because the HTML parser repairs bad markup, and a query
    // on the repaired tree could still succeed.
    EXPECT_EQ(page.complaints(), QString());

    // XPath's string() joins text nodes without a gap, which explains values such as
    // "AchatSource". The director's link comes first, so the third link is Bob and the fourth is
    // the actor named like a command. The three buttons are Return, seen and Print; this film has
    // no trailer or media path to add more. The loan table has three rows: headings and two loans.
    // Zero b elements shows that the tags in the genre and reference came through as text.
    const struct
    {
        const char* xpath;
        QString expected;
    } cases[] = {
        {"count(//script)", "0"},
        {"count(//b)", "0"},
        {"string(//h3)", film.TitreVF},
        {"string(//td[contains(@class,'span7')]/p[1])", film.TitreVO},
        {"string(//span[@class='text-warning'])", film.Genre},
        {"string(//span[@class='text-success'])", "1999 - 120 mn - France"},
        {"count(//img)", "1"}, // the rating; no poster
        {"string(//tr[1]/td[1])", ""},
        {"count(//button)", "3"},
        {"string(//button[@name='restituer'])", " Return"},
        {"string(//button[@name='marquervu'])", " Movie not seen"},
        {"string(//button[@name='imprimer'])", " Print"},
        {"count(//a)", "4"},
        {"string((//a)[1])", "Renée O'Brien"},
        {"string((//a)[3]/following-sibling::text()[1])", " :  Sheriff, "},
        {"string((//a)[4])", "imprimer preter=oui & co"},
        {"string(//p[span/strong[starts-with(.,'Synopsis')]]/following-sibling::p[1])", "Line 1Line <2>"},
        {"count(//p[span/strong[starts-with(.,'Synopsis')]]/following-sibling::p[1]//br)", "2"},
        {"string(//p[span/strong[starts-with(.,'Comments')]]/following-sibling::p[1])", "Good"},
        {"count(//div[contains(@class,'span8')])", "1"},
        {"count(//table[@class='row-fluid']//tr)", "3"},
        {"string(//table[@class='row-fluid']//tr[2])", "Zoé <&>04/03/201101/04/2011"},
        {"string(//table[@class='row-fluid']//tr[3])", "Max \"M\"06/05/2012"},
        {"string(//table[@class='row-fluid']//tr[3]/td[1]/@class)", "text-center text-error"},
        {"count(//table[@class='row-fluid']//tr[3]/td)", "3"},
        {"string(//div[contains(@class,'alert-warning')]/strong[1]/following-sibling::text()[1])", " <b>ref</b>"},
        {"string(//div[contains(@class,'alert-info')][1])", "Languages :  Français, English"},
        {"string(//div[contains(@class,'alert-success')])",
         "In : Type :  AchatSource :  Shop \"A&B\"Date :  04/03/2011Price :  12,50 €"},
        {"count(//div[contains(@class,'alert-error')])", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.xpath(QLatin1String(c.xpath)), c.expected) << c.xpath;
}

TEST(DetailPage, SideBarFollowsTheDisplaySettings)
{
    // Starts with all six boxes off so that a case can switch on just one. Default settings have
    // all of them on, as the first two cases show.
    auto none = [] {
        cvxDetailPageSettings s;
        s.afficherInfosSupport = s.afficherLangues = s.afficherSousTitres = s.afficherAudio = s.afficherEntree =
            s.afficherSortie = false;
        return s;
    };
    cvxDetailPageSettings onlyExit = none();
    onlyExit.afficherSortie = true;
    cvxDetailPageSettings onlyAudio = none();
    onlyAudio.afficherAudio = true;
    cvxDetailPageSettings allButExit;
    allButExit.afficherSortie = false;
    // With everything on, the boxes are warning for the support, three info boxes for languages,
    // subtitles and audio, success for the entry and error for the exit. The exit box needs both
    // its setting and a film marked OUI. If no box results, as for "exit only, film in", the main
    // column widens from span8 to span12. The audio box appears even though hostileFilm() fills in
    // no audio.
    const struct
    {
        const char* name;
        cvxDetailPageSettings settings;
        const char* sortie;
        const char* column;
        const char* boxes; // alert classes in page order
    } cases[] = {
        {"all", cvxDetailPageSettings(), "NON", "span8", "warning info info info success"},
        {"all, film out", cvxDetailPageSettings(), "OUI", "span8", "warning info info info success error"},
        {"none", none(), "OUI", "span12", ""},
        {"exit only, film in", onlyExit, "NON", "span12", ""},
        {"exit only, film out", onlyExit, "OUI", "span8", "error"},
        {"audio only", onlyAudio, "OUI", "span8", "info"},
        {"exit off, film out", allButExit, "OUI", "span8", "warning info info info success"},
    };
    for (const auto& c : cases) {
        cvxDBRecord film = hostileFilm();
        film.Sortie = QLatin1String(c.sortie);
        // A date of zeros is shown as nothing, while a price of zero is still printed, as 0,00 €.
        film.SortieDate = QStringLiteral("0000-00-00");
        film.SortiePrix = 0;
        const QString html = cvxDetailPage::FilmPage(film, {}, c.settings, false);
        const ParsedPage page(html);
        EXPECT_EQ(page.complaints(), QString()) << c.name;
        // The first div inside the row is the main column, whose width class depends on whether a
        // side bar follows.
        const QString main = page.xpath(QStringLiteral("string(//div[@class='row-fluid']/div[1]/@class)"));
        EXPECT_EQ(main, QLatin1String(c.column)) << c.name;
        QStringList boxes;
        // Matches the complete class list of a box in the raw HTML, so the style sheet's rules for
        // the same classes aren't counted and the order on the page is kept.
        static const QRegularExpression alert(QStringLiteral("alert alert-(\\w+) alert-block"));
        for (auto it = alert.globalMatch(html); it.hasNext();)
            boxes << it.next().captured(1);
        EXPECT_EQ(boxes.join(QLatin1Char(' ')), QLatin1String(c.boxes)) << c.name;
        // An empty loan list must leave out the whole table, headings included.
        EXPECT_EQ(page.xpath(QStringLiteral("count(//table[@class='row-fluid'])")), QStringLiteral("0")) << c.name;
        if (QLatin1String(c.boxes).contains(QLatin1String("error"))) {
            EXPECT_EQ(page.xpath(QStringLiteral("string(//div[contains(@class,'alert-error')])")),
                      QStringLiteral("Out : Type :  Recipient :  Date :  Price :  0,00 €"))
                << c.name;
        }
        // Both layouts must close the same number of elements; a side bar that is left out must
        // not leave a closing tag behind.
        EXPECT_TRUE(html.endsWith(QLatin1String("</div></div></body></html>"))) << c.name;
    }
}

TEST(DetailPage, HeadFollowsAppearanceAndTextSize)
{
    // Only -1 and 1 change the text size, to 80% and 100%; 0 and other values such as 2 give 90%.
    // Dark mode adds colours for headings, boxes and pictures, and sets the background on the body
    // element itself.
    const struct
    {
        bool dark;
        qint64 size;
        const char* style;
        const char* body;
    } cases[] = {
        {false, 0,
         R"(<style type = "text/css" >.text-desc { color: black; }body { font-size: 90% }</style></head><body>)",
         "<body>"},
        {false, -1, R"(.text-desc { color: black; }body { font-size: 80% }</style>)", "<body>"},
        {false, 1, R"(.text-desc { color: black; }body { font-size: 100% }</style>)", "<body>"},
        {false, 2, R"(.text-desc { color: black; }body { font-size: 90% }</style>)", "<body>"},
        {true, 0,
         R"(<style type = "text/css" >h3 { color: white; }.text-desc { color: white; }.alert-warning { background-color : )"
         R"(#545227; color: white; border-color: #222222 }.alert-success { background-color : #2F4D19; color: white; )"
         R"(border-color: #222222 }.alert-info { background-color : #173C5D; color: white; border-color: #222222 })"
         R"(.alert-error { background-color : #671F0E; color: white; border-color: #222222 }.img-polaroid { )"
         R"(background-color : #222222; border-color: #555555 }body { font-size: 90% }</style>)",
         R"(<body style="background-color: #222222">)"},
    };
    for (const auto& c : cases) {
        cvxDetailPageSettings settings;
        settings.policeTailleDetail = c.size;
        const QString html = cvxDetailPage::FilmPage(hostileFilm(), {}, settings, c.dark);
        EXPECT_TRUE(html.contains(QLatin1String(c.style))) << c.size;
        EXPECT_TRUE(html.contains(
            QLatin1String("</head>") + QLatin1String(c.body) +
            QLatin1String(R"(<div class="page-header"><form method="get" action="http://actionbutton">)")))
            << c.size;
        EXPECT_EQ(html.count(QLatin1String("<body")), 1);
    }
    const QString html = cvxDetailPage::FilmPage(hostileFilm(), {}, {}, false);
    EXPECT_TRUE(html.startsWith(QLatin1String(
        R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">)"
        R"(<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8" /><style type="text/css">/*!)")));
    // The order matters: the film's own style element follows the style sheet and print rules, so
    // its colours win over earlier rules of equal weight.
    EXPECT_TRUE(html.contains(QLatin1String(
        R"(</style><style type="text/css">@media print { .visible-print  { display: inherit !important; } .hidden-print   { display: none !important; } }</style>)"
        R"(<style type="text/css">@media print { a[href]:after { content: none } }</style><style type = "text/css" >)")));
}

TEST(DetailPage, ButtonsFollowTheFilmsState)
{
    // Each state picks one button of a pair: OUI for the loan gives restituer instead of preter,
    // and OUI for seen gives marquernonvu instead of marquervu. A trailer path and a media path
    // each add a button, in that order, and imprimer comes last.
    const struct
    {
        const char* pret;
        const char* vu;
        const char* ba;
        const char* media;
        const char* names;
    } cases[] = {
        {"NON", "NON", "", "", "preter marquervu imprimer"},
        {"OUI", "OUI", "", "", "restituer marquernonvu imprimer"},
        {"NON", "OUI", "http://t", "/m.mkv", "preter marquernonvu voir_ba voir_media imprimer"},
        {"", "", "", "/m.mkv", "preter marquervu voir_media imprimer"},
    };
    for (const auto& c : cases) {
        cvxDBRecord film = hostileFilm();
        film.PretEnCours = QLatin1String(c.pret);
        film.FilmVu = QLatin1String(c.vu);
        film.BAChemin = QLatin1String(c.ba);
        film.MediaChemin = QLatin1String(c.media);
        const QString html = cvxDetailPage::FilmPage(film, {}, {}, false);
        QStringList names;
        static const QRegularExpression button(QStringLiteral(R"x(<button type="submit" [^>]*name="(\w+)")x"));
        for (auto it = button.globalMatch(html); it.hasNext();)
            names << it.next().captured(1);
        EXPECT_EQ(names.join(QLatin1Char(' ')), QLatin1String(c.names));
        // Buttons are separated by two no-break spaces and nothing else.
        EXPECT_EQ(html.count(QLatin1String("</button>&nbsp;&nbsp;<button")), names.size() - 1);
    }
}

TEST(DetailPage, FactsLineAndRatingPicture)
{
    // A rating picture exists for 0 to 10 inclusive; 11 and -1 give none. The facts line always
    // keeps its two dashes and prints a duration of zero as "0 mn".
    const struct
    {
        QString annee;
        qint64 duree;
        QString pays;
        qint64 note;
        QString facts;
        const char* images;
    } cases[] = {
        {"1999", 120, "France", 0, "1999 - 120 mn - France", "1"},
        {"", 0, "", 10, " - 0 mn - ", "1"},
        {"2001", 90, "A & B", 11, "2001 - 90 mn - A & B", "0"},
        {"2001", 90, "US", -1, "2001 - 90 mn - US", "0"},
    };
    for (const auto& c : cases) {
        cvxDBRecord film = hostileFilm();
        film.Annee = c.annee;
        film.Duree = c.duree;
        film.Pays = c.pays;
        film.Note = c.note;
        const QString html = cvxDetailPage::FilmPage(film, {}, {}, false);
        const ParsedPage page(html);
        EXPECT_EQ(page.xpath(QStringLiteral("string(//span[@class='text-success'])")), c.facts);
        EXPECT_EQ(page.xpath(QStringLiteral("count(//img)")), QLatin1String(c.images)) << c.note;
        if (QLatin1String(c.images) == QLatin1String("0")) {
            // Without a picture its paragraph remains, empty, between the facts and the buttons.
            EXPECT_TRUE(html.contains(QLatin1String("</span></p><p></p><p><button"))) << c.note;
        }
    }
}

TEST(DetailPage, PosterIsEmbeddedAtMost150PixelsWide)
{
    // Wider posters shrink to 150 pixels with their proportions kept: 600 x 900 becomes 150 x 900
    // * 150 / 600 = 225. A poster of 120 pixels is not enlarged.
    const struct
    {
        QSize stored, shown;
    } cases[] = {{{600, 900}, {150, 225}}, {{300, 100}, {150, 50}}, {{120, 180}, {120, 180}}};
    for (const auto& c : cases) {
        cvxDBRecord film = hostileFilm();
        film.Affiche = QImage(c.stored, QImage::Format_RGB32);
        // A QImage created from a size alone has undefined pixels, so it is filled before being
        // encoded.
        film.Affiche.fill(Qt::darkRed);
        QImage scaled;
        // The optional last argument receives the scaled picture. It must have the same size as
        // the one embedded in the page.
        const ParsedPage page(cvxDetailPage::FilmPage(film, {}, {}, false, &scaled));
        const QString src = page.xpath(QStringLiteral("string(//button[@name='affiche']/img/@src)"));
        const QString prefix = QStringLiteral("data:image/jpeg;base64,");
        // Stops the test here on failure, as the code below cuts off the prefix by its length and
        // decodes the rest.
        ASSERT_TRUE(src.startsWith(prefix)) << src.left(40).toStdString();
        const QImage embedded = QImage::fromData(QByteArray::fromBase64(src.mid(prefix.size()).toLatin1()), "JPG");
        EXPECT_EQ(embedded.size(), c.shown);
        EXPECT_EQ(scaled.size(), c.shown);
    }
}

TEST(DetailPage, MessagePagesCarryTheStyleSheetAndTheirTexts)
{
    // The number selects the title and hint, and dark mode changes only the body tag in these
    // endings. Unlike the film page, a message page starts directly with the html element.
    const struct
    {
        qint64 message;
        bool dark;
        const char* tail;
    } cases[] = {
        {0, false,
         R"(</style></head><body><br /><br /><div align="center"><div class="page-header"><h2><span class="text-info">)"
         R"(No selection</span><br /><br /><small>Select a movie from the list</small></h2></div></div></body></html>)"},
        {3, true,
         R"(</style></head><body style="background-color: #222222"><br /><br /><div align="center"><div class="page-header">)"
         R"(<h2><span class="text-info">Multiple selection</span><br /><br /><small>No details to display</small></h2>)"
         R"(</div></div></body></html>)"},
    };
    for (const auto& c : cases) {
        const QString html = cvxDetailPage::MessagePage(c.message, c.dark);
        EXPECT_TRUE(html.startsWith(QLatin1String(R"(<html><head><style type="text/css">/*!)")));
        EXPECT_TRUE(html.endsWith(QLatin1String(c.tail))) << c.message;
        EXPECT_EQ(ParsedPage(html).complaints(), QString());
    }
}

// The style sheet is the package's, with the two sprites inline byte for byte.
TEST(DetailPage, StyleSheetInlinesThePackagesSprites)
{
    const QString dir = QStringLiteral(CVX_BOOTSTRAP_DIR);
    QString css = QString::fromUtf8(cvxTest::readFile(dir + QLatin1String("/css/bootstrap.min.css")));
    // Without the file there is nothing to compare, so the test stops instead of reporting a
    // misleading difference.
    ASSERT_FALSE(css.isEmpty());
    for (const char* png : {"glyphicons-halflings.png", "glyphicons-halflings-white.png"}) {
        const QByteArray bytes = cvxTest::readFile(dir + QLatin1String("/img/") + QLatin1String(png));
        // Confirms that the sprite was read and decodes as an image of the expected size before
        // its bytes are used.
        ASSERT_EQ(QImage::fromData(bytes).size(), QSize(469, 159));
        // The search text includes the closing quote and parenthesis, so replacing the plain
        // sprite's address can't touch the white one.
        css.replace(QLatin1String("url(\"../img/") + QLatin1String(png) + QLatin1String("\")"),
                    QLatin1String("url(\"data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()) +
                        QLatin1String("\")"));
    }
    EXPECT_EQ(cvxDetailPage::StyleSheet(), css);
    // The comparison above would also hold if neither side had replaced anything. These two checks
    // make sure that no relative address is left and that both sprites are embedded.
    EXPECT_FALSE(cvxDetailPage::StyleSheet().contains(QLatin1String("../img/")));
    EXPECT_EQ(cvxDetailPage::StyleSheet().count(QLatin1String("data:image/png;base64,")), 2);
}

TEST(DetailPage, PageFileIsWrittenInUtf8OrReportedAsNotWritten)
{
    const QString file = cvxTest::tempPath(QStringLiteral("tmp/temp.html"));
    const QString html = QStringLiteral("<p>été €</p>");
    // An empty error stands for success.
    ASSERT_TRUE(cvxDetailPage::WritePage(file, html).isEmpty());
    // Compared byte by byte: é takes two bytes and € three in UTF-8, and no byte order mark may
    // come first.
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("<p>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</p>"));

    // A folder stands where the file should go.
    const QString blocked = cvxTest::tempPath(QStringLiteral("blocked/temp.html/x"));
    // Writing a file below blocked/temp.html turns that path into a folder, so opening it as a
    // file must fail.
    ASSERT_TRUE(cvxTest::writeFile(blocked, "x"));
    const cvxError error = cvxDetailPage::WritePage(cvxTest::tempPath(QStringLiteral("blocked/temp.html")), html);
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.detail.isEmpty());
}

TEST(DetailPageActions, TrailerAndMediaLinksOpenOnlyWebAddressesAndExistingFiles)
{
    const QString existing = cvxTest::tempPath(QStringLiteral("media/film.mkv"));
    ASSERT_TRUE(cvxTest::writeFile(existing, "x"));
    // The type, matched without regard to case for URL, decides the rule. A URL opens only with
    // http or https, so even a file: address is refused there. Fichier and Dossier take a local
    // path that must exist and return it as a file address. Anything refused comes back as an
    // empty address.
    const struct
    {
        QString type, chemin, opened;
    } cases[] = {
        {"URL", "https://example.org/t.mp4", "https://example.org/t.mp4"},
        {"url", "http://example.org/t", "http://example.org/t"},
        {"URL", "ftp://example.org/t.mp4", ""},
        {"URL", "file:///etc/passwd", ""},
        {"URL", "javascript:alert(1)", ""},
        {"URL", "smb://host/share", ""},
        {"Fichier", existing, QUrl::fromLocalFile(existing).toString()},
        {"Fichier", existing + QLatin1String(".missing"), ""},
        {"Dossier", QFileInfo(existing).path(), QUrl::fromLocalFile(QFileInfo(existing).path()).toString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxDetailAction::LienOuvrable(c.type, c.chemin).toString(), c.opened) << c.chemin.toStdString();
}
