#include "cvxBenchDatabase.h"

#include "MPref2.h"
#include "cvxDatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace cvxBenchDatabase {
namespace {

const char* const kWords[] = {"night",  "return", "last",   "city",  "silent", "blue",   "river",  "king",
                              "shadow", "summer", "red",    "war",   "love",   "secret", "island", "storm",
                              "dark",   "golden", "road",   "house", "star",   "lost",   "winter", "garden",
                              "dream",  "fire",   "empire", "heart", "glass",  "wolf",   "ocean",  "ghost"};
const char* const kGenres[] = {"Action",      "Animation",       "Comédie",  "Documentaire", "Drame",
                               "Fantastique", "Guerre",          "Horreur",  "Musical",      "Policier",
                               "Romance",     "Science-fiction", "Thriller", "Western"};
const char* const kCountries[] = {"France",  "USA",          "Royaume-Uni", "Italie", "Japon", "Allemagne",
                                  "Espagne", "Corée du Sud", "Canada",      "Россия", "中国"};
const char* const kFirstNames[] = {"Jean", "Marie", "Paul", "Anna",   "Louis", "Claire", "Hiro",  "Sofia",
                                   "Tom",  "Léa",   "Omar", "Ingrid", "Yuki",  "Carlos", "Nadia", "Pierre"};
const char* const kLastNames[] = {"Martin", "Bernard",  "Dubois", "Smith",   "Rossi",   "Tanaka", "García",
                                  "Müller", "Kowalski", "Nguyen", "Johnson", "Lefèvre", "Ivanov", "Kim"};
const char* const kSupports[] = {"DVD", "Blu-ray", "VHS", "Fichier"};

template <typename T, size_t N> const char* pick(std::mt19937& rng, T (&list)[N])
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

QString words(std::mt19937& rng, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::fromUtf8(pick(rng, kWords));
    return parts.join(QLatin1Char(' '));
}

QString people(std::mt19937& rng, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(pick(rng, kFirstNames)) + QLatin1Char(' ') +
                     QString::fromUtf8(pick(rng, kLastNames));
    return names.join(QLatin1String(", "));
}

// A few small posters of the size the list and detail views keep (about 100 x 150 pixels).
QList<QByteArray> posters(std::mt19937& rng)
{
    QList<QByteArray> result;
    for (int i = 0; i < 12; ++i) {
        QImage image(100, 150, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(rng() % 360), 120, 160));
        QPainter painter(&image);
        for (int s = 0; s < 25; ++s)
            painter.fillRect(int(rng() % 100), int(rng() % 150), 8 + int(rng() % 30), 8 + int(rng() % 30),
                             QColor::fromRgb(rng() & 0xffffff));
        painter.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 75);
        result << buffer.data();
    }
    return result;
}

QString date(std::mt19937& rng, int fromYear, int toYear)
{
    return QStringLiteral("%1-%2-%3")
        .arg(std::uniform_int_distribution<int>(fromYear, toYear)(rng))
        .arg(std::uniform_int_distribution<int>(1, 12)(rng), 2, 10, QLatin1Char('0'))
        .arg(std::uniform_int_distribution<int>(1, 28)(rng), 2, 10, QLatin1Char('0'));
}

bool fill(const QString& path, int films)
{
    const QString name = QStringLiteral("bench-generator");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        std::mt19937 rng(20240131);
        const QList<QByteArray> pictures = posters(rng);
        QSqlQuery film(db), poster(db), loan(db);
        film.prepare(QStringLiteral(
            "INSERT INTO films (DateHeureMAJ, TitreVF, TitreVO, Genre, Pays, Annee, Duree, Note, Synopsis, Acteurs, "
            "Realisateurs, Commentaires, Support, NombreSupport, Edition, Zone, Langues, SousTitres, Audio, Bonus, "
            "EntreeType, EntreeSource, EntreeDate, EntreePrix, Sortie, SortieType, SortieDestinataire, SortieDate, "
            "SortiePrix, PretEnCours, FilmVu, Reference, BAChemin, BAType, MediaChemin, MediaType) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        poster.prepare(QStringLiteral(
            "INSERT INTO affiches (DateHeureMAJ, IDFilm, Type, Taille, Affiche) VALUES (?, ?, 'JPG', ?, ?)"));
        loan.prepare(QStringLiteral("INSERT INTO emprunteurs (DateHeureMAJ, Emprunteur, DateEmprunt, DateRetour, "
                                    "IDFilm) VALUES (?, ?, ?, ?, ?)"));
        db.transaction();
        ok = true;
        for (int id = 1; ok && id <= films; ++id) {
            std::uniform_int_distribution<int> percent(0, 99);
            const bool out = percent(rng) < 4;
            const bool lent = !out && percent(rng) < 3;
            const QString stamp = date(rng, 2010, 2024) + QStringLiteral(" 12:00:00");
            const QVariantList values = {
                stamp,
                words(rng, 1 + int(rng() % 4)),
                words(rng, 1 + int(rng() % 4)),
                QString::fromUtf8(pick(rng, kGenres)),
                QString::fromUtf8(pick(rng, kCountries)),
                QString::number(std::uniform_int_distribution<int>(1930, 2024)(rng)),
                std::uniform_int_distribution<int>(70, 200)(rng),
                std::uniform_int_distribution<int>(0, 10)(rng),
                words(rng, 40 + int(rng() % 120)),
                people(rng, 3 + int(rng() % 6)),
                people(rng, 1),
                percent(rng) < 20 ? words(rng, 10) : QString(),
                QString::fromUtf8(pick(rng, kSupports)),
                1 + int(rng() % 2),
                percent(rng) < 30 ? QStringLiteral("Édition collector") : QString(),
                QStringLiteral("2"),
                QStringLiteral("Français, Anglais"),
                QStringLiteral("Français"),
                QStringLiteral("Dolby Digital 5.1"),
                percent(rng) < 40 ? words(rng, 15) : QString(),
                QStringLiteral("Achat"),
                QStringLiteral("Boutique"),
                date(rng, 2000, 2024),
                double(rng() % 3000) / 100.0,
                out ? QStringLiteral("OUI") : QStringLiteral("NON"),
                out ? QStringLiteral("Don") : QString(),
                out ? people(rng, 1) : QString(),
                out ? date(rng, 2015, 2024) : QStringLiteral("0000-00-00"),
                0.0,
                lent ? QStringLiteral("OUI") : QStringLiteral("NON"),
                percent(rng) < 60 ? QStringLiteral("OUI") : QStringLiteral("NON"),
                QStringLiteral("REF-%1").arg(id),
                QString(),
                QString(),
                percent(rng) < 10 ? QStringLiteral("/films/%1.mkv").arg(id) : QString(),
                QString(),
            };
            for (int i = 0; i < values.size(); ++i)
                film.bindValue(i, values[i]);
            ok = film.exec();
            if (ok && percent(rng) < 85) {
                const QByteArray& picture = pictures[int(rng() % pictures.size())];
                poster.bindValue(0, stamp);
                poster.bindValue(1, id);
                poster.bindValue(2, picture.size());
                poster.bindValue(3, picture);
                ok = poster.exec();
            }
            const int pastLoans = percent(rng) < 15 ? 1 + int(rng() % 3) : 0;
            for (int l = 0; ok && l < pastLoans + (lent ? 1 : 0); ++l) {
                loan.bindValue(0, stamp);
                loan.bindValue(1, people(rng, 1));
                loan.bindValue(2, date(rng, 2015, 2024));
                loan.bindValue(3, l < pastLoans ? date(rng, 2015, 2024) : QStringLiteral("0000-00-00"));
                loan.bindValue(4, id);
                ok = loan.exec();
            }
        }
        if (!ok)
            std::fprintf(stderr, "generating %s: %s\n", qPrintable(path),
                         qPrintable(film.lastError().text() + poster.lastError().text() + loan.lastError().text()));
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QString filmDatabase(int films)
{
    const QString folder = QStringLiteral(CVX_BENCH_CACHE_DIR);
    const QString path = QDir(folder).filePath(QStringLiteral("films_%1.data").arg(films));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    // Benchmarks run side by side in the test run: one makes the collection, the others wait for it.
    QLockFile making(path + QLatin1String(".lock"));
    making.setStaleLockTime(0);
    if (!making.lock()) {
        std::fprintf(stderr, "could not lock %s\n", qPrintable(path));
        return {};
    }
    if (QFile::exists(path))
        return path;
    const QString partial = path + QLatin1String(".part");
    QFile::remove(partial);
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(partial);
    std::fprintf(stderr, "Generating %d films into %s...\n", films, qPrintable(path));
    if (dbError.code != 0 || !fill(partial, films) || !QFile::rename(partial, path)) {
        std::fprintf(stderr, "could not generate %s: %s\n", qPrintable(path), qPrintable(dbError.message));
        QFile::remove(partial);
        return {};
    }
    return path;
}

QString collection()
{
    static const QString path = filmDatabase();
    return path;
}

namespace {

// The report in the format asked for, with each benchmark's real time kept by function name. Google
// Benchmark reports the context only as the first benchmark is about to run, never for a list of
// their names: the set-up waits until then.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    explicit RatioReporter(const std::function<bool()>& setUp)
        : mShown(benchmark::CreateDefaultDisplayReporter())
        , mSetUp(setUp)
    {
    }
    bool ReportContext(const Context& context) override
    {
        ready = !collection().isEmpty() && (!mSetUp || mSetUp());
        return ready && mShown->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            reported.insert(name);
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : !medians.count(name))
                times[name] = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians.insert(name);
        }
        mShown->ReportRuns(runs);
    }
    // A document whose context was never written is not closed either.
    void Finalize() override
    {
        if (ready)
            mShown->Finalize();
    }
    // Lines of our own fit in the console's report only.
    [[nodiscard]] bool console() const { return dynamic_cast<benchmark::ConsoleReporter*>(mShown) != nullptr; }

    bool ready = true;
    std::map<std::string, double> times;
    std::set<std::string> medians;
    // Every benchmark that ran, an error or not.
    std::set<std::string> reported;

private:
    benchmark::BenchmarkReporter* mShown; // the library's own, kept for the whole run
    std::function<bool()> mSetUp;
};

} // namespace

int run(const std::function<bool()>& setUp, std::initializer_list<Ratio> ratios)
{
    double load[3] = {0, 0, 0};
    const bool loadKnown = getloadavg(load, 3) == 3;
    RatioReporter reporter(setUp);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!reporter.ready)
        return 1;
    // A pair whose two benchmarks ran holds its goal or fails the program, whatever the format;
    // lines of our own go beside a document, not into it.
    FILE* out = reporter.console() ? stdout : stderr;
    int status = 0;
    bool told = false;
    for (const Ratio& r : ratios) {
        if (!reporter.reported.count(r.measured) || !reporter.reported.count(r.reference))
            continue;
        told = true;
        const auto m = reporter.times.find(r.measured);
        const auto ref = reporter.times.find(r.reference);
        if (m == reporter.times.end() || ref == reporter.times.end() || ref->second <= 0) {
            std::fprintf(out, "ratio %s / %s: not measured, one of them failed (goal <= %.2f: not met)\n", r.measured,
                         r.reference, r.goal);
            status = 1;
            continue;
        }
        const double ratio = m->second / ref->second;
        std::fprintf(out, "ratio %s / %s = %.2f (goal <= %.2f: %s)\n", r.measured, r.reference, ratio, r.goal,
                     ratio <= r.goal ? "met" : "not met");
        if (ratio > r.goal)
            status = 1;
    }
    if (loadKnown && told)
        std::fprintf(out, "load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return status;
}

int runBenchmarks(int argc, char** argv, const std::function<bool()>& setUp)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = run(setUp);
    benchmark::Shutdown();
    return status;
}

void useListProfile()
{
    cvxSettingsTable table;
    table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    table.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
    table.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
    table.insert(QStringLiteral("preferences_generales/tri_sans_articles"), true);
    (void)MPref2::PreferencesAddProfilTable(QStringLiteral("Bench"), table);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Bench"));
}

const QStringList& listColumns()
{
    static const QStringList columns = {{},
                                        QStringLiteral("TitreVF"),
                                        QStringLiteral("Annee"),
                                        QStringLiteral("Genre"),
                                        QStringLiteral("Duree"),
                                        QStringLiteral("Note"),
                                        QStringLiteral("Support"),
                                        QStringLiteral("EntreeDate"),
                                        QStringLiteral("EntreePrix"),
                                        QStringLiteral("Emprunteur"),
                                        QStringLiteral("FilmVu")};
    return columns;
}

cvxDBSearch allFilms()
{
    cvxDBSearch search;
    (void)search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("N'est pas vide"), {},
                             {});
    return search;
}

double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace cvxBenchDatabase
