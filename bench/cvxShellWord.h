#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A path as one word of a command line that std::system hands to the shell, whatever it holds
// (a space, a quote, a dollar sign): in single quotes, each of its own closed, escaped and opened again.
inline QByteArray cvxShellWord(const QString& path)
{
    QByteArray word = QFile::encodeName(path);
    word.replace('\'', "'\\''");
    return '\'' + word + '\'';
}
