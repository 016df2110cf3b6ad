#include "WAPropos.h"
#include "CommunFenetres.h"
#include "MPref2.h"
#include "cvxCanvas.h"
#include "cvxDarkGrab.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records the addresses the box hands to the system.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        if (WAPropos* box = WAPropos::instance())
            box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cvxTexts::setInterfaceLanguage({});
    }

    // The viewport point in the middle of the character at a position of the credits.
    static QPoint pointOf(QTextEdit* area, int position, bool leftHalf)
    {
        QTextCursor cursor(area->document());
        cursor.setPosition(position);
        const QRect before = area->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect after = area->cursorRect(cursor);
        const int width = after.top() == before.top() ? after.x() - before.x() : 6;
        return {before.x() + (leftHalf ? width / 4 : width / 2), before.center().y()};
    }

    UrlRecorder recorder;
};

} // namespace

TEST_F(AboutBox, VersionLabelTogglesWithTheFrameworkAndTheBadgeMarksABetaBuild)
{
    const struct
    {
        int stage;
        qint64 build;
        const char* text;
        bool badge;
    } builds[] = {
        {3, 0, "v 3.10.0 (64-bit)", false},        {2, 2, "v 3.10.0 \u00df2 (64-bit)", true},
        {2, 0, "v 3.10.0 \u00df0 (64-bit)", true}, {1, 5, "v 3.10.0 (64-bit)", false},
        {0, 5, "v 3.10.0 (64-bit)", false},
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.text);
        QPointer<WAPropos> box = new WAPropos({QStringLiteral("3.10.0"), build.stage, build.build});
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const QString opening = QString::fromUtf8(build.text);
        EXPECT_EQ(box->STVersionCinovaxel->text(), opening);
        EXPECT_EQ(box->CDev1->isVisible(), build.badge);
        QTest::mouseClick(box->STVersionCinovaxel, Qt::LeftButton);
        EXPECT_EQ(box->STVersionCinovaxel->text(), QStringLiteral("Qt version ") + QLatin1String(QT_VERSION_STR));
        EXPECT_TRUE(box->AffichageRB);
        QTest::mouseClick(box->STVersionCinovaxel, Qt::LeftButton);
        EXPECT_EQ(box->STVersionCinovaxel->text(), opening);
        EXPECT_FALSE(box->AffichageRB);
        if (build.stage == 2 && build.build == 2) {
            cvxTest::grabToPng(box, QStringLiteral("WAPropos-beta"));
            cvxTest::grabDarkToPng(box, QStringLiteral("WAPropos-beta-dark"));
        }
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AboutBox, LicenceFollowsTheLanguageAndTheButtonSwitchesPages)
{
    cvxTexts::addTranslation(QStringLiteral("fr"), "Commun.kLangueInterface", QStringLiteral("Fran\u00e7ais"));
    cvxTexts::addTranslation(QStringLiteral("de"), "Commun.kLangueInterface", QStringLiteral("Deutsch"));
    const struct
    {
        const char* language;
        const char* firstLine;
        const char* donation;
    } languages[] = {
        {"en", "ENGLISH", "https://www.cinovaxel.com/en/donate"},
        {"fr", "FRAN\u00c7AIS", "https://www.cinovaxel.com/fr/don"},
        {"de", "FRAN\u00c7AIS", "https://www.cinovaxel.com/fr/don"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        cvxTexts::setInterfaceLanguage(QString::fromLatin1(language.language));
        recorder.opened.clear();
        WAPropos* box = WAPropos::instance();
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_EQ(box->EFLicence->document()->firstBlock().text(), QString::fromUtf8(language.firstLine));
        QTest::mouseClick(box->BBFaireUnDon, Qt::LeftButton);
        EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QString::fromLatin1(language.donation))});
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    WAPropos* box = WAPropos::instance();
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_EQ(box->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(box->BBLicence->text(), QStringLiteral("License"));
    EXPECT_TRUE(box->EFNoms->hasFocus());
    cvxTest::grabToPng(box, QStringLiteral("WAPropos-credits"));
    cvxTest::grabDarkToPng(box, QStringLiteral("WAPropos-credits-dark"));
    QTest::mouseClick(box->BBLicence, Qt::LeftButton);
    EXPECT_EQ(box->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(box->BBLicence->text(), QStringLiteral("Informations"));
    EXPECT_TRUE(box->EFLicence->hasFocus());
    cvxTest::grabToPng(box, QStringLiteral("WAPropos-licence"));
    cvxTest::grabDarkToPng(box, QStringLiteral("WAPropos-licence-dark"));
    QTest::mouseClick(box->BBLicence, Qt::LeftButton);
    EXPECT_EQ(box->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(box->BBLicence->text(), QStringLiteral("License"));
    EXPECT_TRUE(box->EFNoms->hasFocus());

    // Closing after the licence page, the next box opens on the credits again.
    QTest::mouseClick(box->BBLicence, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    box = WAPropos::instance();
    EXPECT_EQ(box->PagePanel1->currentIndex(), 1);
    EXPECT_EQ(box->BBLicence->text(), QStringLiteral("License"));
}

TEST_F(AboutBox, CreditsLinksAnswerAtBothEndsOfTheirWordsOnly)
{
    WAPropos* box = WAPropos::instance();
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    QTextEdit* area = box->EFNoms;
    const QString shown = area->toPlainText();
    // The positions come from the text the area shows, not from the box's own ranges.
    const int bootstrap = int(shown.indexOf(QStringLiteral("Bootstrap")));
    const int glyphicons = int(shown.indexOf(QStringLiteral("Glyphicons Halflings")));
    ASSERT_GT(bootstrap, 0);
    ASSERT_GT(glyphicons, bootstrap);
    EXPECT_EQ(box->beginURLBootstrap, bootstrap);
    EXPECT_EQ(box->endURLGlyphish, glyphicons + 20);
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 16) << "fifteen line ends and the credit's own line feed";

    const QUrl bootstrapPage(QStringLiteral("https://twitter.github.io/bootstrap/index.html"));
    const QUrl glyphiconsPage(QStringLiteral("https://glyphicons.com/"));
    const struct
    {
        const char* where;
        int position;
        QUrl opens;
    } hits[] = {
        {"first character of the text", 0, {}},
        {"before Bootstrap", bootstrap - 1, {}},
        {"first letter of Bootstrap", bootstrap, bootstrapPage},
        {"last letter of Bootstrap", bootstrap + 8, bootstrapPage},
        {"blank after Bootstrap", bootstrap + 9, bootstrapPage},
        {"after that blank", bootstrap + 10, {}},
        {"before Glyphicons", glyphicons - 1, {}},
        {"first letter of Glyphicons", glyphicons, glyphiconsPage},
        {"last letter of Halflings", glyphicons + 19, glyphiconsPage},
        {"blank after Halflings", glyphicons + 20, glyphiconsPage},
        {"after that blank", glyphicons + 21, {}},
        {"a heading", int(shown.indexOf(QStringLiteral("Coding:"))) + 2, {}},
    };
    for (const auto& hit : hits) {
        SCOPED_TRACE(hit.where);
        recorder.opened.clear();
        const QPoint point = pointOf(area, hit.position, true);
        QTest::mouseMove(area->viewport(), point);
        QMouseEvent move(QEvent::MouseMove, point, area->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(area->viewport(), &move);
        EXPECT_EQ(area->viewport()->cursor().shape(), hit.opens.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(recorder.opened, hit.opens.isEmpty() ? QList<QUrl>{} : QList<QUrl>{hit.opens});
        // The press goes on to the area: the caret lands where it was.
        EXPECT_NEAR(area->textCursor().position(), hit.position, 1);
    }

    // Headings bold in the link colour, links underlined and not bold, names plain black.
    const auto formatAt = [area](int position) {
        QTextCursor cursor(area->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(0).foreground().color(), QColor(0x0F, 0x7F, 0xFE));
    EXPECT_TRUE(formatAt(bootstrap).fontUnderline());
    EXPECT_NE(formatAt(bootstrap).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(glyphicons + 12).fontUnderline());
    const int names = int(shown.indexOf(QStringLiteral("The Cinovaxel developers")));
    EXPECT_FALSE(formatAt(names).fontUnderline());
    EXPECT_NE(formatAt(names).fontWeight(), QFont::Bold);

    recorder.opened.clear();
    QTest::mouseClick(box->StaticText3, Qt::LeftButton);
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:contact@cinovaxel.com"))});
    EXPECT_EQ(box->StaticText3->cursor().shape(), Qt::PointingHandCursor);
}

#include "WAProposTest.moc"
