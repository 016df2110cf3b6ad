#include "cvxMenuAnswer.h"

#include "cvxWidgetGrab.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace cvxTest {

QString answerMenu(const std::function<void()>& open, const std::function<bool(const QAction*)>& choose)
{
    QString outline = QStringLiteral("<no menu>");
    QPointer<QMenu> shown;
    auto answered = std::make_shared<bool>(false);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer.stop();
        shown = menu;
        outline = menuStructure(*menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (!chosen && !action->isSeparator() && choose(action))
                chosen = action;
        // Queued: a window that the entry opens must not wait inside this answer.
        QTimer::singleShot(0, menu, [menu, chosen, answered] {
            *answered = true;
            if (!chosen) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    });
    timer.start(10);
    open();
    // A menu shown without exec() is on screen when open() is back, and takes its answer on a
    // later turn of the event loop.
    if (shown.isNull() && qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr)
        (void)QTest::qWaitFor([&] { return !shown.isNull(); }, 10000);
    if (!shown.isNull())
        (void)QTest::qWaitFor([&] { return shown.isNull() || (*answered && !shown->isVisible()); }, 10000);
    return outline;
}

QString answerMenu(const QString& text, const std::function<void()>& open)
{
    return answerMenu(open, [&text](const QAction* action) { return !text.isEmpty() && action->text() == text; });
}

} // namespace cvxTest
