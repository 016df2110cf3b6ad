#include "cvxChildProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace cvxTest {

void startFreshFolders();
void endFreshFolders();

namespace {

constexpr char kSwitch[] = "--cvx-child=";

QHash<QByteArray, void (*)()>& children()
{
    static QHash<QByteArray, void (*)()> registered;
    return registered;
}

} // namespace

bool registerChild(const char* name, void (*body)())
{
    children().insert(QByteArray(name), body);
    return true;
}

QStringList childArguments(const char* name)
{
    return {QLatin1String(kSwitch) + QLatin1String(name)};
}

ProgramRun runChildWithoutThreads(const char* name)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        ADD_FAILURE() << "strace is needed (scripts/install-deps.sh)";
        return {};
    }
    return execute(strace,
                   QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                               QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=clone3"),
                               QStringLiteral("-e"), QStringLiteral("inject=clone3:error=EAGAIN"),
                               QCoreApplication::applicationFilePath()} +
                       childArguments(name));
}

ProgramRun runChildOnSmallDisk(const char* name, const QString& folder, qint64 bytes)
{
    // Root makes the namespace itself; anyone else as root of a user namespace of their own.
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral("mount -t tmpfs -o size=\"$1\" cvxtest \"$2\" && shift 2 && exec \"$@\"")
              << QStringLiteral("sh") << QString::number(bytes) << folder << QCoreApplication::applicationFilePath()
              << childArguments(name);
    return execute(QStringLiteral("unshare"), arguments);
}

bool threadCanStart()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int runChildIfAsked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kSwitch, sizeof(kSwitch) - 1) != 0)
            continue;
        const QByteArray name(argv[i] + sizeof(kSwitch) - 1);
        const auto body = children().value(name);
        if (body == nullptr) {
            std::fprintf(stderr, "no child named %s in this test program\n", name.constData());
            return 2;
        }
        startFreshFolders();
        body();
        endFreshFolders();
        return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() ? 1 : 0;
    }
    return -1;
}

} // namespace cvxTest
