/*
 * Judges darkness by the active window colour's lightness, answering light when no application
 * object exists.
 */
#include "cvxAppearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace cvxAppearance {

bool isDarkMode()
{
    if (!qGuiApp)
        return false;
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightness() < 128;
}

} // namespace cvxAppearance
