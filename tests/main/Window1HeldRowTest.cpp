#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WWaitUpdate.h"
#include "cvxPaintCount.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxMenuAnswer.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

namespace {

constexpr int kFilms = 30;

// The main window over a profile of thirty films on the run's MariaDB server, all of them listed.
class HeldRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
        ASSERT_TRUE(cvxTest::MariaDb::available()) << cvxTest::MariaDb::error().toStdString();
        profile = cvxTest::serverFilmDatabase(QStringLiteral("heldrows"), QStringLiteral("p_"));
        ASSERT_FALSE(profile.base.isEmpty());
        (void)cvxTest::serverOutput(
            profile, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "SELECT i, CONCAT('Film ', i), 'NON', 'NON', 'NON' FROM n;")
                         .arg(kFilms));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxTest::profileTable(profile)));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(profile.Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        Commun::currentDB = &db;
        Commun::gPreferencesIncorrectes = false;

        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        LBLibrarie(window)->selectRow(1);
        window->LBListeMiseAJour(*window->LibrarieSearch(1));
        ASSERT_EQ(LBListe(window)->model()->rowCount(), kFilms);
    }

    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
    }

    // The list's menu on its first row, answered with that entry.
    void fromTheMenu(const QString& entry)
    {
        (void)cvxTest::answerMenu(entry, [this] {
            QWidget* rows = LBListe(window)->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
            QApplication::sendEvent(rows, &event);
        });
    }

    cvxProfileDatabase profile;
    cvxDatabase db;
    Window1* window = nullptr;
};

} // namespace

// Another client holds every film's row in an open transaction while Mark as seen goes over the
// thirty: the wait window shows and paints, Stop is taken at once, the end is told in one box,
// and its counts are the server's.
TEST_F(HeldRows, MarkAsSeenWaitsPaintedAndTakesStop)
{
    // Let go before the test's end drops the database, which would wait for the rows.
    struct Holder
    {
        QSqlDatabase link;
        void release()
        {
            if (link.isOpen())
                link.rollback();
            link.close();
        }
        ~Holder() { release(); }
    } other{cvxTest::MariaDb::connect(profile.base, QStringLiteral("holder"))};
    ASSERT_TRUE(other.link.isOpen());
    ASSERT_TRUE(other.link.transaction());
    {
        QSqlQuery hold(other.link);
        ASSERT_TRUE(hold.exec(QStringLiteral("SELECT * FROM p_films FOR UPDATE")));
    }
    QItemSelectionModel* selection = LBListe(window)->selectionModel();
    const QAbstractItemModel* model = LBListe(window)->model();
    selection->select(QItemSelection(model->index(0, 0), model->index(kFilms - 1, 0)),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QElapsedTimer clock;
    clock.start();
    qint64 clicked = -1;
    int paints = 0;
    QString grabbed;
    QStringList told;
    QPointer<WWaitUpdate> wait;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (shown->objectName() == u"WMessageErreur") {
            told << MErreurs::ErreurDetail;
            QTimer::singleShot(0, shown, [shown] { static_cast<QDialog*>(shown)->accept(); });
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            told << box->text();
            QTimer::singleShot(0, box, &QDialog::accept);
        }
        auto* w = qobject_cast<WWaitUpdate*>(shown);
        if (!w || wait)
            return;
        wait = w;
        w->installEventFilter(new cvxTest::PaintCount(paints, w));
        // Runs only if the events are handled while the run waits for the rows.
        QTimer::singleShot(300, w, [&, w] {
            grabbed = cvxTest::grabToPng(w, QStringLiteral("held-rows-wait-window"));
            clicked = clock.elapsed();
            QTest::mouseClick(w->PBArreter, Qt::LeftButton);
        });
    });
    fromTheMenu(QStringLiteral("Mark as seen"));
    const qint64 ended = clock.elapsed();
    other.release();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    ASSERT_GE(clicked, 0) << "Stop was never pressed: the wait window showed no turn";
    EXPECT_GT(paints, 0);
    EXPECT_FALSE(grabbed.isEmpty());
    // Pressed while the first row's wait was still on (the answer timeout less two seconds), and
    // taken there.
    EXPECT_LT(clicked, (cvxDatabase::kUserWaits - 2) * 1000 / 2) << clicked;
    EXPECT_LT(ended - clicked, 1000) << clicked << " " << ended;
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    const int seen = cvxTest::serverOutput(profile, QStringLiteral("SELECT count(*) FROM p_films WHERE FilmVu = 'OUI';"))
                         .toInt();
    EXPECT_TRUE(told.first().contains(QStringLiteral("%1 movie(s) not updated").arg(kFilms - seen)))
        << told.first().toStdString() << " " << seen;
}
