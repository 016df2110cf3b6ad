#include "WAffiche.h"
#include "WEdition.h"

#include "CommunGlobals.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxPicture.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// A click on either poster of the edit window shows the poster at full size under the typed title.
TEST(EditionAffiche, APosterClickShowsItAtFullSize)
{
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
    ASSERT_EQ(dbError.code, 0);
    cvxTest::sqliteShell(
        file,
        QStringLiteral(
            "INSERT INTO films (ID, TitreVF, PretEnCours, Sortie, FilmVu) VALUES (1, 'Alien', 'NON', 'NON', 'NON');"));
    cvxSettingsTable table;
    table.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    table.insert(QStringLiteral("database/filename"), file);
    table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), table));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    cvxDBRecord film = db.ReadID(1, true);
    film.Affiche = QImage(200, 300, QImage::Format_RGB32);
    film.Affiche.fill(Qt::darkRed);
    db.UpdateRecord(film);
    ASSERT_EQ(db.errorCode(), 0);
    Commun::currentDB = &db;

    QStringList vus;
    QTimer::singleShot(0, [&vus] {
        auto* edition = qobject_cast<WEdition*>(QApplication::activeModalWidget());
        ASSERT_NE(edition, nullptr);
        edition->EFTitreVF->setText(QStringLiteral("Alien, le huitième passager"));
        for (QWidget* poster :
             {static_cast<QWidget*>(edition->CAfficheEdition), static_cast<QWidget*>(edition->CAffiche)}) {
            QTimer::singleShot(0, [&vus] {
                auto* viewer = qobject_cast<WAffiche*>(QApplication::activeModalWidget());
                ASSERT_NE(viewer, nullptr);
                vus << viewer->windowTitle() + QStringLiteral(" %1x%2 %3x%4")
                                                   .arg(viewer->image.width())
                                                   .arg(viewer->image.height())
                                                   .arg(viewer->width())
                                                   .arg(viewer->height());
                viewer->PushButton1->click();
            });
            // Bring the poster's tab to the front, as the user would.
            for (QWidget* w = poster; w->parentWidget(); w = w->parentWidget())
                if (auto* pile = qobject_cast<QStackedWidget*>(w->parentWidget()))
                    pile->setCurrentWidget(w);
            ASSERT_TRUE(poster->isVisible());
            QTest::mouseClick(poster, Qt::LeftButton, {}, QPoint(5, 5));
        }
        edition->PBAnnuler->click();
    });
    WEdition::EditerFilm(QStringLiteral("Modifier"), QStringLiteral("1"), nullptr);
    EXPECT_EQ(vus, (QStringList{QStringLiteral("Alien, le huitième passager 200x300 216x351"),
                                QStringLiteral("Alien, le huitième passager 200x300 216x351")}));
    Commun::currentDB = nullptr;
    MPref2::PreferencesRemoveProfilTable(QStringLiteral("Films"));
}
