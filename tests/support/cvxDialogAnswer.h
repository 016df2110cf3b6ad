#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QFileDialog;
class QMetaObject;

namespace cvxTest {

// A widget or window for a test's message: its class, object name and title.
[[nodiscard]] QString describe(const QObject* o);

// Runs `open`, which shows a dialog of class T (of that object name, when one is given), and calls
// `answer` on it once it is shown and its own event loop runs: a dialog answered before exec()
// has entered its loop stays on screen with nobody to close it. The test fails with a message
// naming the dialog when none comes within `seconds`, or when it is still open that long after
// its answer; what is in front is then closed, so that the test goes on instead of hanging.
// Returns whether the dialog was answered and closed.
template <class T>
bool answerDialog(const std::function<void()>& open, const std::function<void(T*)>& answer, const QString& name = {},
                  int seconds = 10);

bool answerDialogOf(const QMetaObject& type, const QString& name, const std::function<void()>& open,
                    const std::function<void(QWidget*)>& answer, int seconds);

// Whether a dialog exec()'d after this object was made has its event loop running: the thread's
// loop level has gone up since. A dialog shown without exec() is ready once it shows. Made inside
// another dialog's loop, the next dialog may run at that same level once the first has closed: it
// is ready once it has stayed in front for a few turns.
class DialogReadiness
{
public:
    DialogReadiness();
    [[nodiscard]] bool ready(const QWidget* dialog) const;

private:
    int m_level;
    mutable QPointer<const QWidget> m_seen;
    mutable int m_turns = 0;
};

// The same for an answerer that stays armed and takes every modal window in turn: call ready() on
// each turn with the window in front. A window is ready once the loop level is above the one of
// the last turn that saw another window in front (its exec() loop runs), or once it has stayed in
// front for a few turns (shown modal without exec()).
class ModalReadiness
{
public:
    ModalReadiness();
    [[nodiscard]] bool ready(const QWidget* front);

private:
    QPointer<const QWidget> m_front;
    int m_levelBefore;
    int m_lastLevel;
    int m_turns = 0;
};

// The user types the whole path into the file name field and presses the accept button.
void chooseFile(QFileDialog* dialog, const QString& path);

template <class T>
bool answerDialog(const std::function<void()>& open, const std::function<void(T*)>& answer, const QString& name,
                  int seconds)
{
    return answerDialogOf(
        T::staticMetaObject, name, open, [answer](QWidget* w) { answer(static_cast<T*>(w)); }, seconds);
}

} // namespace cvxTest
