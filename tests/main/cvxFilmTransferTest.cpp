#include "cvxFilmTransfer.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxBusyWait.h"
#include "cvxChildProcess.h"
#include "cvxMySqlRelay.h"
#include "cvxOwnMariaDb.h"
#include "cvxSQLiteHolder.h"
#include "cvxStartPreferences.h"
#include "cvxTransferTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>
#include <optional>
#include <stop_token>
#include <thread>

using namespace cvxTransferTest;

namespace {

struct Engines
{
    Engine source;
    Engine target;
};

void PrintTo(const Engines& e, std::ostream* os)
{
    *os << name(e.source) << "To" << name(e.target);
}

// Films "Film 1" to "Film <count>" added to the open database: their IDs in order, fewer when one
// could not be added.
QList<qint64> numberedFilms(cvxDatabase& open, int count)
{
    QList<qint64> ids;
    for (int i = 1; i <= count; ++i) {
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Film %1").arg(i);
        rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
        const qint64 id = open.AddRecord(rec);
        EXPECT_EQ(open.errorCode(), 0) << open.errorMessage().toStdString();
        if (open.errorCode() != 0)
            break;
        ids << id;
    }
    return ids;
}

// How many films "Film <film>" the tables of that prefix hold, as the server's own client counts
// them.
QString numberedTimes(const QString& base, const char* prefix, int film)
{
    const cvxTest::MariaDb::Result n = cvxTest::MariaDb::sql(
        QStringLiteral("SELECT count(*) FROM %1films WHERE TitreVF = 'Film %2';").arg(QLatin1String(prefix)).arg(film),
        base);
    EXPECT_TRUE(n.ok) << n.errors.toStdString();
    return QString::fromUtf8(n.output).trimmed();
}

// The IDs of films numbered from 1 in numberedFilms' list.
QList<qint64> ofNumbers(const QList<qint64>& ids, const QList<int>& numbers)
{
    QList<qint64> out;
    for (const int n : numbers)
        out << ids.at(n - 1);
    return out;
}

// A new base of the test server with the films' tables under the prefixes a_ and b_, the
// residents under b_; empty on failure.
QString baseOfTwoPrefixes(const QString& hint)
{
    const QString base = cvxTest::MariaDb::createDatabase(hint);
    for (const char* prefix : {"a_", "b_"})
        if (base.isEmpty() || cvxDatabase::CreateMySQLDatabase(cvxTest::MariaDb::host(), cvxTest::MariaDb::port(),
                                                               cvxTest::MariaDb::user(), cvxTest::MariaDb::password(),
                                                               base, QLatin1String(prefix))
                                      .code != 0)
            return {};
    if (!cvxTest::MariaDb::sql(residentsInto(QStringLiteral("b_films")), base).ok)
        return {};
    return base;
}

// Three films in the open database: one with its entry data, one lent (a past loan and a
// running one) with a poster, one taken out of the collection; the target holds its residents.
class Transfer : public ::testing::TestWithParam<Engines>
{
protected:
    void SetUp() override
    {
        // The preferences folder holds the record of the moves in progress, as in the program.
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        prepare(QString());
    }

    // Fresh databases and films; a case of a looping test passes its own suffix.
    void prepare(const QString& suffix)
    {
        ids.clear();
        idOf.clear();
        errors.clear();
        source = Store();
        target = Store();
        ASSERT_TRUE(source.create(GetParam().source, QStringLiteral("source") + suffix));
        ASSERT_TRUE(target.create(GetParam().target, QStringLiteral("target") + suffix));
        target.addResidents();
        open.CloseDatabase();
        ASSERT_EQ(source.profile().Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();

        cvxDBRecord plain;
        plain.TitreVF = QStringLiteral("Plain");
        plain.FilmVu = QStringLiteral("OUI");
        plain.Note = 7;
        plain.EntreeType = QStringLiteral("Achat");
        plain.EntreeSource = QStringLiteral("Shop");
        plain.EntreeDate = QStringLiteral("2020-01-02");
        plain.EntreePrix = 12.5;
        add(plain);

        cvxDBRecord lent;
        lent.TitreVF = QStringLiteral("Lent");
        lent.FilmVu = QStringLiteral("NON");
        lent.Note = 3;
        lent.Emprunteur = QStringLiteral("Zoé");
        lent.DateEmprunt = QStringLiteral("2024-05-01");
        lent.Affiche = poster();
        cvxDBBorrower past;
        past.setEmprunteur(QStringLiteral("Ann"));
        past.setDateEmprunt(QStringLiteral("2023-01-01"));
        past.setDateRetour(QStringLiteral("2023-02-01"));
        cvxDBBorrower running;
        running.setEmprunteur(QStringLiteral("Zoé"));
        running.setDateEmprunt(QStringLiteral("2024-05-01"));
        cvxDBBorrowerList loans;
        loans.setValue(QStringLiteral("a"), past);
        loans.setValue(QStringLiteral("b"), running);
        add(lent, &loans);

        cvxDBRecord out;
        out.TitreVF = QStringLiteral("Out");
        out.FilmVu = QStringLiteral("NON");
        out.Note = 0;
        out.Sortie = QStringLiteral("OUI");
        out.SortieType = QStringLiteral("Vente");
        out.SortieDestinataire = QStringLiteral("Bob");
        out.SortieDate = QStringLiteral("2024-03-03");
        out.SortiePrix = 5;
        add(out);

        ASSERT_EQ(source.count("films"), 3);
        ASSERT_EQ(source.count("emprunteurs"), 2);
        ASSERT_EQ(source.count("affiches"), 1);
    }

    void add(cvxDBRecord rec, const cvxDBBorrowerList* loans = nullptr)
    {
        if (rec.PretEnCours.isEmpty())
            rec.PretEnCours = QStringLiteral("NON");
        if (rec.Sortie.isEmpty())
            rec.Sortie = QStringLiteral("NON");
        const qint64 id = open.AddRecord(rec, loans);
        ASSERT_EQ(open.errorCode(), 0) << open.errorMessage().toStdString();
        ids << id;
        idOf[rec.TitreVF] = id;
    }

    // Where each title is: how many times in the open database and in the target.
    void expectEachOnce() const
    {
        for (const QString& title : {QStringLiteral("Plain"), QStringLiteral("Lent"), QStringLiteral("Out")}) {
            const QString where = QStringLiteral("TitreVF = '%1'").arg(title);
            EXPECT_EQ(source.count("films", where) + target.count("films", where), 1) << title.toStdString();
        }
    }

    Store source;
    Store target;
    cvxDatabase open;
    QList<qint64> ids;
    std::map<QString, qint64> idOf;
    QList<cvxError> errors;
    cvxFilmTransfer::ErrorSink sink = [this](const cvxError& e) {
        errors << e;
    };
};

} // namespace

TEST_P(Transfer, CopyCarriesDescriptionAndPosterButNoLoanEntryOrExit)
{
    cvxFilmTransfer t(open, target.profile(), false);
    ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
    QList<qint64> steps;
    const cvxFilmTransfer::Result r =
        t.Copy(ids, QStringLiteral("2031-07-14"), {sink}, [&steps](qint64 n) { steps << n; });
    EXPECT_EQ(r.tally.DoneCount(), 3);
    EXPECT_EQ(r.tally.NotDoneCount(), 0);
    EXPECT_EQ(r.addedToOpenDatabase, 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(steps, (QList<qint64>{1, 2, 3}));

    EXPECT_EQ(target.count("films"), kResidents + 3);
    EXPECT_EQ(target.count("emprunteurs"), 0);
    EXPECT_EQ(target.count("affiches"), 1);
    EXPECT_EQ(
        target.count("affiches",
                     QStringLiteral("IDFilm = (SELECT ID FROM %1 WHERE TitreVF = 'Lent')").arg(target.table("films"))),
        1);
    const QList<QStringList> rows =
        target.sql(QStringLiteral("SELECT TitreVF, FilmVu, Note, PretEnCours, Sortie, EntreeType, EntreeSource, "
                                  "SUBSTR(EntreeDate, 1, 10), EntreePrix = 0, SortieType, SortieDestinataire, "
                                  "SUBSTR(SortieDate, 1, 10), SortiePrix = 0 FROM %1 WHERE TitreVF NOT LIKE "
                                  "'Resident %' ORDER BY TitreVF;")
                       .arg(target.table("films")));
    const QList<QStringList> expected = {
        {"Lent", "NON", "3", "NON", "NON", "", "", "2031-07-14", "1", "", "", "0000-00-00", "1"},
        {"Out", "NON", "0", "NON", "NON", "", "", "2031-07-14", "1", "", "", "0000-00-00", "1"},
        {"Plain", "OUI", "7", "NON", "NON", "", "", "2031-07-14", "1", "", "", "0000-00-00", "1"},
    };
    EXPECT_EQ(rows, expected);

    // The open database is as it was.
    EXPECT_EQ(source.count("films"), 3);
    EXPECT_EQ(source.count("emprunteurs"), 2);
    EXPECT_EQ(
        source.one(QStringLiteral("SELECT PretEnCours FROM %1 WHERE TitreVF = 'Lent';").arg(source.table("films"))),
        QStringLiteral("OUI"));
}

TEST_P(Transfer, MoveCarriesFilmPosterAndEveryLoanThenDeletesFromTheOpenDatabase)
{
    cvxFilmTransfer t(open, target.profile(), false);
    ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
    const cvxFilmTransfer::Result r = t.Move(ids, {sink});
    EXPECT_EQ(r.tally.DoneCount(), 3);
    EXPECT_EQ(r.tally.NotDoneCount(), 0);
    EXPECT_EQ(r.deletedFromOpenDatabase, 3);
    EXPECT_EQ(r.tally.Done(), ids);
    EXPECT_TRUE(errors.isEmpty());

    EXPECT_EQ(source.count("films"), 0);
    EXPECT_EQ(source.count("emprunteurs"), 0);
    EXPECT_EQ(source.count("affiches"), 0);
    EXPECT_EQ(target.count("films"), kResidents + 3);
    EXPECT_EQ(target.count("affiches"), 1);
    EXPECT_EQ(movesRecorded(), 0);
    const QList<QStringList> loans = target.sql(
        QStringLiteral("SELECT f.TitreVF, f.PretEnCours, e.Emprunteur, SUBSTR(e.DateEmprunt, 1, 10), "
                       "SUBSTR(e.DateRetour, 1, 10) FROM %1 e JOIN %2 f ON f.ID = e.IDFilm ORDER BY e.DateEmprunt;")
            .arg(target.table("emprunteurs"), target.table("films")));
    const QList<QStringList> expected = {
        {"Lent", "OUI", "Ann", "2023-01-01", "2023-02-01"},
        {"Lent", "OUI", "Zoé", "2024-05-01", "0000-00-00"},
    };
    EXPECT_EQ(loans, expected);
    EXPECT_EQ(target.sql(QStringLiteral("SELECT Sortie, SortieDestinataire FROM %1 WHERE TitreVF = 'Out';")
                             .arg(target.table("films"))),
              (QList<QStringList>{{"OUI", "Bob"}}));
    EXPECT_EQ(
        target.one(QStringLiteral("SELECT EntreeSource FROM %1 WHERE TitreVF = 'Plain';").arg(target.table("films"))),
        QStringLiteral("Shop"));
}

// A failure half-way leaves every film in exactly one of the two databases, whole.
TEST_P(Transfer, MoveFailingHalfWayLosesAndDoublesNothing)
{
    const struct
    {
        const char* what;
        bool inTarget; // the refusal is in the target (else in the open database)
        const char* operation;
        const char* table;
        const char* column;
        const char* value;
        const char* stays; // the film left in the open database
    } cases[] = {
        {"target refuses the film", true, "INSERT", "films", "TitreVF", "Out", "Out"},
        {"target refuses one of its loans", true, "INSERT", "emprunteurs", "Emprunteur", "Ann", "Lent"},
        {"open database refuses the delete", false, "DELETE", "films", "TitreVF", "Plain", "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(QStringLiteral("_%1").arg(int(&c - cases)));
        (c.inTarget ? target : source).refuse(c.operation, c.table, c.column, QLatin1String(c.value));

        cvxFilmTransfer t(open, target.profile(), false);
        ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
        const cvxFilmTransfer::Result r = t.Move(ids, {sink});
        EXPECT_EQ(r.tally.DoneCount(), 2);
        EXPECT_EQ(r.tally.NotDoneCount(), 1);
        EXPECT_EQ(r.deletedFromOpenDatabase, 2);
        EXPECT_EQ(r.tally.NotDone(), QList<qint64>{idOf[QLatin1String(c.stays)]});
        EXPECT_EQ(r.tally.Done().size(), 2);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_NE(errors.first().code, 0);
        EXPECT_TRUE(errors.first().detail.contains(QLatin1String("refused by the test")))
            << errors.first().text().toStdString();

        expectEachOnce();
        EXPECT_EQ(source.count("films", QStringLiteral("TitreVF = '%1'").arg(QLatin1String(c.stays))), 1);
        // The film that stayed keeps its loans and poster; the target has no loan or poster of it.
        const qint64 loansOfStaying = QLatin1String(c.stays) == QLatin1String("Lent") ? 2 : 0;
        EXPECT_EQ(source.count("emprunteurs"), loansOfStaying);
        EXPECT_EQ(target.count("emprunteurs"), 2 - loansOfStaying);
        EXPECT_EQ(source.count("affiches") + target.count("affiches"), 1);
        EXPECT_EQ(movesRecorded(), 0);
    }
}

TEST_P(Transfer, CopyFailingHalfWayCountsOnlyTheFilmsCopied)
{
    target.refuse("INSERT", "films", "TitreVF", QStringLiteral("Lent"));
    cvxFilmTransfer t(open, target.profile(), false);
    ASSERT_TRUE(t.OpenTarget());
    const cvxFilmTransfer::Result r = t.Copy(ids, QStringLiteral("2031-07-14"), {sink});
    EXPECT_EQ(r.tally.DoneCount(), 2);
    EXPECT_EQ(r.tally.NotDoneCount(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(target.count("films"), kResidents + 2);
    EXPECT_EQ(target.count("films", QStringLiteral("TitreVF = 'Lent'")), 0);
    EXPECT_EQ(target.count("affiches"), 0);
    EXPECT_EQ(source.count("films"), 3);
}

// A film deleted since it was selected has nothing left to copy or move: no box, and it is not
// left selected.
TEST_P(Transfer, AFilmDeletedMeanwhileIsSkippedWithoutABox)
{
    const QList<qint64> withMissing{ids.at(0), 999999, ids.at(2)};
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        cvxFilmTransfer t(open, target.profile(), false);
        ASSERT_TRUE(t.OpenTarget());
        const cvxFilmTransfer::Result r =
            move ? t.Move(withMissing, {sink}) : t.Copy(withMissing, QStringLiteral("2031-07-14"), {sink});
        EXPECT_EQ(r.tally.NotDoneCount(), 0);
        EXPECT_EQ(r.tally.KeptApartCount(), 0);
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).text().toStdString();
        EXPECT_EQ(target.count("films"), kResidents + (move ? 4 : 2));
        EXPECT_EQ(source.count("films"), move ? 1 : 3);
        EXPECT_EQ(movesRecorded(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, Transfer,
                         ::testing::Values(Engines{Engine::SQLite, Engine::MariaDB},
                                           Engines{Engine::MariaDB, Engine::SQLite}),
                         [](const ::testing::TestParamInfo<Engines>& p) {
                             return std::string(name(p.param.source)) + "To" + name(p.param.target);
                         });

namespace {

struct PosterCase
{
    Engine target;
    bool move;
};

void PrintTo(const PosterCase& c, std::ostream* os)
{
    *os << (c.move ? "MoveTo" : "CopyTo") << name(c.target);
}

class TransferPosterBytes : public ::testing::TestWithParam<PosterCase>
{
};

QString md5sum(const QString& file)
{
    return QString::fromLatin1(cvxTest::runProgram(QStringLiteral("md5sum"), {file}).left(32));
}

} // namespace

TEST_P(TransferPosterBytes, TheTargetStoresTheSourcesPosterBytesAsTheyAre)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    // A JPEG at a quality no save uses: one encoded again differs from it.
    QImage picture(61, 92, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
    const QString jpeg = cvxTest::tempPath(QStringLiteral("poster.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPG", 97));
    const QString sourceMd5 = md5sum(jpeg);
    ASSERT_EQ(sourceMd5.size(), 32);

    Store source;
    Store target;
    ASSERT_TRUE(source.create(Engine::SQLite, QStringLiteral("source")));
    ASSERT_TRUE(target.create(GetParam().target, QStringLiteral("target")));
    target.addResidents();
    cvxDatabase open;
    ASSERT_EQ(source.profile().Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
    cvxDBRecord rec;
    rec.TitreVF = QStringLiteral("Poster");
    rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
    const qint64 id = open.AddRecord(rec);
    ASSERT_EQ(open.errorCode(), 0) << open.errorMessage().toStdString();
    (void)source.sql(QStringLiteral("INSERT INTO affiches (IDFilm, DateHeureMAJ, Type, Taille, Affiche) VALUES "
                                    "(%1, '2020-05-06 07:08:09', 'JPG', length(readfile('%2')), readfile('%2'));")
                         .arg(id)
                         .arg(jpeg));

    cvxFilmTransfer t(open, target.profile(), false);
    ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
    const cvxFilmTransfer::Result r = GetParam().move ? t.Move({id}) : t.Copy({id}, QStringLiteral("2031-07-14"));
    ASSERT_EQ(r.tally.DoneCount(), 1);
    ASSERT_EQ(target.count("affiches"), 1);
    EXPECT_EQ(movesRecorded(), 0);

    const QString size = QString::number(QFileInfo(jpeg).size());
    if (GetParam().target == Engine::MariaDB) {
        EXPECT_EQ(target.sql(QStringLiteral("SELECT MD5(Affiche), Taille FROM %1;").arg(target.table("affiches"))),
                  (QList<QStringList>{{sourceMd5, size}}));
    } else {
        const QString stored = cvxTest::tempPath(QStringLiteral("stored.jpg"));
        EXPECT_EQ(
            target.one(QStringLiteral("SELECT writefile('%1', Affiche) || ' ' || Taille FROM affiches;").arg(stored)),
            size + QLatin1Char(' ') + size);
        EXPECT_EQ(md5sum(stored), sourceMd5);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, TransferPosterBytes,
                         ::testing::Values(PosterCase{Engine::SQLite, false}, PosterCase{Engine::SQLite, true},
                                           PosterCase{Engine::MariaDB, false}, PosterCase{Engine::MariaDB, true}),
                         [](const ::testing::TestParamInfo<PosterCase>& p) {
                             return std::string(p.param.move ? "MoveTo" : "CopyTo") + name(p.param.target);
                         });

TEST(TransferSameDatabase, CopyIntoTheOpenDatabaseAddsNewFilmsAndCountsThem)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    Store store;
    ASSERT_TRUE(store.create(Engine::SQLite, QStringLiteral("open")));
    cvxDatabase open;
    ASSERT_EQ(store.profile().Connect(open), cvxDatabase::DBOk);
    cvxDBRecord rec;
    rec.TitreVF = QStringLiteral("Twice");
    rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
    const qint64 id = open.AddRecord(rec);
    ASSERT_EQ(open.errorCode(), 0);

    cvxFilmTransfer t(open, store.profile(), true);
    ASSERT_TRUE(t.OpenTarget());
    const cvxFilmTransfer::Result r = t.Copy({id}, QStringLiteral("2031-07-14"));
    EXPECT_EQ(r.tally.DoneCount(), 1);
    EXPECT_EQ(r.addedToOpenDatabase, 1);
    EXPECT_EQ(store.sql(QStringLiteral("SELECT ID, TitreVF FROM films ORDER BY ID;")),
              (QList<QStringList>{{QString::number(id), "Twice"}, {QString::number(id + 1), "Twice"}}));
}

TEST(TransferTarget, OnlyACurrentDatabaseIsTakenAsTarget)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const struct
    {
        const char* what;
        const char* damage; // SQL run on the target file; null: the file is gone
        qint64 code;
    } cases[] = {
        {"missing file", nullptr, cvxDatabase::kCodeFileNotFound},
        {"old format", "ALTER TABLE films DROP COLUMN Reference;", cvxDatabase::DBOldFormat},
        {"flags out of their values",
         "INSERT INTO films (TitreVF, PretEnCours, FilmVu, Sortie) "
         "VALUES ('Bad', 'peut-etre', 'NON', 'NON');",
         cvxDatabase::DBIntegrityError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store open;
        ASSERT_TRUE(open.create(Engine::SQLite, QStringLiteral("open_%1").arg(int(&c - cases))));
        Store target;
        ASSERT_TRUE(target.create(Engine::SQLite, QStringLiteral("target_%1").arg(int(&c - cases))));
        if (c.damage)
            (void)target.sql(QLatin1String(c.damage));
        else
            ASSERT_TRUE(QFile::remove(target.file));
        cvxDatabase db;
        ASSERT_EQ(open.profile().Connect(db), cvxDatabase::DBOk);

        cvxFilmTransfer t(db, target.profile(), false);
        EXPECT_FALSE(t.OpenTarget());
        EXPECT_EQ(t.Refusal().code, c.code);
        EXPECT_FALSE(t.Refusal().detail.isEmpty());
        // Nothing goes anywhere without a target.
        EXPECT_EQ(t.Copy({1}, QStringLiteral("2031-07-14")).tally.DoneCount(), 0);
        if (c.damage) {
            EXPECT_EQ(target.count("films", QStringLiteral("TitreVF <> 'Bad'")), 0);
        }
    }
}

// The server of one side stops for good after the second of six films: the run ends there, tells
// the sink nothing more, and its tally counts what the other side holds.
TEST(TransferServerGone, ARunEndsOnceWithTheFilmsDoneAndNotDone)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const struct
    {
        const char* what;
        bool move;
        bool serverIsTarget; // else the open database is on the server
    } cases[] = {
        {"copy to the server", false, true},
        {"move from the server", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxTest::OwnMariaDb server;
        ASSERT_TRUE(server.start().isEmpty());
        const QString base = QStringLiteral("gone_%1").arg(int(&c - cases));
        ASSERT_EQ(server.createFilmDatabase(base), QString());
        Store file;
        ASSERT_TRUE(file.create(Engine::SQLite, QStringLiteral("side_%1").arg(int(&c - cases))));
        const cvxProfileDatabase onServer = server.profile(base);

        cvxDatabase open;
        ASSERT_EQ((c.serverIsTarget ? file.profile() : onServer).Connect(open), cvxDatabase::DBOk);
        const QList<qint64> ids = numberedFilms(open, 6);
        ASSERT_EQ(ids.size(), 6);
        if (c.serverIsTarget)
            (void)server.query(residentsInto(QStringLiteral("p_films")), base);
        else
            ASSERT_TRUE(addResidents(file.file));

        cvxFilmTransfer t(open, c.serverIsTarget ? onServer : file.profile(), false);
        ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
        QList<cvxError> errors;
        const auto sink = [&errors](const cvxError& e) {
            errors << e;
        };
        bool stopped = false;
        const auto progress = [&](qint64 handled) {
            if (handled == 2)
                stopped = server.stop();
        };
        const cvxFilmTransfer::Result r =
            c.move ? t.Move(ids, {sink}, progress) : t.Copy(ids, QStringLiteral("2031-07-14"), {sink}, progress);
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(errors.isEmpty()) << errors.size()
                                      << " errors, the first: " << errors.value(0).text().toStdString();
        EXPECT_TRUE(r.tally.Stopped());
        EXPECT_NE(r.tally.Failure().code, 0);
        EXPECT_EQ(r.tally.DoneCount(), 2);
        EXPECT_EQ(r.tally.NotDoneCount(), 4);
        EXPECT_EQ(r.tally.DoneCount(), 2);

        // What the file side holds, through its own client; then the server's, once it is back.
        EXPECT_EQ(file.count("films"), c.move ? kResidents + 2 : 6);
        ASSERT_TRUE(server.startAgain());
        EXPECT_EQ(server.query(QStringLiteral("SELECT count(*) FROM p_films;"), base),
                  QString::number(c.move ? 4 : kResidents + 2));
    }
}

// The target file can grow no more once two films of six are in: the copy ends there, the sink
// told nothing, and the file holds the two.
TEST(TransferDiskFull, ACopyEndsOnceWhenTheTargetCanGrowNoMore)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    Store source;
    ASSERT_TRUE(source.create(Engine::SQLite, QStringLiteral("full_source")));
    Store target;
    ASSERT_TRUE(target.create(Engine::SQLite, QStringLiteral("full_target")));
    cvxDatabase open;
    ASSERT_EQ(source.profile().Connect(open), cvxDatabase::DBOk);
    QList<qint64> ids;
    for (int i = 1; i <= 6; ++i) {
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Film %1").arg(i);
        rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
        // Noise, so that each poster takes pages of its own.
        QImage picture(300, 400, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 37 + y * 11 + i) % 256, (x * y + i) % 256, (x ^ y) % 256));
        rec.Affiche = picture;
        ids << open.AddRecord(rec);
        ASSERT_EQ(open.errorCode(), 0) << open.errorMessage().toStdString();
    }
    cvxFilmTransfer t(open, target.profile(), false);
    ASSERT_TRUE(t.OpenTarget());
    QList<cvxError> errors;
    std::optional<cvxTest::FileSizeLimit> full;
    const cvxFilmTransfer::Result r = t.Copy(ids, QStringLiteral("2031-07-14"), {[&errors](const cvxError& e) {
                                                 errors << e;
                                             }},
                                             [&](qint64 handled) {
                                                 if (handled == 2)
                                                     full.emplace(rlim_t(QFileInfo(target.file).size()));
                                             });
    full.reset();
    EXPECT_TRUE(errors.isEmpty()) << errors.size() << " errors, the first: " << errors.value(0).code << " "
                                  << errors.value(0).text().toStdString();
    EXPECT_TRUE(r.tally.Stopped());
    EXPECT_EQ(r.tally.DoneCount(), 2);
    EXPECT_EQ(r.tally.NotDoneCount(), 4);
    EXPECT_EQ(target.count("films"), 2);
    EXPECT_EQ(target.count("affiches"), 2);
}

// The open database's server gets the commit of a film's delete but its answer never comes back
// (a relay in front of it drops the answer, or the commit), and the server is reachable again or
// not. The film is never lost: seen gone it counts as moved, seen there or not seen at all it
// stays in the target too, and the sink or the run's end says so.
TEST(TransferLostAnswer, AMoveWhoseDeleteGoesUnansweredNeverLosesTheFilm)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    using Relay = cvxTest::MySqlRelay;
    const struct
    {
        const char* what;
        int cuts; // of the three deletes' commits
        Relay::Cut cut;
        Relay::Afterwards afterwards;
        qint64 moved;
        qint64 leftInSource;
        bool stopped;
        const char* told; // in the sink's one error, or in the run's end
        bool copyKept;    // of Film 1, the film in flight, while the source may hold it too
    } cases[] = {
        {"deletes kept, their answers lost", 3, Relay::Cut::LoseAnswer, Relay::Afterwards::Reachable, 3, 0, false,
         nullptr, false},
        {"first delete never committed", 1, Relay::Cut::LoseCommit, Relay::Afterwards::Reachable, 2, 1, false,
         "\"Film 1\" was not removed from this profile: it is now in both profiles.", true},
        {"first delete kept, the server gone after", 1, Relay::Cut::LoseAnswer, Relay::Afterwards::Unreachable, 0, 2,
         true, "The server did not say whether \"Film 1\" was removed from this profile.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVX_REQUIRE_MARIADB();
        const QString suffix = QString::number(int(&c - cases));
        cvxProfileDatabase server = cvxTest::serverFilmDatabase(QStringLiteral("unanswered") + suffix, kPrefix);
        ASSERT_FALSE(server.base.isEmpty());
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        server.port = relay.port();
        Store file;
        ASSERT_TRUE(file.create(Engine::SQLite, QStringLiteral("kept") + suffix));
        file.addResidents();

        cvxDatabase open;
        ASSERT_EQ(server.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
        const QList<qint64> ids = numberedFilms(open, 3);
        ASSERT_EQ(ids.size(), 3);
        cvxFilmTransfer t(open, file.profile(), false, {}, server);
        ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
        QList<cvxError> errors;
        relay.cutCommits(0, c.cuts, c.cut, c.afterwards);
        const cvxFilmTransfer::Result r = t.Move(ids, {[&errors](const cvxError& e) {
                                                     errors << e;
                                                 }});
        EXPECT_EQ(relay.cuts(), c.cuts);

        EXPECT_EQ(r.tally.DoneCount(), c.moved);
        EXPECT_EQ(r.tally.Stopped(), c.stopped);
        const QString told = c.stopped ? r.tally.Failure().text() : errors.value(0).text();
        if (c.told) {
            EXPECT_TRUE(told.contains(QLatin1String(c.told))) << told.toStdString();
        }
        EXPECT_EQ(errors.size(), c.told && !c.stopped ? 1 : 0);
        // Through the server's own client, past the relay, and the file's.
        Store onServer;
        onServer.engine = Engine::MariaDB;
        onServer.base = server.base;
        EXPECT_EQ(onServer.count("films"), c.leftInSource);
        for (int i = 1; i <= 3; ++i) {
            const QString where = QStringLiteral("TitreVF = 'Film %1'").arg(i);
            EXPECT_GE(file.count("films", where) + onServer.count("films", where), 1) << "Film " << i << " is lost";
        }
        // The film in flight is in the target whatever became of its delete.
        EXPECT_EQ(file.count("films", QStringLiteral("TitreVF = 'Film 1'")), 1);
        EXPECT_EQ(r.tally.Done().size(), c.moved);
        EXPECT_EQ(r.tally.NotDone().size() + r.tally.KeptApart().size(), 3 - c.moved);
        // Not to be selected again for a move that would copy it a second time.
        EXPECT_EQ(r.tally.KeptApart(), c.copyKept ? ids.mid(0, 1) : QList<qint64>());
        if (c.moved == 3) {
            EXPECT_EQ(movesRecorded(), 0);
        }
    }
}

// Another program takes the target file in a write of its own once two films of six are in: the
// copy or the move ends at the next film, once the busy wait is over, the sink told nothing, and
// the target holds the two.
TEST(TransferLockedTarget, ARunEndsOnceWhenAnotherProgramHoldsTheTargetFile)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const QString suffix = move ? QStringLiteral("_move") : QStringLiteral("_copy");
        Store source;
        ASSERT_TRUE(source.create(Engine::SQLite, QStringLiteral("held_source") + suffix));
        Store target;
        ASSERT_TRUE(target.create(Engine::SQLite, QStringLiteral("held_target") + suffix));
        target.addResidents();
        cvxDatabase open;
        ASSERT_EQ(source.profile().Connect(open), cvxDatabase::DBOk);
        const QList<qint64> ids = numberedFilms(open, 6);
        ASSERT_EQ(ids.size(), 6);
        cvxFilmTransfer t(open, target.profile(), false);
        ASSERT_TRUE(t.OpenTarget());
        QList<cvxError> errors;
        const auto sink = [&errors](const cvxError& e) {
            errors << e;
        };
        cvxTest::SQLiteHolder holder;
        bool held = false;
        const auto progress = [&](qint64 handled) {
            if (handled == 2)
                held = holder.Hold(target.file);
        };
        const cvxFilmTransfer::Result r =
            move ? t.Move(ids, {sink}, progress) : t.Copy(ids, QStringLiteral("2031-07-14"), {sink}, progress);
        ASSERT_TRUE(held);
        holder.Release();
        EXPECT_TRUE(errors.isEmpty()) << errors.size() << " errors, the first: " << errors.value(0).code << " "
                                      << errors.value(0).text().toStdString();
        EXPECT_TRUE(r.tally.Stopped());
        EXPECT_EQ(r.tally.Failure().code, 5) << r.tally.Failure().text().toStdString();
        EXPECT_EQ(r.tally.Done(), ids.mid(0, 2));
        EXPECT_EQ(r.tally.NotDone(), ids.mid(2));
        EXPECT_EQ(target.count("films"), kResidents + 2);
        EXPECT_EQ(source.count("films"), move ? 4 : 6);
        EXPECT_EQ(movesRecorded(), 0);
    }
}

// The target's server gets the commit of a film's add, but its answer never comes back (a relay
// in front of it drops the answer, or the commit), and the server is reachable again or not. The
// film is looked for in the target before it is counted: there, it is done; absent, it is not;
// when the target can't be read it is kept apart, named, and not taken again. The films not done
// are then copied or moved again, straight to the server: every film ends once in the target (and
// a move's only once in all, but for the film kept apart), counted by both engines' clients.
TEST(TransferLostAnswer, AnAddWhoseCommitGoesUnansweredIsLookedForBeforeItIsCounted)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    using Relay = cvxTest::MySqlRelay;
    const struct
    {
        const char* what;
        Relay::Cut cut;
        Relay::Afterwards afterwards;
        QList<int> done; // of films 1 to 3, in the first run
        QList<int> notDone;
        QList<int> keptApart;
    } cases[] = {
        {"add kept, its answer lost", Relay::Cut::LoseAnswer, Relay::Afterwards::Reachable, {1, 2, 3}, {}, {}},
        {"add never committed", Relay::Cut::LoseCommit, Relay::Afterwards::Reachable, {2, 3}, {1}, {}},
        {"add kept, the server gone after", Relay::Cut::LoseAnswer, Relay::Afterwards::Unreachable, {}, {2, 3}, {1}},
    };
    for (const bool move : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(move ? "move: " : "copy: ") + c.what);
            CVX_REQUIRE_MARIADB();
            const QString suffix =
                QString::number(int(&c - cases)) + (move ? QStringLiteral("m") : QStringLiteral("c"));
            const cvxProfileDatabase server =
                cvxTest::serverFilmDatabase(QStringLiteral("addunanswered") + suffix, kPrefix);
            ASSERT_FALSE(server.base.isEmpty());
            Relay relay(quint16(server.port));
            ASSERT_NE(relay.port(), 0);
            cvxProfileDatabase relayed = server;
            relayed.port = relay.port();
            Store onServer;
            onServer.engine = Engine::MariaDB;
            onServer.base = server.base;
            onServer.addResidents();
            Store file;
            ASSERT_TRUE(file.create(Engine::SQLite, QStringLiteral("addsource") + suffix));
            cvxDatabase open;
            ASSERT_EQ(file.profile().Connect(open), cvxDatabase::DBOk);
            const QList<qint64> ids = numberedFilms(open, 3);
            ASSERT_EQ(ids.size(), 3);
            const auto films = [&ids](const QList<int>& numbers) {
                return ofNumbers(ids, numbers);
            };
            QList<cvxError> errors;
            const auto sink = [&errors](const cvxError& e) {
                errors << e;
            };
            cvxFilmTransfer t(open, relayed, false, {}, file.profile());
            ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
            relay.cutCommits(0, 1, c.cut, c.afterwards);
            const cvxFilmTransfer::Result r =
                move ? t.Move(ids, {sink}) : t.Copy(ids, QStringLiteral("2031-07-14"), {sink});
            EXPECT_EQ(relay.cuts(), 1);
            EXPECT_EQ(r.tally.Done(), films(c.done));
            EXPECT_EQ(r.tally.NotDone(), films(c.notDone));
            EXPECT_EQ(r.tally.KeptApart(), films(c.keptApart));
            // The film kept apart is named where the run's failure or the sink tells it.
            const QString told = r.tally.Stopped() ? r.tally.Failure().text() : errors.value(0).text();
            if (!c.keptApart.isEmpty()) {
                EXPECT_TRUE(told.contains(QLatin1String("did not say whether \"Film 1\" was added")))
                    << told.toStdString();
            }

            // What stays selected, again, past the relay.
            cvxFilmTransfer again(open, server, false, {}, file.profile());
            ASSERT_TRUE(again.OpenTarget()) << again.Refusal().text().toStdString();
            const cvxFilmTransfer::Result rerun =
                move ? again.Move(r.tally.NotDone(), {sink})
                     : again.Copy(r.tally.NotDone(), QStringLiteral("2031-07-14"), {sink});
            EXPECT_TRUE(rerun.tally.AllDone());

            EXPECT_EQ(onServer.count("films"), kResidents + 3);
            for (int i = 1; i <= 3; ++i) {
                const QString where = QStringLiteral("TitreVF = 'Film %1'").arg(i);
                EXPECT_EQ(onServer.count("films", where), 1) << "Film " << i;
                const bool kept = c.keptApart.contains(i);
                EXPECT_EQ(file.count("films", where), !move || kept ? 1 : 0) << "Film " << i;
            }
            if (move && c.keptApart.isEmpty()) {
                EXPECT_EQ(movesRecorded(), 0);
            }
        }
}

namespace {

// The move that the test below kills: both films of the source file into the target file.
CVX_TEST_CHILD(MoveKillChild)
{
    // The parent's preferences folder, which holds the record of the moves in progress.
    qputenv("XDG_CONFIG_HOME", qgetenv("CVX_KILL_CONFIG"));
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const cvxProfileDatabase source =
        cvxDatabaseTest::profileOver(false, {}, {}, qEnvironmentVariable("CVX_MOVE_SOURCE"));
    const cvxProfileDatabase target =
        cvxDatabaseTest::profileOver(false, {}, {}, qEnvironmentVariable("CVX_MOVE_TARGET"));
    moveEveryFilm(source, target);
}

const QStringList kKilledTitles{QStringLiteral("Alpha"), QStringLiteral("Beta")};

} // namespace

// A move of two films killed at each of its steps (before each file sync, rename and delete its
// process makes), then taken up again: by the move run again, or by the program's start and then
// the move run again, in turn. No film is ever made twice, none is lost, and the record of the moves in
// progress is gone once all is moved.
TEST(TransferKill, AMoveKilledAtAnyStepAndRunAgainMakesNoFilmTwice)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxTest::setChildVariable("CVX_KILL_CONFIG", cvxTest::configDir());
    const QString journal =
        QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_Moves.json"));

    int run = 0;
    int leftInBoth = 0;
    for (const char* call : {"fsync", "fdatasync", "unlink", "rename", "renameat", "renameat2"}) {
        for (int point = 1; point < 60; ++point) {
            // One way at each point, in turn: each meets the window between the two commits.
            const char* const ways[] = {"the move", "a start and the move", "a copy elsewhere and the move"};
            for (const int way : {point % 3}) {
                SCOPED_TRACE(QStringLiteral("killed at %1 #%2, then %3")
                                 .arg(QLatin1String(call))
                                 .arg(point)
                                 .arg(QLatin1String(ways[way]))
                                 .toStdString());
                const QString name = QStringLiteral("kill%1").arg(++run);
                const cvxProfileDatabase source = cvxDatabaseTest::profileOver(
                    false, {}, {}, cvxDatabaseTest::newFilmDatabase(name + QStringLiteral("s.data")));
                const cvxProfileDatabase target = cvxDatabaseTest::profileOver(
                    false, {}, {}, cvxDatabaseTest::newFilmDatabase(name + QStringLiteral("t.data")));
                ASSERT_TRUE(addResidents(target.filename));
                int exit = -1;
                cvxTest::sqliteShell(source.filename,
                                     QStringLiteral("INSERT INTO films (TitreVF, FilmVu, PretEnCours, Sortie) VALUES "
                                                    "('Alpha', 'NON', 'NON', 'NON'), ('Beta', 'NON', 'NON', 'NON');"),
                                     &exit);
                ASSERT_EQ(exit, 0);
                // The other profile, as the start finds it among the profiles.
                cvxSettingsTable other;
                other.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
                other.insert(QLatin1String(MPref2::kDatabaseFilename), target.filename);
                MPref2::PreferencesRemoveProfilTable(QStringLiteral("Other"));
                ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Other"), other));
                cvxTest::setChildVariable("CVX_MOVE_SOURCE", source.filename);
                cvxTest::setChildVariable("CVX_MOVE_TARGET", target.filename);

                const cvxTest::ProgramRun killed =
                    cvxTest::runKilledAtCall(QLatin1String(call), point, "MoveKillChild");
                // A child that ended by itself made no more such calls.
                if (killed.exitCode >= 0) {
                    EXPECT_EQ(killed.exitCode, 0) << killed.output.toStdString() << killed.errors.toStdString();
                    point = 60;
                }
                for (const QString& title : kKilledTitles)
                    leftInBoth += timesIn(source.filename, title) == 1 && timesIn(target.filename, title) == 1 ? 1 : 0;

                cvxDatabase open;
                ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
                if (way == 1) {
                    const cvxFilmTransfer::CutMoves cut = cvxFilmTransfer::FinishCutMoves(open, source);
                    EXPECT_FALSE(cut.Message()) << cut.Message().text().toStdString();
                } else if (way == 2) {
                    cvxFilmTransfer copy(
                        open,
                        cvxDatabaseTest::profileOver(false, {}, {},
                                                     cvxDatabaseTest::newFilmDatabase(name + QStringLiteral("c.data"))),
                        false, {}, source);
                    ASSERT_TRUE(copy.OpenTarget());
                    EXPECT_TRUE(copy.Copy({1, 2}, QStringLiteral("2031-07-14")).tally.AllDone());
                }
                if (way != 0) {
                    for (const QString& title : kKilledTitles)
                        EXPECT_EQ(timesIn(source.filename, title) + timesIn(target.filename, title), 1)
                            << title.toStdString() << " after " << ways[way];
                }
                cvxFilmTransfer again(open, target, false, {}, source);
                ASSERT_TRUE(again.OpenTarget());
                // The films the killed move was given.
                const cvxFilmTransfer::Result r = again.Move({1, 2});
                EXPECT_EQ(r.tally.NotDoneCount() + r.tally.KeptApartCount(), 0);
                for (const QString& title : kKilledTitles) {
                    EXPECT_EQ(timesIn(source.filename, title), 0) << title.toStdString();
                    EXPECT_EQ(timesIn(target.filename, title), 1) << title.toStdString();
                }
                EXPECT_FALSE(QFileInfo::exists(journal));
                if (HasFailure())
                    return;
            }
        }
    }
    // Between two files the add there and the delete here are one commit: no kill parts them.
    EXPECT_EQ(leftInBoth, 0);
    std::printf("%d runs, a film in both profiles after %d kills\n", run, leftInBoth);
}

namespace {

// Both films from one prefix of a MariaDB base to another prefix of it.
CVX_TEST_CHILD(PrefixMoveKillChild)
{
    qputenv("XDG_CONFIG_HOME", qgetenv("CVX_KILL_CONFIG"));
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString base = qEnvironmentVariable("CVX_MOVE_BASE");
    moveEveryFilm(cvxDatabaseTest::profileOver(true, base, QStringLiteral("a_"), {}),
                  cvxDatabaseTest::profileOver(true, base, QStringLiteral("b_"), {}));
}

} // namespace

// Between two prefixes of one base a move is one transaction: a kill before any of the client's
// writes to the server leaves each film under one prefix, and writes no record.
TEST(TransferKill, AMoveBetweenTwoPrefixesOfOneBaseIsOneTransaction)
{
    ASSERT_TRUE(cvxTest::MariaDb::available()) << cvxTest::MariaDb::error().toStdString();
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxTest::setChildVariable("CVX_KILL_CONFIG", cvxTest::configDir());
    const QString journal =
        QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_Moves.json"));
    const QString base = baseOfTwoPrefixes(QStringLiteral("prefixes"));
    ASSERT_FALSE(base.isEmpty());
    cvxTest::setChildVariable("CVX_MOVE_BASE", base);
    const auto times = [&](const char* prefix, const QString& title) {
        const cvxTest::MariaDb::Result r = cvxTest::MariaDb::sql(
            QStringLiteral("SELECT count(*) FROM %1films WHERE TitreVF = '%2';").arg(QLatin1String(prefix), title),
            base);
        EXPECT_TRUE(r.ok) << r.errors.toStdString();
        return QString::fromUtf8(r.output).trimmed().toLongLong();
    };
    int runs = 0;
    for (int point = 1; point < 200; point += 3) {
        SCOPED_TRACE(point);
        const cvxTest::MariaDb::Result reset = cvxTest::MariaDb::sql(
            QStringLiteral(
                "DELETE FROM a_films; DELETE FROM b_films; INSERT INTO a_films (TitreVF, FilmVu, "
                "PretEnCours, Sortie) VALUES ('Alpha', 'NON', 'NON', 'NON'), ('Beta', 'NON', 'NON', 'NON');") +
                residentsInto(QStringLiteral("b_films")),
            base);
        ASSERT_TRUE(reset.ok) << reset.errors.toStdString();
        ++runs;
        const cvxTest::ProgramRun killed =
            cvxTest::runKilledAtCall(QStringLiteral("sendto"), point, "PrefixMoveKillChild");
        for (const QString& title : kKilledTitles)
            EXPECT_EQ(times("a_", title) + times("b_", title), 1) << title.toStdString();
        EXPECT_FALSE(QFileInfo::exists(journal));
        if (killed.exitCode >= 0) {
            EXPECT_EQ(killed.exitCode, 0) << killed.output.toStdString() << killed.errors.toStdString();
            for (const QString& title : kKilledTitles)
                EXPECT_EQ(times("b_", title), 1) << title.toStdString();
            break;
        }
        if (HasFailure())
            return;
    }
    std::printf("%d kills\n", runs - 1);
}

// The one transaction of a move between two prefixes of one base, its COMMIT or its answer lost:
// the copy it added tells whether the film went, and when it can't be read (every link to the
// server gone) the film is kept apart and named. Never lost, never twice; the move again takes the
// rest.
TEST(TransferLostAnswer, AMoveBetweenTwoPrefixesWhoseCommitGoesUnansweredIsLookedForHere)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    using Relay = cvxTest::MySqlRelay;
    const struct
    {
        const char* what;
        Relay::Cut cut;
        Relay::Afterwards afterwards;
        bool linksCut;   // the open database's link to the server too, while the COMMIT is held
        QList<int> done; // of films 1 to 3, in the first run
        QList<int> notDone;
        QList<int> keptApart;
        const char* inB; // where film 1 is after the first run
    } cases[] = {
        {"commit kept, its answer lost",
         Relay::Cut::LoseAnswer,
         Relay::Afterwards::Reachable,
         false,
         {1, 2, 3},
         {},
         {},
         "1"},
        {"commit never made", Relay::Cut::LoseCommit, Relay::Afterwards::Reachable, false, {2, 3}, {1}, {}, "0"},
        {"commit held, the server gone after",
         Relay::Cut::Hold,
         Relay::Afterwards::Unreachable,
         true,
         {},
         {2, 3},
         {1},
         "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVX_REQUIRE_MARIADB();
        const QString base = baseOfTwoPrefixes(QStringLiteral("prefixlost"));
        ASSERT_FALSE(base.isEmpty());
        Relay relay{quint16(cvxTest::MariaDb::port())};
        ASSERT_NE(relay.port(), 0);
        cvxProfileDatabase a = cvxDatabaseTest::profileOver(true, base, QStringLiteral("a_"), {});
        cvxProfileDatabase b = cvxDatabaseTest::profileOver(true, base, QStringLiteral("b_"), {});
        const cvxProfileDatabase direct = a;
        a.port = b.port = relay.port();
        cvxDatabase open;
        ASSERT_EQ(a.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
        const QList<qint64> ids = numberedFilms(open, 3);
        ASSERT_EQ(ids.size(), 3);
        const auto films = [&ids](const QList<int>& numbers) {
            return ofNumbers(ids, numbers);
        };
        QList<cvxError> errors;
        const auto sink = [&errors](const cvxError& e) {
            errors << e;
        };
        // The open database's connections, before the target has one.
        const auto connections = [&base] {
            return cvxTest::MariaDb::sql(QStringLiteral("SELECT group_concat(ID) FROM information_schema.PROCESSLIST "
                                                        "WHERE DB = '%1' AND ID <> CONNECTION_ID();")
                                             .arg(base))
                .output.trimmed();
        };
        const QByteArray openLinks = connections();
        ASSERT_FALSE(openLinks.isEmpty() || openLinks == "NULL");
        cvxFilmTransfer t(open, b, false, {}, a);
        ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
        relay.cutCommits(0, 1, c.cut, c.afterwards);
        // Once the COMMIT is held, the server ends the open database's connections; once they are
        // gone the held link breaks.
        std::jthread cutter;
        if (c.linksCut)
            cutter = std::jthread([&relay, &openLinks](const std::stop_token& stop) {
                while (relay.cuts() == 0 && !stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (relay.cuts() == 0)
                    return;
                QString kill;
                for (const QByteArray& id : openLinks.split(','))
                    kill += QStringLiteral("KILL %1;").arg(QString::fromLatin1(id));
                (void)cvxTest::MariaDb::sql(kill);
                const QString left = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID IN "
                                                    "(%1);")
                                         .arg(QString::fromLatin1(openLinks));
                while (cvxTest::MariaDb::sql(left).output.trimmed() != "0" && !stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                relay.dropHeld();
            });
        const cvxFilmTransfer::Result r = t.Move(ids, {sink});
        if (cutter.joinable()) {
            cutter.request_stop();
            cutter.join();
        }
        EXPECT_EQ(relay.cuts(), 1);
        EXPECT_EQ(r.tally.Done(), films(c.done));
        EXPECT_EQ(r.tally.NotDone(), films(c.notDone));
        EXPECT_EQ(r.tally.KeptApart(), films(c.keptApart));
        if (!c.keptApart.isEmpty()) {
            const QString told = r.tally.Stopped() ? r.tally.Failure().text() : errors.value(0).text();
            EXPECT_TRUE(told.contains(QLatin1String("\"Film 1\""))) << told.toStdString();
        }
        // Through the server's own client, past the relay.
        const auto times = [&base](const char* prefix, int film) {
            return numberedTimes(base, prefix, film);
        };
        EXPECT_EQ(times("b_", 1), QLatin1String(c.inB));
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(times("a_", i).toInt() + times("b_", i).toInt(), 1) << "Film " << i;

        cvxDatabase reopened;
        ASSERT_EQ(direct.Connect(reopened), cvxDatabase::DBOk) << reopened.errorMessage().toStdString();
        cvxProfileDatabase directB = b;
        directB.port = direct.port;
        cvxFilmTransfer again(reopened, directB, false, {}, direct);
        ASSERT_TRUE(again.OpenTarget()) << again.Refusal().text().toStdString();
        EXPECT_TRUE(again.Move(r.tally.NotDone(), {sink}).tally.AllDone());
        for (int i = 1; i <= 3; ++i) {
            const bool kept = c.keptApart.contains(i);
            EXPECT_EQ(times("a_", i), QLatin1String(kept ? "1" : "0")) << "Film " << i;
            EXPECT_EQ(times("b_", i), QLatin1String(kept ? "0" : "1")) << "Film " << i;
        }
        EXPECT_EQ(movesRecorded(), 0);
    }
}

// The server of a move between two prefixes of one base stops answering at the move's COMMIT, as a
// process stopped: the run waits out that one answer timeout, never another for the look after it,
// and a Stop during the wait ends it at once. The film is kept apart in words true to one
// transaction, and the server holds it once.
TEST(TransferLostAnswer, AMoveBetweenTwoPrefixesWhoseServerStopsAtTheCommitWaitsOnce)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    using Relay = cvxTest::MySqlRelay;
    // -1: no Stop; otherwise pressed that long into the COMMIT's wait.
    for (const qint64 stopAfter : {qint64(-1), qint64(2000)}) {
        SCOPED_TRACE(stopAfter);
        CVX_REQUIRE_MARIADB();
        const QString base = baseOfTwoPrefixes(QStringLiteral("prefixstop"));
        ASSERT_FALSE(base.isEmpty());
        std::optional<Relay> relay(std::in_place, quint16(cvxTest::MariaDb::port()));
        ASSERT_NE(relay->port(), 0);
        cvxProfileDatabase a = cvxDatabaseTest::profileOver(true, base, QStringLiteral("a_"), {});
        cvxProfileDatabase b = cvxDatabaseTest::profileOver(true, base, QStringLiteral("b_"), {});
        a.port = b.port = relay->port();
        cvxDatabase open;
        ASSERT_EQ(a.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
        const QList<qint64> ids = numberedFilms(open, 3);
        ASSERT_EQ(ids.size(), 3);
        cvxFilmTransfer t(open, b, false, {}, a);
        ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
        relay->cutCommits(0, 1, Relay::Cut::Hold, Relay::Afterwards::Stopped);

        // The wait window's turn, its Stop pressed once the COMMIT has waited that long.
        QElapsedTimer clock;
        clock.start();
        qint64 cutSeen = -1;
        qint64 stopped = -1;
        const cvxBusyWait::TurnScope window([&] {
            if (cutSeen < 0 && relay->cuts() > 0)
                cutSeen = clock.elapsed();
            if (stopped < 0 && stopAfter >= 0 && cutSeen >= 0 && clock.elapsed() >= cutSeen + stopAfter)
                stopped = clock.elapsed();
            return stopped < 0;
        });
        QList<cvxError> errors;
        const cvxFilmTransfer::Result r = t.Move(ids, {[&errors](const cvxError& e) { errors << e; },
                                                       {},
                                                       [&stopped] {
                                                           return stopped >= 0;
                                                       }});
        const qint64 ended = clock.elapsed();

        ASSERT_GE(cutSeen, 0) << "the COMMIT was never held";
        if (stopAfter < 0) {
            // One answer timeout, not two.
            EXPECT_LT(ended - cutSeen, (cvxDatabase::kUserWaits + 3) * 1000) << cutSeen << " " << ended;
        } else {
            ASSERT_GE(stopped, 0) << "Stop was never pressed";
            EXPECT_LT(ended - stopped, 900) << stopped << " " << ended;
        }
        EXPECT_EQ(r.tally.KeptApart(), ofNumbers(ids, {1}));
        EXPECT_EQ(r.tally.NotDone(), ofNumbers(ids, {2, 3}));
        const QString told = r.tally.Stopped() ? r.tally.Failure().text() : errors.value(0).text();
        EXPECT_TRUE(told.contains(QLatin1String("\"Film 1\""))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("never in both"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("now in both"))) << told.toStdString();

        // Its links gone, the server rolls the held transaction back; read past the relay.
        relay.reset();
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(numberedTimes(base, "a_", i).toInt() + numberedTimes(base, "b_", i).toInt(), 1) << "Film " << i;
    }
}

// A move cut short whose other profile no profile reaches any more, its file still there, can't be
// finished: its film stays where it is and every copy or move keeps it apart and names it, while
// the other films go.
TEST(TransferKill, AMoveThatCannotBeFinishedKeepsItsFilmApart)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const cvxProfileDatabase source =
        cvxDatabaseTest::profileOver(false, {}, {}, cvxDatabaseTest::newFilmDatabase(QStringLiteral("s.data")));
    cvxTest::sqliteShell(
        source.filename,
        QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie, DateHeureMAJ) VALUES "
                       "(1, 'Alpha', 'NON', 'NON', 'NON', '2026-12-01 10:00:00'), "
                       "(2, 'Beta', 'NON', 'NON', 'NON', '2026-12-01 10:00:00');"));
    const QString journal =
        QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_Moves.json"));
    ASSERT_TRUE(cvxTest::writeFile(
        journal, QStringLiteral("{\"moves\": [{\"source\": {\"type\": \"RealSQL\", \"filename\": \"%1\"}, "
                                "\"target\": {\"type\": \"RealSQL\", \"filename\": \"%2\"}, \"film\": 1, "
                                "\"title\": \"Alpha\", \"stamp\": \"2026-12-01 10:00:00\", \"newFilm\": 7, "
                                "\"newStamp\": \"2026-12-02 11:00:00\"}]}")
                     .arg(source.filename, cvxDatabaseTest::newFilmDatabase(QStringLiteral("unnamed.data")))
                     .toUtf8()));
    cvxDatabase open;
    ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const cvxProfileDatabase elsewhere = cvxDatabaseTest::profileOver(
            false, {}, {},
            cvxDatabaseTest::newFilmDatabase(move ? QStringLiteral("m.data") : QStringLiteral("c.data")));
        ASSERT_TRUE(addResidents(elsewhere.filename));
        cvxFilmTransfer t(open, elsewhere, false, {}, source);
        ASSERT_TRUE(t.OpenTarget());
        const cvxFilmTransfer::Result r = move ? t.Move({1, 2}) : t.Copy({1, 2}, QStringLiteral("2031-07-14"));
        EXPECT_EQ(r.tally.KeptApart(), QList<qint64>{1});
        EXPECT_EQ(r.tally.Done(), QList<qint64>{2});
        EXPECT_TRUE(r.tally.Counts(QString(), QStringLiteral("%1 not done"), QString(), QLatin1Char('\n'))
                        .contains(QStringLiteral("1 movie(s) to check, left out of the selection: \"Alpha\"")));
        EXPECT_EQ(timesIn(elsewhere.filename, QStringLiteral("Alpha")), 0);
        EXPECT_EQ(timesIn(elsewhere.filename, QStringLiteral("Beta")), 1);
        EXPECT_EQ(timesIn(source.filename, QStringLiteral("Alpha")), 1);
        EXPECT_TRUE(QFileInfo::exists(journal));
    }
}
