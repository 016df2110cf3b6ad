#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <utility>

struct sqlite3;

// How a statement waits for a SQLite file that another program holds. The wait is SQLite's busy
// handler, our own: it waits in short slices, kMilliseconds at most, and gives the run under way a
// turn between two slices: on the GUI thread its window paints, and on any thread its Stop ends the
// wait at once. Once a wait is over and the file still held, the rest of the user's command meets
// it at once instead of waiting again (KnownHeld), until the program waits for the user again
// where the command was given (EndCommandsWhen) or another run starts (ForgetHeld).
// Why it waits so, and not otherwise: docs/decisions/film-run.md.
namespace cvxBusyWait {

inline constexpr int kMilliseconds = 5000;

// Answers false to end the wait at once.
using Turn = std::function<bool()>;

class Call;

// While one lives, the waits of its thread give it their turns; the latest made is the one given.
// A run that ends a wait for a reason of its own, not the user's Stop (it no longer wants what it
// waited for: a helping connection once the copy is done), says so through endsOnItsOwn: the
// server of that wait is then not known silent for the rest of the command (MarkSilent).
class TurnScope
{
public:
    explicit TurnScope(Turn turn, std::function<bool()> endsOnItsOwn = {});
    ~TurnScope();
    TurnScope(const TurnScope&) = delete;
    TurnScope& operator=(const TurnScope&) = delete;

    [[nodiscard]] bool EndsOnItsOwn() const { return mEndsOnItsOwn && mEndsOnItsOwn(); }

private:
    friend bool GiveTurn(Call*);
    Turn mTurn;
    std::function<bool()> mEndsOnItsOwn;
};

// A connection inside a call: one of its statements waits (a held file, a held row, a silent
// server) and gives the run its turn. The wait marks it for the turn's length, whatever the
// engine; its owner refuses whatever the turn asks of it, and has its whole state back once the
// turn is over.
class Call
{
public:
    // Called as each turn begins; what it answers is called once the turn is over.
    using Keep = std::function<std::function<void()>()>;
    explicit Call(Keep keep)
        : mKeep(std::move(keep))
    {
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    [[nodiscard]] bool Inside() const { return mInside; }

private:
    friend bool GiveTurn(Call*);
    Keep mKeep;
    bool mInside = false;
};

// The wait of one SQLite connection, for as long as the connection lives.
class Waiter
{
public:
    Waiter() = default;
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Becomes the busy handler of the connection to that file, whose calls it marks (none for a
    // connection no other code reaches).
    void Install(::sqlite3* connection, const QString& file, Call* call = nullptr);

private:
    static int Handler(void* waiter, int tries);
    // The files of the connection found held once its wait is over.
    void MarkHeld() const;

    ::sqlite3* mConnection = nullptr;
    QString mFile;
    Call* mCall = nullptr;
    QElapsedTimer mClock;
};

// What a wait waits for, as the window of a wait outside a run names it.
enum class For
{
    HeldFile,
    HeldRow,
    Server,
};

// Outside a run, a wait of the GUI thread that has lasted this long shows a wait window of its own
// with Stop (OwnWaitWindow), and gives its turn as a run's wait does until it is over.
inline constexpr int kOwnWaitShowsAfterMilliseconds = 500;

// Installed once by the windows: shows the wait window of a wait outside a run, whose turn (its
// run's guard) is given from then on, and answers what closes it.
using ShowWait = std::function<std::function<void()>(For)>;
void OwnWaitWindow(ShowWait show);

// What the program starts of its own accord, with no command of the user's behind it (a read ahead
// on a focus, a refresh of its own), is marked so where it is started, for as long as one of these
// lives on the GUI thread: outside a run, its waits for a held file or row would keep the user
// waiting for what they never asked, so they end at once, the file not marked held, and its caller
// says nothing (cvxDatabase::HeldAsBefore); the user's own command that needs the read (the first
// key of a quick search) waits for it. Every other read is a command's and waits, whatever event
// carries it: the show of a window the command opened, a timer or a queued call it started.
class OwnAccordScope
{
public:
    OwnAccordScope();
    ~OwnAccordScope();
    OwnAccordScope(const OwnAccordScope&) = delete;
    OwnAccordScope& operator=(const OwnAccordScope&) = delete;

private:
    bool mCounted;
};

// A wait begun now is of the program's own accord (OwnAccordScope). Known once the wait window of
// its own is installed (OwnWaitWindow).
[[nodiscard]] bool OwnAccord();

// For a wait of another kind (a row another client of a server holds, a server's answer), between
// two of its tries: the run under way on this thread has its turn, the connection that waits
// marked inside its call meanwhile. Without a call, the run's own turn between two films. False
// ends the wait at once. A wait that tells what it waits for and for how long it has waited gets,
// outside a run on the GUI thread, the wait window of its own once it has waited long enough.
[[nodiscard]] bool GiveTurn(Call* call = nullptr);
[[nodiscard]] bool GiveTurn(Call* call, For what, qint64 waitedMilliseconds);
// The last wait of this thread that gave a turn ended it at the user's Stop (its wait window's, a
// run's, a job window's), whatever it waited for: a held file, a held row, a server's answer.
// Read once: the words of the wait's end are decided in one place (cvxDatabase::SetError), which
// reads it.
[[nodiscard]] bool TakeStoppedByUser();
// A wait for that is over: the wait window of its own, if it showed, goes. Nothing inside a turn,
// whose wait is not over.
void WaitOver(For what);
// The turn under way on this thread is a call's: a connection of it waits inside the turn.
[[nodiscard]] bool InsideCall();
// A run on this thread gives its turn to the waits (and none is being given now), or its waits
// get a wait window of their own (the GUI thread's, outside a run).
[[nodiscard]] bool TurnGiven();
// One slice of such a wait.
void SleepSlice();

// The file was found held in the command under way: the waits on it end at once. Held files and
// silent servers are two sets, forgotten together.
[[nodiscard]] bool KnownHeld(const QString& file);

// The MySQL server (host:port) let a connection wait out its whole timeout in the command under
// way, or the user stopped waiting for it: the rest of the command meets it at once instead of
// waiting as long again. Marked and known on the GUI thread, and by a worker's run (the delete for
// good's, a job window's worker). The next command asks the server again, and waits once.
void MarkSilent(const QString& server);
[[nodiscard]] bool KnownSilent(const QString& server);
// A table of the MySQL database (host:port/base) that another client locked held a statement up
// in the command under way until the server gave up: the rest of the command meets it at once.
// Marked and known as KnownSilent is.
void MarkLocked(const QString& base);
[[nodiscard]] bool KnownLocked(const QString& base);

// A connection whose server had kept silent has connected to it again: told to WhenAnswersAgain's
// function, from the event loop.
void Answered();
void WhenAnswersAgain(std::function<void()> told);

// A run over films starts: it waits once for a file, even one found held before it, and for a
// server, even one found silent before.
void ForgetHeld();

// What tells, each time the GUI thread's event loop is about to wait, that the command under way
// is over: the files it found held and the servers it found silent are then forgotten.
using CommandOver = std::function<bool()>;
// On the GUI thread, once. givenIn is asked on that thread as a command first finds a file held or
// a server silent, and answers that command's end (the program waits for the user again in the
// window the command was given in, its end told). A command whose first find was a worker's ends
// by anyOver.
void EndCommandsWhen(std::function<CommandOver()> givenIn, CommandOver anyOver);

} // namespace cvxBusyWait
