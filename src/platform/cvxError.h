#pragma once

#include <QString>

// The one value a failure travels in, from the operation that met it to the window that shows it:
// the error window takes the code (0 shows no code line), the title and the text; without a title
// a message box shows the text alone. The text is the message, then the detail on its own line.
// An empty value is no failure. How it travels: docs/decisions/error-value.md.
struct cvxError
{
    qint64 code = 0;
    QString title;
    QString message; // what the user is told
    QString detail;  // what the driver, the server or the file said, when there is more to tell

    [[nodiscard]] bool isEmpty() const { return code == 0 && title.isEmpty() && message.isEmpty() && detail.isEmpty(); }
    explicit operator bool() const { return !isEmpty(); }

    [[nodiscard]] QString text() const
    {
        if (message.isEmpty() || detail.isEmpty())
            return message + detail;
        return message + QLatin1Char('\r') + detail;
    }
};
