#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WEmprunts.h"
#include "WSortirFilm.h"
#include "Window1.h"
#include "cvxButton.h"
#include "cvxDatabase.h"
#include "cvxFilmsModel.h"
#include "cvxMySqlRelay.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Start.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cvxWindow1Parts;
using Relay = cvxTest::MySqlRelay;

namespace {

// The main window over a server profile of four films "Alpha"… "Delta" (IDs 1 to 4, lent on
// 1 to 4 January), reached through a relay that can lose a commit or its answer; the open
// database and every connection the windows make go through it.
class MainWindowOverARelay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CVX_REQUIRE_MARIADB();
        ASSERT_NO_FATAL_FAILURE(startSettings());
        server = cvxTest::serverFilmDatabase(QStringLiteral("lostanswer"), QStringLiteral("p_"));
        ASSERT_FALSE(server.base.isEmpty());
        relay = std::make_unique<Relay>(quint16(server.port));
        ASSERT_NE(relay->port(), 0);
        cvxProfileDatabase relayed = server;
        relayed.port = relay->port();
        cvxSettingsTable table = cvxTest::profileTable(relayed);
        table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
        table.insert(QStringLiteral("preferences_generales/confirmer_suppression"), false);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), table));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(relayed.Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        openAsCurrent(db);

        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        chooseQuickSearchField(window, QStringLiteral("TitreVF"));
        LBLibrarie(window)->selectRow(1);
    }

    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
    }

    // The four films again, every one lent, and the list filled from them.
    void seed()
    {
        (void)onServer("DELETE FROM p_emprunteurs; DELETE FROM p_films; "
                       "INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                       "(1, 'Alpha', 'NON', 'OUI', 'NON'), (2, 'Bravo', 'NON', 'OUI', 'NON'), "
                       "(3, 'Charlie', 'NON', 'OUI', 'NON'), (4, 'Delta', 'NON', 'OUI', 'NON'); "
                       "INSERT INTO p_emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) "
                       "SELECT ID, 'Ann', DATE_ADD('2023-12-31', INTERVAL ID DAY), '0000-00-00' FROM p_films;");
        window->LBListeMiseAJour(*window->LibrarieSearch(1));
        window->MaJCompteurs();
        ASSERT_EQ(listed(), QStringLiteral("1:OUI,2:OUI,3:OUI,4:OUI"));
    }

    [[nodiscard]] QString onServer(const char* sql) const { return cvxTest::serverOutput(server, QLatin1String(sql)); }

    // "ID:lent" of the list's rows, by ID, lent as the row's state dot shows it.
    [[nodiscard]] QString listed() const
    {
        QMap<qint64, QString> rows;
        const cvxFilmsModel* model = LBListe(window)->Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const cvxFilmListRow::State s = model->RowState(row);
            const bool lent = s == cvxFilmListRow::State::LentSeen || s == cvxFilmListRow::State::LentNotSeen;
            rows.insert(model->index(row, 0).data(Qt::UserRole).toLongLong(), QLatin1String(lent ? "OUI" : "NON"));
        }
        QStringList out;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out << QString::number(it.key()) + u':' + it.value();
        return out.join(u',');
    }

    void selectFirst(int count)
    {
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        selection->clearSelection();
        const QAbstractItemModel* model = LBListe(window)->model();
        selection->select(QItemSelection(model->index(0, 0), model->index(count - 1, 0)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Every window that tells something is closed, its text kept.
    [[nodiscard]] std::unique_ptr<cvxTest::ShowWatch> answerTold(QString& told) const
    {
        return std::make_unique<cvxTest::ShowWatch>([&told](QWidget* shown) {
            if (shown->objectName() == u"WMessageErreur") {
                told += MErreurs::ErreurDetail;
                QTimer::singleShot(0, shown, [shown] { static_cast<QDialog*>(shown)->accept(); });
            } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                told += box->text();
                QTimer::singleShot(0, box, &QDialog::accept);
            }
        });
    }

    // Once a modal window of that class shows, its steps, out of the timer's call.
    template <class W> void whenShown(QTimer& driver, const std::function<void(W*)>& steps)
    {
        QObject::connect(&driver, &QTimer::timeout, [&driver, steps] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            driver.stop();
            steps(w);
        });
        driver.start(20);
    }

    cvxProfileDatabase server;
    std::unique_ptr<Relay> relay;
    cvxDatabase db;
    Window1* window = nullptr;
};

// The cuts of the second film's commit: the server keeps the write and its answer is lost, or the
// commit never reaches it. Either way the program can't know, and the film is told as one that
// may have been done; what the server holds then decides what the window shows.
const struct
{
    const char* what;
    Relay::Cut cut;
} kCuts[] = {
    {"the server kept the write", Relay::Cut::LoseAnswer},
    {"the commit never reached the server", Relay::Cut::LoseCommit},
};

} // namespace

// The first three films deleted for good from the take-out window: the list keeps the rows of
// exactly the films the server's own client still finds.
TEST_F(MainWindowOverARelay, ADeleteForGoodWhoseAnswerWasLostListsTheFilmsTheServerHolds)
{
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.what);
        seed();
        selectFirst(3);
        QString told;
        const auto boxes = answerTold(told);
        QTimer driver;
        whenShown<WSortirFilm>(driver, [](WSortirFilm* w) {
            w->RBSupprimerDefinitivement->click();
            w->PBOK->click();
        });
        const int cuts = relay->cuts();
        relay->cutCommits(1, 1, c.cut);
        QTest::mouseClick(cvxButtonSupprimer(window), Qt::LeftButton);
        EXPECT_EQ(relay->cuts(), cuts + 1);

        const QString stored = onServer("SELECT group_concat(concat(ID, ':', PretEnCours) ORDER BY ID) FROM p_films;");
        EXPECT_EQ(stored, QLatin1String(c.cut == Relay::Cut::LoseAnswer ? "4:OUI" : "2:OUI,4:OUI"));
        EXPECT_EQ(listed(), stored);
        EXPECT_TRUE(told.contains(QStringLiteral("the change of \"Bravo\": it may have been done")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("1 movie(s) to check, left out of the selection: \"Bravo\"")))
            << told.toStdString();
        cvxTest::grabToPng(window, QStringLiteral("Window1-lost-delete-") + QString::number(int(&c - kCuts)));
    }
}

// The first three films returned in the loans window: the window's rows are the films the
// server's own client finds still lent, and the main list's rows show each film lent or back as
// stored.
TEST_F(MainWindowOverARelay, AReturnWhoseAnswerWasLostShowsTheLoansTheServerHolds)
{
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.what);
        seed();
        QString told;
        const auto boxes = answerTold(told);
        QStringList loansRows;
        const int cuts = relay->cuts();
        QTimer driver;
        whenShown<WEmprunts>(driver, [&](WEmprunts* loans) {
            for (int i = 0; i < 3; ++i)
                loans->LBemprunts->topLevelItem(i)->setCheckState(0, Qt::Checked);
            loans->EFDateRetour->setText(QStringLiteral("15/01/2024"));
            relay->cutCommits(1, 1, c.cut);
            QTest::mouseClick(loans->PBValider, Qt::LeftButton);
            for (int i = 0; i < loans->LBemprunts->topLevelItemCount(); ++i)
                loansRows << loans->LBemprunts->topLevelItem(i)->text(3);
            cvxTest::grabToPng(loans, QStringLiteral("WEmprunts-lost-") + QString::number(int(&c - kCuts)));
            loans->close();
        });
        QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
        EXPECT_EQ(relay->cuts(), cuts + 1);

        const QString stored = onServer("SELECT group_concat(concat(ID, ':', PretEnCours) ORDER BY ID) FROM p_films;");
        EXPECT_EQ(stored, QLatin1String(c.cut == Relay::Cut::LoseAnswer ? "1:NON,2:NON,3:NON,4:OUI"
                                                                        : "1:NON,2:OUI,3:NON,4:OUI"));
        EXPECT_EQ(loansRows.join(u','),
                  onServer("SELECT group_concat(TitreVF ORDER BY ID) FROM p_films WHERE PretEnCours = 'OUI';"));
        EXPECT_EQ(listed(), stored);
        EXPECT_TRUE(told.contains(QStringLiteral("the change of \"Bravo\": it may have been done")))
            << told.toStdString();
    }
}

// Every film returned, the list's row of one of them selected: the film whose answer was lost is
// told as one to check and left unticked, as the window leaves it, and no loan's days stay shown
// once the rows are gone, the list empty or not.
TEST_F(MainWindowOverARelay, AReturnWhoseAnswerWasLostLeavesNoDaysOfARowGone)
{
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.what);
        seed();
        QString told;
        const auto boxes = answerTold(told);
        QString daysBefore;
        QString daysAfter;
        QStringList ticked;
        QTimer driver;
        whenShown<WEmprunts>(driver, [&](WEmprunts* loans) {
            QTreeWidget* list = loans->LBemprunts;
            list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
            daysBefore = loans->STJoursEmprunts->text();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
            loans->EFDateRetour->setText(QStringLiteral("15/01/2024"));
            relay->cutCommits(1, 1, c.cut);
            QTest::mouseClick(loans->PBValider, Qt::LeftButton);
            daysAfter = loans->STJoursEmprunts->text();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
                    ticked << list->topLevelItem(i)->text(3);
            cvxTest::grabToPng(loans, QStringLiteral("WEmprunts-lost-all-") + QString::number(int(&c - kCuts)));
            loans->close();
        });
        QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
        EXPECT_TRUE(daysBefore.startsWith(QLatin1String("Lend since "))) << daysBefore.toStdString();
        EXPECT_EQ(daysAfter, QString());
        EXPECT_TRUE(ticked.isEmpty()) << ticked.join(u',').toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("1 movie(s) to check, left unticked: \"Bravo\"")))
            << told.toStdString();
        EXPECT_EQ(onServer("SELECT IFNULL(group_concat(TitreVF), '') FROM p_films WHERE PretEnCours = 'OUI';"),
                  QLatin1String(c.cut == Relay::Cut::LoseAnswer ? "" : "Bravo"));
    }
}
