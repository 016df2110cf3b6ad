/*
 * Exercises the windows that tell the user about a failure, and the file chooser, by really
 * opening them. Such calls return only once the window is answered, so each test first arms a
 * check with whenModalShows, then makes the call; the check runs inside the window's event loop,
 * reads its widgets and closes it. Other tests report an error from a worker thread, and watch
 * that no box appears while a quit is under way. The last error shown is also kept in MErreurs,
 * which several tests read back afterwards.
 */
#include "MErreurs.h"
#include "CommunUI.h"
#include "WMessageErreur.h"
#include "cvxDialogAnswer.h"
#include "cvxQuitAsked.h"
#include "cvxShowWatch.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the check on the next modal window that shows, from inside its event loop; a window of
// another kind fails the test and is closed.
template <typename Window> void whenModalShows(const std::function<void(Window*)>& check)
{
    // Polling is needed because the caller is about to block in the window's own event loop, where
    // timers still fire. The timer goes on until a modal window appears, so arm it only just
    // before a call that opens one: the check usually captures locals of the test by reference.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr)
            return;
        // Stopped before the check runs, since the check may process events and a second tick
        // would run it again. The timer is deleted later because this code is running from its own
        // signal.
        timer->stop();
        timer->deleteLater();
        if (auto* window = qobject_cast<Window*>(w)) {
            check(window);
        } else {
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
            // Without this the call that opened the window would never return and the test would
            // hang.
            w->close();
        }
    });
    timer->start();
}

// Pixels of a widget's grab that differ from the window colour.
int drawnPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    // The background is taken from the widget's own palette, so the count does not depend on the
    // desktop theme.
    const QRgb fond = widget->palette().color(QPalette::Window).rgb();
    int n = 0;
    // The comparison is worth 1 or 0, so n counts the differing pixels.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != fond;
    return n;
}

// Gives a path in a folder next to the test executable, and creates that folder first because
// saving an image does not.
QString screenshotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

} // namespace

TEST(WMessageErreur, ShowsIconTitleDetailAndCodeLine)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    struct Case
    {
        qint64 code;
        QString titre;
        QString detail;
        QString ligneCode;
        QString detailAffiche;
    };
    const Case cases[] = {
        {5, "Unable to open the database", "The file may be missing or damaged\r/home/user/films.data", "Code = 5",
         "The file may be missing or damaged\n/home/user/films.data"},
        {0, "Incorrect file", "The file 'x.xml' does not seem to be a Cinovaxel file", "",
         "The file 'x.xml' does not seem to be a Cinovaxel file"},
        {-42, "<b>not markup</b>", "line 1\r\nline 2", "Code = -42", "line 1\nline 2"},
        {0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        bool shown = false;
        whenModalShows<WMessageErreur>([&](WMessageErreur* fenetre) {
            shown = true;
            // The widgets are looked up by object name, accents included, so renaming one in the
            // window breaks these tests.
            auto* titre = fenetre->findChild<QLabel*>(QStringLiteral("STTitre"));
            auto* detail = fenetre->findChild<QLabel*>(QStringLiteral("STDétail"));
            auto* code = fenetre->findChild<QLabel*>(QStringLiteral("STCode"));
            auto* icone = fenetre->findChild<QWidget*>(QStringLiteral("Canvas1"));
            auto* ok = fenetre->findChild<QPushButton*>(QStringLiteral("PBOK"));
            EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Erreur"));
            EXPECT_EQ(fenetre->size(), QSize(547, 287));
            // Equal minimum and maximum sizes mean that the user cannot resize the window.
            EXPECT_EQ(fenetre->minimumSize(), fenetre->maximumSize());
            EXPECT_FALSE(fenetre->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_EQ(fenetre->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(titre->text(), c.titre);
            EXPECT_TRUE(titre->font().bold());
            // Plain text keeps a title such as "<b>not markup</b>" from being rendered as bold.
            EXPECT_EQ(titre->textFormat(), Qt::PlainText);
            EXPECT_EQ(detail->text(), c.detailAffiche);
            EXPECT_TRUE(detail->wordWrap());
            EXPECT_EQ(code->text(), c.ligneCode);
            EXPECT_LT(code->font().pointSizeF(), titre->font().pointSizeF());
            // A blank canvas would give a count of about zero; the threshold only asks that
            // something of a fair size is painted.
            EXPECT_GT(drawnPixels(icone), 200) << "stop icon";
            EXPECT_EQ(ok->text(), QStringLiteral("OK"));
            EXPECT_TRUE(ok->isDefault());
            // Saves one picture with a code line and one without; the -42 row and the blank row
            // are left out.
            if (c.code == 5 || (c.code == 0 && !c.titre.isEmpty()))
                fenetre->grab().save(screenshotPath(QStringLiteral("WMessageErreur_code%1").arg(c.code)));

            // Escape and the window manager's close leave it open; Return presses OK.
            QTest::keyClick(fenetre, Qt::Key_Escape);
            fenetre->close();
            EXPECT_TRUE(fenetre->isVisible());
            QTest::keyClick(fenetre, Qt::Key_Return);
            EXPECT_FALSE(fenetre->isVisible());
            // A way out for a failed check: if Return did not close the window, it is closed here
            // so that AfficherErreur can return.
            if (fenetre->isVisible())
                fenetre->done(QDialog::Rejected);
        });
        MErreurs::AfficherErreur(c.code, c.titre, c.detail);
        EXPECT_TRUE(shown);
        // The stored values are the ones passed in: ErreurDetail keeps its "\r" even though the
        // window showed "\n".
        EXPECT_EQ(MErreurs::ErreurCode, c.code);
        EXPECT_EQ(MErreurs::ErreurTitre, c.titre);
        EXPECT_EQ(MErreurs::ErreurDetail, c.detail);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(WMessageErreur, DatabaseErrorForm)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    // The prefix and the database message are joined by "\r"; the window turns it into the "\n"
    // expected further down.
    EXPECT_EQ(MErreurs::DetailErreurSQL("no such table: films"),
              QStringLiteral("SQL message : \rno such table: films"));
    QString titre;
    QString detail;
    // The texts are copied while the window is open and compared after the call, when the window
    // may be gone.
    whenModalShows<WMessageErreur>([&](WMessageErreur* w) {
        titre = w->findChild<QLabel*>(QStringLiteral("STTitre"))->text();
        detail = w->findChild<QLabel*>(QStringLiteral("STDétail"))->text();
        w->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
    });
    MErreurs::AfficherErreurSQL(19, "UNIQUE constraint failed");
    EXPECT_EQ(titre, QStringLiteral("SQL error"));
    EXPECT_EQ(detail, QStringLiteral("SQL message : \nUNIQUE constraint failed"));
    EXPECT_EQ(MErreurs::ErreurCode, 19);
}

// The one way a failure reaches the user: with a title the error window, message and detail on
// their own lines; without one a message box with the same text.
TEST(WMessageErreur, OneValueGoesToTheWindowItsTitleCallsFor)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    struct Case
    {
        cvxError erreur;
        bool fenetre;
        QString titre;
        QString texte;
        QString ligneCode;
    };
    // A cvxError is written as code, title, then two parts of text. Two filled parts are joined by
    // a line break, and an empty part adds none: the DVDfr row shows just "Empty or unreadable
    // file". The window displays that break as "\n", whereas the message box text keeps "\r".
    const Case cases[] = {
        {{14, "SQL error", "SQL message : ", "unable to open database file"},
         true,
         "SQL error",
         "SQL message : \nunable to open database file",
         "Code = 14"},
        {{0, "Error searching DVDfr :", {}, "Empty or unreadable file"},
         true,
         "Error searching DVDfr :",
         "Empty or unreadable file",
         ""},
        {{0, {}, "The file was not found", {}}, false, {}, "The file was not found", {}},
        {{-2, {}, "Could not write the settings", "disk full"},
         false,
         {},
         "Could not write the settings\rdisk full",
         {}},
    };
    QWidget parent;
    parent.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texte.toStdString());
        QString titre;
        QString texte;
        QString ligneCode;
        bool shown = false;
        // The kind of window expected has to be chosen before the call, because whenModalShows
        // fails the test on a window of another type.
        if (c.fenetre) {
            whenModalShows<WMessageErreur>([&](WMessageErreur* w) {
                shown = true;
                titre = w->findChild<QLabel*>(QStringLiteral("STTitre"))->text();
                texte = w->findChild<QLabel*>(QStringLiteral("STDétail"))->text();
                ligneCode = w->findChild<QLabel*>(QStringLiteral("STCode"))->text();
                w->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            });
        } else {
            whenModalShows<QMessageBox>([&](QMessageBox* boite) {
                shown = true;
                texte = boite->text();
                // The message box must belong to the widget given to Afficher.
                EXPECT_EQ(boite->parentWidget(), &parent);
                boite->buttons().value(0)->click();
            });
        }
        MErreurs::Afficher(c.erreur, &parent);
        EXPECT_TRUE(shown);
        EXPECT_EQ(texte, c.texte);
        // Title, code line and stored code are checked for the error window only; a message box
        // row has no title or code line to compare.
        if (c.fenetre) {
            EXPECT_EQ(titre, c.titre);
            EXPECT_EQ(ligneCode, c.ligneCode);
            EXPECT_EQ(MErreurs::ErreurCode, c.erreur.code);
        }
    }
}

TEST(WMessageErreur, WorkerErrorIsShownOnTheGuiThread)
{
    QThread* guiThread = QThread::currentThread();
    bool shownOnGui = false;
    whenModalShows<WMessageErreur>([&](WMessageErreur* w) {
        shownOnGui = QThread::currentThread() == guiThread && w->thread() == guiThread;
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("STTitre"))->text(), QStringLiteral("Loan history failed"));
        w->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
    });
    // The lambda calls AfficherErreur from the worker, where widgets must not be created, so the
    // window has to be handed over to the GUI thread.
    std::unique_ptr<QThread> worker(
        QThread::create([] { MErreurs::AfficherErreur(7, QStringLiteral("Loan history failed"), QString()); }));
    worker->start();
    // This wait blocks the GUI thread, so no window can be answered meanwhile. If AfficherErreur
    // waited for the user inside the worker, both threads would be stuck until the five seconds
    // ran out.
    ASSERT_TRUE(worker->wait(5000)) << "the worker must not wait for the user";
    // Events are processed again here, which lets the window open and the armed check press OK.
    EXPECT_TRUE(cvxTest::waitFor([&] { return shownOnGui; }));
    EXPECT_EQ(MErreurs::ErreurCode, 7);
}

TEST(AlertBox, OneOkButtonModalToItsParentOrTheApplication)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    QWidget fenetre;
    fenetre.show();
    // The cast gives both elements the type QWidget*, without which the braced list has no common
    // type to deduce.
    for (QWidget* parent : {&fenetre, static_cast<QWidget*>(nullptr)}) {
        bool shown = false;
        whenModalShows<QMessageBox>([&](QMessageBox* boite) {
            shown = true;
            EXPECT_EQ(boite->text(), QStringLiteral("File not found <x.xml>"));
            EXPECT_EQ(boite->textFormat(), Qt::PlainText);
            EXPECT_EQ(boite->parentWidget(), parent);
            // With a parent only that window is blocked; without one the whole application is.
            EXPECT_EQ(boite->windowModality(), parent ? Qt::WindowModal : Qt::ApplicationModal);
            const auto boutons = boite->buttons();
            EXPECT_EQ(boutons.size(), 1);
            EXPECT_EQ(boutons.value(0)->text(), QStringLiteral("OK"));
            boutons.value(0)->click();
        });
        Commun::AlertBox(QStringLiteral("File not found <x.xml>"), parent);
        EXPECT_TRUE(shown);
    }
}

namespace {

// The entries a failure's box is shown by, each with the words of a stopped read where it takes
// words.
QString arret()
{
    return QStringLiteral("Process cancelled by user");
}
// These wrappers take no arguments, so that one table of plain function pointers can run entries
// whose real parameters differ.
void alerte()
{
    Commun::AlertBox(arret());
}
void alerteDeLignes()
{
    Commun::AlertBox(arret(), QStringList(20, QStringLiteral("F0001")));
}
void fenetreDErreur()
{
    MErreurs::AfficherErreur(5, QStringLiteral("SQL error"), arret());
}
void erreurSQL()
{
    MErreurs::AfficherErreurSQL(5, QStringLiteral("database is locked"));
}
// With an empty title, Afficher takes the message box route and not the error window.
void valeurSansTitre()
{
    MErreurs::Afficher({5, {}, arret(), {}});
}

} // namespace

// A quit asked during a wait is on its way: whatever the read it stopped tells, by whichever entry,
// shows no box; once the quit is asked again, a box shows again.
TEST(AlertBox, NoneWhileAQuitAskedDuringAWaitIsOnItsWay)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    const std::pair<const char*, void (*)()> entries[] = {
        {"AlertBox", alerte},
        {"AlertBox of lines", alerteDeLignes},
        {"AfficherErreur, the Stop", fenetreDErreur},
        {"AfficherErreurSQL", erreurSQL},
        {"Afficher, no title", valeurSansTitre},
    };
    QStringList shown;
    // Sees widgets as they are shown, in place of whenModalShows, whose timer would wait for a
    // window that is expected not to come. It lives until the end of the test and so covers the
    // calls made after End as well.
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        // Only top-level dialogs count; the labels and buttons inside a box are shown too and
        // would inflate the list.
        if (w->isWindow() && qobject_cast<QDialog*>(w)) {
            shown << cvxTest::describe(w);
            // Answered, so that a box that should not have shown does not hold the test.
            QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->done(QDialog::Accepted); });
        }
    });
    // The state holds for the whole process until End is called, so both calls must stay paired or
    // later tests would get no boxes.
    cvxQuitAsked::Begin();
    for (const auto& [name, tell] : entries) {
        SCOPED_TRACE(name);
        tell();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u' ').toStdString();
        // Emptied so that a box from one entry is not also blamed on the next.
        shown.clear();
    }
    cvxQuitAsked::End();
    // Repeats an entry that was silent above. Exactly one box now shows, which also proves that
    // the watch can see one and that the empty lists meant something.
    MErreurs::AfficherErreurSQL(5, QStringLiteral("database is locked"));
    EXPECT_EQ(shown.size(), 1);
}

TEST(SelectFile, ReturnsTheChosenFileOrNothing)
{
    const QString poster = cvxTest::tempPath(QStringLiteral("posters/poster.jpg"));
    ASSERT_TRUE(cvxTest::writeFile(poster, "jpg"));
    QWidget fenetre;
    fenetre.show();
    // One round picks the file, the other cancels; cancelling must give an empty string and not
    // the last path.
    for (const bool choisir : {true, false}) {
        whenModalShows<QFileDialog>([&](QFileDialog* dialogue) {
            EXPECT_EQ(dialogue->windowTitle(), QStringLiteral("Import a poster"));
            EXPECT_EQ(dialogue->nameFilters(), QStringList{QStringLiteral("Image Files (*.jpg *.gif *.png)")});
            EXPECT_EQ(dialogue->fileMode(), QFileDialog::ExistingFile);
            if (choisir) {
                cvxTest::chooseFile(dialogue, poster);
            } else {
                dialogue->reject();
            }
        });
        const QString choisi = Commun::SelectFile(QStringLiteral("Import a poster"),
                                                  QStringLiteral("Image Files (*.jpg *.gif *.png)"), &fenetre);
        EXPECT_EQ(choisi, choisir ? poster : QString());
    }
}
