#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxMenuAnswer.h"
#include "cvxOwnMariaDb.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

namespace {

// The main window over a profile on a MariaDB server of the test's own, which it restarts while
// the program is idle: "Film 1" lent to Zoé, "Film 2" rated 7, "Film 3".
class ServerRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
        const QString failed = server.startWith(kBase);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        ASSERT_TRUE(server.sql(QStringLiteral("UPDATE p_films SET Note = 7 WHERE ID = 2;"), kBase));
        ASSERT_TRUE(
            MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxTest::profileTable(server.profile(kBase))));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(server.profile(kBase).Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        Commun::currentDB = &db;
        Commun::gPreferencesIncorrectes = false;

        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        LBLibrarie(window)->selectRow(1);
        window->LBListeMiseAJour(*window->LibrarieSearch(1));
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 3);
    }

    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
    }

    inline static const QString kBase = QStringLiteral("menu_restart");
    cvxTest::OwnMariaDb server;
    cvxDatabase db;
    Window1* window = nullptr;
};

} // namespace

// The first right click after the server restarted reads what the menu needs on a new connection,
// and tells nothing: the lend submenu names the borrower, the rating of one film is ticked.
TEST_F(ServerRestart, TheListsMenuReadsAgainOnceAndTellsNothing)
{
    const struct
    {
        int first;
        int count;
        const char* rating; // the rating submenu as it shows, a ticked entry starred
    } cases[] = {
        {1, 1, "0 1 2 3 4 5 6 *7 8 9 10"},
        {1, 2, "0 1 2 3 4 5 6 7 8 9 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count);
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        const QAbstractItemModel* model = LBListe(window)->model();
        selection->select(QItemSelection(model->index(c.first, 0), model->index(c.first + c.count - 1, 0)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(server.stop());
        ASSERT_TRUE(server.startAgain());

        QStringList told;
        const cvxTest::ShowWatch watch([&told](QWidget* shown) {
            if (shown->objectName() == u"WMessageErreur") {
                told << MErreurs::ErreurDetail;
                QTimer::singleShot(0, shown, [shown] { static_cast<QDialog*>(shown)->accept(); });
            } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                told << box->text();
                QTimer::singleShot(0, box, &QDialog::accept);
            }
        });
        QString lend;
        QString rating;
        const QString outline = cvxTest::answerMenu(
            [this] {
                QWidget* rows = LBListe(window)->viewport();
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
                QApplication::sendEvent(rows, &event);
            },
            [&](const QAction* action) {
                if (action->menu() && action->text() == u"Lend today to")
                    lend = cvxTest::menuStructure(*action->menu());
                if (action->menu() && action->text() == u"Rate movie(s)")
                    rating = cvxTest::menuStructure(*action->menu());
                return false;
            });
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(lend, QStringLiteral("Zoé")) << outline.toStdString();
        EXPECT_EQ(rating, QString::fromUtf8(c.rating)) << outline.toStdString();
    }
}
