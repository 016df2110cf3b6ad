#include "MErreurs.h"
#include "MPref2Catalogue.h"
#include "PrefsTestSupport.h"
#include "WPrefs3.h"
#include "cvxFakeAppServices.h"
#include "cvxMariaDbServer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTcpServer>
#include <QTest>

using namespace cvxPrefsTest;
using cvxTest::MariaDb;

namespace {

// A MySQL default profile "Serveur" on the test run's server.
void profilMySQL(const QString& base, const QString& motDePasse, const QString& hote = MariaDb::host(),
                 int port = MariaDb::port())
{
    creerProfil(QStringLiteral("Serveur"));
    const QString nom = QStringLiteral("Serveur");
    const auto set = [&nom](const char* cle, const QVariant& valeur) {
        MPref2::PreferencesSetProfilValue(QLatin1String(cle), valeur, nom);
    };
    set("database/type", QStringLiteral("MySQL"));
    set("database/host", hote);
    set("database/port", port);
    set("database/base", base);
    set("database/user", MariaDb::user());
    set("database/password", motDePasse);
    set("database/prefix", QStringLiteral("cvx_"));
    MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), nom);
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur)) << erreur.message.toStdString();
}

struct Erreurs
{
    QStringList titres;
    QStringList details;
    QStringList alertes;
    Modals modals{[this](QWidget* modal) {
        if (modal->objectName() == u"WMessageErreur") {
            titres << MErreurs::ErreurTitre;
            details << MErreurs::ErreurDetail;
        } else if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
            alertes << boite->text();
        }
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(0);
    }};
};

} // namespace

TEST(WPrefs3MySQL, TestConnectionSaysOkOrTheServersMessage)
{
    CVX_REQUIRE_MARIADB();
    initPrefs();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefs"));
    ASSERT_FALSE(base.isEmpty());
    profilMySQL(base, MariaDb::password());
    WPrefs3 w(0);
    w.show();
    ASSERT_TRUE(w.RBMySQL()->isChecked());
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 0);
    EXPECT_EQ(w.EFDBPassword()->text(), MariaDb::password());
    w.PBTesterConnexion()->click();
    EXPECT_EQ(w.cvxRoundedMessageError()->Text().toStdString(), "Connection OK");
    EXPECT_EQ(w.cvxRoundedMessageError()->LightModeTextColor(), QColor(0, 150, 0));

    w.EFDBPassword()->setText(QStringLiteral("not-the-password"));
    w.PBTesterConnexion()->click();
    EXPECT_TRUE(w.cvxRoundedMessageError()->Text().contains(QStringLiteral("Access denied")))
        << w.cvxRoundedMessageError()->Text().toStdString();
    EXPECT_EQ(w.cvxRoundedMessageError()->LightModeTextColor(), QColor(200, 0, 0));
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3MySQL, CreateTablesMakesThemOnTheServer)
{
    CVX_REQUIRE_MARIADB();
    initPrefs();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefscreate"));
    ASSERT_FALSE(base.isEmpty());
    profilMySQL(base, MariaDb::password());
    Erreurs erreurs;
    WPrefs3 w(0);
    w.show();
    w.PBCreerTables()->click();
    EXPECT_TRUE(erreurs.titres.isEmpty()) << erreurs.details.join(u'\n').toStdString();
    ASSERT_EQ(erreurs.alertes.size(), 1);
    EXPECT_EQ(erreurs.alertes.first(), QStringLiteral("Creation of database '%1' completed").arg(base));
    const MariaDb::Result tables = MariaDb::sql(QStringLiteral("SHOW TABLES LIKE 'cvx_%'"), base);
    ASSERT_TRUE(tables.ok) << tables.errors.toStdString();
    EXPECT_TRUE(tables.output.contains("cvx_films")) << tables.output.toStdString();
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3MySQL, RefusedLoginKeepsTheWindowOpenAndTheFileAsItWas)
{
    CVX_REQUIRE_MARIADB();
    initPrefs();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefsrefus"));
    profilMySQL(base, QStringLiteral("wrong-password"));
    const QByteArray avant = cvxTest::readFile(fichierPrefs());
    cvxTest::FakeAppServices app;
    Erreurs erreurs;
    WPrefs3 w(0);
    w.show();
    w.EFSupport()->setText(QStringLiteral("VHS"));
    w.PBOK()->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(app.applied.isEmpty());
    ASSERT_EQ(erreurs.titres.size(), 1);
    EXPECT_EQ(erreurs.titres.first().toStdString(), "You must correct these errors to continue.");
    EXPECT_TRUE(erreurs.details.first().contains(QStringLiteral("Access denied")))
        << erreurs.details.first().toStdString();
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
}

TEST(WPrefs3MySQL, HostChangedSurvivesOkAndReopeningPasswordNeverInClear)
{
    CVX_REQUIRE_MARIADB();
    initPrefs();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefshote"));
    // Stored with a name for the host; the user types the address.
    profilMySQL(base, MariaDb::password(), QStringLiteral("localhost"));
    Erreurs erreurs;
    {
        WPrefs3 w(0);
        w.show();
        EXPECT_EQ(w.EFDBHote()->text().toStdString(), "localhost");
        w.EFDBHote()->setText(MariaDb::host());
        w.PBOK()->click();
        EXPECT_FALSE(w.isVisible()) << erreurs.details.join(u'\n').toStdString();
    }
    const QString profil = QStringLiteral("//profil[nom='Serveur']/database/");
    EXPECT_EQ(xpath(fichierPrefs(), profil + QStringLiteral("host")), MariaDb::host());
    EXPECT_EQ(xpath(fichierPrefs(), profil + QStringLiteral("type")).toStdString(), "MySQL");
    EXPECT_EQ(xpath(fichierPrefs(), profil + QStringLiteral("port")), QString::number(MariaDb::port()));
    const QString stocke = xpath(fichierPrefs(), profil + QStringLiteral("password"));
    EXPECT_FALSE(stocke.isEmpty());
    EXPECT_NE(stocke, MariaDb::password());
    EXPECT_FALSE(cvxTest::readFile(fichierPrefs()).contains(MariaDb::password().toUtf8()));

    WPrefs3 w(0);
    w.show();
    EXPECT_EQ(w.EFDBHote()->text(), MariaDb::host());
    EXPECT_EQ(w.EFDBPassword()->text(), MariaDb::password());
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3MySQL, LoginTryGivesUpOnAServerThatNeverAnswers)
{
    initPrefs();
    QTcpServer silencieux;
    ASSERT_TRUE(silencieux.listen(QHostAddress::LocalHost));
    profilMySQL(QStringLiteral("films"), QStringLiteral("x"), QStringLiteral("127.0.0.1"), silencieux.serverPort());
    const QByteArray avant = cvxTest::readFile(fichierPrefs());
    Erreurs erreurs;
    WPrefs3 w(0);
    w.show();
    QElapsedTimer chrono;
    chrono.start();
    w.PBOK()->click();
    EXPECT_LT(chrono.elapsed(), 60'000);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(erreurs.titres.size(), 1);
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
}
