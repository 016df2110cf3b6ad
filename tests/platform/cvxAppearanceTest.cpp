/*
 * Sets the application palette's window colour, then checks the dark-mode answer against it, for
 * single colours and across switches within one run.
 */
#include "cvxAppearance.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

class Appearance : public ::testing::Test
{
protected:
    // The palette is application-wide, so without this the last colour set would reach later
    // tests.
    void TearDown() override { QGuiApplication::setPalette(mSaved); }

    static void setWindowColour(const QColor& colour)
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, colour);
        QGuiApplication::setPalette(palette);
    }

private:
    // Read when the fixture is built, before the test body changes the palette.
    QPalette mSaved = QGuiApplication::palette();
};

} // namespace

TEST_F(Appearance, JudgedFromTheWindowColour)
{
    // The greys 128 and 127 pin the boundary: one step darker turns the answer from light to dark.
    const struct
    {
        QColor window;
        bool dark;
    } cases[] = {
        {QColor(255, 255, 255), false}, {QColor(0xEC, 0xEC, 0xEC), false}, {QColor(128, 128, 128), false},
        {QColor(127, 127, 127), true},  {QColor(0x32, 0x32, 0x32), true},  {QColor(20, 30, 90), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.name().toStdString());
        setWindowColour(c.window);
        EXPECT_EQ(cvxAppearance::isDarkMode(), c.dark);
    }
}

// The desktop may switch while the program runs: each answer reads the palette of the moment.
TEST_F(Appearance, FollowsThePaletteAsItChanges)
{
    setWindowColour(Qt::white);
    EXPECT_FALSE(cvxAppearance::isDarkMode());
    setWindowColour(Qt::black);
    EXPECT_TRUE(cvxAppearance::isDarkMode());
    // Going back to white would catch a dark answer that sticks.
    setWindowColour(Qt::white);
    EXPECT_FALSE(cvxAppearance::isDarkMode());
}
