#pragma once

#include "MPref2.h"
#include "cvxTestEnvironment.h"

#include <QImage>

namespace cvxTest {

// The preferences as the program starts them, over a program folder in the test's own temp folder.
inline cvxError startPreferences()
{
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    return MPref2::PreferencesInit(logo, tempPath(QStringLiteral("program/")));
}

} // namespace cvxTest
