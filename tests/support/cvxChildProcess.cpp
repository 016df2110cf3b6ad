#include "cvxChildProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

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

QStringList stracedChild(const QString& call, const QString& injection, const char* name)
{
    return QStringList{QStringLiteral("-f"),
                       QStringLiteral("-qq"),
                       QStringLiteral("-o"),
                       QStringLiteral("/dev/null"),
                       QStringLiteral("-e"),
                       QStringLiteral("trace=") + call,
                       QStringLiteral("-e"),
                       QStringLiteral("inject=%1:%2").arg(call, injection),
                       QCoreApplication::applicationFilePath()} +
           childArguments(name);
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
