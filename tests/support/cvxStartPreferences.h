#pragma once

#include "MPref2.h"
#include "cvxLeftItems.h"
#include "cvxTestEnvironment.h"

#include <QImage>

namespace cvxTest {

// The preferences as the program starts them, over a program folder in the test's own temp folder.
inline cvxError startPreferences()
{
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const cvxError error = MPref2::PreferencesInit(logo, tempPath(QStringLiteral("program/")));
    // A test's child notes the items it makes where its parent does, as two runs on one data folder.
    useParentsItemRecord();
    return error;
}

} // namespace cvxTest
