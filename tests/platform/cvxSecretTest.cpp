/*
 * Exercises protect, unprotect and their try variants through what can be seen from outside: the
 * text they return, the key file they leave on disk and the lines they log. The state they share
 * is the key at keyFilePath(), so a value opens only while the key that sealed it is in place, and
 * the tests differ mainly in what they do to that file between sealing and opening. Refusals must
 * come back as nullopt or as an empty string. The text of a secret is then searched for in what
 * was logged.
 */
#include "cvxSecret.h"
#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const QString kSecret = QStringLiteral("Sésame-ouvre-toi 42");

// Mode 0600 in Unix terms: expected of a new key, and given to bad keys that must be refused for
// another reason than their mode.
QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// Qt's own warnings and debug lines, to check that no secret reaches them.
QStringList& qtMessages()
{
    // A Qt message handler is a plain function pointer and can't carry state, so its lambda
    // captures nothing and finds the list through this static.
    static QStringList lines;
    return lines;
}

// Takes Qt's messages for as long as it lives, then puts back the handler it replaced, so captures
// must end in the reverse order of their start.
class QtMessageCapture
{
public:
    QtMessageCapture()
    {
        qtMessages().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { qtMessages().append(text); });
    }
    ~QtMessageCapture() { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_;
};

} // namespace

TEST(Secret, RoundTripKeepsEveryValue)
{
    // Besides plain text: a character outside the 16-bit range, the empty string, outer spaces
    // that trimming would lose, and 5003 characters whose distinct ending would reveal a cut.
    const QString values[] = {QStringLiteral("motdepasse"), QStringLiteral("Éléphant à l'œil ç ü 🎬"), QString(),
                              QStringLiteral(" espaces "), QString(5000, QLatin1Char('x')) + QStringLiteral("fin")};
    for (const QString& plain : values) {
        SCOPED_TRACE(plain.left(40).toStdString());
        const QString stored = cvxSecret::protect(plain);
        EXPECT_EQ(cvxSecret::unprotect(stored), plain);
        // Empty stays empty, and the checks below can't apply to it: every string contains the
        // empty one, and two empty results are equal.
        if (plain.isEmpty()) {
            EXPECT_TRUE(stored.isEmpty());
            continue;
        }
        EXPECT_TRUE(cvxSecret::isProtected(stored));
        EXPECT_FALSE(stored.contains(plain));
        // A fresh nonce each time: equal secrets must not show as equal stored values.
        EXPECT_NE(cvxSecret::protect(plain), stored);
    }
}

TEST(Secret, KeyIsCreatedOnFirstProtectInThePrivateConfigFolder)
{
    const QString path = cvxSecret::keyFilePath();
    EXPECT_EQ(path, cvxTest::configDir() + QStringLiteral("/Cinovaxel/secret.key"));

    // These two calls must stay ahead of the first real sealing, since the check after them is
    // that neither made a key.
    EXPECT_EQ(cvxSecret::unprotect(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_TRUE(cvxSecret::protect(QString()).isEmpty());
    EXPECT_FALSE(QFile::exists(path)) << "no key is needed until a secret is sealed";

    const QString stored = cvxSecret::protect(kSecret);
    ASSERT_TRUE(QFile::exists(path));
    // Qt adds the User bits for what the current user may do, on top of the file's own mode, so
    // they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              ownerOnly());
    EXPECT_EQ(QFileInfo(path).size(), 32);
    const QByteArray key = cvxTest::readFile(path);
    EXPECT_EQ(cvxSecret::unprotect(cvxSecret::protect(kSecret)), kSecret);
    EXPECT_EQ(cvxTest::readFile(path), key) << "the key is made once and kept";
    // Hidden files are listed too, so a temporary or lock file left behind would show.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"secret.key"});
}

TEST(Secret, PlainValuesPassThrough)
{
    // Near misses of the "cvxs1:" prefix: one lacks the digit, the other differs in case.
    const QString values[] = {QStringLiteral("ancien mot de passe"), QString(), QStringLiteral("cvxs:abc"),
                              QStringLiteral("CVXS1:abc")};
    for (const QString& stored : values) {
        EXPECT_FALSE(cvxSecret::isProtected(stored));
        EXPECT_EQ(cvxSecret::tryUnprotect(stored), std::optional<QString>(stored));
    }
}

TEST(Secret, ValuesThatDoNotOpenAreReportedAndGiveNothing)
{
    const QString stored = cvxSecret::protect(kSecret);
    ASSERT_TRUE(cvxSecret::isProtected(stored));
    const QString path = cvxSecret::keyFilePath();

    QString tampered = stored;
    const qsizetype middle = tampered.size() / 2;
    // An 'A' becomes 'B' and anything else 'A', so the character really changes, yet stays within
    // the base64 alphabet.
    tampered[middle] = tampered[middle] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    struct Case
    {
        const char* name;
        QString stored;
        std::function<void()> arrange;
    };
    const QByteArray otherKey(32, 'k');
    // The order matters: the last two cases replace and then delete the key, so those that must
    // fail with the right key in place come first.
    const Case cases[] = {
        {"tampered", tampered,
         [] {
         }},
        {"truncated", stored.left(stored.size() - 8),
         [] {
         }},
        {"prefix only", QStringLiteral("cvxs1:"),
         [] {
         }},
        {"not base64", QStringLiteral("cvxs1:@@@@"),
         [] {
         }},
        {"other key", stored,
         [&] {
             cvxTest::writeFile(path, otherKey);
         }},
        {"key gone", stored,
         [&] {
             QFile::remove(path);
         }},
    };
    QtMessageCapture qtCapture;
    cvxSystemLog::Capture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(cvxSecret::tryUnprotect(c.stored), std::nullopt);
        EXPECT_TRUE(cvxSecret::unprotect(c.stored).isEmpty());
    }
    for (const QString& line : log.errors() + log.debugLines() + qtMessages())
        EXPECT_FALSE(line.contains(kSecret)) << line.toStdString();
}

// A key that others can read, or that isn't a plain file of ours, is refused and left alone: its
// secrets may be known already, and replacing it would lose what it sealed.
TEST(Secret, UnsafeKeyFilesAreRefusedAndLeftAsTheyAre)
{
    const QString path = cvxSecret::keyFilePath();
    const QString goodKey = cvxTest::tempPath(QStringLiteral("elsewhere/good.key"));
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    // Each key has one thing wrong: the first has the right size, the second the right mode, and
    // the third links to a file that has both.
    const Case cases[] = {
        {"group and others can read",
         [&] {
             cvxTest::writeFile(path, QByteArray(32, 'a'));
             QFile::setPermissions(path, ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
         }},
        {"wrong size",
         [&] {
             cvxTest::writeFile(path, QByteArray(16, 'a'));
             QFile::setPermissions(path, ownerOnly());
         }},
        {"symbolic link",
         [&] {
             cvxTest::writeFile(goodKey, QByteArray(32, 'a'));
             QFile::setPermissions(goodKey, ownerOnly());
             QFile::link(goodKey, path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the link could not be made over the previous case's file, and that file's
        // mode could carry over.
        QFile::remove(path);
        c.arrange();
        // For the link, both reads go through to the target, so the checks at the end cover
        // goodKey as well.
        const QByteArray before = cvxTest::readFile(path);
        const auto permissionsBefore = QFile::permissions(path);

        cvxSystemLog::Capture log;
        EXPECT_EQ(cvxSecret::tryProtect(kSecret), std::nullopt);
        EXPECT_TRUE(cvxSecret::protect(kSecret).isEmpty()) << "never stored in clear instead";
        ASSERT_FALSE(log.errors().isEmpty());
        EXPECT_TRUE(log.errors().first().contains(path));
        for (const QString& line : log.errors())
            EXPECT_FALSE(line.contains(kSecret));

        EXPECT_EQ(cvxTest::readFile(path), before);
        EXPECT_EQ(QFile::permissions(path), permissionsBefore);
    }
}

TEST(Secret, ConcurrentFirstUseSharesOneKey)
{
    constexpr int kThreads = 8;
    // Each thread writes its own slot, so no lock is needed, and the slots are read after the
    // joins. If two threads made different keys, a value sealed with the lost one would not open.
    QString stored[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&stored, i] { stored[i] = cvxSecret::protect(kSecret + QString::number(i)); });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(cvxSecret::unprotect(stored[i]), kSecret + QString::number(i));
}
