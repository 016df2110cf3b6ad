/*
 * Puts the window that announces a newer release through its live widgets. Each test takes the
 * shared instance, hands it a version and HTML notes with ShowVersion, and then reads the labels,
 * the notes document, the geometry or the addresses opened. Closing leaves the deletion pending,
 * so tests that must see the instance gone hold it in a QPointer and flush the deferred deletes
 * through a helper. The interface language is global and outlives a window, so tests that change
 * it set it back at their end.
 */
#include "WNouvelleVersion.h"
#include "MPref2.h"
#include "cvxCanvas.h"
#include "cvxDarkGrab.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the place of the browser: while it lives, addresses opened through QDesktopServices land
// in a list. The handler is a slot found by name, which is why the class needs Q_OBJECT and this
// source includes its own moc output at the end.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    UrlRecorder()
    {
        // Both web schemes are claimed, so an address is caught whichever of the two it uses.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // Handlers are registered for the whole process, so they go away with the object that
        // receives the calls.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // In order of opening. A second, unwanted opening shows up as an extra entry and fails the
    // comparison.
    QList<QUrl> opened;

public slots:
    // The name must match the string given to setUrlHandler in the constructor.
    void open(const QUrl& url) { opened << url; }
};

// Closes the window and lets it be deleted; true when the single instance is gone.
bool discarded(QPointer<WNouvelleVersion>& window)
{
    // The null receiver delivers the pending deferred deletions of all objects; without this they
    // would wait for control to return to an event loop. The caller has to have closed the window
    // before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

// A non-empty result of startPreferences fails the assertion in SetUp, and GoogleTest then skips
// the test body, so no test runs on settings that did not load.
class NewVersionWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(cvxTest::startPreferences().isEmpty()); }
};

} // namespace

TEST_F(NewVersionWindow, NotesFromTheNetworkLoadNoPictureAndFollowNoLink)
{
    const QString picture = cvxTest::tempPath(QStringLiteral("secret.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture really exists and is readable, so an empty result below means it was refused and
    // not that it was missing.
    ASSERT_TRUE(image.save(picture));
    const QUrl local = QUrl::fromLocalFile(picture);

    WNouvelleVersion* window = WNouvelleVersion::instance();
    window->ShowVersion(QStringLiteral("2.10.3.7"),
                        QStringLiteral("<p>New <a href=\"%1\">look</a><img src=\"%1\"></p>").arg(local.toString()));
    // Showing and then grabbing makes the notes lay out and paint, so their picture has been asked
    // for before the checks.
    window->show();
    (void)cvxTest::grab(window->HTMLViewer1);

    EXPECT_EQ(window->StaticText3->text(), QStringLiteral("Cinovaxel v2.10.3 is avalaible."));
    EXPECT_TRUE(window->HTMLViewer1->toPlainText().startsWith(QStringLiteral("New look")));
    // A document may hand back a resource as a decoded image or as raw bytes, so both forms are
    // checked to be empty.
    const QVariant loaded = window->HTMLViewer1->document()->resource(QTextDocument::ImageResource, local);
    EXPECT_TRUE(loaded.value<QImage>().isNull());
    EXPECT_TRUE(loaded.toByteArray().isEmpty());
    EXPECT_FALSE(window->HTMLViewer1->openLinks());
    window->close();
}

TEST_F(NewVersionWindow, RelativeReferencesOfTheNotesResolveInTheCacheFolderOnly)
{
    const QString cache = MPref2::PreferencesGetCacheFolder();
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/notes")));
    // The two pictures differ in size, 6 by 4 here and 5 by 5 for the one outside, so the size
    // alone tells which one was loaded.
    QImage inside(6, 4, QImage::Format_RGB32);
    inside.fill(Qt::blue);
    ASSERT_TRUE(inside.save(cache + QStringLiteral("/notes/shot.png")));
    // A picture beside the cache folder, reached by "..".
    QImage beside(5, 5, QImage::Format_RGB32);
    beside.fill(Qt::green);
    ASSERT_TRUE(beside.save(QDir(cache).absoluteFilePath(QStringLiteral("../beside.png"))));

    QPointer<WNouvelleVersion> window = WNouvelleVersion::instance();
    window->ShowVersion(QStringLiteral("3.11.0"),
                        QStringLiteral("<p>Look</p><img src=\"notes/shot.png\"><img src=\"../beside.png\">"));
    window->show();
    (void)cvxTest::grab(window);
    QTextDocument* notes = window->HTMLViewer1->document();

    // A null QImage reports 0 by 0 while a default QSize is -1 by -1, so the expected size of a
    // refused picture is written out as QSize(0, 0).
    const struct
    {
        const char* reference;
        QSize size; // empty: nothing loaded
    } cases[] = {
        {"notes/shot.png", QSize(6, 4)},
        {"../beside.png", QSize(0, 0)},
        {"notes/missing.png", QSize(0, 0)},
        {"http://127.0.0.1:1/remote.png", QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference << " in " << cache.toStdString() << " base "
                                        << notes->baseUrl().toString().toStdString());
        // The document resolves a relative reference against its base URL before loading, so the
        // bare text of the src attribute is passed on as it stands.
        const QImage got =
            notes->resource(QTextDocument::ImageResource, QUrl(QLatin1String(c.reference))).value<QImage>();
        EXPECT_EQ(got.size(), c.size);
    }
    window->close();
    EXPECT_TRUE(discarded(window));
}

TEST_F(NewVersionWindow, FloatingFormFollowsTheWindowsEdges)
{
    // The captions below are compared in English, so the language is fixed before the window is
    // made.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    QPointer<WNouvelleVersion> window = WNouvelleVersion::instance();
    window->ShowVersion(QStringLiteral("3.11.0"), QStringLiteral("<h2>Faster</h2><p>Everything is quicker.</p>"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("A new version is available!"));
    EXPECT_EQ(window->size(), QSize(900, 650));
    EXPECT_EQ(window->minimumSize(), QSize(500, 500));
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // With neither minimize nor maximize hint, the close button is the one title bar button asked
    // for.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->StaticText2->text(), QStringLiteral("A new version is available!"));
    EXPECT_TRUE(window->StaticText2->font().bold());
    EXPECT_EQ(window->StaticText2->font().pointSize(), 14);
    EXPECT_EQ(window->StaticText3->font().pointSize(), 12);
    EXPECT_EQ(window->StaticText3->text(), QStringLiteral("Cinovaxel v3.11.0 is avalaible."));
    EXPECT_EQ(window->PBTelecharger->text(), QStringLiteral("Download..."));
    EXPECT_EQ(window->PBAnnuler->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(window->PBTelecharger->isDefault());
    EXPECT_FALSE(window->PBAnnuler->isDefault());
    cvxTest::grabToPng(window, QStringLiteral("WNouvelleVersion-light"));
    EXPECT_FALSE(cvxTest::grabDarkToPng(window, QStringLiteral("WNouvelleVersion-dark")).isEmpty());

    // Design places, then the same window 300 narrower and 150 lower.
    const struct
    {
        QWidget* control;
        QRect design;
        // After going from 900x650 to 600x500. The notes are tied to all four edges and give up
        // the whole difference: 776 - 300 = 476 wide, 524 - 150 = 374 high. The buttons keep their
        // size and their distance to the right and bottom edges: 762 - 300 = 462, 610 - 150 = 460.
        // The labels and the canvas stay where they are.
        QRect shrunk;
    } places[] = {
        {window->HTMLViewer1, {104, 74, 776, 524}, {104, 74, 476, 374}},
        {window->StaticText2, {104, 8, 472, 20}, {104, 8, 472, 20}},
        {window->StaticText3, {104, 38, 472, 16}, {104, 38, 472, 16}},
        {window->PBTelecharger, {762, 610, 118, 20}, {462, 460, 118, 20}},
        {window->PBAnnuler, {632, 610, 118, 20}, {332, 460, 118, 20}},
        {window->Canvas1, {20, 11, 64, 64}, {20, 11, 64, 64}},
    };
    for (const auto& p : places)
        EXPECT_EQ(p.control->geometry(), p.design) << p.control->objectName().toStdString();
    window->resize(600, 500);
    for (const auto& p : places)
        EXPECT_EQ(p.control->geometry(), p.shrunk) << p.control->objectName().toStdString();
    window->resize(300, 300);
    EXPECT_EQ(window->size(), QSize(500, 500)) << "no smaller than its minimum";
    cvxTest::grabToPng(window, QStringLiteral("WNouvelleVersion-small"));

    window->close();
    EXPECT_TRUE(discarded(window));
    cvxTexts::setInterfaceLanguage({});
}

TEST_F(NewVersionWindow, DownloadOpensThePageOfTheLanguageAndCancelOnlyCloses)
{
    // The texts of both languages are added before any case switches to them.
    cvxTexts::addTranslation(QStringLiteral("fr"), "Commun.kLangueInterface", QStringLiteral("Fran\u00e7ais"));
    cvxTexts::addTranslation(QStringLiteral("de"), "Commun.kLangueInterface", QStringLiteral("Deutsch"));
    UrlRecorder recorder;
    const QUrl english(QStringLiteral("https://www.cinovaxel.com/en/download"));
    const QUrl french(QStringLiteral("https://www.cinovaxel.com/fr/telechargement"));
    enum class How
    {
        ClickDownload,
        Return,
        ClickCancel,
        Escape
    };
    // English leads to the English page; French and German both lead to the French one. The two
    // ways of cancelling open nothing.
    const struct
    {
        const char* language;
        How how;
        QList<QUrl> opened;
    } cases[] = {
        {"en", How::ClickDownload, {english}}, {"fr", How::ClickDownload, {french}},
        {"de", How::ClickDownload, {french}},  {"en", How::Return, {english}},
        {"en", How::ClickCancel, {}},          {"fr", How::Escape, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << int(c.how));
        // The previous case ended with the instance gone, so the window made below is built in
        // this language.
        cvxTexts::setInterfaceLanguage(QString::fromLatin1(c.language));
        recorder.opened.clear();
        QPointer<WNouvelleVersion> window = WNouvelleVersion::instance();
        window->ShowVersion(QStringLiteral("3.11.0"), QString());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The two key cases send their key to the focused notes, so they also check that Return
        // and Escape get from there to the window's buttons.
        ASSERT_EQ(window->focusWidget(), window->HTMLViewer1) << "the notes have the focus";
        switch (c.how) {
        case How::ClickDownload:
            QTest::mouseClick(window->PBTelecharger, Qt::LeftButton);
            break;
        case How::ClickCancel:
            QTest::mouseClick(window->PBAnnuler, Qt::LeftButton);
            break;
        case How::Return:
            QTest::keyClick(window->focusWidget(), Qt::Key_Return);
            break;
        case How::Escape:
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
            break;
        }
        EXPECT_EQ(recorder.opened, c.opened);
        // Downloading must close the window as cancelling does, so this holds for all cases.
        EXPECT_TRUE(discarded(window)) << "closed and discarded";
    }
    cvxTexts::setInterfaceLanguage({});
}

TEST_F(NewVersionWindow, EmptyVersionAndNotesShowTheBareLine)
{
    QPointer<WNouvelleVersion> window = WNouvelleVersion::instance();
    window->ShowVersion(QString(), QString());
    // The line joins three version parts with two dots; with an empty version the parts vanish and
    // the dots stay, giving "v..".
    EXPECT_EQ(window->StaticText3->text(), QStringLiteral("Cinovaxel v.. is avalaible."));
    EXPECT_TRUE(window->HTMLViewer1->toPlainText().isEmpty());
    window->close();
    EXPECT_TRUE(discarded(window));
}

#include "WNouvelleVersionTest.moc"
