#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace cvxTest {

// A window's part found by its object name, as a user finds a control on screen; a part that is
// not there fails the test where it is asked for.
template <class T> T* part(const QObject* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(found, nullptr) << "no part named " << name;
    return found;
}

} // namespace cvxTest
