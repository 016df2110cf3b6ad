/*
 * Times two jobs, each beside an outside program doing comparable work: the export of films into a
 * mobile file against the sqlite3 shell, and twenty simultaneous downloads from HTTPServer against
 * Python's http.server. The export pair reads the same collection from cvxBenchDatabase, and the
 * server pair builds the same file and runs the same curl script, so the times within a pair can
 * be set side by side. Each benchmark works in its own temporary folder, and the failures it
 * checks for are reported through SkipWithError.
 */
#include "HTTPServer.h"
#include "cvxBenchDatabase.h"
#include "cvxMobileExport.h"
#include "cvxPorts.h"
#include "cvxProfileDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The ids run from 1 to 10000 inclusive, the same range as "ID <= 10000" in the shell's copy
// below; change both together or the two times no longer cover the same rows.
const QList<qint64>& firstFilms()
{
    // Built on the first call and kept, so only the first export iteration pays for filling the
    // list.
    static const QList<qint64> ids = [] {
        QList<qint64> list;
        for (qint64 id = 1; id <= 10000; ++id)
            list << id;
        return list;
    }();
    return ids;
}

} // namespace

// 10,000 films of the collection into a mobile file without posters, step after step as the
// window's timer drives it.
static void BM_MobileExport10000(benchmark::State& state)
{
    QTemporaryDir dir;
    cvxProfileDatabase profil;
    profil.type = QStringLiteral("RealSQL");
    profil.filename = cvxBenchDatabase::collection();
    cvxMobileExport::Options options;
    options.inclureAffiches = false;
    for (auto _ : state) {
        // A new exporter for each iteration, with Preparer and ChoisirFilms inside the timed part:
        // the result is the cost of a whole export, not of the copying alone.
        cvxMobileExport export_;
        if (!export_.Preparer(profil, dir.filePath(QStringLiteral("cinovaxel_mobile.data")), dir.path()).isEmpty()) {
            state.SkipWithError("no mobile file");
            return;
        }
        export_.ChoisirFilms(firstFilms());
        // Starting at Suite makes CopierFilms run at least once. Any other value ends the loop,
        // and only Fini counts as a success.
        cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
        while (etape == cvxMobileExport::Etape::Suite)
            etape = export_.CopierFilms(options);
        if (etape != cvxMobileExport::Etape::Fini)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_MobileExport10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows copied by the sqlite3 shell, for comparison.
static void BM_Sqlite3CopySameRows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.data"));
    for (auto _ : state) {
        // The old copy is removed and an empty database made off the clock. Without the removal,
        // the second iteration would insert into a file that still holds the first one's rows.
        state.PauseTiming();
        QFile::remove(target);
        (void)cvxDatabase::CreateSQLiteDatabase(target);
        state.ResumeTiming();
        // Starting the shell is part of the measured time, as is the commit that ends its one
        // transaction.
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {target, QStringLiteral("ATTACH '%1' AS src; BEGIN; INSERT INTO films SELECT * FROM src.films WHERE "
                                        "ID <= 10000; INSERT INTO emprunteurs SELECT * FROM src.emprunteurs WHERE "
                                        "IDFilm <= 10000; COMMIT;")
                             .arg(cvxBenchDatabase::collection())});
        // -1 waits without a limit; the default would give up after 30 seconds and the exit code
        // would be read too early.
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError(p.readAllStandardError().constData());
    }
}
BENCHMARK(BM_Sqlite3CopySameRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20 clients fetching a 100 MB file at once from the server, in this thread's event loop, with
// the peak memory of the process reported.
static void BM_Serve20Clients100MB(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        // The inner block closes the file, and so flushes it, before the server is started. 100
        // blocks of 1 << 20 bytes make 104,857,600 bytes.
        QFile f(dir.filePath(QStringLiteral("cinovaxel_mobile.data")));
        if (!f.open(QIODevice::WriteOnly))
            return state.SkipWithError("no file");
        const QByteArray block(1 << 20, 'm');
        for (int i = 0; i < 100; ++i)
            f.write(block);
    }
    HTTPServer server;
    server.rootDir = dir.path();
    // A server of this process binds the port at once.
    const quint16 port = cvxTest::freePort();
    if (!server.Listen(port))
        return state.SkipWithError("no server");
    // Each curl goes to the background and "wait" holds bash until the last one ends, so the end
    // of bash marks the end of all twenty downloads.
    const QString script = QStringLiteral("for i in $(seq 20); do curl -s -o /dev/null "
                                          "http://127.0.0.1:%1/cinovaxel_mobile.data & done; wait")
                               .arg(port);
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        // The server answers from this thread's event loop: one long blocking wait would leave the
        // clients without a reply. Short waits of 10 ms therefore alternate with the handling of
        // events.
        while (!p.waitForFinished(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // VmHWM is the highest resident size since the process started, so benchmarks run earlier
        // in it count too. The kernel tells it in kB: a value of "204800 kB" is cut to 204800 and
        // gives 200 MB.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                state.counters["peak MB"] = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
}
BENCHMARK(BM_Serve20Clients100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same clients against python3 -m http.server on the same file.
static void BM_PythonServer20Clients100MB(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("cinovaxel_mobile.data")));
        if (!f.open(QIODevice::WriteOnly))
            return state.SkipWithError("no file");
        const QByteArray block(1 << 20, 'm');
        for (int i = 0; i < 100; ++i)
            f.write(block);
    }
    QProcess python;
    // http.server serves its current folder, so this has to be set before the start.
    python.setWorkingDirectory(dir.path());
    // Port 0 lets the system choose a free port, which is then found from the running process.
    python.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    python.waitForStarted();
    const quint16 port = cvxTest::listeningPort(python);
    if (port == 0)
        return state.SkipWithError("python3's server does not listen");
    const QString script = QStringLiteral("for i in $(seq 20); do curl -s -o /dev/null "
                                          "http://127.0.0.1:%1/cinovaxel_mobile.data & done; wait")
                               .arg(port);
    // A blocking call will do here, since the server runs in a process of its own.
    for (auto _ : state)
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    // The server doesn't end by itself; it is stopped and waited for before its QProcess and the
    // folder are destroyed.
    python.kill();
    python.waitForFinished();
}
BENCHMARK(BM_PythonServer20Clients100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
