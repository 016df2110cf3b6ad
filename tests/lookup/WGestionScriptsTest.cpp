/*
 * Drives the script update window against a local HTTP server and real script files on disk. A
 * case fills the Actifs and Inactifs folders, writes a catalogue, hands the proposals from
 * comparing the two to the window and presses its buttons, then checks the status text, the
 * server's request log and the files. The fixture shares the server, the folder and the window
 * among these steps. The window is destroyed by a deferred delete, so that event has to be flushed
 * before the next one is requested.
 */
#include "WGestionScripts.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxDarkGrab.h"
#include "cvxHttpFixtureServer.h"
#include "cvxScriptCatalogue.h"
#include "cvxScriptUpdateRun.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

// Builds a script file in which only the version varies, so comparing the bytes of an installed
// file tells which release is on disk.
QByteArray script(const char* version)
{
    return QByteArray("<?xml version=\"1.0\"?><script><informations_script><version_script>") + version +
           "</version_script></informations_script><scripts><script_0>Page = \"x\"</script_0></scripts></script>";
}

// Gives each test its own server and emptied script folders, and closes a window that the test
// left open.
class ScriptsManager : public ::testing::Test
{
protected:
    // The order matters: the preferences must be started before the script folder is read from
    // them and the server address is stored in them. English is chosen because the expected status
    // texts and labels are English.
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        folder = MPref2::PreferencesGetScriptFolder();
        for (const char* sub : {"Actifs", "Inactifs"})
            QDir(folder + QLatin1Char('/') + QLatin1String(sub)).removeRecursively();
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kUrlServeurMiseAJour), server.baseUrl());
    }
    void TearDown() override
    {
        // The pointer is null when the test has already closed the window and flushed its
        // deletion.
        if (window)
            window->close();
        // Carries out the pending deletion now; without an event loop running between tests it
        // would otherwise stay queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString path(const char* relative) const { return folder + QLatin1Char('/') + QLatin1String(relative); }

    // A 1.0.0 installed (active or not), C 2.0.0 inactive; the catalogue offers A 1.0.1 and B 1.0.0.
    void install(bool aInactive)
    {
        for (const char* sub : {"Actifs", "Inactifs"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        cvxTest::writeFile(path(aInactive ? "Inactifs/A.XML" : "Actifs/A.XML"), script("1.0.0"));
        cvxTest::writeFile(path("Inactifs/C.XML"), script("2.0.0"));
        const QString catalogue = cvxTest::tempPath(QStringLiteral("cinovaxel_scripts.xml"));
        cvxTest::writeFile(catalogue, "<?xml version=\"1.0\"?><catalogue><script><nom>A</nom><version>1.0.1</version>"
                                      "</script><script><nom>B</nom><version>1.0.0</version></script></catalogue>");
        // The files and the catalogue have to be written before this point, because Compare
        // derives the proposals from what is in the folder.
        window = WGestionScripts::instance();
        for (const cvxScriptProposal& proposal : cvxScriptCatalogue::Compare(catalogue, folder))
            window->AddProposal(proposal);
    }

    // Flattens the list to one text: tick, action, name, installed version, offered version, as in
    // "x Update A 1.0.0 1.0.1". A dash stands for an empty tick.
    QString rows() const
    {
        QStringList out;
        for (int i = 0; i < window->LBListeScripts->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window->LBListeScripts->topLevelItem(i);
            out.append(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(row->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"))
                           .arg(row->text(1), row->text(2), row->text(3), row->text(4)));
        }
        return out.join(QStringLiteral("; "));
    }

    // Presses Update and waits until the button reads Close or the state line shows a stop.
    void run(const char* until)
    {
        // Shown first, so that the click reaches a visible button. The argument is only the start
        // of the expected status text, which lets "Error " match whatever code follows.
        window->show();
        QTest::mouseClick(window->PBOK, Qt::LeftButton);
        EXPECT_TRUE(cvxTest::waitFor([&] { return window->STEtat->text().startsWith(QLatin1String(until)); }))
            << window->STEtat->text().toStdString();
    }

    HttpFixtureServer server;
    QString folder;
    // Becomes null by itself when the window is destroyed, which TearDown and the isNull check
    // rely on.
    QPointer<WGestionScripts> window;
};

} // namespace

// Runs twice, with A installed as active and then as inactive, since an update must go back to the
// folder the script was in.
TEST_F(ScriptsManager, UpdateRemovesTheTickedAndInstallsTheDownloadsInTheirFolders)
{
    for (const bool aInactive : {false, true}) {
        SCOPED_TRACE(aInactive ? "A inactive" : "A active");
        // Removes what the previous round installed; a leftover B would no longer be proposed as
        // an addition.
        QDir(path("Actifs")).removeRecursively();
        QDir(path("Inactifs")).removeRecursively();
        install(aInactive);
        // B is only in the catalogue and A is older than its entry, so both come ticked. C is only
        // on disk, and its removal starts unticked.
        EXPECT_EQ(rows().toStdString(), "x Add B - 1.0.0; x Update A 1.0.0 1.0.1; - Remove C 2.0.0 -");
        QTreeWidgetItem* c = window->LBListeScripts->topLevelItem(2);
        c->setCheckState(0, Qt::Checked);
        // C reads Remove with or without the tick, whereas B changes to "Do nothing" when unticked
        // and back to Add.
        EXPECT_EQ(c->text(1), QStringLiteral("Remove"));
        QTreeWidgetItem* b = window->LBListeScripts->topLevelItem(0);
        b->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(b->text(1), QStringLiteral("Do nothing"));
        b->setCheckState(0, Qt::Checked);
        EXPECT_EQ(b->text(1), QStringLiteral("Add"));
        if (!aInactive) {
            cvxTest::grabToPng(window, QStringLiteral("WGestionScripts-list"));
            cvxTest::grabDarkToPng(window, QStringLiteral("WGestionScripts-list-dark"));
        }

        // The server lives through both rounds, so its log must be emptied for the count of two to
        // hold.
        server.clearRequests();
        server.on("GET", QStringLiteral("/logiciel/scripts/B.XML"), HttpReply::ok(script("1.0.0"), "text/xml"));
        server.on("GET", QStringLiteral("/logiciel/scripts/A.XML"), HttpReply::ok(script("1.0.1"), "text/xml"));
        run("Process completed");
        // Two downloads for B and A, one removal for C, which was ticked above.
        EXPECT_EQ(window->STEtat->text(),
                  QStringLiteral("Process completed. 2 script(s) downloaded - 1 script(s) removed"));
        EXPECT_EQ(window->PBAnnulerFermer->text(), QStringLiteral("Close"));
        // C causes no request, and the downloads follow the order of the rows.
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests()[0].path, "/logiciel/scripts/B.XML");
        EXPECT_EQ(server.requests()[1].path, "/logiciel/scripts/A.XML");
        for (const cvxTest::HttpRequest& request : server.requests())
            EXPECT_TRUE(request.header("Referer").isEmpty());
        EXPECT_EQ(cvxTest::readFile(path("Actifs/B.XML")), script("1.0.0"));
        // The new A replaces the old one in its own folder, with no second copy in the other; B,
        // which was not installed, goes to Actifs.
        EXPECT_EQ(cvxTest::readFile(path(aInactive ? "Inactifs/A.XML" : "Actifs/A.XML")), script("1.0.1"));
        EXPECT_FALSE(QFile::exists(path(aInactive ? "Actifs/A.XML" : "Inactifs/A.XML")));
        EXPECT_FALSE(QFile::exists(path("Inactifs/C.XML")));
        if (!aInactive) {
            cvxTest::grabToPng(window, QStringLiteral("WGestionScripts-done"));
            cvxTest::grabDarkToPng(window, QStringLiteral("WGestionScripts-done-dark"));
        }
        // Now labelled Close, the button ends the window, but the object disappears only when the
        // deferred delete is processed.
        window->PBAnnulerFermer->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

// B is downloaded first and succeeds, then A fails in one of seven ways. B must still be absent
// afterwards, so files may be installed only once the downloads have succeeded.
TEST_F(ScriptsManager, AFailureInTheMiddleInstallsNothing)
{
    const struct
    {
        const char* name;
        HttpReply reply;
        // Compared as a prefix: where the code after "Error " is not fixed, the text stops there.
        const char* message;
    } failures[] = {
        {"404", HttpReply{404, {}, "none", 0, {}}, "File not found"},
        {"500", HttpReply{500, {}, script("1.0.1"), 0, {}}, "Error 500"},
        {"cut-off body", HttpReply{200, {}, script("1.0.1"), 0, HttpReply::Fault::TruncatedBody}, "Error "},
        {"closed connection", HttpReply{200, {}, {}, 0, HttpReply::Fault::CloseWithoutAnswer}, "Error "},
        {"HTML page", HttpReply::ok("<html><body>Hi<br></body>", "text/html"), "Error -1"},
        {"XML, not a script", HttpReply::ok("<?xml version=\"1.0\"?><page>x</page>", "text/xml"), "Error -1"},
        {"past the time-out", HttpReply{200, {}, script("1.0.1"), 3000, {}}, "Error "},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        QDir(path("Actifs")).removeRecursively();
        QDir(path("Inactifs")).removeRecursively();
        install(false);
        // Set on the window that install has just created. With 500 here, the reply delayed by
        // 3000 comes too late. The 500 status case carries a valid script, so the status has to
        // count, not just the body.
        window->HTTPSocketFichier->setTimeout(500);
        server.on("GET", QStringLiteral("/logiciel/scripts/B.XML"), HttpReply::ok(script("1.0.0"), "text/xml"));
        server.on("GET", QStringLiteral("/logiciel/scripts/A.XML"), failure.reply);
        run(failure.message);
        EXPECT_TRUE(window->STEtat->text().startsWith(QLatin1String(failure.message)))
            << window->STEtat->text().toStdString();
        // After a failure the button still reads Cancel: the first click only changes the status
        // text, the second closes the window.
        EXPECT_EQ(window->PBAnnulerFermer->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(cvxTest::readFile(path("Actifs/A.XML")), script("1.0.0"));
        EXPECT_FALSE(QFile::exists(path("Actifs/B.XML")));
        // C was not ticked in this test, so its file stays.
        EXPECT_EQ(cvxTest::readFile(path("Inactifs/C.XML")), script("2.0.0"));
        window->PBAnnulerFermer->click();
        EXPECT_EQ(window->STEtat->text(), QStringLiteral("Process cancelled by user"));
        window->PBAnnulerFermer->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Covers cancelling while an answer is outstanding, then calls the address and file name helpers
// directly, without the window.
TEST_F(ScriptsManager, CancelDuringADelayAndNamesThatNeedEncodingOrAreRefused)
{
    install(false);
    server.on("GET", QStringLiteral("/logiciel/scripts/B.XML"), HttpReply{200, {}, script("1.0.0"), 1500, {}});
    window->show();
    QTest::mouseClick(window->PBOK, Qt::LeftButton);
    // Waits until the request has arrived, so that the click interrupts a running download and not
    // one still to be started.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(window->STEtat->text(), QStringLiteral("Downloading B.XML (1/3)"));
    window->PBAnnulerFermer->click();
    EXPECT_EQ(window->STEtat->text(), QStringLiteral("Process cancelled by user"));
    // Once the connection is closed, the late answer can never be read.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    EXPECT_FALSE(QFile::exists(path("Actifs/B.XML")));
    EXPECT_EQ(cvxTest::readFile(path("Actifs/A.XML")), script("1.0.0"));

    // Only used to build addresses; nothing is sent there. An unencoded # would begin the fragment
    // and cut the name short, so it must become %23.
    const QString base = QStringLiteral("http://127.0.0.1:8080");
    EXPECT_EQ(cvxScriptUpdateRun::ScriptUrl(base, QStringLiteral("My script.XML")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/logiciel/scripts/My%20script.XML"));
    EXPECT_EQ(cvxScriptUpdateRun::ScriptUrl(base, QStringLiteral("A#1.XML")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/logiciel/scripts/A%231.XML"));
    // A script name becomes part of a file path, so names with a slash, a backslash or ".." are
    // refused.
    for (const char* name : {"../A", "sub/A", "sub\\A", "..", ""})
        EXPECT_FALSE(cvxScriptUpdateRun::IsPlainName(QString::fromLatin1(name))) << name;
    ASSERT_TRUE(cvxTest::writeFile(path("Actifs/X.XML"), script("1.0.0")));
    // Seen from Actifs or Inactifs, the first name would lead to the X.XML just written; it is
    // refused and the file stays. The second has no file. Neither counts as removed.
    EXPECT_EQ(cvxScriptUpdateRun::Remove(folder, {QStringLiteral("../Actifs/X"), QStringLiteral("Nowhere")}), 0);
    EXPECT_TRUE(QFile::exists(path("Actifs/X.XML")));
}

TEST_F(ScriptsManager, NamesWithABlankOrAHashReachTheServerAsOneSegment)
{
    // Nothing is installed, so both catalogue entries become additions and are ticked from the
    // start.
    QDir().mkpath(path("Actifs"));
    const QString catalogue = cvxTest::tempPath(QStringLiteral("cinovaxel_scripts.xml"));
    cvxTest::writeFile(catalogue, "<?xml version=\"1.0\"?><c><script><nom>My script</nom><version>1.0.0</version>"
                                  "</script><script><nom>A#1</nom><version>1.0.0</version></script></c>");
    window = WGestionScripts::instance();
    for (const cvxScriptProposal& proposal : cvxScriptCatalogue::Compare(catalogue, folder))
        window->AddProposal(proposal);
    // Registered in encoded form, the way the names travel. The two bodies differ in version, so a
    // mix-up between the files would show.
    server.on("GET", QStringLiteral("/logiciel/scripts/A%231.XML"), HttpReply::ok(script("1.0.0"), "text/xml"));
    server.on("GET", QStringLiteral("/logiciel/scripts/My%20script.XML"), HttpReply::ok(script("1.0.1"), "text/xml"));
    run("Process completed");
    ASSERT_EQ(server.requests().size(), 2);
    // A#1 is requested first although the catalogue lists it second: the order of the rows
    // decides, not that of the catalogue.
    EXPECT_EQ(server.requests()[0].path, "/logiciel/scripts/A%231.XML");
    EXPECT_EQ(server.requests()[1].path, "/logiciel/scripts/My%20script.XML");
    // On disk the names are back in plain form, with the # and the blank.
    EXPECT_EQ(cvxTest::readFile(path("Actifs/A#1.XML")), script("1.0.0"));
    EXPECT_EQ(cvxTest::readFile(path("Actifs/My script.XML")), script("1.0.1"));
}
