#pragma once

#include "cvxDossierDuProgramme.h"
#include "cvxTestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <vector>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cvxTest {

// The names an `ls -A` of the folder shows: an outside count of what a link's target holds.
inline QStringList listed(const QString& folder)
{
    int status = -1;
    const QByteArray out = runProgram(QStringLiteral("ls"), {QStringLiteral("-A"), folder}, &status);
    return status == 0 ? QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts) : QStringList{QStringLiteral("?")};
}

// What the linked folder holds once a race is over, sorted: the racer's folders, and the copies it
// moved aside, taken away first.
inline QStringList listedAfterRace(const QStringList& folders, const QString& target)
{
    for (const QString& folder : folders)
        for (const QString& left : QStringList{folder, folder + QStringLiteral(".aside")})
            (void)cvxDossierDuProgramme::Retirer(left);
    QStringList names = listed(target);
    names.sort();
    return names;
}

// A local user's script racing the program: a child process that, again and again, moves each of
// the folders aside, puts a link to target in its place, then puts the folder back. It ends by
// itself after its time, or with this object. Each state holds for dwell microseconds.
class LinkRacer
{
public:
    LinkRacer(const QStringList& folders, const QString& target, int dwell = 0, int seconds = 20)
    {
        std::vector<QByteArray> names;
        std::vector<QByteArray> asides;
        for (const QString& folder : folders) {
            names.push_back(QFile::encodeName(folder));
            asides.push_back(QFile::encodeName(folder + QStringLiteral(".aside")));
        }
        const QByteArray linked = QFile::encodeName(target);
        // The child says when it has swapped them all once, so that what the test runs next meets it.
        int parti[2] = {-1, -1};
        if (::pipe2(parti, O_CLOEXEC) != 0)
            return;
        const pid_t test = ::getpid();
        m_pid = ::fork();
        if (m_pid != 0) {
            ::close(parti[1]);
            char octet = 0;
            if (m_pid > 0)
                while (::read(parti[0], &octet, 1) < 0 && errno == EINTR) {
                }
            ::close(parti[0]);
            return;
        }
        ::close(parti[0]);
        // It ends with the test process, a kill -9 too: it would go on swapping links for its time.
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != test)
            ::_exit(0);
        // Only system calls from here on: the child of a threaded process.
        timespec start = {};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        const auto attendre = [dwell] {
            timespec debut = {};
            ::clock_gettime(CLOCK_MONOTONIC, &debut);
            for (timespec t = debut; (t.tv_sec - debut.tv_sec) * 1000000 + (t.tv_nsec - debut.tv_nsec) / 1000 < dwell;)
                ::clock_gettime(CLOCK_MONOTONIC, &t);
        };
        for (;;) {
            for (size_t i = 0; i < names.size(); ++i)
                if (::rename(names[i].constData(), asides[i].constData()) == 0)
                    (void)::symlink(linked.constData(), names[i].constData());
            attendre();
            for (size_t i = 0; i < names.size(); ++i) {
                struct stat etat = {};
                if (::lstat(asides[i].constData(), &etat) == 0 && ::unlink(names[i].constData()) == 0)
                    (void)::rename(asides[i].constData(), names[i].constData());
            }
            attendre();
            if (parti[1] >= 0) {
                (void)!::write(parti[1], "x", 1);
                ::close(parti[1]);
                parti[1] = -1;
            }
            timespec now = {};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec - start.tv_sec > seconds)
                ::_exit(0);
        }
    }
    ~LinkRacer() { stop(); }
    LinkRacer(const LinkRacer&) = delete;
    LinkRacer& operator=(const LinkRacer&) = delete;

    [[nodiscard]] bool started() const { return m_pid > 0; }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        (void)::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

} // namespace cvxTest
