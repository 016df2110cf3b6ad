/*
 * Generates a PHP site over a SQLite file, serves it, and checks its list, search and detail
 * pages. FilledSite writes the site, starts the server, has the API create the table, then inserts
 * films through the sqlite shell; tests that need unusual values publish them through the API
 * instead. Pages are read through chromium, which returns the DOM once scripts have run, or
 * through curl, which returns the markup as the server wrote it. Each test builds its own
 * FilledSite and stops early if the server did not come up.
 */
#include "cvxPhpSite.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace cvxPublishTest;

namespace {

// A SQLite site of the given number of films ("Film 01"...), 25 to a page, served by php -S.
struct FilledSite
{
    QString root = cvxTest::tempPath(QStringLiteral("site/"));
    // Stays null when the files could not be generated and is reset when the table could not be
    // created, so tests must check it before use.
    std::unique_ptr<PhpServer> server;

    explicit FilledSite(int films)
    {
        // The files must exist before the server starts, and the table must exist before the films
        // are inserted.
        auto g = generator(root, sqliteFields());
        g->siteWeb.ListePaginerNombre = 25;
        g->siteWeb.ListeSecondeColonne = QStringLiteral("Acteurs");
        g->siteWeb.HautDePageFormat = QStringLiteral("Texte");
        g->siteWeb.HautDePageTitre = QStringLiteral("Ma collection");
        if (!g->GenererFichiers())
            return;
        server = std::make_unique<PhpServer>(root);
        if (api(*server, QStringLiteral("create_table"), {{QStringLiteral("code"), QStringLiteral("s3cret")}}).status !=
            200)
            server.reset();
        // The recursive query yields its first row before it tests the limit, so a count of 0
        // would still insert one film without this check. Odd films are unseen and multiples of 3
        // are lent: film 1 is unseen only, film 3 unseen and lent, film 6 seen and lent. Actors
        // are separated by a carriage return. The remainder by 28 plus 1 keeps days within 1 to
        // 28. The one arg() call fills %1, the lowest marker, and leaves %02d to SQLite.
        if (films > 0)
            (void)cvxTest::sqliteShell(
                db(),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO cvx_movies (ID, DateHeureMAJ, TitreVF, Acteurs, FilmVu, PretEnCours, "
                               "EntreeDate) SELECT i, '2026-01-01', printf('Film %02d', i), 'Actor ' || i || "
                               "char(13) || 'Other', CASE WHEN i % 2 THEN 'NON' ELSE 'OUI' END, "
                               "CASE WHEN i % 3 = 0 THEN 'OUI' ELSE 'NON' END, printf('2026-01-%02d', i % 28 + 1) "
                               "FROM n;")
                    .arg(films));
    }
    [[nodiscard]] QString db() const { return sqliteFile(root); }
};

// The page as chromium builds it, with every address but the local one unreachable.
QString chromium(const QString& url, const QString& screenshot = {})
{
    // The profile lives in a temporary folder, so settings and cache of a browser already on the
    // machine play no part. The virtual time budget lets page scripts and timers run on before the
    // result is taken.
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--no-sandbox"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"),
                        QStringLiteral("--user-data-dir=") + cvxTest::tempPath(QStringLiteral("chromium/")),
                        QStringLiteral("--virtual-time-budget=3000"),
                        QStringLiteral("--window-size=1200,1400")};
    // One run gives either the DOM or a picture. With a screenshot path the returned text is not
    // the page, and callers ignore it.
    args << (screenshot.isEmpty() ? QStringLiteral("--dump-dom") : QStringLiteral("--screenshot=") + screenshot) << url;
    return QString::fromUtf8(cvxTest::execute(QStringLiteral("chromium"), args).output);
}

// Returns the film titles in page order, from either a chromium DOM or a curl body. Only detail
// links that close a table cell count, and the captured text keeps its HTML escapes.
QStringList titlesOf(const QString& dom)
{
    QStringList titles;
    static const QRegularExpression link(QStringLiteral("<a href=\"cinovaxel_detail.php\\?id=\\d+\">([^<]*)</a></td>"));
    for (const auto& m : link.globalMatch(dom))
        titles.append(m.captured(1));
    return titles;
}

} // namespace

// Sixty films at 25 to a page make three pages, the last holding 60 - 50 = 10 films.
TEST(SitePages, ListPagesInChromium)
{
    FilledSite site(60);
    ASSERT_TRUE(site.server && site.server->running());
    struct Case
    {
        const char* query;
        int first;
        int last;
        const char* pager;
        const char* count;
    };
    // A page number past the end shows the last page, so 99 gives films 51 to 60. Text that is not
    // a number, or that starts with a negative one, gives page 1.
    const Case cases[] = {
        {"", 1, 25, "1/3", "[1-25]  -  60 movie(s)"},
        {"?Page=2", 26, 50, "2/3", "[26-50]  -  60 movie(s)"},
        {"?Page=3", 51, 60, "3/3", "[51-60]  -  60 movie(s)"},
        {"?Page=99", 51, 60, "3/3", "[51-60]  -  60 movie(s)"},
        {"?Page=abc", 1, 25, "1/3", "[1-25]  -  60 movie(s)"},
        {"?Page=-4%20OR%201=1", 1, 25, "1/3", "[1-25]  -  60 movie(s)"},
    };
    for (const Case& c : cases) {
        const QString dom = chromium(site.server->url(QStringLiteral("index.php") + QLatin1String(c.query)));
        QStringList expected;
        // Pads to two digits as the SQL does, so 1 becomes "Film 01" and the titles compare
        // exactly, order included.
        for (int i = c.first; i <= c.last; ++i)
            expected.append(QStringLiteral("Film %1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(titlesOf(dom), expected) << c.query;
        EXPECT_TRUE(dom.contains(QStringLiteral("<li>%1</li>").arg(QLatin1String(c.pager)))) << c.query;
        EXPECT_TRUE(dom.contains(QLatin1String(c.count))) << c.query;
    }
    const QString first = chromium(site.server->url(QStringLiteral("index.php")));
    EXPECT_TRUE(first.contains(u"<li class=\"previous disabled\">"));
    EXPECT_TRUE(first.contains(u"<a href=\"?Page=2\">Next →</a>"));
    // The carriage return stored between two actors is shown as a comma and a space.
    EXPECT_TRUE(first.contains(u"Actor 1, Other"));
    // Film 1 supplies the unseen picture and film 3 the unseen and lent one; both are on page 1.
    EXPECT_TRUE(first.contains(u"<img src=\"img/dot_green.png\" alt=\"Movie not seen\""));
    EXPECT_TRUE(first.contains(u"<img src=\"img/dot_green_orange.png\" alt=\"Movie lend and not seen\""));
    EXPECT_TRUE(first.contains(u"Last updated on ?"));
    EXPECT_TRUE(first.contains(u"Ma collection"));

    const QString shot = cvxTest::tempPath(QStringLiteral("shots/list.png"));
    (void)chromium(site.server->url(QStringLiteral("index.php?Page=2")), shot);
    // The image is null if chromium wrote no file or one that cannot be decoded, so this checks
    // that a picture was made, not what it shows.
    EXPECT_FALSE(QImage(shot).isNull());
    // The variable names a folder that receives a copy of the picture. QFile::copy does not
    // replace an existing file, so delete the old copy to get a new one.
    if (qEnvironmentVariableIsSet("CVX_KEEP_SHOTS"))
        QFile::copy(shot, qEnvironmentVariable("CVX_KEEP_SHOTS") + QStringLiteral("/site-list.png"));
}

// With no films the page number stays at 1 while the page count is 0, and the range runs from 1 to
// 0. The next link must be disabled as well.
TEST(SitePages, EmptySiteShowsPageOneOfZero)
{
    FilledSite site(0);
    ASSERT_TRUE(site.server && site.server->running());
    const QString dom = chromium(site.server->url(QStringLiteral("index.php")));
    EXPECT_TRUE(titlesOf(dom).isEmpty());
    EXPECT_TRUE(dom.contains(u"<li>1/0</li>"));
    EXPECT_TRUE(dom.contains(u"[1-0]  -  0 movie(s)"));
    EXPECT_TRUE(dom.contains(u"<li class=\"next disabled\">"));
}

// Searches go through curl, so the escapes checked here are those the server itself wrote.
TEST(SitePages, SearchesFoundAndNotFoundAndHostileFields)
{
    FilledSite site(60);
    ASSERT_TRUE(site.server && site.server->running());
    // Posts the search as an HTML form would. Full encoding keeps spaces, angle brackets and
    // quotes in the text from breaking the form body.
    auto search = [&site](const QString& text, const QString& field) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("search_query"), text);
        form.addQueryItem(QStringLiteral("search_field"), field);
        return QString::fromUtf8(curl(QStringLiteral("POST"), site.server->url(QStringLiteral("index.php")),
                                      form.toString(QUrl::FullyEncoded).toUtf8(),
                                      QStringLiteral("application/x-www-form-urlencoded"))
                                     .body);
    };
    const QString found = search(QStringLiteral("Film 1"), QStringLiteral("TitreVF"));
    EXPECT_TRUE(found.contains(u"alert-success"));
    // "Film 1" matches Film 10 to Film 19. Film 01 is not among them, since its zero comes before
    // the 1.
    EXPECT_EQ(titlesOf(found).size(), 10);
    EXPECT_TRUE(found.contains(u"10 movie(s)"));
    EXPECT_FALSE(found.contains(u"class=\"pager\""));

    const QString byActor = search(QStringLiteral("Actor 42"), QStringLiteral("Acteurs"));
    EXPECT_EQ(titlesOf(byActor), QStringList{QStringLiteral("Film 42")});
    EXPECT_TRUE(byActor.contains(u"<strong>Actors</strong>"));

    // The search text is repeated in the message, so it must come back escaped, even when nothing
    // is found.
    const QString none = search(QStringLiteral("<script>x</script>"), QStringLiteral("TitreVF"));
    EXPECT_TRUE(none.contains(u"alert-danger"));
    EXPECT_TRUE(none.contains(u"<strong>&lt;script&gt;x&lt;/script&gt;</strong>"));
    EXPECT_TRUE(titlesOf(none).isEmpty());

    // A field name outside the accepted ones falls back to the title, as the "Title" label shows.
    // "Film 0" then matches Film 01 to Film 09, nine in all. ID is a real column, yet it is
    // treated the same way.
    for (const char* field : {"TitreVF LIKE '%' OR 1=1 --", "sqlite_master", "../x", "ID"}) {
        const QString page = search(QStringLiteral("Film 0"), QString::fromLatin1(field));
        EXPECT_EQ(titlesOf(page).size(), 9) << field;
        EXPECT_TRUE(page.contains(u"<strong>Title</strong>")) << field;
    }
    // The table must still hold its 60 films after these searches. The shell ends its output with
    // a newline.
    EXPECT_EQ(cvxTest::sqliteShell(site.db(), QStringLiteral("SELECT count(*) FROM cvx_movies;")),
              QStringLiteral("60\n"));
}

// Publishes one film whose values contain markup and quotes, then checks how the detail page
// renders them.
TEST(SitePages, DetailPageShowsHostileValuesAsText)
{
    FilledSite site(0);
    ASSERT_TRUE(site.server && site.server->running());
    QJsonObject f{
        {QStringLiteral("code"), QStringLiteral("s3cret")},
        {QStringLiteral("ID"), QStringLiteral("5")},
        {QStringLiteral("ACTION"), QStringLiteral("ADD")},
        {QStringLiteral("TitreVF"), QStringLiteral("Tom & \"Jerry\" <script>alert(1)</script>")},
        {QStringLiteral("TitreVO"), QStringLiteral("It's")},
        {QStringLiteral("Synopsis"), QStringLiteral("Line one\rLine <b>two</b>\rLine three")},
        {QStringLiteral("Realisateurs"), QStringLiteral("A\rB")},
        {QStringLiteral("Note"), QStringLiteral("7")},
        {QStringLiteral("BAChemin"), QStringLiteral("https://example.org/t\"onclick=\"x")},
        {QStringLiteral("BAType"), QStringLiteral("URL")},
        {QStringLiteral("MediaChemin"), QStringLiteral("/films/x.mkv")},
        {QStringLiteral("MediaType"), QStringLiteral("Fichier")},
    };
    ASSERT_EQ(api(*site.server, QStringLiteral("create_poster_directory"),
                  {{QStringLiteral("code"), QStringLiteral("s3cret")}})
                  .status,
              200);
    ASSERT_EQ(api(*site.server, QStringLiteral("publish"), f).status, 200);

    const QString dom = chromium(site.server->url(QStringLiteral("cinovaxel_detail.php?id=5")));
    // When chromium writes out text it escapes ampersands and angle brackets but leaves double
    // quotes alone, which is why the quotes around Jerry are plain here.
    EXPECT_TRUE(dom.contains(u"<h4 id=\"titre\">Tom &amp; \"Jerry\" &lt;script&gt;alert(1)&lt;/script&gt;</h4>"));
    // The escaped title does not match this search, so a count above 5 would mean that a value had
    // become a script element.
    EXPECT_EQ(dom.count(u"<script"), 5);
    EXPECT_TRUE(dom.contains(u"<title>Cinovaxel - Tom &amp; \"Jerry\" &lt;script&gt;alert(1)&lt;/script&gt;</title>"));
    // Carriage returns become line breaks in the synopsis, but commas in the list of directors
    // below.
    EXPECT_TRUE(dom.contains(u"Line one<br>Line &lt;b&gt;two&lt;/b&gt;<br>Line three"));
    EXPECT_TRUE(dom.contains(u"<span class=\"muted text-muted\" id=\"realisateurs\">A, B</span>"));
    EXPECT_TRUE(dom.contains(u"<img src=\"img/note7.png\" alt=\"Note 7\">"));
    // Inside an attribute the double quotes are written as entities, so the address stays one href
    // value and adds no onclick attribute.
    EXPECT_TRUE(dom.contains(u"href=\"https://example.org/t&quot;onclick=&quot;x\""));
    // The media is a file path rather than a web address, so no link to it is offered.
    EXPECT_FALSE(dom.contains(u"Show movie"));

    // The id must be refused as a whole. Reading only its leading 5 would show the film published
    // above. The footer text proves that the page was still built to its end.
    const QString missing = chromium(site.server->url(QStringLiteral("cinovaxel_detail.php?id=5%20OR%201=1")));
    EXPECT_FALSE(missing.contains(u"id=\"titre\""));
    EXPECT_TRUE(missing.contains(u"Powered by"));

    const QString shot = cvxTest::tempPath(QStringLiteral("shots/detail.png"));
    (void)chromium(site.server->url(QStringLiteral("cinovaxel_detail.php?id=5")), shot);
    EXPECT_FALSE(QImage(shot).isNull());
    if (qEnvironmentVariableIsSet("CVX_KEEP_SHOTS"))
        QFile::copy(shot, qEnvironmentVariable("CVX_KEEP_SHOTS") + QStringLiteral("/site-detail.png"));
}

// Checks the links twice: when a film is published, and again when a stored film is shown.
TEST(SitePages, OnlyWebAddressesBecomeTrailerAndMediaLinks)
{
    FilledSite site(0);
    ASSERT_TRUE(site.server && site.server->running());
    struct Case
    {
        const char* type;
        const char* sent;
        const char* stored;
    };
    // For the URL type, in either letter case, only http and https addresses with a host are
    // stored; others become empty. Accepted addresses keep their spelling, capitals included.
    // Values of type Fichier are stored as sent.
    const Case cases[] = {
        {"URL", "javascript:alert(1)", ""},
        {"URL", "JavaScript:alert(document.cookie)", ""},
        {"URL", "  javascript:alert(2)", ""},
        {"URL", "data:text/html,x", ""},
        {"URL", "http:/no-host", ""},
        {"url", "vbscript:x", ""},
        {"URL", "https://example.org/trailer?a=1&b=2", "https://example.org/trailer?a=1&b=2"},
        {"URL", "HTTP://EXAMPLE.ORG/film", "HTTP://EXAMPLE.ORG/film"},
        {"Fichier", "/films/x.mkv", "/films/x.mkv"},
    };
    // Ids follow the order of the table above, starting at 1. The checks below rely on that: 7 is
    // the https trailer, 8 the address in capitals and 9 the file path. A case inserted earlier
    // shifts them.
    qint64 id = 0;
    for (const Case& c : cases) {
        ++id;
        const QJsonObject film{{QStringLiteral("code"), QStringLiteral("s3cret")},
                               {QStringLiteral("ID"), QString::number(id)},
                               {QStringLiteral("ACTION"), QStringLiteral("ADD")},
                               {QStringLiteral("TitreVF"), QStringLiteral("Film")},
                               {QStringLiteral("BAType"), QLatin1String(c.type)},
                               {QStringLiteral("BAChemin"), QLatin1String(c.sent)},
                               {QStringLiteral("MediaType"), QLatin1String(c.type)},
                               {QStringLiteral("MediaChemin"), QLatin1String(c.sent)}};
        ASSERT_EQ(api(*site.server, QStringLiteral("publish"), film).status, 200) << c.sent;
        // Both columns receive the same value, so a refused address prints as a lone bar. A NULL
        // in either column would make the whole expression NULL and fail the comparison, so
        // refused values must be empty strings.
        EXPECT_EQ(
            cvxTest::sqliteShell(site.db(), QStringLiteral("SELECT BAChemin || '|' || MediaChemin FROM cvx_movies "
                                                           "WHERE ID = %1;")
                                                .arg(id)),
            QStringLiteral("%1|%1\n").arg(QLatin1String(c.stored)))
            << c.sent;
    }

    // A film stored with such links by other means still gets no link to them.
    (void)cvxTest::sqliteShell(site.db(), QStringLiteral("UPDATE cvx_movies SET BAChemin = 'javascript:alert(1)', "
                                                         "MediaChemin = ' JAVASCRIPT:alert(2)', BAType = 'URL', "
                                                         "MediaType = 'URL' WHERE ID = 1;"));
    // Reads the server's own markup, where an ampersand inside an href appears as an entity.
    auto page = [&site](qint64 film) {
        return QString::fromUtf8(
            curl(QStringLiteral("GET"), site.server->url(QStringLiteral("cinovaxel_detail.php?id=%1").arg(film))).body);
    };
    const QString hostile = page(1);
    // Proves that the film was found; on an empty page the negative checks below would pass
    // without testing anything.
    EXPECT_TRUE(hostile.contains(u"id=\"titre\""));
    EXPECT_FALSE(hostile.contains(u"javascript:alert", Qt::CaseInsensitive));
    EXPECT_FALSE(hostile.contains(u"glyphicon-film"));
    EXPECT_FALSE(hostile.contains(u"glyphicon-file"));

    const QString web = page(7);
    EXPECT_TRUE(
        web.contains(u"href=\"https://example.org/trailer?a=1&amp;b=2\"><span class=\"glyphicon glyphicon-film\">"));
    EXPECT_TRUE(
        web.contains(u"href=\"https://example.org/trailer?a=1&amp;b=2\"><span class=\"glyphicon glyphicon-file\">"));
    EXPECT_TRUE(page(8).contains(u"href=\"HTTP://EXAMPLE.ORG/film\""));
    EXPECT_FALSE(page(9).contains(u"glyphicon-film"));
}
