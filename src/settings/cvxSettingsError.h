#pragma once

#include <QString>

// A failure of the settings store for the interface to show: the error window takes the code
// (0 shows no code line), the title and the message; a message box takes the message alone.
struct cvxSettingsError
{
    qint64 code = 0;
    QString title;
    QString message;
};
