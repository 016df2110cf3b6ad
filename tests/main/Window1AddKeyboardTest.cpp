#include "cvxWindowManagerChild.h"

#include "WEdition.h"
#include "cvxTextField.h"
#include "cvxWhenShown.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string_view>

namespace {

// What a user meets who types at once into the Add window: whether it has the keyboard (for the
// window manager too, under one), where the keyboard is, and what the Title field then holds.
struct Typed
{
    bool shown = false;
    bool active = false;
    bool activeOnScreen = true;
    QString focus;
    QString title;
};

// Types a title into the next Add window that shows, through the window as the keyboard does, and
// closes it.
void typeIntoTheAddWindow(Typed& typed, bool underWindowManager = false)
{
    cvxTest::whenShown<WEdition>([&typed, underWindowManager](WEdition* w) {
        typed.shown = true;
        typed.active = QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 10000);
        if (underWindowManager)
            typed.activeOnScreen =
                QTest::qWaitFor([w] { return cvxWindowManagerChild::activeOnScreen() == w->winId(); }, 10000);
        const QWidget* focus = QApplication::focusWidget();
        typed.focus = focus ? focus->objectName() : QStringLiteral("(none)");
        for (const char c : std::string_view("Alien"))
            QTest::keyClick(w->windowHandle(), c);
        typed.title = w->EFTitreVF->text();
        cvxTest::grabToPng(w, QStringLiteral("WEdition-add-typed-at-once"));
        w->reject();
    });
}

void expectTypedIntoTheTitle(const Typed& typed)
{
    ASSERT_TRUE(typed.shown);
    EXPECT_TRUE(typed.active);
    EXPECT_TRUE(typed.activeOnScreen);
    EXPECT_EQ(typed.focus.toStdString(), "EFTitreVF");
    EXPECT_EQ(typed.title.toStdString(), "Alien");
}

// The Add window opened by Ctrl+N on the main window.
void addByShortcut(cvxWindowManagerChild::MainWindow& main, Typed& typed, bool underWindowManager)
{
    typeIntoTheAddWindow(typed, underWindowManager);
    QTest::keyClick(main.window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
}

} // namespace

class AddWindowKeyboard : public ::testing::Test
{
protected:
    cvxWindowManagerChild::MainWindow main;
};

// Ctrl+N opens the Add window with the keyboard in the Title field: typing goes there at once.
TEST_F(AddWindowKeyboard, CtrlNOpensWithTheKeyboardInTheTitle)
{
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours) VALUES ('Alpha', 'NON', 'NON');"));
    Typed typed;
    addByShortcut(main, typed, false);
    expectTypedIntoTheTitle(typed);
}

CVX_TEST_CHILD(AddWindowKeyboardUnderAWindowManagerChild)
{
    cvxWindowManagerChild::MainWindow main;
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours) VALUES ('Alpha', 'NON', 'NON');"));
    if (::testing::Test::HasFatalFailure())
        return;
    for (int opening = 0; opening < 3; ++opening) {
        Typed typed;
        addByShortcut(main, typed, true);
        expectTypedIntoTheTitle(typed);
        // The main window has the keyboard again for the next Ctrl+N.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.window; }, 10000));
    }
}

// Under a real window manager, where users meet it, the Add window has the keyboard too, each time.
TEST(AddWindowKeyboardOnScreen, CtrlNOpensWithTheKeyboardInTheTitle)
{
    cvxWindowManagerChild::runUnderWindowManager("AddWindowKeyboardUnderAWindowManagerChild");
}
