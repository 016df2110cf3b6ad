#include "cvxImportWriter.h"

#include "cvxChildProcess.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxImportTestSupport.h"
#include "cvxMySqlRelay.h"
#include "cvxOwnMariaDb.h"
#include "cvxQStringPrinter.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using cvxImport::Data;
using cvxImport::Film;
using cvxImport::Writer;

namespace {

QString freshProfile(const QString& name = QStringLiteral("target.data"))
{
    return cvxDatabaseTest::newFilmDatabase(name);
}

cvxImport::ProfileSettings sqliteSettings(const QString& file)
{
    cvxImport::ProfileSettings s;
    s.database.type = QStringLiteral("RealSQL");
    s.database.filename = file;
    s.zone = QStringLiteral("2");
    s.note = QStringLiteral("7");
    s.tempFolder = cvxTest::tempPath(QStringLiteral("tmp/"));
    return s;
}

// What the sqlite3 shell prints for a query, one row a line, fields split by "|".
QStringList rows(const QString& db, const QString& sql)
{
    int exit = -1;
    const QString out = cvxTest::sqliteShell(db, QStringLiteral(".headers off\n.mode list\n") + sql, &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return out.split(u'\n', Qt::SkipEmptyParts);
}

QString one(const QString& db, const QString& sql)
{
    const QStringList r = rows(db, sql);
    return r.isEmpty() ? QStringLiteral("<none>") : r.join(u'\n');
}

Film film(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    Film f;
    for (const auto& [k, v] : fields)
        f.insert(QLatin1String(k), QString::fromUtf8(v));
    return f;
}

QImage poster(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Each row: a film whose title names it, one field given (or left out with nullptr), and what the
// sqlite3 shell reads back from that column.
TEST(ImportWriter, FieldTableDefaultsAndBounds)
{
    const struct
    {
        const char* column;
        const char* given; // nullptr: the key is missing
        const char* stored;
    } cases[] = {
        {"Annee", "1800", ""},
        {"Annee", "1801", "1801"},
        {"Annee", "2099", "2099"},
        {"Annee", "2100", ""},
        {"Annee", "vers 1990", ""},
        {"Annee", "1999 (remaster)", "1999"},
        {"Annee", nullptr, ""},
        {"Duree", "9998", "9998"},
        {"Duree", "9999", "0"},
        {"Duree", "", "0"},
        {"Duree", "-5", "-5"},
        {"NombreSupport", nullptr, "1"},
        {"NombreSupport", "998", "998"},
        {"NombreSupport", "999", "1"},
        {"NombreSupport", "", "0"},
        {"Note", "0", "7"},
        {"Note", "10", "10"},
        {"Note", "11", "7"},
        {"Note", "3", "3"},
        {"Note", nullptr, "7"},
        {"Sortie", "sorti", "OUI"},
        {"Sortie", "SoRtI", "OUI"},
        {"Sortie", "oui", "OUI"},
        {"Sortie", " Oui ", "OUI"},
        {"Sortie", "non", "NON"},
        {"Sortie", "", "NON"},
        {"Sortie", nullptr, "NON"},
        {"FilmVu", nullptr, "OUI"},
        {"FilmVu", "non", "NON"},
        {"FilmVu", "", "NON"},
        {"FilmVu", "oui", "OUI"},
        {"FilmVu", "sorti", "NON"},
        {"Zone", nullptr, "2"},
        {"Zone", "", ""},
        {"Zone", "B", "B"},
        {"EntreePrix", "12,50", "12.5"},
        {"EntreePrix", "12.50", "12.5"},
        {"EntreePrix", "abc", "0.0"},
        {"SortiePrix", "0,05", "0.05"},
        {"SortiePrix", nullptr, "0.0"},
        {"SortieDate", nullptr, "0000-00-00"},
        {"SortieDate", "2021-02-03", "2021-02-03"},
        {"Acteurs", "Ann\nBob", "Ann\rBob"},
        {"Realisateurs", "Ann\r\nBob", "Ann\rBob"},
        {"Acteurs", "Ann\r\n\r\nBob\r", "Ann\r\rBob\r"},
        {"Genre", nullptr, ""},
        {"Genre", "Drame", "Drame"},
    };
    Data data;
    for (const auto& c : cases) {
        Film f;
        f.insert(QStringLiteral("TitreVF"), QStringLiteral("row %1").arg(data.FilmsImport.size()));
        if (c.given)
            f.insert(QLatin1String(c.column), QString::fromUtf8(c.given));
        data.FilmsImport.append(f);
    }
    const QString db = freshProfile();
    RecordingReport report;
    Writer w(data, report, sqliteSettings(db));
    w.ImportDatabase();
    EXPECT_EQ(w.Counts().films, qint64(std::size(cases)));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const auto& c = cases[i];
        // quote() shows the CR the shell would print as a line end.
        const QString got =
            one(db, QStringLiteral("SELECT '[' || replace(%1, char(13), '<CR>') || ']' FROM films WHERE TitreVF = "
                                   "'row %2';")
                        .arg(QLatin1String(c.column))
                        .arg(i));
        EXPECT_EQ(got.toStdString(),
                  QString("[" + QString::fromUtf8(c.stored).replace(u'\r', QStringLiteral("<CR>")) + "]").toStdString())
            << c.column << " given " << (c.given ? c.given : "(missing)");
    }
}

TEST(ImportWriter, TitlesLinesAndCounts)
{
    Data data;
    data.FilmsImport = {film({{"TitreVF", "Alien"}}), film({}), film({{"TitreVF", ""}}),
                        film({{"TitreVF", "Unticked"}})};
    data.FilmsImport[3].Importer = false;
    const QString db = freshProfile();
    RecordingReport report;
    Writer(data, report, sqliteSettings(db)).ImportDatabase();
    EXPECT_EQ(report.messages,
              QStringList({"1:--- Start of import ---", "4:Alien", "4:(Sans titre)", "4:", "1:End of import",
                           "4:3 movie(s) imported", "4:0 lent(s) imported", "4:0 cover(s) imported"}));
    // Every entry moves the bar, ticked or not.
    EXPECT_EQ(report.progress,
              QStringList({"1/4 Importing 1/4", "2/4 Importing 2/4", "3/4 Importing 3/4", "4/4 Importing 4/4"}));
    EXPECT_EQ(rows(db, "SELECT TitreVF FROM films ORDER BY ID;"), QStringList({"Alien", "(Sans titre)"}));
    EXPECT_EQ(one(db, "SELECT count(*) FROM films WHERE TitreVF = '';"), "1");
    // New IDs and stamps: today's date, the profile's films numbered from 1.
    EXPECT_EQ(one(db, "SELECT count(*) FROM films WHERE DateHeureMAJ LIKE '" +
                          QDate::currentDate().toString(Qt::ISODate) + "%';"),
              "3");
}

TEST(ImportWriter, EmptyReviewStillReports)
{
    Data data;
    const QString db = freshProfile();
    RecordingReport report;
    Writer(data, report, sqliteSettings(db)).ImportDatabase();
    EXPECT_EQ(report.messages, QStringList({"1:--- Start of import ---", "1:End of import", "4:0 movie(s) imported",
                                            "4:0 lent(s) imported", "4:0 cover(s) imported"}));
}

// Loans follow the source ID text exactly; posters come from the first source the entry names.
TEST(ImportWriter, LoansAndPosterSources)
{
    const QString posters = cvxTest::tempPath(QStringLiteral("posters/"));
    ASSERT_TRUE(poster(Qt::red, 300, 450).save(posters + "Cinovaxel_00007.JPG", "JPG"));
    ASSERT_TRUE(poster(Qt::green, 200, 100).save(posters + "Cinovaxel_00008.PNG", "PNG"));
    const QString scan = cvxTest::tempPath(QStringLiteral("scan/film.tbn"));
    ASSERT_TRUE(poster(Qt::blue, 120, 160).save(scan, "JPG"));
    const QString amc = cvxTest::tempPath(QStringLiteral("amc/cover.jpg"));
    ASSERT_TRUE(poster(Qt::yellow, 140, 70).save(amc, "JPG"));
    const cvxImport::Thumb thumb = cvxImport::Thumbnail(poster(Qt::gray, 45, 45));

    Data data;
    data.ImportParameters = QVariantHash{{cvxImport::kPosterPath, QDir::toNativeSeparators(posters)}};
    const auto add = [&data, &thumb](const char* title, const char* id, bool thumbnail) -> Film& {
        Film f = film({{"TitreVF", title}});
        if (id)
            f.insert(QStringLiteral("ID"), QLatin1String(id));
        if (thumbnail)
            f.Affiche = thumb;
        data.FilmsImport.append(f);
        return data.FilmsImport.last();
    };
    add("by id", "7", true);
    add("by id png", "8", true);
    add("no thumbnail", "7", false);
    add("scan", "7", true).ScanDiskCoverPath = QDir::toNativeSeparators(scan);
    add("scan gone", "7", true).ScanDiskCoverPath = cvxTest::tempPath(QStringLiteral("scan/gone.tbn"));
    add("scan without thumbnail", nullptr, false).ScanDiskCoverPath = scan;
    add("amc", nullptr, true).AMCCoverPath = amc;
    add("scan before amc", nullptr, true).ScanDiskCoverPath = scan;
    data.FilmsImport.last().AMCCoverPath = amc;
    add("id 007", "007", false);
    add("no id", nullptr, false);
    add("twin", "7", false);
    add("unticked", "7", false).Importer = false;

    data.EmpruntsImport.emplace();
    const auto loan = [](const char* who, const char* out, const char* back) {
        return cvxImport::Loan{{"Emprunteur", QString::fromUtf8(who)},
                               {"DateEmprunt", QLatin1String(out)},
                               {"DateRetour", QLatin1String(back)},
                               {"IDFilm", QStringLiteral("ignored")}};
    };
    (*data.EmpruntsImport)["7"] = {loan("Zoé", "2024-01-01", "2024-02-01"), loan("Max", "2024-06-01", "0000-00-00")};
    (*data.EmpruntsImport)["007"] = {loan("Ann", "2023-01-01", "2023-01-05")};
    (*data.EmpruntsImport)[""] = {loan("Nobody", "2023-01-01", "2023-01-05")};

    const QString db = freshProfile();
    RecordingReport report;
    Writer w(data, report, sqliteSettings(db));
    w.ImportDatabase();

    // Loans under "7" go with every ticked entry whose ID text is "7"; "007" is another film.
    EXPECT_EQ(rows(db, "SELECT f.TitreVF, e.Emprunteur, e.DateEmprunt, e.DateRetour, f.PretEnCours FROM emprunteurs e "
                       "JOIN films f ON f.ID = e.IDFilm ORDER BY f.ID, e.ID;"),
              QStringList({"by id|Zoé|2024-01-01|2024-02-01|OUI", "by id|Max|2024-06-01|0000-00-00|OUI",
                           "no thumbnail|Zoé|2024-01-01|2024-02-01|OUI", "no thumbnail|Max|2024-06-01|0000-00-00|OUI",
                           "scan|Zoé|2024-01-01|2024-02-01|OUI", "scan|Max|2024-06-01|0000-00-00|OUI",
                           "scan gone|Zoé|2024-01-01|2024-02-01|OUI", "scan gone|Max|2024-06-01|0000-00-00|OUI",
                           "id 007|Ann|2023-01-01|2023-01-05|NON", "twin|Zoé|2024-01-01|2024-02-01|OUI",
                           "twin|Max|2024-06-01|0000-00-00|OUI"}));
    EXPECT_EQ(one(db, "SELECT count(*) FROM emprunteurs WHERE IDFilm NOT IN (SELECT ID FROM films);"), "0");

    // Which poster each film got, told by its size as the stored JPEG gives it.
    const QString out = cvxTest::tempPath(QStringLiteral("out/"));
    const QStringList stored = rows(db, "SELECT f.TitreVF, writefile('" + out +
                                            "' || f.ID || '.jpg', a.Affiche), a.Type, a.Taille = length(a.Affiche) "
                                            "FROM affiches a JOIN films f ON f.ID = a.IDFilm ORDER BY f.ID;");
    QStringList sizes;
    for (const QString& line : stored) {
        const QString title = line.section(u'|', 0, 0);
        const QString id = one(db, "SELECT ID FROM films WHERE TitreVF = '" + title + "';");
        const QSize size = QImageReader(out + id + ".jpg").size();
        sizes << QStringLiteral("%1 %2x%3 %4 %5")
                     .arg(title)
                     .arg(size.width())
                     .arg(size.height())
                     .arg(line.section(u'|', 2, 2), line.section(u'|', 3, 3));
    }
    EXPECT_EQ(sizes, QStringList({"by id 300x450 JPG 1", "by id png 200x100 JPG 1", "scan 120x160 JPG 1",
                                  "amc 140x70 JPG 1", "scan before amc 120x160 JPG 1"}));
    EXPECT_EQ(w.Counts().films, 11);
    EXPECT_EQ(w.Counts().loans, 11);
    EXPECT_EQ(w.Counts().posters, 5);
    EXPECT_EQ(
        report.messages.mid(report.messages.size() - 4),
        (QStringList({"1:End of import", "4:11 movie(s) imported", "4:11 lent(s) imported", "4:5 cover(s) imported"})));
}

// A film the database refuses gives its error line after its title; later films go in and the
// counts tell only what was stored.
TEST(ImportWriter, FailureInTheMiddle)
{
    const QString db = freshProfile();
    (void)cvxTest::sqliteShell(db, "CREATE TRIGGER refuse BEFORE INSERT ON films WHEN NEW.TitreVF = 'Bad' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END;");
    const QString posters = cvxTest::tempPath(QStringLiteral("posters/"));
    for (int id : {1, 2, 3})
        ASSERT_TRUE(poster(Qt::red, 30, 40)
                        .save(posters + QStringLiteral("Cinovaxel_%1.JPG").arg(id, 5, 10, QChar('0')), "JPG"));
    Data data;
    data.ImportParameters = QVariantHash{{cvxImport::kPosterPath, posters}};
    data.EmpruntsImport.emplace();
    for (const char* title : {"Good", "Bad", "Late"}) {
        Film f = film({{"TitreVF", title}});
        const QString id = QString::number(data.FilmsImport.size() + 1);
        f.insert(QStringLiteral("ID"), id);
        f.Affiche = cvxImport::Thumbnail(poster(Qt::red, 30, 40));
        data.FilmsImport.append(f);
        (*data.EmpruntsImport)[id] = {
            cvxImport::Loan{{"Emprunteur", "A"}, {"DateEmprunt", "2024-01-01"}, {"DateRetour", "2024-01-02"}}};
    }
    RecordingReport report;
    Writer w(data, report, sqliteSettings(db));
    w.filmsPerCommit = 2; // the refused film sits inside a commit with others
    w.ImportDatabase();
    EXPECT_EQ(report.messages, QStringList({"1:--- Start of import ---", "4:Good", "4:Bad",
                                            "2:SQL error refused by trigger Unable to fetch row(1811)", "4:Late",
                                            "2:1 movie(s) not imported: \"Bad\"", "1:End of import",
                                            "4:2 movie(s) imported", "4:2 lent(s) imported", "4:2 cover(s) imported"}));
    EXPECT_EQ(rows(db, "SELECT TitreVF FROM films ORDER BY ID;"), QStringList({"Good", "Late"}));
    EXPECT_EQ(one(db, "SELECT count(*) FROM affiches;"), "2");
    EXPECT_EQ(one(db, "SELECT count(*) FROM emprunteurs;"), "2");
    EXPECT_EQ(one(db, "SELECT count(*) FROM affiches WHERE IDFilm NOT IN (SELECT ID FROM films);"), "0");
}

TEST(ImportWriter, ConnectionThatFailsEndsAtOnce)
{
    Data data;
    data.FilmsImport = {film({{"TitreVF", "Alien"}}), film({{"TitreVF", "Brazil"}})};
    RecordingReport report;
    const QString missing = cvxTest::tempPath(QStringLiteral("gone/none.data"));
    Writer w(data, report, sqliteSettings(missing));
    w.ImportDatabase();
    ASSERT_EQ(report.messages.size(), 6) << report.messages.join('\n').toStdString();
    EXPECT_EQ(report.messages[0], "1:--- Start of import ---");
    EXPECT_TRUE(report.messages[1].startsWith("2:SQL error ")) << report.messages[1].toStdString();
    EXPECT_TRUE(report.messages[1].endsWith(" - 2 movie(s) not imported: \"Alien\", \"Brazil\""))
        << report.messages[1].toStdString();
    EXPECT_EQ(report.messages[2], "1:End of import");
    EXPECT_EQ(w.Counts().films, 0);
    EXPECT_EQ(w.NotImported(), QList<qint64>({0, 1}));
    EXPECT_FALSE(QFile::exists(missing));
}

// Another program holds the profile's file before the run: in a write of its own, so that the
// profile can't even be opened, or in a read, so that the films go in and their commit fails.
// Either way the run ends on one line that says why and names the films not imported, followed
// by the counts; every film stays to import again.
TEST(ImportWriter, AProfileHeldBeforeTheRunEndsItWithOneLineAndItsCounts)
{
    using Lock = cvxTest::SQLiteHolder::Lock;
    const struct
    {
        const char* what;
        Lock lock;
    } cases[] = {
        {"held by a writer", Lock::Write},
        {"held by a reader", Lock::Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString db = freshProfile(QStringLiteral("held%1.data").arg(int(&c - cases)));
        Data data;
        for (const char* title : {"Un", "Deux", "Trois"})
            data.FilmsImport.append(film({{"TitreVF", title}}));
        cvxTest::SQLiteHolder holder;
        ASSERT_TRUE(holder.Hold(db, c.lock));
        RecordingReport report;
        Writer w(data, report, sqliteSettings(db));
        w.ImportDatabase();
        holder.Release();
        const QString all = report.messages.join(u'\n');
        const QStringList errors = report.messages.filter(QRegularExpression(QStringLiteral("^2:")));
        ASSERT_EQ(errors.size(), 1) << all.toStdString();
        // SQLITE_BUSY is 5.
        EXPECT_TRUE(errors[0].startsWith("2:SQL error database is locked")) << all.toStdString();
        EXPECT_TRUE(errors[0].endsWith("(5) - 3 movie(s) not imported: \"Un\", \"Deux\", \"Trois\""))
            << all.toStdString();
        EXPECT_EQ(
            report.messages.mid(report.messages.size() - 4),
            QStringList({"1:End of import", "4:0 movie(s) imported", "4:0 lent(s) imported", "4:0 cover(s) imported"}))
            << all.toStdString();
        EXPECT_EQ(w.NotImported(), QList<qint64>({0, 1, 2}));
        EXPECT_EQ(one(db, "SELECT count(*) FROM films;"), "0");
    }
}

// A cancel between films keeps what was stored, reports it, and writes nothing more.
TEST(ImportWriter, CancelMidRun)
{
    Data data;
    for (int i = 0; i < 10; ++i)
        data.FilmsImport.append(film({{"TitreVF", QByteArray::number(i).constData()}}));
    const QString db = freshProfile();
    RecordingReport report;
    int asked = 0;
    report.cancel = [&asked] {
        return ++asked > 4;
    };
    Writer w(data, report, sqliteSettings(db));
    w.filmsPerCommit = 3;
    w.ImportDatabase();
    EXPECT_EQ(rows(db, "SELECT TitreVF FROM films ORDER BY ID;"), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(report.messages.mid(report.messages.size() - 5),
              (QStringList({"2:Process cancelled by user", "1:End of import", "4:4 movie(s) imported",
                            "4:0 lent(s) imported", "4:0 cover(s) imported"})))
        << report.messages.join('\n').toStdString();
    EXPECT_EQ(report.progress.size(), 4);
}

// A JPEG poster file is stored byte for byte; a PNG one is stored as a JPEG. A poster the
// database refuses takes its film and the film's loans back with it.
TEST(ImportWriter, PosterBytesAndRefusedPoster)
{
    const QString posters = cvxTest::tempPath(QStringLiteral("posters/"));
    QStringList files;
    for (int id : {1, 2, 3}) {
        files << posters + QStringLiteral("Cinovaxel_%1.JPG").arg(id, 5, 10, QChar('0'));
        ASSERT_TRUE(poster(QColor(40 * id, 90, 200), 80 + id, 120).save(files.last(), "JPG", 93));
    }
    ASSERT_TRUE(poster(Qt::green, 64, 48).save(posters + "Cinovaxel_00004.PNG", "PNG"));
    const QString db = freshProfile();
    (void)cvxTest::sqliteShell(db, "CREATE TRIGGER refuse BEFORE INSERT ON affiches "
                                   "WHEN (SELECT TitreVF FROM films WHERE ID = NEW.IDFilm) = 'Bad' "
                                   "BEGIN SELECT RAISE(ABORT, 'poster refused'); END;");
    Data data;
    data.ImportParameters = QVariantHash{{cvxImport::kPosterPath, posters}};
    data.EmpruntsImport.emplace();
    for (const char* title : {"Good", "Bad", "Late", "Png"}) {
        Film f = film({{"TitreVF", title}});
        const QString id = QString::number(data.FilmsImport.size() + 1);
        f.insert(QStringLiteral("ID"), id);
        f.Affiche = cvxImport::Thumbnail(poster(Qt::red, 30, 40));
        data.FilmsImport.append(f);
        (*data.EmpruntsImport)[id] = {
            cvxImport::Loan{{"Emprunteur", "A"}, {"DateEmprunt", "2024-01-01"}, {"DateRetour", "0000-00-00"}}};
    }
    RecordingReport report;
    Writer w(data, report, sqliteSettings(db));
    w.ImportDatabase();
    EXPECT_TRUE(report.messages.contains("2:SQL error poster refused Unable to fetch row(1811)"))
        << report.messages.join('\n').toStdString();
    EXPECT_EQ(rows(db, "SELECT TitreVF, PretEnCours FROM films ORDER BY ID;"),
              QStringList({"Good|OUI", "Late|OUI", "Png|OUI"}));
    EXPECT_EQ(rows(db, "SELECT f.TitreVF FROM emprunteurs e JOIN films f ON f.ID = e.IDFilm ORDER BY e.ID;"),
              QStringList({"Good", "Late", "Png"}));
    EXPECT_EQ(rows(db, "SELECT f.TitreVF, a.Type, a.Taille = length(a.Affiche), a.Affiche = readfile('" + files[0] +
                           "'), a.Affiche = readfile('" + files[2] +
                           "'), hex(substr(a.Affiche, 1, 3)) FROM affiches a JOIN films f ON f.ID = a.IDFilm "
                           "ORDER BY a.ID;"),
              QStringList({"Good|JPG|1|1|0|FFD8FF", "Late|JPG|1|0|1|FFD8FF", "Png|JPG|1|0|0|FFD8FF"}));
    EXPECT_EQ(w.Counts().films, 3);
    EXPECT_EQ(w.Counts().loans, 3);
    EXPECT_EQ(w.Counts().posters, 3);
}

// A poster the profile's format can't hold (JPEG takes at most 65,500 pixels a side) fails to
// encode: that film goes without it, the poster named, and the run goes on. Such a failure was
// told as a lack of memory, which ended the whole run with no film imported.
TEST(ImportWriter, APosterThatCantBeEncodedIsThatFilmsFailureNotAShortage)
{
    const QString posters = cvxTest::tempPath(QStringLiteral("posters/"));
    const QString wide = posters + QStringLiteral("Cinovaxel_00002.PNG");
    ASSERT_TRUE(poster(Qt::blue, 66000, 4).save(wide, "PNG"));
    for (const int id : {1, 3})
        ASSERT_TRUE(poster(Qt::green, 64, 48)
                        .save(posters + QStringLiteral("Cinovaxel_%1.PNG").arg(id, 5, 10, QChar('0')), "PNG"));
    const QString db = freshProfile();
    Data data;
    data.ImportParameters = QVariantHash{{cvxImport::kPosterPath, posters}};
    for (const char* title : {"Before", "Wide", "After"}) {
        Film f = film({{"TitreVF", title}});
        f.insert(QStringLiteral("ID"), QString::number(data.FilmsImport.size() + 1));
        f.Affiche = cvxImport::Thumbnail(poster(Qt::red, 30, 40));
        data.FilmsImport.append(f);
    }
    RecordingReport report;
    Writer w(data, report, sqliteSettings(db));
    w.ImportDatabase();
    const QString messages = report.messages.join('\n');
    EXPECT_FALSE(messages.contains(QStringLiteral("Out of memory"))) << messages.toStdString();
    EXPECT_EQ(report.messages.filter(QDir::toNativeSeparators(wide)).size(), 1) << messages.toStdString();
    EXPECT_EQ(rows(db, "SELECT f.TitreVF, count(a.ID) FROM films f LEFT JOIN affiches a ON a.IDFilm = f.ID "
                       "GROUP BY f.ID ORDER BY f.ID;"),
              QStringList({"Before|1", "Wide|0", "After|1"}));
    EXPECT_TRUE(report.messages.contains(QStringLiteral("4:2 cover(s) imported"))) << messages.toStdString();
}

// Where no thread can start (every new thread asks for more address space than there is), the
// import makes each film ready itself and stores them all; a child process bears the condition.
TEST(ImportWriter, WhereNoThreadCanStartTheFilmsAreStoredAllTheSame)
{
    Data data;
    for (int i = 1; i <= 40; ++i)
        data.FilmsImport.append(film({{"TitreVF", "Film"}}));
    const QString db = freshProfile();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pthread_attr_t huge;
        if (::pthread_attr_init(&huge) != 0 || ::pthread_attr_setstacksize(&huge, size_t(1) << 50) != 0 ||
            ::pthread_setattr_default_np(&huge) != 0)
            ::_exit(10);
        try {
            std::thread([] {}).join();
            ::_exit(11);
        } catch (const std::system_error&) {
        }
        RecordingReport report;
        Writer(data, report, sqliteSettings(db)).ImportDatabase();
        ::_exit(report.messages.contains("4:40 movie(s) imported") ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    // 10: the default could not be set; 11: a thread started anyway; 12: the import did not end well.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(one(db, "SELECT count(*) FROM films WHERE TitreVF = 'Film';"), "40");
}

constexpr int kLargePngs = 8;

// The write-out of kLargePngs films into CVX_IMPORT_DB, their posters the PNG files of
// CVX_IMPORT_POSTERS: what the kernel counts of its peak of resident memory past what the process
// held before ("peak="), and its messages.
CVX_TEST_CHILD(WriteLargePngs)
{
    Data data;
    data.ImportParameters = QVariantHash{{cvxImport::kPosterPath, qEnvironmentVariable("CVX_IMPORT_POSTERS")}};
    for (int i = 1; i <= kLargePngs; ++i) {
        Film f = film({{"TitreVF", "Film"}});
        f.insert(QStringLiteral("ID"), QString::number(i));
        f.Affiche = cvxImport::Thumbnail(poster(Qt::red, 30, 40));
        data.FilmsImport.append(f);
    }
    RecordingReport report;
    Writer w(data, report, sqliteSettings(qEnvironmentVariable("CVX_IMPORT_DB")));
    ASSERT_TRUE(cvxTest::resetPeakMemory());
    const double before = cvxTest::statusMb("VmRSS:");
    w.ImportDatabase();
    std::printf("peak=%.0f\n%s\n", cvxTest::statusMb("VmHWM:") - before, qPrintable(report.messages.join(u'\n')));
}

// Eight poster files in PNG of 6,000 x 4,000 pixels in RGB, 96 MB each once decoded, are each decoded
// whole to be stored in JPEG: the peak of the write-out's resident memory, as the kernel counts it,
// holds one of them and less than another, where the threads making films ready decoded four at
// once. Every poster is stored, in JPEG at its size (read back with the sqlite3 shell and file).
TEST(ImportWriter, LargePosterFilesAreDecodedWithinThePicturesBudget)
{
    const QString posters = cvxTest::tempPath(QStringLiteral("posters/"));
    const QString png = cvxTest::tempPath(QStringLiteral("large.png"));
    QByteArray made;
    ASSERT_EQ(
        cvxTest::convertPicture({QStringLiteral("-size"), QStringLiteral("6000x4000"), QStringLiteral("xc:#3c78b4")},
                                QStringLiteral("PNG24:") + png, &made),
        0)
        << made.toStdString();
    for (int id = 1; id <= kLargePngs; ++id)
        ASSERT_TRUE(QFile::copy(png, posters + QStringLiteral("Cinovaxel_%1.PNG").arg(id, 5, 10, QChar('0'))));
    const QString db = freshProfile();
    cvxTest::setChildVariable("CVX_IMPORT_DB", db);
    cvxTest::setChildVariable("CVX_IMPORT_POSTERS", posters);
    const cvxTest::ProgramRun child =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("WriteLargePngs"));
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    SCOPED_TRACE(child.output.toStdString());
    EXPECT_TRUE(
        child.output.contains(QByteArray(QByteArray("4:") + QByteArray::number(kLargePngs) + " cover(s) imported")));
    EXPECT_GT(cvxTest::toldValue(child.output, "peak"), 90);
    EXPECT_LT(cvxTest::toldValue(child.output, "peak"), 2 * 96);
    const QString stored = cvxTest::tempPath(QStringLiteral("stored.jpg"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT count(*), min(Type), max(Type) FROM affiches; "
                                     "SELECT writefile('%1', Affiche) > 0 FROM affiches LIMIT 1;")
                          .arg(stored)),
              QStringLiteral("%1|JPG|JPG\n1").arg(kLargePngs));
    EXPECT_TRUE(QString::fromUtf8(cvxTest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), stored}))
                    .contains(QLatin1String(", 6000x4000,")));
}

// The server stops for good once two of five films are committed: the write-out ends there with
// one error line that counts the films left, and the server holds the two.
TEST(ImportWriter, AServerGoneEndsTheWriteOutWithOneLine)
{
    cvxTest::OwnMariaDb server;
    ASSERT_TRUE(server.start().isEmpty());
    ASSERT_EQ(server.createFilmDatabase(QStringLiteral("cible")), QString());
    Data data;
    for (const char* title : {"Un", "Deux", "Trois", "Quatre", "Cinq"})
        data.FilmsImport.append(film({{"TitreVF", title}}));
    cvxImport::ProfileSettings settings = sqliteSettings({});
    settings.database = server.profile(QStringLiteral("cible"));
    RecordingReport report;
    int asked = 0;
    bool stopped = false;
    // Asked before each film: the third finds the server gone.
    report.cancel = [&] {
        if (++asked == 3)
            stopped = server.stop();
        return false;
    };
    Writer w(data, report, settings);
    w.filmsPerCommit = 1;
    w.ImportDatabase();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(w.Counts().films, 2);
    const QStringList errors = report.messages.filter(QRegularExpression(QStringLiteral("^2:")));
    ASSERT_EQ(errors.size(), 1) << report.messages.join(u'\n').toStdString();
    EXPECT_TRUE(errors.first().endsWith(QLatin1String(" - 3 movie(s) not imported: \"Trois\", \"Quatre\", \"Cinq\"")))
        << errors.first().toStdString();
    EXPECT_TRUE(report.messages.contains(QStringLiteral("4:2 movie(s) imported")));
    ASSERT_TRUE(server.startAgain());
    EXPECT_EQ(server.query(QStringLiteral("SELECT TitreVF FROM p_films ORDER BY ID;"), QStringLiteral("cible")),
              QStringLiteral("Un\nDeux"));
}

// Another program takes the profile's file in a write of its own once two of six films are
// committed: the write-out ends at the next film, once the busy wait is over, with one error line
// that counts and names the films left; the file holds the two.
TEST(ImportWriter, AFileAnotherProgramHoldsEndsTheWriteOutWithOneLine)
{
    const QString db = freshProfile();
    Data data;
    for (const char* title : {"Un", "Deux", "Trois", "Quatre", "Cinq", "Six"})
        data.FilmsImport.append(film({{"TitreVF", title}}));
    RecordingReport report;
    cvxTest::SQLiteHolder holder;
    int asked = 0;
    bool held = false;
    // Asked before each film: the third finds the file held.
    report.cancel = [&] {
        if (++asked == 3)
            held = holder.Hold(db);
        return false;
    };
    Writer w(data, report, sqliteSettings(db));
    w.filmsPerCommit = 1;
    w.ImportDatabase();
    ASSERT_TRUE(held);
    holder.Release();
    const QStringList errors = report.messages.filter(QRegularExpression(QStringLiteral("^2:")));
    ASSERT_EQ(errors.size(), 1) << report.messages.join(u'\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String("database is locked"))) << errors.first().toStdString();
    EXPECT_TRUE(
        errors.first().endsWith(QLatin1String(" - 4 movie(s) not imported: \"Trois\", \"Quatre\", \"Cinq\", \"Six\"")))
        << errors.first().toStdString();
    EXPECT_EQ(w.Counts().films, 2);
    EXPECT_EQ(rows(db, "SELECT TitreVF FROM films ORDER BY ID;"), QStringList({"Un", "Deux"}));
}

// Four films into a server profile, two a commit, through a relay that cuts the first commit: the
// server keeps it and its answer is lost, or it never gets it, and it can be reached again or not.
// The batch is looked for before it is counted; kept or not, the server's own client finds what
// the counts say, and a batch that could not be seen is named apart and ends the run.
TEST(ImportWriter, ABatchWhoseCommitGoesUnansweredIsLookedForBeforeItIsCounted)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    const struct
    {
        const char* what;
        Relay::Cut cut;
        Relay::Afterwards afterwards;
        qint64 imported;
        const char* onServer;
        QStringList errors; // after the SQL error of the cut commit, if told
        QList<qint64> notImported;
        int pass = 0; // the commits that go through before the cut one
    } cases[] = {
        {"kept, its answer lost",
         Relay::Cut::LoseAnswer,
         Relay::Afterwards::Reachable,
         4,
         "Un,Deux,Trois,Quatre",
         {},
         {}},
        {"never committed",
         Relay::Cut::LoseCommit,
         Relay::Afterwards::Reachable,
         2,
         "Trois,Quatre",
         {"", "2:2 movie(s) not imported: \"Un\", \"Deux\""},
         {0, 1}},
        {"kept, the server gone after",
         Relay::Cut::LoseAnswer,
         Relay::Afterwards::Unreachable,
         0,
         "Un,Deux",
         {" - 2 movie(s) not imported: \"Trois\", \"Quatre\" - The server did not say whether it kept 2 movie(s): "
          "check the profile before importing them again: \"Un\", \"Deux\""},
         {2, 3}},
        {"the last batch kept, the server gone after",
         Relay::Cut::LoseAnswer,
         Relay::Afterwards::Unreachable,
         2,
         "Un,Deux,Trois,Quatre",
         {") - The server did not say whether it kept 2 movie(s): check the profile before importing them again: "
          "\"Trois\", \"Quatre\""},
         {},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(QStringLiteral("importcut%1").arg(int(&c - cases)), QStringLiteral("p_"));
        ASSERT_FALSE(server.base.isEmpty());
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        Data data;
        for (const char* title : {"Un", "Deux", "Trois", "Quatre"})
            data.FilmsImport.append(film({{"TitreVF", title}}));
        cvxImport::ProfileSettings settings = sqliteSettings({});
        settings.database = server;
        settings.database.port = relay.port();
        RecordingReport report;
        int asked = 0;
        // Once connected, before the first film.
        report.cancel = [&] {
            if (++asked == 1)
                relay.cutCommits(c.pass, 1, c.cut, c.afterwards);
            return false;
        };
        Writer w(data, report, settings);
        w.filmsPerCommit = 2;
        w.ImportDatabase();
        EXPECT_EQ(relay.cuts(), 1);
        EXPECT_EQ(w.Counts().films, c.imported);
        const QStringList errors = report.messages.filter(QRegularExpression(QStringLiteral("^2:")));
        ASSERT_EQ(errors.size(), c.errors.size()) << report.messages.join(u'\n').toStdString();
        for (qsizetype i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors.at(i).endsWith(c.errors.at(i))) << errors.at(i).toStdString();
        EXPECT_EQ(w.NotImported(), c.notImported);
        const cvxTest::MariaDb::Result held = cvxTest::MariaDb::sql(
            QStringLiteral("SELECT group_concat(TitreVF ORDER BY ID) FROM p_films;"), server.base);
        ASSERT_TRUE(held.ok) << held.errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(held.output).trimmed(), QLatin1String(c.onServer));
    }
}

// Two short films, then ten whose synopsis (16 MB each) can't be copied with the 24 MB of address
// space left; the report's lines are printed.
CVX_TEST_CHILD(WriteWithoutMemory)
{
    Data data;
    data.EmpruntsImport.emplace();
    for (int i = 1; i <= 12; ++i) {
        Film f = film({{"TitreVF", qPrintable(QStringLiteral("Film %1").arg(i, 2, 10, QChar(u'0')))}});
        if (i > 2)
            f.insert(QStringLiteral("Synopsis"), QString(16 << 20, u'x'));
        data.FilmsImport.append(f);
    }
    qint64 used = 0;
    for (const QByteArray& line : cvxTest::readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    ASSERT_GT(used, 0);
    const rlim_t cap = rlim_t(used) + (rlim_t(24) << 20);
    const rlimit limit{cap, cap};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    RecordingReport report;
    Writer w(data, report, sqliteSettings(qEnvironmentVariable("CVX_IMPORT_TARGET")));
    w.filmsPerCommit = 1;
    w.ImportDatabase();
    std::printf("%s\n", qPrintable(report.messages.join(u'\n')));
}

// A write-out that can't get memory for a film stops there as a lasting failure does: it says so
// with the count not imported, keeps what it had committed and nothing of the film it was on.
TEST(ImportWriter, RunningOutOfMemoryEndsTheRunWithItsCounts)
{
    const QString db = freshProfile();
    cvxTest::setChildVariable("CVX_IMPORT_TARGET", db);
    const cvxTest::ProgramRun run =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("WriteWithoutMemory"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList messages = QString::fromUtf8(run.output).split(u'\n', Qt::SkipEmptyParts);
    const QStringList kept = rows(db, "SELECT TitreVF FROM films ORDER BY ID;");
    ASSERT_LE(kept.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_EQ(kept, QStringList({"Film 01", "Film 02"}).mid(0, kept.size()));
    EXPECT_EQ(messages
                  .filter(QStringLiteral("2:Out of memory - %1 movie(s) not imported: \"Film 0%2\", ")
                              .arg(12 - kept.size())
                              .arg(kept.size() + 1))
                  .size(),
              1)
        << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("4:%1 movie(s) imported").arg(kept.size())))
        << messages.join(u'\n').toStdString();
}

// SQLite's own allocations failing part-way (its heap capped for the process, a batch of 4 films
// being written): the write-out stops at the first, told "Out of memory" with the count not
// imported, and the profile, read with the sqlite3 shell, is whole and holds exactly the films told
// imported, the first batches. The failure came film after film, one message each, the run going
// on against a transaction SQLite had rolled back.
TEST(ImportWriter, SQLitesOwnLackOfMemoryEndsTheRunWithItsCounts)
{
    const QString db = freshProfile();
    Data data;
    data.EmpruntsImport.emplace();
    for (int i = 1; i <= 40; ++i) {
        Film f = film({{"TitreVF", qPrintable(QStringLiteral("Film %1").arg(i, 2, 10, QChar(u'0')))}});
        f.insert(QStringLiteral("Synopsis"), QString(100000 + 20000 * i, u'x'));
        data.FilmsImport.append(f);
    }
    RecordingReport report;
    Writer w(data, report, sqliteSettings(db));
    w.filmsPerCommit = 4;
    const sqlite3_int64 before = sqlite3_hard_heap_limit64(sqlite3_memory_used() + (3 << 20));
    w.ImportDatabase();
    sqlite3_hard_heap_limit64(before);
    const QStringList kept = rows(db, "SELECT TitreVF FROM films ORDER BY ID;");
    const QString all = report.messages.join(u'\n');
    EXPECT_EQ(one(db, "PRAGMA integrity_check;"), QStringLiteral("ok"));
    ASSERT_LT(kept.size(), 40) << all.toStdString();
    EXPECT_EQ(kept.size() % 4, 0);
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept.at(i), QStringLiteral("Film %1").arg(i + 1, 2, 10, QChar(u'0')));
    const QStringList errors = report.messages.filter(QRegularExpression(QStringLiteral("^2:")));
    ASSERT_EQ(errors.size(), 1) << all.toStdString();
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("2:Out of memory - %1 movie(s) not imported: \"Film %2\"")
                                              .arg(40 - kept.size())
                                              .arg(kept.size() + 1, 2, 10, QChar(u'0'))))
        << all.toStdString();
    EXPECT_TRUE(report.messages.contains(QStringLiteral("4:%1 movie(s) imported").arg(kept.size())))
        << all.toStdString();
}
