#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace cvxTest {
namespace {

std::unique_ptr<QTemporaryDir>& currentDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QString sub(const char* name)
{
    return tempRoot() + QLatin1Char('/') + QLatin1String(name);
}

class PerTestFolders : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        currentDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cvxtest-XXXXXX"));
        const char* names[] = {"home", "config", "data", "cache", "runtime"};
        for (const char* n : names)
            QDir().mkpath(sub(n));
        QFile::setPermissions(sub("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", QFile::encodeName(sub("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(sub("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(sub("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(sub("cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sub("runtime")));
    }

    void OnTestEnd(const ::testing::TestInfo&) override { currentDir().reset(); }
};

} // namespace

void installPerTestFolders()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestFolders);
}

QString tempRoot()
{
    return currentDir() ? currentDir()->path() : QDir::tempPath();
}

QString homeDir() { return sub("home"); }
QString configDir() { return sub("config"); }
QString dataDir() { return sub("data"); }

QString tempPath(const QString& relative)
{
    const QString path = tempRoot() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString fixturePath(const char* dataDir, const QString& relative)
{
    return QString::fromUtf8(dataDir) + QLatin1Char('/') + relative;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode, const QByteArray& input)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

} // namespace cvxTest
