/*
 * Times the import step by step and whole: parsing and reading a CSV file, the memory the films
 * read take, reading an XML export, writing it into a new profile, and reading single posters.
 * Reader fills a cvxImport::Data from the paths in its parameters, and Writer then puts that same
 * Data into the database, so the two have to run in this order. The XML benchmarks share one
 * export of the collection, made once by exported() and kept on disk. Raw inserts, plain file
 * reads and whole decodes stand beside them as references.
 */
#include "CSVParser.h"
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxExportRun.h"
#include "cvxImportReader.h"
#include "cvxImportWriter.h"
#include "cvxImportXml.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// Takes the messages and progress of Reader and Writer and drops them, so that no display is
// timed, and never asks for a stop.
class NoReport : public cvxImport::Report
{
public:
    void AddMessage(const QString&, qint64) override {}
    void SetProgression(qint64, qint64, const QString&) override {}
    [[nodiscard]] bool Cancelled() const override { return false; }
};

// A films file as the export writes it: 37 fields a line, some quoted, accents in UTF-8.
QString filmsFile(const QTemporaryDir& dir, int films)
{
    const QString path = dir.filePath(QStringLiteral("films.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    for (int id = 1; id <= films; ++id) {
        // The quoted fields hold commas and doubled quotes, so the parser's slower paths are used
        // on every line. The literals are cut after \xa9 because a hex escape takes in every hex
        // digit that follows: the 'd' of "dition" or the 'a' of "alisateur" would otherwise become
        // part of it.
        QByteArray line = QByteArray::number(id) + ",2024-01-01 10:00:00,\"Le film n\xc2\xb0 " +
                          QByteArray::number(id) +
                          ", \xc3\xa9"
                          "dition\",Original,Drame,France,1999,105,7,\"Un synopsis assez long, avec "
                          "des virgules, et des \"\"guillemets\"\".\",\"Acteur A, Acteur B\",R\xc3\xa9"
                          "alisateur,,DVD,1,"
                          "Standard,2,fr,fr,fr,,Achat,Magasin,2024-01-01,\"12,50\",NON,,,0000-00-00,0,NON,OUI,REF" +
                          QByteArray::number(id) + ",,,/films/" + QByteArray::number(id) + ".mkv,Fichier\n";
        f.write(line);
    }
    return path;
}

void BM_ParseFilmsCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = filmsFile(dir, static_cast<int>(state.range(0)));
    // Counted over all passes, so that the callback has work whose result is used.
    qint64 fields = 0;
    for (auto _ : state) {
        CSVParser parser;
        parser.newLine = [&fields](CSVParser&, qint64, const QList<QByteArray>& f) {
            fields += f.size();
        };
        // Calls newLine for the lines as it goes, before it returns, so the callback may refer to
        // the local counter.
        parser.parse(path);
    }
    benchmark::DoNotOptimize(fields);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseFilmsCsv)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReadFilmsCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = filmsFile(dir, static_cast<int>(state.range(0)));
    qint64 films = 0;
    for (auto _ : state) {
        // Data is new at each pass, so films don't pile up and its release is timed too.
        cvxImport::Data data;
        data.EmpruntsImport.emplace();
        data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, path},
                                             {cvxImport::kSeparator, QStringLiteral(",")},
                                             {cvxImport::kEncoding, QStringLiteral("UTF8")},
                                             {cvxImport::kIgnore1stLine, false},
                                             {cvxImport::kForceFilmVu, false}};
        NoReport report;
        cvxImport::Reader(data, report).ThreadAction(cvxImport::CSVSource);
        films = data.FilmsImport.size();
    }
    // Checks the count of the last pass: a reader that dropped lines would otherwise merely look
    // faster.
    if (films != state.range(0))
        state.SkipWithError("not every film was read");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFilmsCsv)->Arg(50000)->Unit(benchmark::kMillisecond);

// The memory that 50,000 films read for the review hold, each with its thumbnail and its columns
// filled, against the 200 MB goal of the import window.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the resident size in pages, taken as 4,096 bytes each: 1,200 pages give
    // 4,915,200 bytes. A missing field reads as 0.
    return fields.value(1).toLongLong() * 4096;
}

// The bytes the heap hands out, beside what it holds from the system: the gap is the heap's
// fragmentation.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

void BM_ReviewMemory(benchmark::State& state)
{
    QImage poster(400, 565, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    double megabytes = 0;
    double heapMegabytes = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        const qint64 heapBefore = heapInUse();
        cvxImport::Data data;
        for (int id = 0; id < state.range(0); ++id) {
            cvxImport::Film film;
            // Each value differs by key and film, such as "value 3 of film 7", so each string has
            // memory of its own and none is shared between films.
            for (int k = 0; k < cvxImport::kFilmKeyCount; ++k)
                film.insert(cvxImport::FilmKeys()[size_t(k)], QStringLiteral("value %1 of film %2").arg(k).arg(id));
            // Made anew for each film from the one poster; a single thumbnail copied 50,000 times
            // could share its pixels and hide their cost.
            film.Affiche = cvxImport::Thumbnail(poster);
            data.FilmsImport.append(std::move(film));
        }
        // Read while data is still alive: after the closing brace its memory would already be
        // given back.
        megabytes = double(residentBytes() - before) / (1024 * 1024);
        heapMegabytes = double(heapInUse() - heapBefore) / (1024 * 1024);
        benchmark::DoNotOptimize(data.FilmsImport.size());
    }
    state.counters["MB"] = megabytes;
    state.counters["heapMB"] = heapMegabytes;
}
// One pass, since memory freed by a first one can stay resident in the heap: a second would start
// from a higher figure and show too little growth.
BENCHMARK(BM_ReviewMemory)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the write-out, beside a raw bulk insert ------------------------------------------------

// The whole collection exported to own XML with its posters (not timed), kept beside the
// collection for later runs.
struct Exported
{
    QString films, loans, posters;
    // False when the export failed or its marker couldn't be written; the benchmarks that need the
    // files then stop with an error.
    bool ok = false;
};

const Exported& exported()
{
    // Runs at most once in a process, whichever benchmark asks first.
    static Exported e = [] {
        Exported x;
        const QString collection = cvxBenchDatabase::collection();
        const QDir folder(QFileInfo(collection).absolutePath() + QStringLiteral("/import-xml"));
        x.films = folder.filePath(QStringLiteral("Cinovaxel_Movies.XML"));
        x.loans = folder.filePath(QStringLiteral("Cinovaxel_Lent.XML"));
        x.posters = folder.filePath(QStringLiteral("Posters"));
        // The file "complete" is made last, after an export without error. A folder left by an
        // interrupted export lacks it, so it is removed below and exported again.
        if (QFile::exists(folder.filePath(QStringLiteral("complete")))) {
            x.ok = true;
            return x;
        }
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        cvxExportOptions o;
        o.database.type = QStringLiteral("RealSQL");
        o.database.filename = collection;
        o.repertoire = folder.path();
        o.scope = cvxExportOptions::Scope::Recherche; // an empty search: every film
        o.films = o.emprunts = o.affiches = o.lireAffiches = true;
        o.nomFichierFilms = QStringLiteral("Cinovaxel_Movies.XML");
        o.nomFichierEmprunts = QStringLiteral("Cinovaxel_Lent.XML");
        o.sousDossierAffiches = QStringLiteral("Posters");
        // The posters' folder is made before the run, in the place the options name.
        QDir(o.repertoire).mkdir(o.sousDossierAffiches);
        cvxExportRun run(o);
        run.Run({});
        x.ok = !run.echec;
        if (x.ok) {
            QFile done(folder.filePath(QStringLiteral("complete")));
            // The marker is empty: its being there is what later runs look for.
            x.ok = done.open(QIODevice::WriteOnly);
        }
        return x;
    }();
    return e;
}

// Makes an empty profile under the given name, in place of any earlier one, and returns its path,
// or an empty string when the creation failed. The import and the raw inserts both start from it,
// so they write into the same tables.
QString freshProfile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    return dbError.code == 0 ? path : QString();
}

cvxImport::ProfileSettings freshSqliteProfile(const QTemporaryDir& dir)
{
    cvxImport::ProfileSettings settings;
    settings.database.type = QStringLiteral("RealSQL");
    settings.database.filename = freshProfile(dir, QStringLiteral("imported.data"));
    return settings;
}

// The import of the export's films, loans and posters, as the XML page sets it.
cvxImport::Data xmlImport(const Exported& e)
{
    cvxImport::Data data;
    // Gives the loans a list to be read into, as the CSV benchmark does.
    data.EmpruntsImport.emplace();
    data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, e.films},
                                         {cvxImport::kBorrowingPath, e.loans},
                                         {cvxImport::kPosterPath, e.posters},
                                         {cvxImport::kForceFilmVu, false}};
    return data;
}

// Reads the export and writes every film into a fresh profile, as the import window does it.
void BM_ImportXml50k(benchmark::State& state)
{
    // The first call may export the whole collection; made before the loop, it stays out of the
    // time.
    const Exported& e = exported();
    if (!e.ok) {
        state.SkipWithError("export failed");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // Creating the empty profile isn't part of an import, so the clock is stopped for it. It
        // replaces the file of the pass before.
        const cvxImport::ProfileSettings settings = freshSqliteProfile(dir);
        state.ResumeTiming();
        cvxImport::Data data = xmlImport(e);
        NoReport report;
        // The read has finished when this call returns; Writer then works on the data it filled.
        cvxImport::Reader(data, report, settings).ThreadAction(cvxImport::XMLSource);
        cvxImport::Writer writer(data, report, settings);
        writer.ImportDatabase();
        // What was really written, to be compared with the collection's own figures: a quick
        // import that skipped rows would show here.
        state.counters["films"] = double(writer.Counts().films);
        state.counters["posters"] = double(writer.Counts().posters);
        state.counters["loans"] = double(writer.Counts().loans);
    }
}
BENCHMARK(BM_ImportXml50k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The films file alone read into entries, by the quick reader (0) and by the general one (1).
void BM_ReadXmlFilms50k(benchmark::State& state)
{
    const Exported& e = exported();
    if (!e.ok) {
        state.SkipWithError("export failed");
        return;
    }
    // Argument 0 allows either reader, which lets the quick one take the file; argument 1 forces
    // the general one. The gap between the two results is what the quick reader gains.
    const auto readers = state.range(0) == 0 ? cvxImport::XmlReaders::Any : cvxImport::XmlReaders::FullOnly;
    for (auto _ : state) {
        // Empty at each pass, so the counter gives the films of one read and not a running total.
        cvxImport::XmlRecords<cvxImport::Film> films;
        if (cvxImport::ReadXmlFile(e.films, u"Film", films, readers) == cvxImport::XmlRead::Failed)
            state.SkipWithError("read failed");
        state.counters["films"] = double(films.records.size());
    }
}
BENCHMARK(BM_ReadXmlFilms50k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves of the import apart: the read with its thumbnails, then the write-out alone.
void BM_ImportXml50kHalves(benchmark::State& state)
{
    const Exported& e = exported();
    if (!e.ok) {
        state.SkipWithError("export failed");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const cvxImport::ProfileSettings settings = freshSqliteProfile(dir);
        state.ResumeTiming();
        QElapsedTimer clock;
        // A clock of its own, as the benchmark's time gives just the sum of the two halves.
        clock.start();
        cvxImport::Data data = xmlImport(e);
        NoReport report;
        cvxImport::Reader(data, report, settings).ThreadAction(cvxImport::XMLSource);
        // restart() returns the milliseconds so far and starts again from zero, so the write's
        // time doesn't include the read's: 2,500 ms are shown as 2.5.
        state.counters["read_s"] = double(clock.restart()) / 1000;
        cvxImport::Writer writer(data, report, settings);
        writer.ImportDatabase();
        state.counters["write_s"] = double(clock.elapsed()) / 1000;
    }
}
BENCHMARK(BM_ImportXml50kHalves)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same films, poster bytes and loans in one transaction with prepared statements, the rows
// read into memory beforehand (not timed).
void BM_RawBulkInsert50k(benchmark::State& state)
{
    // One table of the collection held in memory: the statement to prepare, and its rows without
    // their first column.
    struct Table
    {
        QString insert;
        QList<QVariantList> rows;
    };
    const auto load = [](QSqlDatabase& db, const char* table) {
        Table t;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        const QSqlRecord r = q.record();
        QStringList columns, marks;
        // Starts at 1 to leave out the first column, the key, both here and in the rows below. A
        // table of ID, A and B gives "INSERT INTO t (A,B) VALUES (?,?)", with two values a row.
        for (int i = 1; i < r.count(); ++i) { // the key is given anew
            columns << r.fieldName(i);
            marks << QStringLiteral("?");
        }
        t.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(QLatin1String(table), columns.join(u','), marks.join(u','));
        while (q.next()) {
            QVariantList row;
            for (int i = 1; i < r.count(); ++i)
                row << q.value(i);
            t.rows << row;
        }
        return t;
    };
    QList<Table> tables;
    {
        // The connection object lives in a block of its own: Qt wants every object and query that
        // uses a connection gone before removeDatabase().
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_source"));
        source.setDatabaseName(cvxBenchDatabase::collection());
        source.open();
        for (const char* table : {"films", "affiches", "emprunteurs"})
            tables << load(source, table);
        source.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_source"));
    QTemporaryDir dir;
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = freshProfile(dir, QStringLiteral("raw.data"));
        state.ResumeTiming();
        {
            // Opening the file, the commit and the closing are timed along with the inserts, as an
            // import pays for them too.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_raw"));
            db.setDatabaseName(target);
            db.open();
            // One transaction for the three tables: without it SQLite would commit, and wait for
            // the disk, at every row.
            db.transaction();
            for (const Table& t : tables) {
                // Prepared once per table; the rows then just bind new values, which spares SQLite
                // from parsing the statement again.
                QSqlQuery q(db);
                q.prepare(t.insert);
                for (const QVariantList& row : t.rows) {
                    // Value 0 belongs to the table's second column, since load() left the key out
                    // of both the marks and the rows.
                    for (int i = 0; i < row.size(); ++i)
                        q.bindValue(i, row[i]);
                    if (!q.exec())
                        state.SkipWithError(q.lastError().text().toUtf8().constData());
                    ++rows;
                }
            }
            db.commit();
            db.close();
        }
        // Frees the name "bench_raw" for the next pass, once db and the queries are gone with the
        // block above.
        QSqlDatabase::removeDatabase(QStringLiteral("bench_raw"));
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RawBulkInsert50k)->Unit(benchmark::kMillisecond)->Iterations(1);

// A JPEG poster of 600 x 900 pixels with detail in it, as a scan or a download gives one.
QString jpegPoster(const QTemporaryDir& dir)
{
    QImage picture(600, 900, QImage::Format_RGB32);
    // The noise always starts from 1, so every run gets the same picture and the same file size.
    quint32 noise = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The product overflows on purpose: unsigned arithmetic wraps at 32 bits, which makes
            // the sequence. The first value is 1,103,527,590.
            noise = noise * 1103515245 + 12345;
            // The top bits add 0 to 31 to the red and 0 to 15 to the green. The first pixel gets 8
            // and 4, with a blue of 0. Smooth colours alone would compress far better than a real
            // poster does.
            picture.setPixel(x, y, qRgb((x + (noise >> 27)) % 256, (y / 4 + (noise >> 28)) % 256, (x * y) % 256));
        }
    const QString path = dir.filePath(QStringLiteral("Cinovaxel_00001.JPG"));
    // An empty path when the JPEG couldn't be written; the benchmark then finds no poster in it.
    return picture.save(path, "JPG", 90) ? path : QString();
}

// The write-out's read of a JPEG poster: stored as its bytes once a decode at an eighth of its
// size shows it.
void BM_ReadJpegPoster(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = jpegPoster(dir);
    for (auto _ : state) {
        const cvxImport::Poster poster = cvxImport::ReadPosterFile(path);
        // Looks at the jpeg bytes and not at the picture, as a JPEG is expected to come back
        // undecoded.
        if (poster.jpeg.isEmpty())
            state.SkipWithError("no poster");
        benchmark::DoNotOptimize(poster.jpeg.constData());
    }
}
BENCHMARK(BM_ReadJpegPoster)->Unit(benchmark::kMicrosecond);

// References: the file's bytes alone, as a poster stored unchecked took them, and a whole decode.
void BM_ReadJpegPosterBytes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = jpegPoster(dir);
    for (auto _ : state) {
        // Opened and read again at each pass. After the first one the system usually serves the
        // file from its cache, so this shows the cost of the calls and the copy more than the
        // disk's.
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_ReadJpegPosterBytes)->Unit(benchmark::kMicrosecond);

void BM_DecodeJpegPosterWhole(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = jpegPoster(dir);
    for (auto _ : state) {
        // Decodes all 600 x 900 pixels: the cost that the check at a reduced size is meant to stay
        // below.
        const QImage picture(path);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_DecodeJpegPosterWhole)->Unit(benchmark::kMicrosecond);

// The import's poster and thumbnail of a picture file in PNG (argument 0), in PNG of a palette (1)
// or in BMP (2), decoded by the poster codec.
QString picturePoster(const QTemporaryDir& dir, int kind)
{
    // The pattern has no noise in it, so each kind starts from exactly the same pixels.
    QImage picture(1000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (y / 4) % 256, (x * y) % 256));
    // Brings the picture down to a palette of at most 256 colours, which PNG then stores as one
    // index per pixel.
    if (kind == 1)
        picture = picture.convertToFormat(QImage::Format_Indexed8);
    // Kinds 0 and 1 share a file name, which is no clash: each benchmark run has a temporary
    // folder of its own.
    const QString path = dir.filePath(kind == 2 ? QStringLiteral("poster.bmp") : QStringLiteral("poster.png"));
    return picture.save(path, kind == 2 ? "BMP" : "PNG") ? path : QString();
}

void BM_ReadPicturePoster(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = picturePoster(dir, int(state.range(0)));
    for (auto _ : state) {
        const cvxImport::Poster poster = cvxImport::ReadPosterFile(path);
        // These formats come back as a decoded picture, so this is the field tested here, where
        // the JPEG benchmark tests the bytes.
        if (poster.picture.isNull())
            state.SkipWithError("no poster");
        benchmark::DoNotOptimize(poster.picture.constBits());
    }
}
BENCHMARK(BM_ReadPicturePoster)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ThumbnailOfPicture(benchmark::State& state)
{
    QTemporaryDir dir;
    // The same files as for the poster above, so the two times can be compared kind by kind.
    const QString path = picturePoster(dir, int(state.range(0)));
    for (auto _ : state) {
        const cvxImport::Thumb thumbnail = cvxImport::ThumbnailOfFile(path);
        if (thumbnail.isNull())
            state.SkipWithError("no thumbnail");
        // Handing over the address is enough to make the compiler keep the thumbnail.
        benchmark::DoNotOptimize(&thumbnail);
    }
}
BENCHMARK(BM_ThumbnailOfPicture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Needed before the application object, which reads the variable as it is built; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs between Initialize(), which takes the benchmark options out of argv, and Shutdown().
    // Its result becomes the exit code, so a caller can tell a failed run.
    const int status = cvxBenchDatabase::run();
    benchmark::Shutdown();
    return status;
}
