#pragma once

#include <vector>

// Which of the menu bar's commands the main window turns on or off while it is in front. Items
// it does not set keep what the menu bar gives them.
namespace cvxMenuEnabling {

struct State
{
    bool databaseInError = false; // no usable profile database
    int selected = 0;             // films selected in the list
    bool bandeAnnonce = false;    // the one selected film has a trailer link
    bool media = false;           // the one selected film has a media link
};

struct Setting
{
    const char* item; // the menu item's name
    bool enabled;
};

// The items the event sets, in the order it sets them.
[[nodiscard]] std::vector<Setting> Settings(const State& state);

} // namespace cvxMenuEnabling
