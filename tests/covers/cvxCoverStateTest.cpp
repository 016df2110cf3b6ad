#include "cvxCoverState.h"

#include <gtest/gtest.h>

namespace {

// The window's two layouts, written from the screen rule: above 1024 available pixels the window
// is 1120 wide and moves 55 pixels left, never past 10 from the edge when that would cross it.
struct LayoutCase
{
    int available;
    int left;
    int width;
    int newLeft;
    int preview;
    double scale;
    bool help;
};

class CoverLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(CoverLayout, FollowsTheScreen)
{
    const LayoutCase c = GetParam();
    const cvxCoverLayout layout = cvxCoverLayout::ForScreen(c.available, c.left);
    EXPECT_EQ(layout.largeur, c.width);
    EXPECT_EQ(layout.gauche, c.newLeft);
    EXPECT_EQ(layout.largeurApercu, c.preview);
    EXPECT_DOUBLE_EQ(layout.EchelleApercu, c.scale);
    EXPECT_EQ(layout.aideVisible, c.help);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CoverLayout,
    ::testing::Values(LayoutCase{1024, 30, 1010, 30, 580, 5.6, false},
                      LayoutCase{1024, 100, 1010, 100, 580, 5.6, false}, LayoutCase{1024, 0, 1010, 0, 580, 5.6, false},
                      LayoutCase{1025, 30, 1120, 10, 690, 4.8, true}, LayoutCase{1025, 100, 1120, 45, 690, 4.8, true},
                      LayoutCase{1025, 0, 1120, 10, 690, 4.8, true}, LayoutCase{1025, 55, 1120, 0, 690, 4.8, true}));

} // namespace
