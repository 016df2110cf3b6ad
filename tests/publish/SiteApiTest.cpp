/*
 * Checks a generated publishing site from the outside: it builds one on SQLite or MariaDB, serves
 * it with php -S, sends real HTTP requests, then reads the database and files behind it.
 * SqliteSite and MariaDbSite each build and serve one site, and database() wraps either in a
 * SiteDatabase, so a check written once as a function runs on both through onSite or onLoggedSite.
 * Single requests go through api() or curl(), while volley() sends many at once from chosen
 * loopback addresses. The wrong-code checks work on the site's failures table: they send one wrong
 * code first, which makes the table, then rewrite its counts and times so that a wait can be shown
 * as begun or over without sleeping through it.
 */
#include "cvxMariaDbServer.h"
#include "cvxPhpSite.h"
#include "cvxPublishClient.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"
#include "cvxWaitFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace cvxPublishTest;

namespace {

// Several requests below spell this code out in a URL or a raw body, and the list of words no
// answer may show has it too, so a new value must be changed there as well.
const QString kSiteCode = QStringLiteral("s3cret");

// Takes the body by value and returns the copy with the code in it; a code already in the body is
// replaced.
QJsonObject withCode(QJsonObject body = {})
{
    body.insert(QStringLiteral("code"), kSiteCode);
    return body;
}

// Builds a complete publish request, right code included. withPoster decides whether the Affiche
// member exists at all, because a film sent without one is a case of its own: an UPDATE without a
// poster removes the old one.
QJsonObject film(const char* action, qint64 id, const QString& title, const QByteArray& poster = {},
                 bool withPoster = false)
{
    QJsonObject f = withCode();
    // The ID travels as text, which lets the tests put any other text in its place with a second
    // insert.
    f.insert(QStringLiteral("ID"), QString::number(id));
    f.insert(QStringLiteral("ACTION"), QLatin1String(action));
    // id % 9 + 1 is a single digit from 1 to 9, so the day is valid for any positive ID. Film 7
    // gets day 08, film 12 gets 12 % 9 + 1 = 4, day 04, and film 43 gets day 08; the lists
    // expected below rely on these.
    f.insert(QStringLiteral("DateHeureMAJ"), QStringLiteral("2026-12-0%1 10:00:00").arg(id % 9 + 1));
    f.insert(QStringLiteral("TitreVF"), title);
    f.insert(QStringLiteral("Genre"), QStringLiteral("Drame"));
    // Blanks at both ends, a bare < and a carriage return: the table must hold the text without
    // the outer blanks but with the other two unchanged.
    f.insert(QStringLiteral("Synopsis"), QStringLiteral("  I <3 it\rsecond line  "));
    f.insert(QStringLiteral("Duree"), 95);
    f.insert(QStringLiteral("FilmVu"), QStringLiteral("NON"));
    if (withPoster)
        f.insert(QStringLiteral("Affiche"), QString::fromLatin1(poster.toBase64()));
    return f;
}

// A generated SQLite site served by php -S.
struct SqliteSite
{
    // Declared before the server, so it is set when the constructor body generates the site into
    // it and outlives the server on destruction.
    QString root = cvxTest::tempPath(QStringLiteral("site/"));
    std::unique_ptr<PhpServer> server;

    explicit SqliteSite(int workers = 1, const QStringList& phpOptions = {})
    {
        // If the files can't be generated, server stays null. A constructor can't report that
        // through ASSERT, so each test begins by asserting that the server exists and runs.
        auto g = generator(root, sqliteFields());
        g->fields.codeAcces = kSiteCode;
        if (g->GenererFichiers())
            server = std::make_unique<PhpServer>(root, phpOptions, workers);
    }
    [[nodiscard]] QString db() const { return sqliteFile(root); }
    [[nodiscard]] QString poster(const char* name) const
    {
        return root + QStringLiteral("posters/") + QLatin1String(name);
    }
};

// Every file of the site but its database, which the caller compares through sqlite3.
QByteArray fingerprint(const QString& root)
{
    // Path and content of each file go into the hash, so an added, removed, renamed or edited file
    // changes it. Empty folders and permissions don't count.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    const QFileInfo database(sqliteFile(root));
    while (it.hasNext()) {
        const QString file = it.next();
        // The database is left out since its bytes may change, for instance when a wrong code is
        // counted, while the films stay the same.
        if (QFileInfo(file) != database)
            files.append(file);
    }
    // QDirIterator promises no order; without the sort two runs over the same files could give
    // different hashes.
    files.sort();
    for (const QString& f : files) {
        hash.addData(f.toUtf8());
        hash.addData(cvxTest::readFile(f));
    }
    return hash.result().toHex();
}

// One kind of request in a volley: count of them from one client address.
struct Shots
{
    QString from;
    QString url;
    QJsonObject body; // POSTed as JSON; a GET when empty
    int count = 1;
};

// What came back for one request. Replies are told apart by their address, as parallel transfers
// finish in no fixed order.
struct Reply
{
    QString from;
    int status = 0;
    // The header's text as it came, empty when the answer had none.
    QString retryAfter;
    double seconds = 0;
};

// Every request of the shots at once, through one curl that opens a connection for each.
QList<Reply> volley(const QList<Shots>& shots)
{
    // These options hold for the whole curl run. The limit of 100 must stay above the largest
    // volley, 20 requests here, or the rest would wait for a free place and no longer arrive side
    // by side.
    QStringList args = {QStringLiteral("--parallel"), QStringLiteral("--parallel-immediate"),
                        QStringLiteral("--parallel-max"), QStringLiteral("100")};
    int expected = 0;
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Shots& shot = shots.at(i);
        // --next starts a new group with its own options and URLs; it resets the options of the
        // group before, which is why -s, --interface and -w are given again for each shot.
        if (i > 0)
            args << QStringLiteral("--next");
        // One line is written per finished request: address, status, seconds, and the Retry-After
        // value in brackets. The brackets keep the line readable when the header is missing: it
        // then ends in [].
        args << QStringLiteral("-s") << QStringLiteral("--max-time") << QStringLiteral("60")
             << QStringLiteral("--interface") << shot.from << QStringLiteral("-w")
             << QStringLiteral("%{local_ip} %{http_code} %{time_total} [%header{retry-after}]\\n");
        if (!shot.body.isEmpty()) {
            // One body file per shot, numbered by its place in the list, is shared by all requests
            // of that shot.
            const QString file = cvxTest::tempPath(QStringLiteral("volley/body%1.json").arg(i));
            cvxTest::writeFile(file, QJsonDocument(shot.body).toJson(QJsonDocument::Compact));
            // --data-binary sends the file byte for byte.
            args << QStringLiteral("-H") << QStringLiteral("Content-Type: application/json")
                 << QStringLiteral("--data-binary") << u'@' + file;
        }
        // Repeating the URL is what makes count requests out of one shot. Each URL needs its own
        // -o, or its page would land in the output among the lines that are parsed below.
        for (int n = 0; n < shot.count; ++n)
            args << QStringLiteral("-o") << QStringLiteral("/dev/null") << shot.url;
        expected += shot.count;
    }
    const auto run = cvxTest::execute(QStringLiteral("curl"), args);
    QList<Reply> replies;
    // Matches the lines of the -w format above, so the two must change together. Group 3 is the
    // time and group 4 the header, while Reply takes the header first; hence the order of the
    // captures below.
    static const QRegularExpression line(QStringLiteral(R"(^(\S+) (\d+) ([\d.]+) \[(.*)\]$)"));
    for (const QByteArray& text : run.output.split('\n')) {
        const auto m = line.match(QString::fromUtf8(text));
        if (m.hasMatch())
            replies.append({m.captured(1), m.captured(2).toInt(), m.captured(4), m.captured(3).toDouble()});
    }
    // A request without a readable line would otherwise go unnoticed, and counts such as "one 401,
    // fifteen 429" would be judged on part of the volley. EXPECT lets the caller still get what
    // was read.
    EXPECT_EQ(replies.size(), expected) << run.output.toStdString() << run.errors.toStdString();
    return replies;
}

// One line per reply, for failure messages: a wrong count of statuses means little without seeing
// who got which answer and when.
QString describe(const QList<Reply>& replies)
{
    QStringList lines;
    for (const Reply& r : replies)
        lines
            << QStringLiteral("%1 %2 %3s Retry-After [%4]").arg(r.from).arg(r.status).arg(r.seconds).arg(r.retryAfter);
    return lines.join(u'\n');
}

// A MariaDB site with a user of its own, served by php -S with several workers.
struct MariaDbSite
{
    // base and user stay empty and server stays null if their step of the setup fails; the
    // constructor returns early in that case.
    QString base;
    QString user;
    QString root = cvxTest::tempPath(QStringLiteral("site/"));
    std::unique_ptr<PhpServer> server;

    explicit MariaDbSite(int workers = 1, const QStringList& phpOptions = {})
    {
        using cvxTest::MariaDb;
        base = MariaDb::createDatabase(QStringLiteral("site"));
        if (base.isEmpty())
            return;
        // The user takes the last six characters of the database's name, which ties the two
        // together by name.
        const QString name = QStringLiteral("site_") + base.right(6);
        // Inside the SQL string the doubled quote and the doubled backslash stand for one each, so
        // this is the same password as f.dbPassword below. The site can log in only if its
        // generated PHP configuration carries both characters through unharmed.
        if (!MariaDb::sql(QStringLiteral("CREATE OR REPLACE USER '%1'@'localhost' IDENTIFIED BY 'pw''\\\\x'; "
                                         "GRANT ALL ON `%2`.* TO '%1'@'localhost';")
                              .arg(name, base),
                          {}, MariaDb::Login::Root)
                 .ok)
            return;
        user = name;
        // The name is captured by value because the clean-up may run when this object is already
        // gone.
        cvxTest::atTestEnd([name] {
            (void)MariaDb::sql(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost';").arg(name), {},
                               MariaDb::Login::Root);
        });
        // Starts from the SQLite site's fields and changes only what makes it a MariaDB site, so
        // both kinds publish the same columns.
        cvxPublishFields f = sqliteFields();
        f.mysql = true;
        f.dbHost = QStringLiteral("localhost");
        f.dbUser = user;
        f.dbPassword = QStringLiteral("pw'\\x");
        f.dbDatabase = base;
        f.codeAcces = kSiteCode;
        // For the host "localhost" PHP's MySQL driver connects through a Unix socket, not TCP, so
        // it must be told where the test server's socket is. The caller's options follow these.
        if (generator(root, f)->GenererFichiers())
            server = std::make_unique<PhpServer>(
                root,
                QStringList{QStringLiteral("-d"), QStringLiteral("pdo_mysql.default_socket=") + MariaDb::socketPath()} +
                    phpOptions,
                workers);
    }
    [[nodiscard]] QString rows(const QString& sql) const
    {
        QString text;
        for (const QStringList& row : cvxTest::MariaDb::sql(sql, base).rows())
            text += row.join(u'|') + u'\n';
        return text;
    }
};

// A site's database as its own command-line client sees it.
struct SiteDatabase
{
    std::function<QString(const QString& sql)> sql; // rows as "a|b" lines
    // It is put into the statements as text and worked out by the database when they run, so times
    // set by a test are measured against the database's clock at that moment.
    QString now;                                    // SQL for the time in milliseconds since the epoch
    std::function<void(bool)> counterWritable;      // whether the site may write its failures table
    std::function<QByteArray()> disk;               // the database's file as it is, empty where a server keeps it

    // The row with address '*' is left out: it holds the count for the whole site. The ORDER BY
    // makes the result comparable as one string.
    [[nodiscard]] QString failures() const
    {
        return sql(
            QStringLiteral("SELECT adresse, echecs FROM cvx_movies_acces WHERE adresse <> '*' ORDER BY adresse;"));
    }
    // Wrong codes judged in the site's present minute.
    [[nodiscard]] QString siteFailures() const
    {
        return sql(QStringLiteral("SELECT echecs FROM cvx_movies_acces WHERE adresse = '*';"));
    }
    // Sets an address's count and puts its last failure agoMs back: (address, 7, 7000) means seven
    // failures, the last one seven seconds ago. REPLACE adds the row or overwrites it, so the
    // address need not have failed before, but the table must exist.
    void setFailures(const QString& address, int count, qint64 agoMs) const
    {
        (void)sql(QStringLiteral("REPLACE INTO cvx_movies_acces (adresse, echecs, dernier) VALUES ('%1', %2, %3 - %4);")
                      .arg(address)
                      .arg(count)
                      .arg(now)
                      .arg(agoMs));
    }
    // An UPDATE only: without the '*' row it changes nothing and reports nothing. The checks
    // therefore have one wrong code judged first, which creates that row.
    void setSiteFailures(int count, qint64 agoMs) const
    {
        (void)sql(QStringLiteral("UPDATE cvx_movies_acces SET echecs = %1, dernier = %2 - %3 WHERE adresse = '*';")
                      .arg(count)
                      .arg(now)
                      .arg(agoMs));
    }
};

SiteDatabase database(const SqliteSite& site)
{
    // The functions below capture this path by value, so they stay usable without the site object.
    const QString file = site.db();
    SiteDatabase d;
    d.sql = [file](const QString& sql) {
        return cvxTest::sqliteShell(file, sql);
    };
    // SQLite's julianday counts in days and 2440587.5 is the Julian day of the epoch; a day has
    // 86400000 ms.
    d.now = QStringLiteral("CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)");
    // Triggers refuse writes to this one table while reads and the rest of the database go on
    // working. Dropping them makes it writable again, so true must follow an earlier false.
    d.counterWritable = [file](bool writable) {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            (void)cvxTest::sqliteShell(
                file, writable ? QStringLiteral("DROP TRIGGER frozen_%1;").arg(QLatin1String(event))
                               : QStringLiteral("CREATE TRIGGER frozen_%1 BEFORE %1 ON cvx_movies_acces "
                                                "BEGIN SELECT RAISE(ABORT, 'read-only'); END;")
                                     .arg(QLatin1String(event)));
        }
    };
    // The modification time is added to the content, so even a write that leaves the same bytes
    // behind shows as a change.
    d.disk = [file]() -> QByteArray {
        struct stat info = {};
        (void)stat(QFile::encodeName(file).constData(), &info);
        return cvxTest::readFile(file) + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
               QByteArray::number(qint64(info.st_mtim.tv_nsec));
    };
    return d;
}

SiteDatabase database(const MariaDbSite& site)
{
    SiteDatabase d;
    // This version keeps a reference to the site, so the site must outlive the SiteDatabase.
    // onSite and onLoggedSite see to that by holding the site in a local variable during the
    // check.
    d.sql = [&site](const QString& sql) {
        return site.rows(sql);
    };
    // NOW(3) has milliseconds; plain NOW() would cut the time to whole seconds and shift the waits
    // by up to one.
    d.now = QStringLiteral("CAST(UNIX_TIMESTAMP(NOW(3)) * 1000 AS SIGNED)");
    // Takes the site's user down to SELECT on its whole database, so it can still read the
    // failures but not write them. Root changes the rights, since the site's own user is the one
    // being restricted.
    d.counterWritable = [&site](bool writable) {
        const QString who = QStringLiteral("'%1'@'localhost'").arg(site.user);
        const QString grants =
            writable ? QStringLiteral("GRANT ALL ON `%1`.* TO %2;")
                     : QStringLiteral("REVOKE ALL PRIVILEGES ON `%1`.* FROM %2; GRANT SELECT ON `%1`.* TO %2;");
        EXPECT_TRUE(cvxTest::MariaDb::sql(grants.arg(site.base, who), {}, cvxTest::MariaDb::Login::Root).ok);
    };
    // Always the same value, so "nothing was written" comparisons of disk() hold trivially on
    // MariaDB; there the counts read next to them do the checking.
    d.disk = [] {
        return QByteArray();
    };
    return d;
}

const QJsonObject kWrongCode{{QStringLiteral("code"), QStringLiteral("guess")}};

int countStatus(const QList<Reply>& replies, int status)
{
    return int(
        std::count_if(replies.cbegin(), replies.cend(), [status](const Reply& r) { return r.status == status; }));
}

// Each 429 says when to come back, within the longest wait there is; other answers say nothing of it.
void expectRetryAfter(const QList<Reply>& replies, int longest)
{
    for (const Reply& r : replies) {
        if (r.status == 429) {
            // toInt() gives 0 for a missing header or one that is not a number, so this line also
            // catches a 429 without a Retry-After.
            EXPECT_GE(r.retryAfter.toInt(), 1) << describe(replies).toStdString();
            EXPECT_LE(r.retryAfter.toInt(), longest) << describe(replies).toStdString();
        } else {
            // A missing header was read as an empty string, which compares equal to the null
            // QString().
            EXPECT_EQ(r.retryAfter, QString()) << describe(replies).toStdString();
        }
    }
}

// A guesser at 127.0.0.1 sends wrong codes in bursts of 16 side by side; a visitor at 127.0.0.2 uses the site
// meanwhile.
void guessInBursts(const PhpServer& s, const SiteDatabase& db)
{
    const QString guesser = QStringLiteral("127.0.0.1");
    const QString visitor = QStringLiteral("127.0.0.2");
    const QString config = s.url(QStringLiteral("rest/api.php?rquest=get_config"));
    // The ASSERT lines leave this function only, not the calling test, which is why the checks
    // return void.
    ASSERT_EQ(api(s, QStringLiteral("create_table"), withCode()).status, 200);
    // value(0) gives a default Reply with status 0 when curl brought nothing back, so the
    // assertion fails where at(0) would abort.
    ASSERT_EQ(volley({{guesser, config, kWrongCode, 1}}).value(0).status, 401);
    EXPECT_EQ(db.failures(), QStringLiteral("127.0.0.1|1\n"));

    // Seven failures whose wait is over. Of sixteen codes side by side one is judged; its failure makes the
    // address wait 10 s, and every other code of the burst sees that wait and is not judged.
    db.setFailures(guesser, 7, 7000);
    // Seven failures mean a wait of 0.1 s doubled six times, 6.4 s, over after the 7 s set above.
    // The one judged code makes it eight: 12.8 s, cut to the longest wait of 10 s. If the workers
    // read the count before any of them had written it, more than one 401 would come back.
    const QList<Reply> burst = volley({{guesser, config, kWrongCode, 16}});
    EXPECT_EQ(countStatus(burst, 401), 1) << describe(burst).toStdString();
    EXPECT_EQ(countStatus(burst, 429), 15) << describe(burst).toStdString();
    expectRetryAfter(burst, 10);
    EXPECT_EQ(db.failures(), QStringLiteral("127.0.0.1|8\n"));
    // The first wrong code and the one judged in the burst; the fifteen that had to wait don't
    // count for the site either.
    EXPECT_EQ(db.siteFailures(), QStringLiteral("2\n"));

    // While the guesser goes on, its right code gets the same 429 as its wrong ones; none of them writes
    // anything. The visitor's pages are answered at once. (The wait starts again here, so that a slow machine
    // can't see it end.)
    db.setFailures(guesser, 8, 0);
    // Taken after setFailures, which writes to the database itself.
    const QByteArray before = db.disk();
    const QList<Reply> meanwhile = volley({{guesser, config, kWrongCode, 16},
                                           {guesser, config, withCode(), 2},
                                           {visitor, s.url(QStringLiteral("index.php")), {}, 2}});
    // Eighteen answers for the guesser, all 429 whether the code was right or wrong, and two pages
    // for the visitor.
    for (const Reply& r : meanwhile) {
        EXPECT_EQ(r.status, r.from == guesser ? 429 : 200) << describe(meanwhile).toStdString();
        // Lengthened only by a busy machine; a sleeping worker would hold them 10 s.
        EXPECT_LT(r.seconds, 5.0) << describe(meanwhile).toStdString();
    }
    expectRetryAfter(meanwhile, 10);
    EXPECT_EQ(db.disk(), before);
    EXPECT_EQ(db.failures(), QStringLiteral("127.0.0.1|8\n"));
    EXPECT_EQ(db.siteFailures(), QStringLiteral("2\n"));
    // The guesser's wait belongs to its address alone: codes from another address are judged
    // meanwhile, and two right ones side by side don't hinder each other.
    const QList<Reply> visitorCodes = volley({{visitor, config, withCode(), 2}});
    EXPECT_EQ(countStatus(visitorCodes, 200), 2) << describe(visitorCodes).toStdString();

    // Once the wait is over, the right code is accepted and clears the count.
    db.setFailures(guesser, 8, 11'000);
    EXPECT_EQ(volley({{guesser, config, withCode(), 1}}).value(0).status, 200);
    // Completely empty: the guesser's row is gone, and the visitor's right codes left none.
    EXPECT_EQ(db.failures(), QString());
}

// Wrong codes from sixteen addresses, each its first: the site judges only what is left of its minute.
void guessFromManyAddresses(const PhpServer& s, const SiteDatabase& db)
{
    const QString config = s.url(QStringLiteral("rest/api.php?rquest=get_config"));
    ASSERT_EQ(api(s, QStringLiteral("create_table"), withCode()).status, 200);
    ASSERT_EQ(api(s, QStringLiteral("get_config"), kWrongCode).status, 401);
    // This first failure also creates the '*' row that setSiteFailures needs.
    EXPECT_EQ(db.siteFailures(), QStringLiteral("1\n"));
    // 117 wrong codes judged in the last second: three are left of the site's 120 a minute.
    db.setSiteFailures(117, 1000);
    QList<Shots> guesses;
    for (int i = 1; i <= 16; ++i)
        guesses.append({QStringLiteral("127.0.1.%1").arg(i), config, kWrongCode, 1});
    const QList<Reply> spread = volley(guesses);
    // 117 + 3 = 120, so three of the sixteen are judged and thirteen refused. As all arrive
    // together, this also shows that workers can't share one of the last places.
    EXPECT_EQ(countStatus(spread, 401), 3) << describe(spread).toStdString();
    EXPECT_EQ(countStatus(spread, 429), 13) << describe(spread).toStdString();
    expectRetryAfter(spread, 60);
    EXPECT_EQ(db.siteFailures(), QStringLiteral("120\n"));
    // A refused code leaves no row for its address; only the three judged ones are there.
    EXPECT_EQ(db.sql(QStringLiteral("SELECT count(*) FROM cvx_movies_acces WHERE adresse LIKE '127.0.1.%';")),
              QStringLiteral("3\n"));

    // Until the minute is over no code is judged, the right one neither: it waits its turn. Nothing is written,
    // and the pages stay open.
    const QString publisher = QStringLiteral("127.0.0.3");
    const QString visitor = QStringLiteral("127.0.0.2");
    const QByteArray before = db.disk();
    // The publisher has never failed and has the right code, so only the full minute can make it
    // wait. index.php asks for no code and stays reachable.
    const QList<Reply> full = volley({{QStringLiteral("127.0.2.1"), config, kWrongCode, 4},
                                      {publisher, config, withCode(), 1},
                                      {visitor, s.url(QStringLiteral("index.php")), {}, 2}});
    for (const Reply& r : full)
        EXPECT_EQ(r.status, r.from == visitor ? 200 : 429) << describe(full).toStdString();
    expectRetryAfter(full, 60);
    EXPECT_EQ(db.disk(), before);
    EXPECT_EQ(db.siteFailures(), QStringLiteral("120\n"));

    // A new minute: the right code of an address that never failed publishes.
    db.setSiteFailures(120, 61'000);
    const QList<Reply> published = volley(
        {{publisher, s.url(QStringLiteral("rest/api.php?rquest=publish")), film("ADD", 5, QStringLiteral("Cinq")), 1}});
    EXPECT_EQ(published.value(0).status, 200) << describe(published).toStdString();
    EXPECT_EQ(db.sql(QStringLiteral("SELECT ID, TitreVF FROM cvx_movies;")), QStringLiteral("5|Cinq\n"));
}

// The failures table loses its old rows as failures are counted, and a table that can't be written judges nothing.
void keepTheCounter(const PhpServer& s, const SiteDatabase& db)
{
    const QString config = s.url(QStringLiteral("rest/api.php?rquest=get_config"));
    ASSERT_EQ(api(s, QStringLiteral("create_table"), withCode()).status, 200);
    ASSERT_EQ(api(s, QStringLiteral("get_config"), kWrongCode).status, 401);
    // Failures are kept for an hour, 3,600,000 ms. The first two rows are older and must go,
    // whatever their count; the third, 100 s short of the hour, must stay.
    db.setFailures(QStringLiteral("10.0.0.1"), 4, 3'700'000);
    db.setFailures(QStringLiteral("10.0.0.2"), 30, 7'200'000);
    db.setFailures(QStringLiteral("10.0.0.3"), 5, 3'500'000);
    EXPECT_EQ(volley({{QStringLiteral("127.0.0.4"), config, kWrongCode, 1}}).value(0).status, 401);
    EXPECT_EQ(db.failures(), QStringLiteral("10.0.0.3|5\n127.0.0.1|1\n127.0.0.4|1\n"));

    // Right and wrong codes get the same refusal, and no code is judged.
    db.counterWritable(false);
    // Both addresses are new, so no wait of theirs can explain the refusal.
    const QList<Reply> frozen = volley(
        {{QStringLiteral("127.0.0.5"), config, kWrongCode, 1}, {QStringLiteral("127.0.0.6"), config, withCode(), 1}});
    EXPECT_EQ(countStatus(frozen, 503), 2) << describe(frozen).toStdString();
    // With a longest wait of 0 no 429 could pass, so this asks that no answer be a 429 and that
    // none carry a Retry-After.
    expectRetryAfter(frozen, 0);
    db.counterWritable(true);
    EXPECT_EQ(db.failures(), QStringLiteral("10.0.0.3|5\n127.0.0.1|1\n127.0.0.4|1\n"));
    // The address refused while the table was frozen was not charged with a failure, so its right
    // code passes at once.
    EXPECT_EQ(volley({{QStringLiteral("127.0.0.6"), config, withCode(), 1}}).value(0).status, 200);
}

// Runs a check against a new site of that kind, served by several workers as a host does.
template <class Site> void onSite(void (*check)(const PhpServer&, const SiteDatabase&))
{
    // php -S answers one request at a time per worker. With a single one the bursts would be
    // served in turn, and neither the race for the counter nor the visitor's undisturbed pages
    // would be tested.
    const Site site(8);
    ASSERT_TRUE(site.server && site.server->running());
    check(*site.server, database(site));
}

} // namespace

TEST(SiteApi, EveryServiceAnswersAsTheApiSaysOnSQLite)
{
    SqliteSite site;
    ASSERT_TRUE(site.server && site.server->running());
    const PhpServer& s = *site.server;
    // The lengths 13 and 20 take in the literal's closing zero byte, so each poster holds a byte
    // that a copy treating it as text would lose.
    const QByteArray posterA = QByteArray("\xFF\xD8\xFF poster A", 13);
    const QByteArray posterB = QByteArray("\xFF\xD8\xFF poster B longer", 20);

    struct Row
    {
        const char* what;
        // Called in the loop below, not while the table is being built, so each request is sent
        // only after the answer to the one before has been checked.
        std::function<Answer()> send;
        int status;
        const char* json; // members expected in the answer, or "" for an empty body
    };
    const QString apiPath = QStringLiteral("rest/api.php?rquest=");
    const Row rows[] = {
        {"check_server by GET",
         [&] { return curl(QStringLiteral("GET"), s.url(apiPath + QStringLiteral("check_server"))); }, 200,
         R"({"status":"OK"})"},
        {"HEAD is refused",
         [&] { return curl(QStringLiteral("HEAD"), s.url(apiPath + QStringLiteral("check_server"))); }, 406, ""},
        {"PATCH is refused",
         [&] { return curl(QStringLiteral("PATCH"), s.url(apiPath + QStringLiteral("get_config"))); }, 406, ""},
        {"get_config by GET",
         [&] { return curl(QStringLiteral("GET"), s.url(apiPath + QStringLiteral("get_config&code=s3cret"))); }, 401,
         R"({"error_code":"100"})"},
        {"get_config with a body that is not JSON",
         [&] { return curl(QStringLiteral("POST"), s.url(apiPath + QStringLiteral("get_config")), "code=s3cret"); },
         401, R"({"error_code":"101"})"},
        {"code 0",
         [&] {
             // PHP counts the text "0" as empty, and the site answers it as it does a body without
             // a code, 101, not as a wrong one, 102. It must not start a wait either, for the next
             // row expects its right code to be accepted.
             return cvxPublishTest::api(s, QStringLiteral("get_config"),
                                        {{QStringLiteral("code"), QStringLiteral("0")}});
         },
         401, R"({"error_code":"101"})"},
        {"get_config", [&] { return cvxPublishTest::api(s, QStringLiteral("get_config"), withCode()); }, 200,
         R"({"status":"OK","API_VERSION":"1.1.0","POSTERS_DIRECTORY":"posters","DB_TABLE":"cvx_movies"})"},
        {"check_code", [&] { return cvxPublishTest::api(s, QStringLiteral("check_code"), withCode()); }, 200, ""},
        {"unknown service", [&] { return cvxPublishTest::api(s, QStringLiteral("drop_table"), withCode()); }, 404, ""},
        {"no service", [&] { return curl(QStringLiteral("GET"), s.url(QStringLiteral("rest/api.php"))); }, 404, ""},
        {"create_poster_directory, name between slashes, capitals and blanks",
         [&] {
             // The service's name must be found despite the slashes, the capitals and the encoded
             // blank around it.
             return cvxPublishTest::api(s, QStringLiteral("/Create_Poster_Directory%20/"),
                                        withCode({{QStringLiteral("forceCHMOD"), QStringLiteral("OUI")}}));
         },
         200, R"({"status":"OK"})"},
        {"create_table", [&] { return cvxPublishTest::api(s, QStringLiteral("create_table"), withCode()); }, 200,
         R"({"status":"OK"})"},
        {"create_table again", [&] { return cvxPublishTest::api(s, QStringLiteral("create_table"), withCode()); }, 200,
         R"({"status":"OK"})"},
        {"empty list", [&] { return cvxPublishTest::api(s, QStringLiteral("get_movie_list"), withCode()); }, 200,
         R"({"status":"OK"})"},
        {"ADD 7 with a poster",
         [&] {
             return cvxPublishTest::api(s, QStringLiteral("publish"),
                                        film("ADD", 7, QStringLiteral("Sept"), posterA, true));
         },
         200, R"({"action":"ADD","TitreVF":"Sept","ID":"7"})"},
        {"ADD 12",
         [&] {
             // The title comes back with its tags as sent; turning them into something else is not
             // the API's business.
             return cvxPublishTest::api(s, QStringLiteral("publish"), film("ADD", 12, QStringLiteral("<b>Douze</b>")));
         },
         200, R"({"action":"ADD","TitreVF":"<b>Douze</b>","ID":"12"})"},
        {"ADD 123456 with a poster",
         [&] {
             // Six digits, one more than the five that poster names are padded to.
             return cvxPublishTest::api(s, QStringLiteral("publish"),
                                        film("ADD", 123456, QStringLiteral("Grand"), posterA, true));
         },
         200, R"({"ID":"123456"})"},
        {"ADD 7 again fails",
         [&] { return cvxPublishTest::api(s, QStringLiteral("publish"), film("ADD", 7, QStringLiteral("Autre"))); },
         424, R"({"error_code":"300"})"},
        {"list of three", [&] { return cvxPublishTest::api(s, QStringLiteral("get_movie_list"), withCode()); }, 200,
         R"({"status":"OK","7":"2026-12-08 10:00:00","12":"2026-12-04 10:00:00","123456":"2026-12-04 10:00:00"})"},
        {"UPDATE 12 with a poster",
         [&] {
             return cvxPublishTest::api(s, QStringLiteral("publish"),
                                        film("UPDATE", 12, QStringLiteral("Douze bis"), posterB, true));
         },
         200, R"({"action":"UPDATE","ID":"12"})"},
        {"UPDATE 7 without a poster",
         [&] {
             // No Affiche member: the film must lose the poster that its ADD brought, which is
             // checked on disk below.
             return cvxPublishTest::api(s, QStringLiteral("publish"), film("UPDATE", 7, QStringLiteral("Sept bis")));
         },
         200, R"({"action":"UPDATE","ID":"7"})"},
        {"lower-case action",
         [&] { return cvxPublishTest::api(s, QStringLiteral("publish"), film("add", 99, QStringLiteral("Non"))); }, 200,
         R"({"action":"add","TitreVF":"Non","ID":"99"})"},
        {"DELETE 123456",
         [&] {
             return cvxPublishTest::api(s, QStringLiteral("publish"), film("DELETE", 123456, QStringLiteral("Grand")));
         },
         200, R"({"action":"DELETE","ID":"123456"})"},
        {"update_publishing_date",
         [&] {
             return cvxPublishTest::api(s, QStringLiteral("update_publishing_date"),
                                        withCode({{QStringLiteral("DateMAJ"), QStringLiteral("17/12/2026")}}));
         },
         200, R"({"status":"OK"})"},
    };
    // The rows build on one another: tables and folder first, then films that are added, changed
    // and deleted, so they can't be reordered freely. The lower-case "add" of film 99 is answered
    // with 200 but adds nothing: the table read after the loop holds 7 and 12 only.
    for (const Row& row : rows) {
        const Answer a = row.send();
        EXPECT_EQ(a.status, row.status) << row.what << ": " << a.body.toStdString();
        if (QByteArray(row.json).isEmpty()) {
            EXPECT_TRUE(a.body.isEmpty()) << row.what << ": " << a.body.toStdString();
            continue;
        }
        const QJsonObject got = a.json();
        const QJsonObject expected = QJsonDocument::fromJson(row.json).object();
        // Only the expected members are compared; the answer may have more.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << row.what << ": " << it.key().toStdString();
        // Lists must have no further members, or a film too many would pass. The row is recognized
        // by the beginning of its name, so renaming "empty list" or "list of three" would drop
        // this check.
        if (QByteArray(row.what).startsWith("list") || QByteArray(row.what).startsWith("empty")) {
            EXPECT_EQ(got.keys().size(), expected.keys().size()) << row.what;
        }
        if (row.status == 424) {
            EXPECT_EQ(a.statusLine, QByteArray("HTTP/1.1 424 Internal Server Error"));
        }
    }
    // Kept out of the table because the full version depends on the PHP that runs the test.
    const Answer config = api(s, QStringLiteral("get_config"), withCode());
    EXPECT_TRUE(config.json().value(u"PHP_VERSION").toString().startsWith(u"8."));

    // The table as sqlite3 reads it: values as sent, trimmed, tags kept.
    EXPECT_EQ(
        cvxTest::sqliteShell(site.db(), QStringLiteral("SELECT ID, TitreVF, Duree, replace(Synopsis, char(13), '|') "
                                                       "FROM cvx_movies ORDER BY ID;")),
        QStringLiteral("7|Sept bis|95|I <3 it|second line\n12|Douze bis|95|I <3 it|second line\n"));
    EXPECT_EQ(cvxTest::sqliteShell(site.db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' "
                                                             "AND name='films_idx';")),
              QStringLiteral("films_idx\n"));
    // Film 7 lost its poster through an UPDATE without one, film 12 has the newer of its posters,
    // and film 123456 took its poster along when deleted. IDs are padded to five digits, 7
    // becoming 00007, and longer ones stay whole.
    EXPECT_FALSE(QFile::exists(site.poster("Cinovaxel_00007.jpg")));
    EXPECT_EQ(cvxTest::readFile(site.poster("Cinovaxel_00012.jpg")), posterB);
    EXPECT_FALSE(QFile::exists(site.poster("Cinovaxel_123456.jpg")));
    EXPECT_EQ(cvxTest::readFile(site.root + QStringLiteral("update.txt")), QByteArray("17/12/2026"));
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(site.root + QStringLiteral("posters")).constData(), &info), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(stat(QFile::encodeName(site.poster("Cinovaxel_00012.jpg")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // ForceUpdate empties the posters folder of every film's poster.
    cvxTest::writeFile(site.poster("other.txt"), "kept");
    // There is no film 999: the request changes no row, so the poster of film 12 can only
    // disappear because of ForceUpdate.
    QJsonObject forced = film("DELETE", 999, QStringLiteral("x"));
    forced.insert(QStringLiteral("ForceUpdate"), QStringLiteral("YES"));
    EXPECT_EQ(api(s, QStringLiteral("publish"), forced).status, 200);
    EXPECT_FALSE(QFile::exists(site.poster("Cinovaxel_00012.jpg")));
    EXPECT_TRUE(QFile::exists(site.poster("other.txt")));

    // Last: a wrong code makes this address wait a moment before its next code is judged.
    const Answer wrong = api(s, QStringLiteral("get_config"), {{QStringLiteral("code"), QStringLiteral("S3CRET")}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json().value(u"error_code").toString(), u"102");
}

TEST(SiteApi, HostileRequestsChangeNothingAndGiveNothingAway)
{
    SqliteSite site;
    ASSERT_TRUE(site.server && site.server->running());
    const PhpServer& s = *site.server;
    ASSERT_EQ(api(s, QStringLiteral("create_table"), withCode()).status, 200);
    ASSERT_EQ(api(s, QStringLiteral("create_poster_directory"), withCode()).status, 200);
    ASSERT_EQ(api(s, QStringLiteral("publish"), film("ADD", 1, QStringLiteral("Un"), "jpeg", true)).status, 200);
    ASSERT_EQ(api(s, QStringLiteral("publish"), film("ADD", 2, QStringLiteral("Deux"))).status, 200);
    // Taken once the films and the poster are in place, so anything that differs at the end comes
    // from the probes.
    const QByteArray before = fingerprint(site.root);
    const QString films = cvxTest::sqliteShell(site.db(), QStringLiteral(".dump cvx_movies"));
    // An empty dump would equal another empty dump and the comparison at the end would prove
    // nothing.
    ASSERT_TRUE(films.contains(u"Deux"));

    const QString apiPath = QStringLiteral("rest/api.php?rquest=");
    // The checks below pick answers by position: 0, 7, 9 and the last. A probe inserted before one
    // of these shifts it.
    QList<std::pair<const char*, Answer>> answers;
    auto probe = [&](const char* what, const Answer& a) {
        answers.append({what, a});
    };
    probe("SQL in rquest",
          curl(QStringLiteral("POST"), s.url(apiPath + QStringLiteral("publish'%20OR%201=1--")), "{}"));
    probe("path in rquest", curl(QStringLiteral("GET"), s.url(apiPath + QStringLiteral("../include/config.inc.php"))));
    probe("rquest as an array",
          curl(QStringLiteral("GET"), s.url(QStringLiteral("rest/api.php?rquest[]=check_server"))));
    probe("code as an object", cvxPublishTest::api(s, QStringLiteral("get_movie_list"),
                                                   {{QStringLiteral("code"), QJsonObject{{QStringLiteral("a"), 1}}}}));
    probe("missing code", cvxPublishTest::api(s, QStringLiteral("publish"),
                                              {{QStringLiteral("ACTION"), QStringLiteral("DELETE")},
                                               {QStringLiteral("ID"), QStringLiteral("1")}}));
    // Starts from a valid request with the right code, so it gets past the code check and the
    // answer depends on the ID alone.
    QJsonObject sqlId = film("DELETE", 1, QStringLiteral("x"));
    sqlId.insert(QStringLiteral("ID"), QStringLiteral("1 OR 1=1"));
    probe("SQL in ID", cvxPublishTest::api(s, QStringLiteral("publish"), sqlId));
    // The poster's file name is made from the ID, so this request would put a file outside the
    // posters folder if the ID were used as it comes.
    QJsonObject pathId = film("ADD", 1, QStringLiteral("x"), "bytes", true);
    pathId.insert(QStringLiteral("ID"), QStringLiteral("../../include/films"));
    probe("path in ID", cvxPublishTest::api(s, QStringLiteral("publish"), pathId));
    // Right code and a real film, but as a PUT with form data. The answer must be error 100, the
    // one get_config gives to a GET.
    probe("PUT publish", curl(QStringLiteral("PUT"), s.url(apiPath + QStringLiteral("publish")),
                              "code=s3cret&ACTION=DELETE&ID=1", QStringLiteral("application/x-www-form-urlencoded")));
    probe("DELETE publish",
          curl(QStringLiteral("DELETE"), s.url(apiPath + QStringLiteral("publish&code=s3cret&ACTION=DELETE&ID=1"))));
    probe("non-JSON body", curl(QStringLiteral("POST"), s.url(apiPath + QStringLiteral("publish")), "<xml>code</xml>"));
    // Valid JSON with the right code and a real film: nothing but its 17 million extra bytes can
    // be the reason to refuse it.
    probe("huge body", curl(QStringLiteral("POST"), s.url(apiPath + QStringLiteral("publish")),
                            "{\"code\":\"s3cret\",\"ACTION\":\"DELETE\",\"ID\":\"1\",\"x\":\"" +
                                QByteArray(17'000'000, 'a') + "\"}"));
    probe("deep JSON", curl(QStringLiteral("POST"), s.url(apiPath + QStringLiteral("publish")),
                            QByteArray(100, '[') + QByteArray(100, ']')));
    probe("the database file",
          curl(QStringLiteral("GET"),
               s.url(QStringLiteral("rest/../include/") + QFileInfo(site.db()).fileName() + QStringLiteral("%00"))));
    // Last: a wrong code makes this address wait a moment before its next code is judged.
    probe("SQL in code", cvxPublishTest::api(s, QStringLiteral("get_movie_list"),
                                             {{QStringLiteral("code"), QStringLiteral("' OR '1'='1")}}));

    // The site's code, words of the database driver, names of PHP messages, and the paths of the
    // site on disk. None of them may show up in an answer's body.
    const QByteArray secretBits[] = {"s3cret",  "SQLSTATE",    "PDO",
                                     "sqlite3", "/tmp",        "Warning",
                                     "Fatal",   "Stack trace", QFile::encodeName(site.root)};
    for (const auto& [what, a] : answers) {
        EXPECT_NE(a.status, 200) << what;
        for (const QByteArray& bit : secretBits)
            EXPECT_FALSE(a.body.contains(bit))
                << what << " shows " << bit.toStdString() << ": " << a.body.left(300).toStdString();
    }
    EXPECT_EQ(answers.at(0).second.status, 404);
    EXPECT_EQ(answers.constLast().second.json().value(u"error_code").toString(), u"102");
    EXPECT_EQ(answers.at(7).second.json().value(u"error_code").toString(), u"100");
    EXPECT_EQ(answers.at(9).second.json().value(u"error_code").toString(), u"101");
    EXPECT_EQ(fingerprint(site.root), before);
    EXPECT_EQ(cvxTest::sqliteShell(site.db(), QStringLiteral(".dump cvx_movies")), films);
    EXPECT_EQ(cvxTest::sqliteShell(site.db(), QStringLiteral("SELECT count(*) FROM cvx_movies;")),
              QStringLiteral("2\n"));

    // A database that can't be opened: even check_server says so, without the driver's words.
    QFile::remove(site.db());
    // A folder takes the database's place because SQLite would simply create a missing file anew,
    // and the connection would succeed.
    QDir().mkpath(site.db());
    const Answer down = curl(QStringLiteral("GET"), s.url(apiPath + QStringLiteral("check_server")));
    EXPECT_EQ(down.status, 412);
    EXPECT_FALSE(down.json().value(u"error_msg").toString().isEmpty());
    for (const QByteArray& bit : secretBits)
        EXPECT_FALSE(down.body.contains(bit)) << down.body.toStdString();
}

TEST(SiteApi, MariaDbSiteKeepsTheOldFilmWhenAnUpdateFails)
{
    CVX_REQUIRE_MARIADB();
    using cvxTest::MariaDb;
    const MariaDbSite site;
    ASSERT_TRUE(site.server && site.server->running());
    const PhpServer& s = *site.server;
    const QString& base = site.base;
    const QString& user = site.user;
    const QString& root = site.root;

    EXPECT_EQ(curl(QStringLiteral("GET"), s.url(QStringLiteral("rest/api.php?rquest=check_server"))).status, 200);
    // The second call finds the table already there and must still answer OK.
    EXPECT_EQ(api(s, QStringLiteral("create_table"), withCode()).json().value(u"status").toString(), u"OK");
    EXPECT_EQ(api(s, QStringLiteral("create_table"), withCode()).json().value(u"status").toString(), u"OK");
    EXPECT_EQ(api(s, QStringLiteral("create_poster_directory"), withCode()).status, 200);
    // A wrong code is counted in the site's database, and the right one clears the count.
    EXPECT_EQ(api(s, QStringLiteral("get_config"), {{QStringLiteral("code"), QStringLiteral("guess")}}).status, 401);
    EXPECT_EQ(
        MariaDb::sql(QStringLiteral("SELECT adresse, echecs FROM cvx_movies_acces WHERE adresse <> '*';"), base).rows(),
        (QList<QStringList>{{QStringLiteral("127.0.0.1"), QStringLiteral("1")}}));
    // Declared outside the lambda so that the last status is still known after waiting: a timeout
    // leaves 429 here, any other failure its own status.
    int accepted = 0;
    // One failure makes a wait of 0.1 s. Asking again during it is harmless, as a code refused
    // with 429 is not counted and doesn't lengthen the wait.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            accepted = api(s, QStringLiteral("get_config"), withCode()).status;
            return accepted != 429; // the address's short wait is not over yet
        },
        10'000));
    EXPECT_EQ(accepted, 200);
    EXPECT_TRUE(MariaDb::sql(QStringLiteral("SELECT adresse FROM cvx_movies_acces WHERE adresse <> '*';"), base)
                    .rows()
                    .isEmpty());
    const QByteArray poster("\xFF\xD8 old poster");
    EXPECT_EQ(
        api(s, QStringLiteral("publish"), film("ADD", 42, QStringLiteral("Quarante-deux é"), poster, true)).status,
        200);
    EXPECT_EQ(api(s, QStringLiteral("publish"), film("ADD", 43, QStringLiteral("Autre"))).status, 200);

    // The UPDATE brings a new title and a new poster, but its genre of 60 characters is more than
    // the column takes, so the database refuses the row. Nothing of the request may stay behind,
    // neither in the row nor on disk.
    QJsonObject tooLong = film("UPDATE", 42, QStringLiteral("Nouveau"), "new poster", true);
    tooLong.insert(QStringLiteral("Genre"), QString(60, u'g'));
    const Answer failed = api(s, QStringLiteral("publish"), tooLong);
    EXPECT_EQ(failed.status, 424);
    EXPECT_EQ(failed.json().value(u"error_code").toString(), u"300");

    const auto rows =
        MariaDb::sql(QStringLiteral("SELECT ID, TitreVF, Genre FROM cvx_movies ORDER BY ID;"), base).rows();
    // An ASSERT, because at(0) below needs the row to exist.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0),
              (QStringList{QStringLiteral("42"), QStringLiteral("Quarante-deux é"), QStringLiteral("Drame")}));
    // Had the new poster been written before the row was refused, the film would now have the old
    // title with the new picture.
    EXPECT_EQ(cvxTest::readFile(root + QStringLiteral("posters/Cinovaxel_00042.jpg")), poster);
    const auto status = MariaDb::sql(QStringLiteral("SELECT ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                                                    "WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='cvx_movies';")
                                         .arg(base))
                            .rows();
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.at(0).at(0), u"InnoDB");
    EXPECT_TRUE(status.at(0).at(1).startsWith(u"utf8mb4"));

    const QJsonObject list = api(s, QStringLiteral("get_movie_list"), withCode()).json();
    // The status and one member each for films 42 and 43.
    EXPECT_EQ(list.keys().size(), 3);
    EXPECT_EQ(list.value(u"43").toString(), u"2026-12-08 10:00:00");

    // The database's password is wrong: 412 with no driver message.
    ASSERT_TRUE(MariaDb::sql(QStringLiteral("ALTER USER '%1'@'localhost' IDENTIFIED BY 'other';").arg(user), {},
                             MariaDb::Login::Root)
                    .ok);
    // The generated configuration still has the old password, so connecting fails. check_server
    // needs no code, which makes this answer visible to anyone; hence neither the driver's text
    // nor the user's name may be in it.
    const Answer refused = curl(QStringLiteral("GET"), s.url(QStringLiteral("rest/api.php?rquest=check_server")));
    EXPECT_EQ(refused.status, 412);
    EXPECT_FALSE(refused.body.contains("Access denied"));
    EXPECT_FALSE(refused.body.contains(user.toUtf8()));
}

TEST(SiteApi, CheckServerSaysWhenPhpLacksMbstring)
{
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    ASSERT_TRUE(generator(root, sqliteFields())->GenererFichiers());
    // -n makes PHP ignore its ini files, so a shared extension is loaded only if named here. pdo
    // comes first because pdo_sqlite depends on it.
    const QStringList bare = {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("extension=pdo"),
                              QStringLiteral("-d"), QStringLiteral("extension=pdo_sqlite")};
    struct Case
    {
        const char* what;
        QStringList options;
        int status;
    };
    const Case cases[] = {
        {"without mbstring", bare, 412},
        {"with mbstring", bare + QStringList{QStringLiteral("-d"), QStringLiteral("extension=mbstring")}, 200},
    };
    for (const Case& c : cases) {
        // The site is generated once; only the PHP that serves it differs from case to case.
        PhpServer s(root, c.options);
        ASSERT_TRUE(s.running()) << c.what;
        const Answer a = curl(QStringLiteral("GET"), s.url(QStringLiteral("rest/api.php?rquest=check_server")));
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.toStdString();
        // Both sides are true or false together: the message must name mbstring when it is missing
        // and must not when it is there.
        EXPECT_EQ(a.json().value(u"error_msg").toString().contains(u"mbstring"), c.status == 412) << c.what;
    }
}

TEST(SiteApi, ParallelWrongCodesAreAllCountedAndNeverHoldTheSiteOnSQLite)
{
    onSite<SqliteSite>(guessInBursts);
}

TEST(SiteApi, ParallelWrongCodesAreAllCountedAndNeverHoldTheSiteOnMariaDb)
{
    CVX_REQUIRE_MARIADB();
    onSite<MariaDbSite>(guessInBursts);
}

TEST(SiteApi, GuessesSpreadOverAddressesAreLimitedForTheWholeSiteOnSQLite)
{
    onSite<SqliteSite>(guessFromManyAddresses);
}

TEST(SiteApi, GuessesSpreadOverAddressesAreLimitedForTheWholeSiteOnMariaDb)
{
    CVX_REQUIRE_MARIADB();
    onSite<MariaDbSite>(guessFromManyAddresses);
}

TEST(SiteApi, FailuresTableForgetsOldRowsAndFailsClosedOnSQLite)
{
    onSite<SqliteSite>(keepTheCounter);
}

TEST(SiteApi, FailuresTableForgetsOldRowsAndFailsClosedOnMariaDb)
{
    CVX_REQUIRE_MARIADB();
    onSite<MariaDbSite>(keepTheCounter);
}

TEST(SiteApi, WrongCodesMakeOnlyTheirAddressWait)
{
    SqliteSite site;
    ASSERT_TRUE(site.server && site.server->running());
    const PhpServer& s = *site.server;
    const QJsonObject wrong{{QStringLiteral("code"), QStringLiteral("guess")}};
    // Milliseconds since the epoch, as sqlite3 reads the clock.
    const QString now = QStringLiteral("CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)");
    auto failures = [&site] {
        return cvxTest::sqliteShell(
            site.db(),
            QStringLiteral("SELECT adresse, echecs FROM cvx_movies_acces WHERE adresse <> '*' ORDER BY adresse;"));
    };
    // Besides checking the answer, this creates the row that the UPDATE of each case rewrites.
    ASSERT_EQ(api(s, QStringLiteral("get_config"), wrong).status, 401);
    ASSERT_EQ(failures(), QStringLiteral("127.0.0.1|1\n"));

    // The wait after n failures in a row: 0.1 s doubled n - 1 times, at most 10 s. Each case puts the last
    // failure some time back; the wait left is at least a second where a 429 is due, so a busy machine can't
    // pass its end before the request.
    struct Case
    {
        int failures;
        int agoMs;
        int status;
        int retryAfterMin, retryAfterMax;
    };
    // Traced for {7, 4000}: 6.4 s less 4 s leaves 2.4 s, told as 3. For {8, 7000} the doubling
    // gives 12.8 s, cut to 10 s, which leaves 3. The lower bounds allow for time lost between the
    // UPDATE and the request.
    const Case cases[] = {
        {3, 500, 401, 0, 0},        // 0.4 s are over
        {7, 4000, 429, 1, 3},       // 6.4 s
        {7, 7000, 401, 0, 0},       // over
        {8, 7000, 429, 1, 3},       // 10 s
        {30, 5000, 429, 2, 5},      // still 10 s
        {30, 11000, 401, 0, 0},     // over
        {30, 7'200'000, 401, 0, 0}, // failures of two hours ago are forgotten
    };
    // Count and time are both overwritten, so no case depends on what the one before left. The '*'
    // row is spared, and the few codes judged here stay far below the site's 120 a minute.
    for (const Case& c : cases) {
        (void)cvxTest::sqliteShell(
            site.db(),
            QStringLiteral("UPDATE cvx_movies_acces SET echecs = %1, dernier = %2 - %3 WHERE adresse <> '*';")
                .arg(c.failures)
                .arg(now)
                .arg(c.agoMs));
        const Answer a = api(s, QStringLiteral("get_config"), wrong);
        const std::string what = std::to_string(c.failures) + " failures " + std::to_string(c.agoMs) + " ms ago";
        EXPECT_EQ(a.status, c.status) << what;
        // A missing header reads as 0, which is what the cases with a 401 expect.
        const int retryAfter = a.header("Retry-After").toInt();
        EXPECT_GE(retryAfter, c.retryAfterMin) << what;
        EXPECT_LE(retryAfter, c.retryAfterMax) << what;
        if (c.status == 429) {
            EXPECT_EQ(a.statusLine, QByteArray("HTTP/1.1 429 Too Many Requests")) << what;
            EXPECT_TRUE(a.body.isEmpty()) << what;
        }
        // A judged code is counted, one that must wait is not; forgotten failures start again at one.
        const int counted = c.agoMs > 3'600'000 ? 1 : c.status == 429 ? c.failures : c.failures + 1;
        // Seven failures whose wait is over become 8, seven still waiting stay 7, and thirty from
        // two hours ago become 1.
        EXPECT_EQ(failures(), QStringLiteral("127.0.0.1|%1\n").arg(counted)) << what;
    }

    // Another address's failures are its own: the right code passes here once its own short wait is over, and
    // clears only this address's.
    (void)cvxTest::sqliteShell(
        site.db(), QStringLiteral("UPDATE cvx_movies_acces SET dernier = %1 - 1000 WHERE adresse <> '*';").arg(now));
    (void)cvxTest::sqliteShell(site.db(),
                               QStringLiteral("INSERT INTO cvx_movies_acces VALUES ('10.0.0.9', 40, %1);").arg(now));
    // The last case left this address at one failure, a wait of 0.1 s, and the UPDATE above put
    // that failure a second back. The other address has 40 failures as of now and would have to
    // wait 10 s.
    EXPECT_EQ(api(s, QStringLiteral("get_config"), withCode()).status, 200);
    EXPECT_EQ(failures(), QStringLiteral("10.0.0.9|40\n"));
}

namespace {

// What the site's own server saw of each request: PHP runs a file of the test before every script,
// which notes when the request came in and when its answer was done, on the system's monotonic
// clock, with its status and the wait it asked for. Timed there, outside the program.
struct SiteRequestLog
{
    struct Entry
    {
        // Nanoseconds from PHP's hrtime, meaningful only as a difference to another entry's time.
        qint64 inNs = 0;
        qint64 doneNs = 0;
        int status = 0;
        int retryAfter = -1; // seconds, -1 without one
        QString uri;
    };

    // Set before the constructor's body runs, which writes the PHP file to one path and puts the
    // other into its text.
    QString prepend = cvxTest::tempPath(QStringLiteral("site-log/prepend.php"));
    QString file = cvxTest::tempPath(QStringLiteral("site-log/requests.txt"));

    SiteRequestLog()
    {
        // The answer is done before its shutdown functions have run, and is sent after them.
        const QString php = QStringLiteral(R"(<?php
(function () {
    $in = hrtime(true);
    register_shutdown_function(function () use ($in) {
        $wait = -1;
        foreach (headers_list() as $header) {
            if (stripos($header, "Retry-After:") === 0)
                $wait = (int)trim(substr($header, 12));
        }
        file_put_contents('%1', sprintf("%d %d %d %d %s\n", $in, hrtime(true), http_response_code(), $wait,
            $_SERVER["REQUEST_URI"]), FILE_APPEND | LOCK_EX);
    });
})();
)");
        // arg() replaces %1 only; the %d and %s of sprintf are no place markers to it and stay as
        // they are. The script locks the log while it appends, since several workers write to the
        // same file.
        EXPECT_TRUE(cvxTest::writeFile(prepend, php.arg(file).toUtf8()));
    }
    [[nodiscard]] QStringList phpOptions() const
    {
        return {QStringLiteral("-d"), QStringLiteral("auto_prepend_file=") + prepend};
    }
    // Reads the whole log anew at each call, in the order the answers were done.
    [[nodiscard]] QList<Entry> entries() const
    {
        QList<Entry> list;
        for (const QByteArray& line : cvxTest::readFile(file).split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // Each entry has five fields, as a request URI has no bare blanks; the empty piece
            // after the last newline has one and is dropped.
            if (f.size() == 5)
                list.append(
                    {f[0].toLongLong(), f[1].toLongLong(), f[2].toInt(), f[3].toInt(), QString::fromUtf8(f[4])});
        }
        return list;
    }
};

// Wrong codes make the site ask its address to wait; the program's run waits once and goes on.
void runWaitsOnceForTheSite(const PhpServer& s, const SiteDatabase& db, const SiteRequestLog& log)
{
    // One wrong code makes the failures table. Then two waits the site asks for with its 429: six
    // failures of this address just now are 0.1 s doubled five times, 3.2 s, told as 4 s; the site's
    // window of wrong codes full for 2.5 s more, told as 3 s. Both leave time enough for a busy
    // machine's run to meet them.
    EXPECT_EQ(api(s, QStringLiteral("get_config"), kWrongCode).status, 401);
    struct Wait
    {
        // Run right before the client starts, so that nearly all of the wait is still ahead when
        // its first request arrives.
        std::function<void()> fill;
        int retryAfterMin, retryAfterMax;
    };
    // The second wait shows the site's limit alone: the first run ends up with its right code
    // accepted, which clears this address's own failures. 60000 - 2500 puts the site's count 57.5
    // s back, so 2.5 s of its minute are left.
    const Wait waits[] = {
        {[&db] { db.setFailures(QStringLiteral("127.0.0.1"), 6, 0); }, 3, 4},
        {[&db] { db.setSiteFailures(120, 60000 - 2500); }, 2, 3},
    };
    for (const Wait& wait : waits) {
        // The log keeps growing over both waits; mid(logged) later takes only what this run added.
        const qsizetype logged = log.entries().size();
        wait.fill();
        cvxPublishClient client;
        QList<std::pair<int, QString>> lines;
        bool stopped = false;
        QObject::connect(&client, &cvxPublishClient::ligne, [&lines](int kind, const QString& text) {
            lines.append({kind, text});
        });
        QObject::connect(&client, &cvxPublishClient::arret, [&stopped] { stopped = true; });
        cvxPublishSettings settings;
        settings.urlSite = s.url();
        // Takes off the slash at the end of s.url(), so the client gets the site's address without
        // one.
        settings.urlSite.chop(1);
        settings.codeAcces = kSiteCode;
        settings.repertoireAffiches = QStringLiteral("posters");
        settings.dbTableFilms = QStringLiteral("movies");
        ASSERT_TRUE(client.lancePublication(settings));
        // The program's own wording of a step that comes after the refused request. Seeing it
        // shows that the run went on by itself, and a change of that text must be made here too.
        const QString posters = QStringLiteral("Creation of posters directory (if needed)");
        // Also ends when the run stops, so a failing run is reported with its lines below and need
        // not use up the whole time allowed.
        ASSERT_TRUE(cvxTest::waitFor([&] { return stopped || (!lines.isEmpty() && lines.last().second == posters); }));
        QString all;
        bool waited = false;
        for (const auto& [kind, text] : lines) {
            all += text + u'\n';
            waited = waited || (kind == cvxPublishClient::Warning && text.startsWith(u"The site asks to wait "));
        }
        EXPECT_FALSE(stopped) << all.toStdString();
        EXPECT_TRUE(waited) << all.toStdString();
        EXPECT_EQ(lines.last().second, posters) << all.toStdString();
        client.Disconnect();

        // The site heard the request again no sooner than it had asked, counted from its 429.
        const QList<SiteRequestLog::Entry> heard = log.entries().mid(logged);
        const auto refused =
            std::find_if(heard.begin(), heard.end(), [](const SiteRequestLog::Entry& e) { return e.status == 429; });
        // Both searches end in an ASSERT before their result is used; refused + 1 is also valid
        // only because refused is not the end.
        ASSERT_NE(refused, heard.end());
        EXPECT_GE(refused->retryAfter, wait.retryAfterMin);
        EXPECT_LE(refused->retryAfter, wait.retryAfterMax);
        // The same URI marks the repeated request, as the run asks for other services as well.
        const auto again = std::find_if(refused + 1, heard.end(),
                                        [&refused](const SiteRequestLog::Entry& e) { return e.uri == refused->uri; });
        ASSERT_NE(again, heard.end());
        EXPECT_NE(again->status, 429);
        // Both times come from the server's one monotonic clock, so setting the system's time
        // can't disturb them. For a Retry-After of 4 the gap must be at least 4,000,000,000 ns,
        // more than an int holds, hence the qint64.
        EXPECT_GE(again->inNs - refused->doneNs, qint64(refused->retryAfter) * 1'000'000'000)
            << (again->inNs - refused->doneNs) / 1'000'000 << " ms after a Retry-After of " << refused->retryAfter;
    }
}

// Runs a check against a new site of that kind whose server notes each request's times.
template <class Site> void onLoggedSite(void (*check)(const PhpServer&, const SiteDatabase&, const SiteRequestLog&))
{
    // Comes before the site because its constructor writes the PHP file that the server is told to
    // run before every script.
    const SiteRequestLog log;
    const Site site(8, log.phpOptions());
    ASSERT_TRUE(site.server && site.server->running());
    check(*site.server, database(site), log);
}

} // namespace

TEST(SiteApi, TheProgramsRunWaitsOnceWhenTheSiteAsksOnSQLite)
{
    onLoggedSite<SqliteSite>(runWaitsOnceForTheSite);
}

TEST(SiteApi, TheProgramsRunWaitsOnceWhenTheSiteAsksOnMariaDb)
{
    onLoggedSite<MariaDbSite>(runWaitsOnceForTheSite);
}
