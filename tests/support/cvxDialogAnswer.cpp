#include "cvxDialogAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <memory>

#include <gtest/gtest.h>

namespace cvxTest {

QString describe(const QObject* o)
{
    if (o == nullptr)
        return QStringLiteral("nothing");
    QString title;
    if (const auto* w = qobject_cast<const QWidget*>(o))
        title = w->windowTitle();
    else if (const auto* window = qobject_cast<const QWindow*>(o))
        title = window->title();
    return QStringLiteral("%1 \"%2\" (%3)").arg(QLatin1String(o->metaObject()->className()), o->objectName(), title);
}

namespace {

// Closes the modal windows in front, down to `last` (all of them when null), the way Escape would.
void closeModals(const QWidget* last)
{
    for (int i = 0; i < 8; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
        if (modal == last)
            return;
    }
}

QWidget* shownDialog(const QMetaObject& type, const QString& name)
{
    const auto matches = [&](QWidget* w) {
        return w != nullptr && type.cast(w) != nullptr && w->isVisible() && (name.isEmpty() || w->objectName() == name);
    };
    if (QWidget* modal = QApplication::activeModalWidget(); matches(modal))
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (matches(w) && !w->testAttribute(Qt::WA_ShowModal))
            return w;
    return nullptr;
}

} // namespace

DialogReadiness::DialogReadiness()
    : m_level(QThread::currentThread()->loopLevel())
{
}

bool DialogReadiness::ready(const QWidget* dialog) const
{
    if (dialog == nullptr || !dialog->isVisible())
        return false;
    if (!dialog->testAttribute(Qt::WA_ShowModal) || QThread::currentThread()->loopLevel() > m_level)
        return true;
    if (dialog != m_seen) {
        m_seen = dialog;
        m_turns = 0;
    }
    return ++m_turns > 3 && QApplication::activeModalWidget() == dialog;
}

ModalReadiness::ModalReadiness()
    : m_levelBefore(QThread::currentThread()->loopLevel())
    , m_lastLevel(m_levelBefore)
{
}

bool ModalReadiness::ready(const QWidget* front)
{
    const int level = QThread::currentThread()->loopLevel();
    if (front != m_front) {
        // The turn before saw another window in front: a window opened from there runs its own
        // loop one level deeper.
        m_levelBefore = m_lastLevel;
        m_front = front;
        m_turns = 0;
    }
    m_lastLevel = level;
    ++m_turns;
    if (front == nullptr || !front->isVisible())
        return false;
    return level > m_levelBefore || m_turns > 3 || !front->testAttribute(Qt::WA_ShowModal);
}

bool answerDialogOf(const QMetaObject& type, const QString& name, const std::function<void()>& open,
                    const std::function<void(QWidget*)>& answer, int seconds)
{
    const QString wanted =
        QLatin1String(type.className()) + (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
    const qint64 limit = qint64(seconds) * 1000;
    const DialogReadiness readiness;
    bool opened = false;
    bool taken = false;
    QPointer<QWidget> answered;
    // Shared with the queued answer, which may outlive this call when the dialog went away first.
    auto answering = std::make_shared<bool>(false);
    bool closed = false;
    QString failure;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!taken) {
            QWidget* dialog = shownDialog(type, name);
            // Once open() is back, a dialog it left on screen was shown without exec().
            if (dialog != nullptr && (readiness.ready(dialog) || (opened && dialog->isVisible()))) {
                taken = true;
                answered = dialog;
                *answering = true;
                // Queued: what the answer opens in turn must not wait inside this poll.
                QTimer::singleShot(0, dialog, [dialog, answer, answering] {
                    answer(dialog);
                    *answering = false;
                });
                return;
            }
            if (clock.elapsed() > limit) {
                QWidget* front = QApplication::activeModalWidget();
                failure = QStringLiteral("no %1 showed within %2 s; in front: %3")
                              .arg(wanted)
                              .arg(seconds)
                              .arg(describe(front));
                poll.stop();
                if (front != nullptr && readiness.ready(front))
                    closeModals(nullptr);
            }
            return;
        }
        if (answered.isNull() || !answered->isVisible()) {
            closed = true;
            poll.stop();
            return;
        }
        if (*answering)
            clock.restart();
        else if (clock.elapsed() > limit) {
            failure = QStringLiteral("the %1 stayed open %2 s after its answer; in front: %3")
                          .arg(wanted)
                          .arg(seconds)
                          .arg(describe(QApplication::activeModalWidget()));
            poll.stop();
            closeModals(answered);
        }
    });
    poll.start(10);
    open();
    opened = true;
    // A dialog shown without exec() is answered on a later turn of the event loop. The poll ends
    // itself: the dialog closed, or the limit passed.
    while (poll.isActive())
        (void)QTest::qWaitFor([&] { return !poll.isActive(); }, 1000);
    poll.stop();
    // In the program the handler that ran the dialog returns to the main loop, which deletes what
    // it left for later before the user's next action. Here the test goes straight on: a dialog
    // left to deleteLater() and exec()'d again by the next step would be deleted inside its own loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (failure.isEmpty() && !closed)
        failure = QStringLiteral("the %1 was not answered").arg(wanted);
    if (!failure.isEmpty())
        ADD_FAILURE() << failure.toStdString();
    return failure.isEmpty();
}

void chooseFile(QFileDialog* dialog, const QString& path)
{
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field == nullptr) {
        ADD_FAILURE() << "the file dialog has no file name field";
        dialog->reject();
        return;
    }
    // A whole path: the dialog takes it as typed, whatever folder its list is still loading.
    field->setFocus();
    field->setText(QFileInfo(path).absoluteFilePath());
    // The accept button does this; the dialog checks the name first.
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace cvxTest
