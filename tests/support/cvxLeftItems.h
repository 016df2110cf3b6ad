#pragma once

#include "cvxChildProcess.h"
#include "cvxFichierDeTravail.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// What a killed run of the program leaves: a working item it made, and noted in its record, that no
// process holds any more. A clean-up removes that, and nothing that merely has such a name.
namespace cvxTest {

// The record of made items in this test's data folder, where the start keeps it.
inline QString keepItemRecord()
{
    const QString data = configDir() + QStringLiteral("/Cinovaxel_prefs");
    QDir().mkpath(data);
    cvxFichierDeTravail::Registre(data);
    return data + QStringLiteral("/Cinovaxel_items");
}

// The file beside that record in which the program holds the working names it makes: made as the
// program makes it (the person's alone), for a test's strace to refuse or slow the locks of those
// holds, and nothing else (strace's -P).
inline QString itemHoldsFile()
{
    const QString holds = keepItemRecord() + QStringLiteral("/holds");
    const int made = ::open(QFile::encodeName(holds).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0)
        ::close(made);
    return holds;
}

// A child of the test has data folders of its own: what it makes is noted in its parent's record,
// as two runs of the program on one data folder share theirs. The parent calls the first before
// it starts the child, the child the second once its start-up has set its own.
inline void shareItemRecordWithChildren()
{
    (void)keepItemRecord();
    setChildVariable("CVX_PARENT_DATA_FOLDER", configDir() + QStringLiteral("/Cinovaxel_prefs"));
}
inline void useParentsItemRecord()
{
    if (qEnvironmentVariableIsSet("CVX_PARENT_DATA_FOLDER"))
        cvxFichierDeTravail::Registre(qEnvironmentVariable("CVX_PARENT_DATA_FOLDER"));
}

// Makes path through the program as it makes a working item (a folder holding one file, or a file
// holding contents), then lets it go as a kill would.
inline bool leaveItem(const QString& path, bool folder = false, const QByteArray& contents = "x")
{
    keepItemRecord();
    bool made = false;
    cvxFichierDeTravail item;
    const cvxError error = item.Creer(path, [&] {
        made = folder ? QDir().mkpath(path) && writeFile(path + QStringLiteral("/inside"), contents)
                      : writeFile(path, contents);
        return made;
    });
    return made && !error;
}

// What a write of target killed half-way leaves: its working file, noted, no longer held. Its path.
inline QString leaveWorkingFile(const QString& target, const QByteArray& contents = "half")
{
    keepItemRecord();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        // Killed once the write is under way: nothing of the writer's own clean-up runs.
        auto* writer = new cvxFichierDeTravail;
        if (!writer->Ouvrir(target) && writer->Fichier().write(contents) == contents.size()) {
            const QByteArray path = QFile::encodeName(writer->Chemin());
            (void)!::write(pipe[1], path.constData(), size_t(path.size()));
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray path;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        path.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    (void)::waitpid(child, &status, 0);
    return QFile::decodeName(path);
}

// The working items under folder, at any depth, other than those named in kept: what a run left.
inline QStringList workingItemsUnder(const QString& folder, const QStringList& kept = {})
{
    QStringList left;
    QDirIterator it(folder, {QStringLiteral(".~cvx-*")},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!kept.contains(path))
            left << path;
    }
    left.sort();
    return left;
}

// The calls that make, rename or remove an entry of a folder: an openat that may make a file, a
// mkdir, a rename, a link, an unlink.
inline const char* const kStepCalls[] = {"openat-creat", "mkdir", "mkdirat", "rename", "renameat",
                                         "renameat2",    "link",  "linkat",  "unlink", "unlinkat"};

// Runs the child killed right before each of those calls in turn, every call of each kind, until it
// runs to its end past them: prepare() sets the scene before each run, and check() looks at what it
// left, after what the next start does. The number of runs killed.
inline int killAtEveryStep(const char* name, const std::function<void()>& prepare, const std::function<void()>& check,
                           int limit = 600)
{
    int killed = 0;
    for (const char* call : kStepCalls) {
        for (int point = 1;; ++point) {
            SCOPED_TRACE(
                QStringLiteral("killed before %1 number %2").arg(QLatin1String(call)).arg(point).toStdString());
            if (point >= limit) {
                ADD_FAILURE() << "the child never ran to its end";
                break;
            }
            prepare();
            const ProgramRun run = runKilledAtCall(QLatin1String(call), point, name);
            // What a start does first, before it writes anything.
            cvxFichierDeTravail::RetirerRestesDuRegistre();
            check();
            if (run.exitCode != -1) {
                EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
                break;
            }
            ++killed;
        }
    }
    return killed;
}

} // namespace cvxTest
