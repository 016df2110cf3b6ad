#include "cvxVersionCheck.h"
#include "cvxHttpFixtureServer.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxUpdateServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

TEST(VersionCheck, ReadsTheVersionFileAndKeepsNotesWhenALaterRequestFails)
{
    HttpFixtureServer server;
    const QString temp = cvxTest::tempPath(QStringLiteral("temp"));
    const QByteArray file = "<?xml version=\"1.0\"?><cinovaxel><versioncomplete>x</versioncomplete>"
                            "<version2>%1</version2><informations_html_en>&lt;p&gt;New&lt;/p&gt;</informations_html_en>"
                            "<informations_html_fr>&lt;p&gt;Nouveau&lt;/p&gt;</informations_html_fr></cinovaxel>";
    const QString remote = cvxVersionCheck::RemoteFileName(cvxUpdateServer::IsDevelopmentBuild());
    cvxTexts::addTranslation(QStringLiteral("de"), "Commun.kLangueInterface", QStringLiteral("Deutsch"));
    cvxTest::atTestEnd([] { cvxTexts::setInterfaceLanguage({}); });

    struct Step
    {
        const char* name;
        HttpReply reply;
        const char* language;
        cvxVersionCheck::Outcome outcome;
        QString disponible;
        const char* notes;
        bool affiche;
    };
    const QByteArray newer = QByteArray(file).replace("%1", "99.0.0");
    const QString running = cvxUpdateServer::ProgramShortVersion();
    const QByteArray same = QByteArray(file).replace("%1", running.toLatin1());
    const Step steps[] = {
        {"newer", HttpReply::ok(newer, "text/xml"), "en", cvxVersionCheck::Outcome::Newer, QStringLiteral("99.0.0"),
         "<p>New</p>", true},
        {"offline", HttpReply{200, {}, {}, 0, HttpReply::Fault::CloseWithoutAnswer}, "en",
         cvxVersionCheck::Outcome::Failed, QString(), "<p>New</p>", true},
        {"error page", HttpReply{503, {}, "<html>busy</html>", 0, {}}, "en", cvxVersionCheck::Outcome::Failed,
         QString(), "<p>New</p>", true},
        {"same, German", HttpReply::ok(same, "text/xml"), "de", cvxVersionCheck::Outcome::UpToDate, running,
         "<p>Nouveau</p>", false},
    };
    cvxVersionCheck check;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        cvxTexts::setInterfaceLanguage(QString::fromLatin1(s.language));
        server.clearRequests();
        server.on("GET", QLatin1Char('/') + remote, s.reply);
        QSignalSpy finished(&check, &cvxVersionCheck::finished);
        cvxUpdateServer::Settings settings;
        settings.address = server.baseUrl();
        settings.versionText = cvxUpdateServer::ProgramVersionText();
        check.start(settings, temp);
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(finished.first().first().value<cvxVersionCheck::Outcome>(), s.outcome);
        EXPECT_EQ(check.VersionDisponible, s.disponible);
        EXPECT_EQ(check.VersionInfoHTML, QString::fromLatin1(s.notes));
        EXPECT_EQ(check.VersionAffiche, s.affiche);
        // Qt asks once more when a connection closes without an answer.
        ASSERT_FALSE(server.requests().isEmpty());
        for (const cvxTest::HttpRequest& request : server.requests())
            EXPECT_EQ(request.target, QByteArray("/") + remote.toLatin1());
    }
    EXPECT_EQ(check.localFile(), temp + QStringLiteral("/cinovaxel_version.xml"));
}
