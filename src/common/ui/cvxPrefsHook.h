#pragma once

#include <functional>

class QWidget;

// The preferences window sits above the windows that open it in the build (main window, lookup,
// covers, site editor), and the application object that applies its settings sits above it. The
// application object fills these two at start-up; the windows below call through them.
namespace cvxPrefsHook {

// Shows the preferences window modally on a page: 0 the whole window (its shared instance),
// 2 list settings, 3 Internet scripts, 4 cover templates, 5 site themes.
using Opener = std::function<void(QWidget* parent, int page)>;
// Reads the settings file again and initialises the main window for the default profile.
using Applier = std::function<void()>;

void setOpener(Opener opener);
void setApplier(Applier applier);

// False, showing nothing, when no opener was set.
bool Ouvrir(QWidget* parent, int page);
// False when no applier was set.
bool AffectePreferences();

} // namespace cvxPrefsHook
