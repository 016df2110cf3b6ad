#include "MErreurs.h"
#include "MPref2Catalogue.h"
#include "PrefsTestSupport.h"
#include "WPrefs3.h"
#include "cvxFakeAppServices.h"
#include "cvxMariaDbServer.h"
#include "cvxPorts.h"
#include "wProfil.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QUuid>

using namespace cvxPrefsTest;
using cvxTest::MariaDb;

namespace {

struct Fenetres
{
    QList<qint64> codes;
    QStringList titres, alertes;
    QString nouveau; // name typed in the new-profile dialog
    Modals modals{[this](QWidget* modal) {
        if (auto* d = qobject_cast<wProfil*>(modal)) {
            d->EFNomModele->setText(nouveau);
            d->RBMySQL->setChecked(true);
            QTimer::singleShot(0, d->PBEnregistrer, &QPushButton::click);
            return;
        }
        if (modal->objectName() == u"WMessageErreur") {
            codes << MErreurs::ErreurCode;
            titres << MErreurs::ErreurTitre;
        } else if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
            alertes << boite->text();
        }
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(0);
    }};
};

// A SQLite default profile, so the window opens without a server.
void ouvrirSurFichier()
{
    initPrefs();
    creerProfil(QStringLiteral("Base"));
    MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Base"));
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur)) << erreur.message.toStdString();
}

void remplir(WPrefs3& w, const QString& base, const QString& port, const QString& utilisateur,
             const QString& motDePasse)
{
    w.EFDBHote()->setText(MariaDb::host());
    w.EFDBPort()->setText(port);
    w.EFDBDatabaseName()->setText(base);
    w.EFDBUserName()->setText(utilisateur);
    w.EFDBPassword()->setText(motDePasse);
    w.EFDBPrefix()->setText(QStringLiteral("cvx_"));
}

QString existe(const QString& base)
{
    const MariaDb::Result r =
        MariaDb::sql(QStringLiteral("SHOW DATABASES LIKE '%1'").arg(base), {}, MariaDb::Login::Root);
    return QString::fromUtf8(r.output).trimmed();
}

} // namespace

TEST(WPrefs3ProfilsMySQL, RefusedConnectionsAreRedAndCreateNothing)
{
    CVX_REQUIRE_MARIADB();
    ouvrirSurFichier();
    const QString absente = QStringLiteral("cvx_absente_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    struct Case
    {
        const char* name;
        QString port;
        QString motDePasse;
        QString message; // the start of the red text
        bool connecte;   // whether the creation reached the server (error window) or not
    };
    const cvxTest::RefusingPort ferme;
    ASSERT_NE(ferme.port(), 0);
    const Case cases[] = {
        {"wrong password", QString::number(MariaDb::port()), QStringLiteral("not-the-password"),
         QStringLiteral("Access denied"), true},
        {"closed port", QString::number(ferme.port()), MariaDb::password(), QStringLiteral("Can't connect"), true},
        {"not a port", QStringLiteral("abc"), MariaDb::password(),
         QStringLiteral("The MySQL port should be between 1 and 65535"), false},
        {"port 0", QStringLiteral("0"), MariaDb::password(),
         QStringLiteral("The MySQL port should be between 1 and 65535"), false},
    };
    Fenetres fenetres;
    WPrefs3 w(0);
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fenetres.titres.clear();
        remplir(w, absente, c.port, MariaDb::user(), c.motDePasse);
        w.PBTesterConnexion()->click();
        EXPECT_TRUE(w.cvxRoundedMessageError()->Text().contains(c.message))
            << w.cvxRoundedMessageError()->Text().toStdString();
        EXPECT_EQ(w.cvxRoundedMessageError()->LightModeTextColor(), QColor(200, 0, 0));
        EXPECT_EQ(w.cvxRoundedMessageError()->DarkModeTextColor(), QColor(200, 0, 0));
        w.cvxRoundedMessageError()->setText({});
        w.PBCreerTables()->click();
        // A refused port is told in the same place, before any connection.
        EXPECT_EQ(w.cvxRoundedMessageError()->Text().contains(c.message), !c.connecte)
            << w.cvxRoundedMessageError()->Text().toStdString();
        EXPECT_EQ(fenetres.titres.size(), c.connecte ? 1 : 0);
        if (c.connecte && !fenetres.titres.isEmpty()) {
            EXPECT_EQ(fenetres.titres.first().toStdString(), "SQL error");
        }
        EXPECT_TRUE(existe(absente).isEmpty()) << "nothing created";
    }
    EXPECT_TRUE(fenetres.alertes.isEmpty()) << fenetres.alertes.join(u'\n').toStdString();

    remplir(w, absente, QString::number(MariaDb::port()), MariaDb::user(), MariaDb::password());
    (void)MariaDb::sql(QStringLiteral("CREATE DATABASE `%1`").arg(absente), {}, MariaDb::Login::Root);
    (void)MariaDb::sql(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(absente, MariaDb::user()), {},
                       MariaDb::Login::Root);
    w.PBTesterConnexion()->click();
    EXPECT_EQ(w.cvxRoundedMessageError()->Text().toStdString(), "Connection OK");
    EXPECT_EQ(w.cvxRoundedMessageError()->LightModeTextColor(), QColor(0, 150, 0));
    EXPECT_EQ(w.cvxRoundedMessageError()->DarkModeTextColor(), QColor(0, 150, 0));
    (void)MariaDb::sql(QStringLiteral("DROP DATABASE `%1`").arg(absente), {}, MariaDb::Login::Root);
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3ProfilsMySQL, CreatingTwiceListsTheTablesOnce)
{
    CVX_REQUIRE_MARIADB();
    ouvrirSurFichier();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefstwice"));
    ASSERT_FALSE(base.isEmpty());
    Fenetres fenetres;
    WPrefs3 w(0);
    w.show();
    remplir(w, base, QString::number(MariaDb::port()), MariaDb::user(), MariaDb::password());
    w.PBCreerTables()->click();
    w.PBCreerTables()->click();
    EXPECT_TRUE(fenetres.titres.isEmpty());
    const QString fait = QStringLiteral("Creation of database '%1' completed").arg(base);
    EXPECT_EQ(fenetres.alertes, QStringList({fait, fait}));
    const MariaDb::Result tables =
        MariaDb::sql(QStringLiteral("SELECT table_name, engine, table_collation FROM information_schema.tables "
                                    "WHERE table_schema = '%1' ORDER BY table_name")
                         .arg(base),
                     {}, MariaDb::Login::Root);
    ASSERT_TRUE(tables.ok) << tables.errors.toStdString();
    QStringList noms;
    for (const QStringList& ligne : tables.rows()) {
        noms << ligne.value(0);
        EXPECT_EQ(ligne.value(1).toStdString(), "InnoDB") << ligne.value(0).toStdString();
        EXPECT_TRUE(ligne.value(2).startsWith(QStringLiteral("utf8mb4"))) << ligne.value(2).toStdString();
    }
    EXPECT_EQ(noms.join(u',').toStdString(), "cvx_affiches,cvx_emprunteurs,cvx_films");
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3ProfilsMySQL, UserWithoutRightsGetsTheServersError)
{
    CVX_REQUIRE_MARIADB();
    ouvrirSurFichier();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefsrights"));
    const QString utilisateur = QStringLiteral("cvx_lecteur");
    const MariaDb::Result cree = MariaDb::sql(QStringLiteral("DROP USER IF EXISTS '%1'@'%'; "
                                                             "CREATE USER '%1'@'%' IDENTIFIED BY 'lecteur'; "
                                                             "GRANT SELECT ON `%2`.* TO '%1'@'%';")
                                                  .arg(utilisateur, base),
                                              {}, MariaDb::Login::Root);
    ASSERT_TRUE(cree.ok) << cree.errors.toStdString();
    cvxTest::atTestEnd([utilisateur] {
        (void)MariaDb::sql(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(utilisateur), {}, MariaDb::Login::Root);
    });
    Fenetres fenetres;
    WPrefs3 w(0);
    w.show();
    remplir(w, base, QString::number(MariaDb::port()), utilisateur, QStringLiteral("lecteur"));
    w.PBTesterConnexion()->click();
    EXPECT_EQ(w.cvxRoundedMessageError()->Text().toStdString(), "Connection OK");
    w.PBCreerTables()->click();
    ASSERT_EQ(fenetres.titres.size(), 1);
    EXPECT_EQ(fenetres.titres.first().toStdString(), "SQL error");
    // 1142: a command denied to the user on a table, 1044: on a database.
    EXPECT_TRUE(fenetres.codes.first() == 1142 || fenetres.codes.first() == 1044) << fenetres.codes.first();
    const MariaDb::Result tables = MariaDb::sql(QStringLiteral("SHOW TABLES"), base);
    EXPECT_TRUE(tables.output.trimmed().isEmpty()) << tables.output.toStdString();
    QTest::keyClick(&w, Qt::Key_Escape);
}

// OK stores the new server profile and has it opened; it becomes the default once it has opened.
TEST(WPrefs3ProfilsMySQL, NewServerProfileIsStoredAndOpenedOnOk)
{
    CVX_REQUIRE_MARIADB();
    ouvrirSurFichier();
    const QString base = MariaDb::createDatabase(QStringLiteral("prefsnew"));
    Fenetres fenetres;
    fenetres.nouveau = QStringLiteral("Serveur");
    cvxTest::FakeAppServices app;
    {
        WPrefs3 w(0);
        w.show();
        w.PBAddProfile()->click();
        ASSERT_EQ(w.dernierProfil().toStdString(), "Serveur");
        EXPECT_TRUE(w.RBMySQL()->isChecked());
        EXPECT_EQ(w.PagePanel1()->currentIndex(), 0);
        remplir(w, base, QString::number(MariaDb::port()), MariaDb::user(), MariaDb::password());
        w.PBTesterConnexion()->click();
        EXPECT_EQ(w.cvxRoundedMessageError()->Text().toStdString(), "Connection OK");
        w.PBCreerTables()->click();
        w.PBOK()->click();
        ASSERT_FALSE(w.isVisible()) << fenetres.titres.join(u'\n').toStdString();
    }
    EXPECT_EQ(app.profilesApplied, QStringList{QStringLiteral("Serveur")});
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")).toStdString(), "Base");
    const QString profil = QStringLiteral("//profil[nom='Serveur']/database/");
    EXPECT_EQ(xpath(fichierPrefs(), profil + QStringLiteral("type")).toStdString(), "MySQL");
    EXPECT_EQ(xpath(fichierPrefs(), profil + QStringLiteral("base")), base);
    EXPECT_EQ(xpath(fichierPrefs(), profil + QStringLiteral("filename")).toStdString(), "");
    EXPECT_FALSE(cvxTest::readFile(fichierPrefs()).contains(MariaDb::password().toUtf8()));
    const MariaDb::Result films = MariaDb::sql(QStringLiteral("SELECT count(*) FROM cvx_films"), base);
    ASSERT_TRUE(films.ok) << films.errors.toStdString();
    EXPECT_EQ(films.output.trimmed().toStdString(), "0");
}
