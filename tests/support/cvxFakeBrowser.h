#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cvxTest {

// A stand-in for the user's browser while it lives: $BROWSER names a script that notes each
// address it is given, one a line.
class FakeBrowser
{
public:
    FakeBrowser();
    ~FakeBrowser();
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    // The addresses noted, once there are at least `expected` and no copy of the script still runs,
    // so that none is left to come. Fails the test when they don't come.
    [[nodiscard]] QStringList opened(qsizetype expected) const;
    // Starts a new note.
    void forget() const;

private:
    QString m_script;
    QString m_log;
    QByteArray m_saved;
    bool m_hadBrowser = false;
};

} // namespace cvxTest
