#pragma once

#include "cvxListCellForms.h"

// The profile's settings a film list is read and sorted with, taken from the profile once where
// the list is asked for: a list read meanwhile keeps them, whatever the user changes.
struct cvxListSettings
{
    cvxListCellForms forms;
    // Titles sort without their leading article.
    bool sortWithoutArticles = false;

    // The active profile's settings, read now.
    [[nodiscard]] static cvxListSettings FromProfile();
};
