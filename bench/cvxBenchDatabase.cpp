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
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

// Google Benchmark's --benchmark_out, which each call of RunSpecifiedBenchmarks opens and writes
// anew (1.7 declares it in no header).
namespace benchmark {
extern std::string FLAGS_benchmark_out;
} // namespace benchmark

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

// The counters, per iteration, of the CPU time of the programs a benchmark's iterations ran, and of
// their time off the cores (their real time less that CPU time).
constexpr char kProgramsCpu[] = "programs_cpu_s";
constexpr char kProgramsOffCores[] = "programs_off_cores_s";

// The time each thread of this process has spent on a core and ready to run without one, in
// seconds, by thread ID, as the kernel counts it (/proc/self/task/<ID>/schedstat), and the steady
// clock's time of the reading. A kernel that does not count it gives no threads: nothing is then
// taken out of the real time.
struct Readiness
{
    double at = 0;
    std::map<std::string, std::pair<double, double>> threads; // on a core, ready
};

Readiness readiness()
{
    Readiness now;
    now.at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return now;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            unsigned long long onCore = 0;
            unsigned long long ready = 0;
            if (std::fscanf(file, "%llu %llu", &onCore, &ready) == 2)
                now.threads[entry->d_name] = {double(onCore) / 1e9, double(ready) / 1e9};
            std::fclose(file);
        }
    }
    ::closedir(tasks);
    return now;
}

// How long the threads stood ready without a core between two readings, for each second they ran:
// 0 on a machine of free cores, about 1 beside a busy loop on each. A thread that ended meanwhile is
// not counted.
double readyPerSecondRun(const Readiness& from, const Readiness& to)
{
    double ran = 0;
    double ready = 0;
    for (const auto& [thread, times] : to.threads) {
        const auto before = from.threads.find(thread);
        const std::pair<double, double> was = before != from.threads.end() ? before->second : std::pair{0.0, 0.0};
        ran += times.first - was.first;
        ready += times.second - was.second;
    }
    return ran > 0 && ready > 0 ? ready / ran : 0;
}

// The real time of a run of work on one thread less what a load of other programs took of it: the
// time the thread stood ready for a core, at the rate read around the run (its set-up, the runs that
// find its number of iterations) for each second of CPU time it spent, and never more than the real
// time its CPU time leaves (a load that came and went around the run is not taken out of it). A
// program's time off the cores goes too.
double lessTheLoad(double real, double cpu, double readyRate, double programsOffCores)
{
    const double lost = std::min(readyRate * cpu, std::max(0.0, real - cpu));
    return std::max(0.0, real - lost - programsOffCores);
}

// What a pair's ratio is taken of.
enum class Measure
{
    Real,
    LessTheLoad, // of work on one thread
    Cpu,
};

// Each benchmark's times by function name, in seconds, real, less the load and CPU: every run's, or the
// median alone where only the aggregates were reported; the full names of its instances, to run it
// again alone. A run's CPU time is the process's (all its threads) where the benchmark measures it
// so, with that of the programs its iterations ran (runProgram). The rate at which the threads
// stood ready is read once from the start of a benchmark's runs to their report.
struct RealTimes
{
    // Called just before the first benchmark runs.
    void start() { mLast = readiness(); }

    void add(const std::vector<benchmark::BenchmarkReporter::Run>& batch)
    {
        if (batch.empty())
            return;
        // A benchmark's aggregates are reported right after its runs, and share their load.
        const std::string instance = batch.front().run_name.str();
        if (batch.front().run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate || instance != mLastInstance) {
            const Readiness now = readiness();
            mLastRate = readyPerSecondRun(mLast, now);
            mLast = now;
            mLastInstance = instance;
        }
        for (const benchmark::BenchmarkReporter::Run& run : batch)
            add(run, mLastRate);
    }

    // The runs of a benchmark that count, in that measure: its median stands for its runs when they
    // were not reported.
    [[nodiscard]] std::vector<double> of(const std::string& name, Measure measure) const
    {
        if (const auto r = runs.find(name); r != runs.end())
            return r->second[int(measure)];
        if (const auto m = medians.find(name); m != medians.end())
            return {m->second[int(measure)]};
        return {};
    }

    std::map<std::string, std::array<std::vector<double>, 3>> runs;
    std::map<std::string, std::array<double, 3>> medians;
    std::set<std::string> processCpu; // those timed on the process's CPU time
    std::map<std::string, std::set<std::string>> instances;
    // Every benchmark that ran, an error or not, and the message of each that failed.
    std::set<std::string> reported;
    std::map<std::string, std::string> failed;

private:
    void add(const benchmark::BenchmarkReporter::Run& run, double readyRate)
    {
        const std::string& name = run.run_name.function_name;
        reported.insert(name);
        instances[name].insert(run.run_name.str());
        if (run.run_name.time_type.find("process_time") != std::string::npos)
            processCpu.insert(name);
        if (run.error_occurred) {
            failed[name] = run.error_message;
            return;
        }
        const auto counter = [&run](const char* key) {
            const auto c = run.counters.find(key);
            return c != run.counters.end() ? c->second.value : 0.0;
        };
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const double seconds = run.GetAdjustedRealTime() / unit;
        const double cpu = run.GetAdjustedCPUTime() / unit;
        const std::array<double, 3> times = {
            seconds,
            lessTheLoad(seconds, cpu, readyRate, counter(kProgramsOffCores)),
            cpu + counter(kProgramsCpu),
        };
        if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration) {
            for (int m = 0; m < 3; ++m)
                runs[name][m].push_back(times[m]);
        } else if (run.aggregate_name == "median") {
            medians[name] = times;
        }
    }

    Readiness mLast;
    std::string mLastInstance;
    double mLastRate = 0;
};

// The report in the format asked for, with each benchmark's real times kept. Google Benchmark
// reports the context only as the first benchmark is about to run, never for a list of their names:
// the set-up waits until then.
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
        started = true;
        ready = !collection().isEmpty() && (!mSetUp || mSetUp());
        times.start();
        return ready && mShown->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        times.add(runs);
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

    bool started = false; // not when the names were only listed
    bool ready = true;
    RealTimes times;

private:
    benchmark::BenchmarkReporter* mShown; // the library's own, kept for the whole run
    std::function<bool()> mSetUp;
};

// The runs a pair takes after the report: kept, shown nowhere.
class QuietReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context&) override
    {
        times.start();
        return true;
    }
    void ReportRuns(const std::vector<Run>& runs) override { times.add(runs); }
    RealTimes times;
};

std::string escaped(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        if (std::strchr(".[]{}()\\*+?|^$", c))
            out += '\\';
        out += c;
    }
    return out;
}

// A pair's two sides are held against each other in the same conditions: each is run again in turn
// with the other until it has this many runs, and the fastest of each side's runs is taken, so that a
// load that comes and goes slows both or neither. One run of each after the other, or the medians of
// runs taken apart, came out past the goal on a loaded machine.
constexpr std::size_t kPairRuns = 5;
// A side whose runs take longer than this is run again only until each has kLongPairRuns: a load
// that comes and goes weighs less on a run of a second, and the suite runs every pair.
constexpr double kLongRunSeconds = 0.5;
constexpr std::size_t kLongPairRuns = 3;

// A pair's runs, side by side, in each measure.
struct PairTimes
{
    std::array<std::vector<double>, 3> measured;
    std::array<std::vector<double>, 3> reference;
    std::string failure; // the message of a side that failed

    [[nodiscard]] double fastest(Measure m, bool ofMeasured) const
    {
        const std::vector<double>& runs = (ofMeasured ? measured : reference)[int(m)];
        return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
    }
};

PairTimes pairTimes(const Ratio& r, const RealTimes& report)
{
    PairTimes pair;
    for (int m = 0; m < 3; ++m) {
        pair.measured[m] = report.of(r.measured, Measure(m));
        pair.reference[m] = report.of(r.reference, Measure(m));
    }
    const auto filter = [&report](const char* name) {
        std::string alternatives;
        for (const std::string& instance : report.instances.at(name))
            alternatives += (alternatives.empty() ? "" : "|") + escaped(instance);
        return "^(" + alternatives + ")$";
    };
    const std::string sides[2] = {filter(r.reference), filter(r.measured)};
    const auto enough = [&pair] {
        const bool longRuns =
            std::max(pair.fastest(Measure::Real, true), pair.fastest(Measure::Real, false)) > kLongRunSeconds;
        return std::min(pair.measured[0].size(), pair.reference[0].size()) >= (longRuns ? kLongPairRuns : kPairRuns);
    };
    for (int turn = 0; !enough(); ++turn) {
        // The reference first, then the two take turns at going first.
        for (int side : {turn % 2, 1 - turn % 2}) {
            QuietReporter quiet;
            benchmark::RunSpecifiedBenchmarks(&quiet, sides[side]);
            const char* name = side == 0 ? r.reference : r.measured;
            const auto f = quiet.times.failed.find(name);
            if (f != quiet.times.failed.end() || quiet.times.of(name, Measure::Real).empty()) {
                pair.failure = std::string(name) +
                               (f != quiet.times.failed.end() ? " failed: " + f->second : std::string(" did not run"));
                return pair;
            }
            auto& kept = side == 0 ? pair.reference : pair.measured;
            for (int m = 0; m < 3; ++m) {
                const std::vector<double> runs = quiet.times.of(name, Measure(m));
                kept[m].insert(kept[m].end(), runs.begin(), runs.end());
            }
        }
    }
    return pair;
}

std::string milliseconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
    return text;
}

// The filter that selects the two sides of every pair and nothing else: each name whole, with the
// arguments of its instances after it.
std::string pairsFilter(std::initializer_list<Ratio> ratios)
{
    std::set<std::string> names;
    for (const Ratio& r : ratios)
        names.insert({r.measured, r.reference});
    std::string alternatives;
    for (const std::string& name : names)
        alternatives += (alternatives.empty() ? "" : "|") + escaped(name);
    return "^(" + alternatives + ")(/|$)";
}

} // namespace

int runProgram(benchmark::State& state, const QByteArray& command)
{
    const auto children = [] {
        rusage used{};
        if (::getrusage(RUSAGE_CHILDREN, &used) != 0)
            return 0.0;
        return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
               double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    };
    const double before = children();
    const auto started = std::chrono::steady_clock::now();
    const int status = std::system(command.constData());
    const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double spent = children() - before;
    for (const auto& [key, value] : {std::pair{kProgramsCpu, spent}, std::pair{kProgramsOffCores, passed - spent}}) {
        benchmark::Counter& counter = state.counters[key];
        counter.flags = benchmark::Counter::kAvgIterations;
        counter.value += std::max(0.0, value);
    }
    return status;
}

int run(const std::function<bool()>& setUp, std::initializer_list<Ratio> ratios)
{
    // --pairs is left in the arguments by benchmark::Initialize, which knows only its own.
    const bool pairsOnly = QCoreApplication::arguments().contains(QLatin1String("--pairs"));
    if (pairsOnly && ratios.size() == 0)
        return 0;
    double load[3] = {0, 0, 0};
    const bool loadKnown = getloadavg(load, 3) == 3;
    RatioReporter reporter(setUp);
    const std::size_t found =
        benchmark::RunSpecifiedBenchmarks(&reporter, pairsOnly ? pairsFilter(ratios) : benchmark::GetBenchmarkFilter());
    if (!reporter.ready)
        return 1;
    // --benchmark_list_tests: the names were listed, nothing ran.
    if (found > 0 && !reporter.started)
        return 0;
    // A pair with a side that ran holds its goals or fails the program, whatever the format; lines
    // of our own go beside a document, not into it.
    FILE* out = reporter.console() ? stdout : stderr;
    const RealTimes& report = reporter.times;
    // The console's report names a benchmark's error; a document holds it only inside.
    if (!reporter.console())
        for (const auto& [name, message] : report.failed)
            std::fprintf(out, "%s failed: %s\n", name.c_str(), message.c_str());
    int status = 0;
    bool told = false;
    // The runs again leave the report's document as it is.
    const std::string document = std::exchange(benchmark::FLAGS_benchmark_out, {});
    const auto documentBack = qScopeGuard([&document] { benchmark::FLAGS_benchmark_out = document; });
    for (const Ratio& r : ratios) {
        const bool measuredRan = report.reported.count(r.measured) > 0;
        const bool referenceRan = report.reported.count(r.reference) > 0;
        // A pair neither of whose sides was asked for is not run.
        if (!measuredRan && !referenceRan && !pairsOnly)
            continue;
        told = true;
        const auto notMeasured = [&](const std::string& why) {
            std::fprintf(out, "ratio %s / %s: not measured, %s (goal <= %.2f: not met)\n", r.measured, r.reference,
                         why.c_str(), r.goal);
            status = 1;
        };
        if (!measuredRan || !referenceRan) {
            std::string missing = !measuredRan ? r.measured : "";
            if (!referenceRan)
                missing += (missing.empty() ? "" : " and ") + std::string(r.reference);
            notMeasured(missing + " did not run" + (pairsOnly ? "" : ": ask for both sides, or for --pairs"));
            continue;
        }
        std::string failed;
        for (const char* side : {r.measured, r.reference})
            if (const auto f = report.failed.find(side); f != report.failed.end())
                failed += (failed.empty() ? "" : ", ") + std::string(side) + " failed: " + f->second;
            else if (report.of(side, Measure::Real).empty())
                failed += (failed.empty() ? "" : ", ") + std::string(side) + " has no run";
        if (!failed.empty()) {
            notMeasured(failed);
            continue;
        }
        if (r.cpuGoal > 0 && (!report.processCpu.count(r.measured) || !report.processCpu.count(r.reference))) {
            notMeasured("its CPU time is not the process's: both are to be registered with "
                        "->MeasureProcessCPUTime()");
            continue;
        }
        const PairTimes pair = pairTimes(r, report);
        if (!pair.failure.empty()) {
            notMeasured(pair.failure);
            continue;
        }
        const auto ratioOf = [&pair](Measure m) {
            const double reference = pair.fastest(m, false);
            return reference > 0 ? pair.fastest(m, true) / reference : std::numeric_limits<double>::infinity();
        };
        // The real time as it stands is told beside the time less the load.
        const auto tell = [&](Measure m, double goal, const char* what) {
            const double ratio = ratioOf(m);
            std::fprintf(out, "%s%s %.2f (goal <= %.2f: %s): %s, %s", m == Measure::Cpu ? "\n    " : "", what, ratio,
                         goal, ratio <= goal ? "met" : "not met", milliseconds(pair.fastest(m, true)).c_str(),
                         milliseconds(pair.fastest(m, false)).c_str());
            if (!(ratio <= goal))
                status = 1;
        };
        std::fprintf(out, "ratio %s / %s, fastest of %zu and %zu runs taken in turn: ", r.measured, r.reference,
                     pair.measured[0].size(), pair.reference[0].size());
        const bool oneThread = r.cpuGoal > 0;
        tell(oneThread ? Measure::LessTheLoad : Measure::Real, r.goal,
             oneThread ? "in real time less the load" : "in real time");
        if (oneThread) {
            std::fprintf(out, "; as it stands %.2f (%s, %s)", ratioOf(Measure::Real),
                         milliseconds(pair.fastest(Measure::Real, true)).c_str(),
                         milliseconds(pair.fastest(Measure::Real, false)).c_str());
            tell(Measure::Cpu, r.cpuGoal, "in CPU time");
        }
        std::fprintf(out, "\n");
    }
    double loadAfter[3] = {0, 0, 0};
    if (loadKnown && told && getloadavg(loadAfter, 3) == 3)
        std::fprintf(out, "load average at start: %.2f %.2f %.2f, at the end: %.2f %.2f %.2f\n", load[0], load[1],
                     load[2], loadAfter[0], loadAfter[1], loadAfter[2]);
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
