#include "cvxAppearance.h"

#include <QGuiApplication>
#include <QPalette>

#include <atomic>

namespace cvxAppearance {
namespace {

// -1: no override. Atomic because painting code may ask while a setting changes it.
std::atomic<int> gOverride{-1};

} // namespace

bool isDarkMode()
{
    const int forced = gOverride.load();
    if (forced >= 0)
        return forced == 1;
    if (!qGuiApp)
        return false;
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightness() < 128;
}

void setDarkModeOverride(std::optional<bool> dark)
{
    gOverride.store(dark ? int(*dark) : -1);
}

} // namespace cvxAppearance
