#include "WMobile.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxPictureChecks.h"
#include "cvxPictureFaults.h"
#include "cvxPorts.h"
#include "cvxRunGuard.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTransfert.h"
#include "cvxWidgetGrab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <tuple>

namespace {

// Closes the message boxes that come up while the call runs, noting their texts.
QStringList answerBoxes(const std::function<void()>& call)
{
    QStringList seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->accept();
        } else if (modal && modal->objectName() == u"WMessageErreur") {
            seen << MErreurs::ErreurTitre + QLatin1Char('|') + MErreurs::ErreurDetail;
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    timer.start(20);
    call();
    return seen;
}

class MobileWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        base = cvxTest::tempPath(QStringLiteral("profil.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(base);
        ASSERT_EQ(dbError.code, 0);
        int exit = -1;
        cvxTest::sqliteShell(base,
                             QStringLiteral("INSERT INTO films (ID, TitreVF) VALUES (4, 'Les Enfants'), (9, 'Brazil'), "
                                            "(11, 'Le Jour');"),
                             &exit);
        ASSERT_EQ(exit, 0);
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        profile.insert(QStringLiteral("database/filename"), base);
        profile.insert(QStringLiteral("preferences_generales/articles_a_la_fin"), true);
        profile.insert(QStringLiteral("preferences_generales/articles_a_la_fin_mode"), qint64(2));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        mobile = MPref2::PreferencesGetMobileFolder() + QStringLiteral("/cinovaxel_mobile.data");
    }
    void TearDown() override
    {
        MPref2::PreferencesRemoveProfilTable(QStringLiteral("Films"));
        QApplication::setPalette(QPalette());
        gServeurActif = false;
    }

    // Runs the statements on the profile's file with the sqlite3 shell.
    void changeProfile(const QString& sql) const
    {
        int exit = -1;
        const QString out = cvxTest::sqliteShell(base, sql, &exit);
        ASSERT_EQ(exit, 0) << out.toStdString();
    }

    // Waits for the export to reach page 2.
    static bool exported(WMobile& w)
    {
        return QTest::qWaitFor([&] { return w.PagePanel1->currentIndex() == 1; }, 10'000);
    }

    QString base;
    QString mobile;
};

TEST_F(MobileWindow, ExportsTheSelectionThenServesIt)
{
    cvxMobileChoix choix;
    choix.selection = {11, 4};
    WMobile w(choix);
    w.show();
    // Set from the profile.
    EXPECT_TRUE(w.RBTitreArticleMode2->isChecked());
    EXPECT_EQ(w.RBExporterSelection->text(), QStringLiteral("Export selection - 2 movie(s)"));
    EXPECT_FALSE(w.STInfoCnxAdresse->isVisible());
    EXPECT_EQ(w.STEtat->text(), QStringLiteral("Server stopped"));

    QTest::mouseClick(w.RBExporterSelection, Qt::LeftButton, {}, QPoint(8, w.RBExporterSelection->height() / 2));
    EXPECT_TRUE(w.RBTitreArticleMode2->isChecked()); // another group
    EXPECT_FALSE(w.PBRecherche->isEnabled());
    QTest::keyClick(&w, Qt::Key_Return); // Next is the default button
    ASSERT_TRUE(exported(w));
    EXPECT_EQ(cvxTest::sqliteShell(mobile, QStringLiteral("SELECT ID || ':' || TitreVF FROM films ORDER BY ID;")),
              QStringLiteral("1:Jour (Le)\n2:Enfants (Les)\n"));

    const QString port = QString::number(cvxTest::freePort());
    w.EFPort->setText(port + QStringLiteral("abc"));
    QTest::mouseClick(w.PBDemarrer, Qt::LeftButton);
    // Else its error box comes next, which nobody answers.
    ASSERT_EQ(w.STEtat->text(), QStringLiteral("Server started"));
    EXPECT_EQ(w.STInfoCnxPort->text(), port);
    EXPECT_TRUE(w.STDetail->isVisible());
    EXPECT_FALSE(w.PBFermer->isEnabled());
    cvxTest::grabToPng(&w, QStringLiteral("WMobile_page2_running"));

    const QString copy = cvxTest::tempPath(QStringLiteral("copy.data"));
    const cvxTest::ProgramRun run =
        cvxTest::execute(QStringLiteral("curl"),
                         {QStringLiteral("-s"), QStringLiteral("-o"), copy,
                          QStringLiteral("http://127.0.0.1:%1/cinovaxel_mobile.data").arg(port)},
                         {}, cvxTest::WhileRunning::ServeEvents);
    EXPECT_EQ(run.exitCode, 0);
    int same = -1;
    (void)cvxTest::runProgram(QStringLiteral("cmp"), {copy, mobile}, &same);
    EXPECT_EQ(same, 0);

    QTest::mouseClick(w.PBArreter, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.STEtat->text() == QStringLiteral("Server stopped"); }, 2000));
    EXPECT_FALSE(w.TimerHTTP->isActive());
    EXPECT_TRUE(w.PBFermer->isEnabled());
}

// The search picker starts on the side panel's selected search; the one chosen in its menu is the
// one whose films are exported.
TEST_F(MobileWindow, ExportsTheFilmsOfTheSearchChosenInThePicker)
{
    const auto titre = [](const char* texte) {
        cvxDBSearch search;
        EXPECT_TRUE(search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                                       QString::fromUtf8(texte), {}));
        return search;
    };
    cvxMobileChoix choix;
    choix.recherches.entries = {{1, QStringLiteral("All movies"), {}, cvxDBSearch(), false},
                                {2, QStringLiteral("Brazil"), {}, titre("Brazil"), false},
                                {7, QStringLiteral("Jour"), {}, titre("Jour"), true}};
    choix.recherches.selectedRow = 2;
    WMobile w(choix);
    w.show();
    EXPECT_TRUE(w.RBExporterResultatRecherche->isChecked());
    EXPECT_EQ(w.PBRecherche->text(), QStringLiteral("Brazil"));

    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == u"Jour")
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(w.PBRecherche, Qt::LeftButton);
    EXPECT_EQ(w.PBRecherche->text(), QStringLiteral("Jour"));
    QTest::mouseClick(w.PBSuivant, Qt::LeftButton);
    ASSERT_TRUE(exported(w));
    EXPECT_EQ(cvxTest::sqliteShell(mobile, QStringLiteral("SELECT ID || ':' || TitreVF FROM films ORDER BY ID;")),
              QStringLiteral("1:Jour (Le)\n"));
}

TEST_F(MobileWindow, APortInUseEndsStopped)
{
    WMobile w(cvxMobileChoix{});
    w.show();
    QTest::keyClick(&w, Qt::Key_Return);
    ASSERT_TRUE(exported(w)); // no search chosen: every film
    EXPECT_EQ(cvxTest::sqliteShell(mobile, QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("3\n"));

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    for (const QString& port :
         {QString::number(holder.serverPort()), QStringLiteral("letters"), QStringLiteral("70000")}) {
        w.EFPort->setText(port);
        const QStringList seen = answerBoxes([&] {
            QTest::mouseClick(w.PBDemarrer, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.TimerHTTP->isActive(); }, 3000));
        });
        ASSERT_EQ(seen.size(), 1) << port.toStdString();
        EXPECT_TRUE(seen.first().startsWith(QStringLiteral("Server Error: "))) << seen.first().toStdString();
        EXPECT_EQ(w.STEtat->text(), QStringLiteral("Server stopped"));
        EXPECT_TRUE(w.PBDemarrer->isEnabled());
    }
}

TEST_F(MobileWindow, NoFilmToExport)
{
    cvxTest::sqliteShell(base, QStringLiteral("DELETE FROM films;"));
    WMobile w(cvxMobileChoix{});
    w.show();
    const QStringList seen = answerBoxes([&] { QTest::mouseClick(w.PBSuivant, Qt::LeftButton); });
    EXPECT_EQ(seen, QStringList{QStringLiteral("No movie to export!")});
    EXPECT_TRUE(w.PBSuivant->isEnabled());
    EXPECT_EQ(w.PagePanel1->currentIndex(), 0);
    // The new file stays, its three tables empty.
    int exit = -1;
    EXPECT_EQ(
        cvxTest::sqliteShell(mobile,
                             QStringLiteral("SELECT (SELECT count(*) FROM films) + (SELECT count(*) FROM emprunteurs) "
                                            "+ (SELECT count(*) FROM affiches);"),
                             &exit),
        QStringLiteral("0\n"));
    EXPECT_EQ(exit, 0);
}

// Cancel, or the window's close box as the window system sends it, while the films are copied:
// the copy stops at once, the window closes, and the phone keeps the file of the earlier export as
// it was. Meanwhile the copy owns the program: a window up before it takes no click, and what
// would start work of its own is told a run goes.
TEST_F(MobileWindow, CancelMidExportStopsTheCopy)
{
    int exit = -1;
    cvxTest::sqliteShell(
        base,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 40099) "
                       "INSERT INTO films (ID, TitreVF) SELECT i, 'F' || i FROM n;"),
        &exit);
    ASSERT_EQ(exit, 0);
    const QByteArray earlier = QByteArrayLiteral("the earlier export");
    ASSERT_TRUE(cvxTest::writeFile(mobile, earlier));
    const QDir folder(QFileInfo(mobile).path());
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QPushButton other(QStringLiteral("Another window"));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QSignalSpy otherClicked(&other, &QPushButton::clicked);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // Deletes itself on close, as the Mobile button opens it.
        QPointer<WMobile> w = new WMobile(cvxMobileChoix{});
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->PBSuivant, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->ProgressBarMobile->value() > 0; }, 10'000));
        ASSERT_EQ(w->PagePanel1->currentIndex(), 0) << "copied before it could be cancelled";
        EXPECT_TRUE(cvxRunGuard::Going());
        QTest::mouseClick(&other, Qt::LeftButton);
        EXPECT_EQ(otherClicked.count(), 0);
        if (closeBox) {
            QCloseEvent close;
            QApplication::sendEvent(w->windowHandle(), &close);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull() || !w->isVisible(); }, 10'000));
        } else {
            QTest::mouseClick(w->PBAnnuler1, Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
        }
        if (w) {
            EXPECT_FALSE(w->TimerMobile->isActive());
        }
        EXPECT_FALSE(cvxRunGuard::Going());
        EXPECT_EQ(cvxTest::readFile(mobile), earlier);
        // The copy runs on the window's ticks: once the window is gone with its timer, none can come.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 20000));
        EXPECT_EQ(cvxTest::readFile(mobile), earlier);
        // Nothing of the unfinished copy is left beside it.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    }
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(otherClicked.count(), 1);
}

// Answers the folder dialog with a folder and the replace question with a button, noting the
// texts of the other boxes.
QStringList share(WMobile& w, const QString& folder, const QString& button)
{
    QStringList seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Typed as a user would: the whole path in the name field.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QDir::cleanPath(folder));
            // Queued: a box it may raise is answered by the next tick.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button || box->buttons().size() == 1) {
                    b->click();
                    return;
                }
        } else if (modal && modal->objectName() == u"WMessageErreur") {
            seen << MErreurs::ErreurTitre;
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    timer.start(20);
    QTest::mouseClick(w.PBPartageFichier, Qt::LeftButton);
    return seen;
}

TEST_F(MobileWindow, SavesACopyForFileSharing)
{
    WMobile w(cvxMobileChoix{});
    w.show();
    QTest::keyClick(&w, Qt::Key_Return);
    ASSERT_TRUE(exported(w));
    const QString folder = cvxTest::tempPath(QStringLiteral("phone/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("cinovaxel_mobile.data");
    const QString created = QStringLiteral("The file 'cinovaxel_mobile.data' has been created\r\r"
                                           "You now can copy the file to your mobile device");
    const QString kept = QStringLiteral("The file 'cinovaxel_mobile.data' already exists and has not been replaced");

    EXPECT_EQ(share(w, folder, {}), QStringList{created});
    EXPECT_EQ(cvxTest::readFile(copy), cvxTest::readFile(mobile));

    ASSERT_TRUE(cvxTest::writeFile(copy, "older"));
    EXPECT_EQ(share(w, folder, QStringLiteral("Don't replace")),
              (QStringList{QStringLiteral("The file already exists"), kept}));
    EXPECT_EQ(cvxTest::readFile(copy), QByteArray("older"));

    EXPECT_EQ(share(w, folder, QStringLiteral("Replace")),
              (QStringList{QStringLiteral("The file already exists"), created}));
    EXPECT_EQ(cvxTest::readFile(copy), cvxTest::readFile(mobile));

    // The mobile folder itself: the generated file stays as it is.
    const QByteArray before = cvxTest::readFile(mobile);
    EXPECT_EQ(share(w, MPref2::PreferencesGetMobileFolder(), QStringLiteral("Replace")), QStringList{kept});
    EXPECT_EQ(cvxTest::readFile(mobile), before);
}

TEST_F(MobileWindow, AFailedCopyShowsItsReasonInTheErrorWindow)
{
    WMobile w(cvxMobileChoix{});
    w.show();
    QTest::keyClick(&w, Qt::Key_Return);
    ASSERT_TRUE(exported(w));
    // A folder in the copy's place: the copy can't be written there, whoever runs the test.
    const QString folder = cvxTest::tempPath(QStringLiteral("phone-taken/"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("cinovaxel_mobile.data")));

    EXPECT_EQ(share(w, folder, QStringLiteral("Replace")),
              (QStringList{QStringLiteral("The file already exists"), QStringLiteral("Error while exporting")}));
    EXPECT_EQ(MErreurs::ErreurCode, 0);
    EXPECT_EQ(MErreurs::ErreurDetail, QStringLiteral("Filename refers to a directory"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("cinovaxel_mobile.data")).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("cinovaxel_mobile.data")});
}

TEST_F(MobileWindow, Screenshots)
{
    for (const bool dark : {false, true}) {
        if (dark) {
            QPalette p;
            p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            p.setColor(QPalette::WindowText, Qt::white);
            p.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
            p.setColor(QPalette::ButtonText, Qt::white);
            p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            p.setColor(QPalette::Text, Qt::white);
            QApplication::setPalette(p);
        }
        cvxMobileChoix choix;
        choix.selection = {4, 9, 11};
        WMobile w(choix);
        w.show();
        const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        EXPECT_FALSE(cvxTest::grabToPngChecked(&w, QStringLiteral("WMobile_page1") + suffix, dark).isEmpty());
        w.PagePanel1->setCurrentIndex(1);
        EXPECT_FALSE(cvxTest::grabToPngChecked(&w, QStringLiteral("WMobile_page2") + suffix, dark).isEmpty());
    }
}

} // namespace

// The posters the mobile file goes without are named when the export ends, each with its size and
// why: a stored picture the codec refuses for its size, and one that reduced to the width chosen
// has no height. The films are copied all the same, and the poster that can be reduced is. Both
// went without a word.
TEST_F(MobileWindow, NamesThePostersTheFileGoesWithout)
{
    const QString claim = cvxTest::tempPath(QStringLiteral("claim.jpg"));
    ASSERT_TRUE(cvxTest::writeFile(claim, cvxTest::pictureClaiming("jpeg", 9000, 9000)));
    const QString thin = cvxTest::tempPath(QStringLiteral("thin.jpg"));
    const QString plain = cvxTest::tempPath(QStringLiteral("plain.jpg"));
    for (const auto& [path, width, height] : {std::tuple(thin, 2000, 1), std::tuple(plain, 400, 600)}) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        ASSERT_TRUE(picture.save(path, "JPG"));
    }
    int exit = -1;
    cvxTest::sqliteShell(base,
                         QStringLiteral("INSERT INTO affiches (IDFilm, Type, Taille, Affiche) VALUES "
                                        "(4, 'JPG', 1, readfile('%1')), (9, 'JPG', 1, readfile('%2')), "
                                        "(11, 'JPG', 1, readfile('%3'));")
                             .arg(thin, claim, plain),
                         &exit);
    ASSERT_EQ(exit, 0);
    WMobile w(cvxMobileChoix{});
    w.show();
    ASSERT_TRUE(w.CBInclureAffiches->isChecked() && w.CBReduireAffiches->isChecked());
    ASSERT_EQ(w.PMTailleMaxAffiche->currentText(), QStringLiteral("320"));
    const QStringList seen = answerBoxes([&] {
        QTest::mouseClick(w.PBSuivant, Qt::LeftButton);
        ASSERT_TRUE(exported(w));
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral(
                        "Poster Les Enfants (2000 x 1): Reduced to the width chosen, the picture is less than a pixel "
                        "high")});
    // The one of 9,000 x 9,000 decoded at the size the file takes.
    EXPECT_EQ(
        cvxTest::sqliteShell(mobile, QStringLiteral("SELECT f.TitreVF || ' ' || count(a.ID) FROM films f LEFT JOIN "
                                                    "affiches a ON a.IDFilm = f.ID GROUP BY f.ID ORDER BY f.ID;")),
        QStringLiteral("Enfants (Les) 0\nBrazil 1\nJour (Le) 1\n"));
}

namespace {

// The poster the mobile file holds for a film, as `file` reads it once the sqlite3 shell wrote it out.
QString storedPoster(const QString& mobile, const QString& title)
{
    const QString out = cvxTest::tempPath(QStringLiteral("stored.jpg"));
    QFile::remove(out);
    (void)cvxTest::sqliteShell(mobile,
                               QStringLiteral("SELECT writefile('%1', a.Affiche) FROM affiches a JOIN films f ON "
                                              "f.ID = a.IDFilm WHERE f.TitreVF = '%2';")
                                   .arg(out, title));
    return QFileInfo::exists(out)
               ? QString::fromUtf8(cvxTest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), out})).trimmed()
               : QString();
}

} // namespace

// The phone export of posters it can't write as they are stored: one JPEG can't hold (4 x 66,000)
// costs that poster, named, and the file is written (it ended "The poster could not be saved as
// JPEG" with no file); one of 9,000 x 9,000 is decoded at the 320 pixels it is written at (it was
// left out as too large); a JPEG cut in half is kept as Qt shows it and named (it went without a
// word); a title's line break and mark of direction are written out, so the names stay one line each.
TEST_F(MobileWindow, PostersItCantWriteAsStoredAreNamedAndTheFileWritten)
{
    const QString tall = cvxTest::tempPath(QStringLiteral("tall.png"));
    QImage picture(4, 66000, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(tall, "PNG"));
    const QString claim = cvxTest::tempPath(QStringLiteral("claim.jpg"));
    ASSERT_TRUE(cvxTest::writeFile(claim, cvxTest::pictureClaiming("jpeg", 9000, 9000)));
    const QString cut = cvxTest::tempPath(QStringLiteral("cut.jpg"));
    ASSERT_EQ(cvxTest::runProgram(QStringLiteral("convert"),
                                  {QStringLiteral("-size"), QStringLiteral("400x600"), QStringLiteral("plasma:"), cut}),
              QByteArray());
    QByteArray half = cvxTest::readFile(cut);
    half.truncate(half.size() / 2);
    ASSERT_TRUE(cvxTest::writeFile(cut, half));
    changeProfile(QStringLiteral("INSERT INTO films (ID, TitreVF) VALUES (12, 'Two' || char(10) || 'Poster Forged: "
                                 "no' || char(8238) || 'turned');"
                                 "INSERT INTO affiches (IDFilm, Type, Taille, Affiche) VALUES "
                                 "(4, 'JPG', 1, readfile('%1')), (9, 'JPG', 1, readfile('%2')), "
                                 "(11, 'JPG', 1, readfile('%3')), (12, 'JPG', 1, X'3C68746D6C3E');")
                      .arg(tall, claim, cut));
    WMobile w(cvxMobileChoix{});
    w.show();
    ASSERT_EQ(w.PMTailleMaxAffiche->currentText(), QStringLiteral("320"));
    const QStringList seen = answerBoxes([&] {
        QTest::mouseClick(w.PBSuivant, Qt::LeftButton);
        ASSERT_TRUE(exported(w));
    });
    ASSERT_EQ(seen.size(), 1);
    QStringList lines = seen.first().split(u'\r');
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("Poster Le Jour (400 x 600): The file is cut short: the picture is kept, its "
                                 "missing part grey"),
                  QStringLiteral("Poster Les Enfants (4 x 66000): JPEG holds no side over 65,500 pixels"),
                  QStringLiteral("Poster Two\\nPoster Forged: no\\u202Eturned: The file is not a JPEG, PNG, GIF or "
                                 "BMP picture"),
              }));
    EXPECT_EQ(
        cvxTest::sqliteShell(mobile, QStringLiteral("SELECT f.ID || ' ' || count(a.ID) FROM films f LEFT JOIN "
                                                    "affiches a ON a.IDFilm = f.ID GROUP BY f.ID ORDER BY f.ID;")),
        QStringLiteral("1 0\n2 1\n3 1\n4 0\n"));
    EXPECT_TRUE(storedPoster(mobile, QStringLiteral("Brazil")).contains(QLatin1String(", 320x320,")))
        << storedPoster(mobile, QStringLiteral("Brazil")).toStdString();
    EXPECT_TRUE(storedPoster(mobile, QStringLiteral("Jour (Le)")).contains(QLatin1String(", 320x480,")))
        << storedPoster(mobile, QStringLiteral("Jour (Le)")).toStdString();
}

// The phone export of a stored poster of no bytes and of a progressive JPEG of 521 bytes whose
// header tells 23,000 x 23,000 pixels: both named in the end box, their films written without them,
// and the run holds no more than a few hundred MB. The empty one went without a word; the other took
// 3 GB and 17 s, libjpeg holding its coefficients whole at any scale.
TEST_F(MobileWindow, AnEmptyPosterAndOneOfManyScansPastTheBoundAreNamed)
{
    const QString claim = cvxTest::tempPath(QStringLiteral("progressive.jpg"));
    ASSERT_TRUE(cvxTest::writeFile(claim, cvxTest::pictureClaiming("progressive jpeg", 23000, 23000)));
    changeProfile(QStringLiteral("INSERT INTO affiches (IDFilm, Type, Taille, Affiche) VALUES "
                                 "(4, 'JPG', 1, X''), (9, 'JPG', 1, readfile('%1'));")
                      .arg(claim));
    const auto peakMb = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    };
    const long before = peakMb();
    WMobile w(cvxMobileChoix{});
    w.show();
    const QStringList seen = answerBoxes([&] {
        QTest::mouseClick(w.PBSuivant, Qt::LeftButton);
        ASSERT_TRUE(exported(w));
    });
    const long grown = peakMb() - before;
    ASSERT_EQ(seen.size(), 1);
    QStringList lines = seen.first().split(u'\r');
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Poster Brazil (23000 x 23000): The picture is too large to open"),
                                  QStringLiteral("Poster Les Enfants: The file is empty")}));
    EXPECT_LT(grown, 300) << grown << " MB more at the peak";
    EXPECT_EQ(cvxTest::sqliteShell(mobile, QStringLiteral("SELECT count(*) || ' ' || (SELECT count(*) FROM affiches) "
                                                          "FROM films;")),
              QStringLiteral("3 0\n"));
}

// Three hundred posters left out: the end box lists them in a part that scrolls, and the box with
// its OK stays within the screen. All in the message, the box was 8,458 pixels high.
TEST_F(MobileWindow, ALongListOfPostersLeftOutScrollsInItsBox)
{
    changeProfile(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                                 "INSERT INTO films (ID, TitreVF) SELECT i, 'Film ' || i FROM n;"
                                 "INSERT INTO affiches (IDFilm, Type, Taille, Affiche) SELECT ID, 'JPG', 1, "
                                 "X'3C68746D6C3E' FROM films WHERE ID >= 100;"));
    WMobile w(cvxMobileChoix{});
    w.show();
    QString text, list;
    QRect box, ok;
    int scrollRange = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible())
            return;
        text = shown->text();
        box = shown->frameGeometry();
        if (QAbstractButton* button = shown->button(QMessageBox::Ok))
            ok = QRect(button->mapTo(shown, QPoint(0, 0)), button->size());
        if (auto* edit = shown->findChild<QPlainTextEdit*>()) {
            list = edit->toPlainText();
            scrollRange = edit->verticalScrollBar()->maximum();
        }
        (void)cvxTest::grabToPng(shown, QStringLiteral("WMobile_posters_left_out"));
        shown->accept();
    });
    timer.start(20);
    QTest::mouseClick(w.PBSuivant, Qt::LeftButton);
    ASSERT_TRUE(exported(w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 10'000));
    EXPECT_EQ(text, QStringLiteral("The file goes without 300 posters:"));
    const QStringList named = list.split(u'\n');
    EXPECT_EQ(named.size(), 300);
    EXPECT_EQ(named.first(), QStringLiteral("Poster Film 100: The file is not a JPEG, PNG, GIF or BMP picture"));
    EXPECT_GT(scrollRange, 0);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(box.height(), 600) << box.height();
    EXPECT_TRUE(screen.contains(box)) << box.x() << ',' << box.y() << ' ' << box.width() << 'x' << box.height();
    EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(ok));
}
