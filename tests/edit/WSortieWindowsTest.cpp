/*
 * Drives the film removal window, its deletion question and the link path update window as a user
 * would, then checks both the widgets and the rows left in SQLite. The fixture opens a ten-film
 * database for each test, and a polling timer answers modal windows while noting their texts in
 * lists that the tests read afterwards. Tests of a whole marking or deletion go through run(),
 * which queues the user's steps, enters the window's own loop and collects what its end signals
 * carried. Preferences, the last error and the film counter are globals, so SetUp gives the ones
 * the tests rely on a known value before any window is built.
 */
#include "CCProcess.h"
#include "CommunGlobals.h"
#include "LBProcess.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WSortirFilm.h"
#include "WSuppDefinitive.h"
#include "WUpdatePath.h"
#include "cvxComboBox.h"
#include "cvxDarkGrab.h"
#include "cvxDatabase.h"
#include "cvxFilmsProfile.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Ten films; 2 and 3 already out, 4 lent with its loan, each with a poster.
const char* const kSortieFilms = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO films (ID, DateHeureMAJ, TitreVF, Sortie, PretEnCours, MediaType, MediaChemin)
SELECT i, '2001-02-03 04:05:06', 'Film ' || i, 'NON', 'NON', 'Fichier', 'D:\Films\' || i || '.avi' FROM n;
UPDATE films SET Sortie = 'OUI', SortieType = 'Vente', SortieDestinataire = 'Paul' WHERE ID = 2;
UPDATE films SET Sortie = 'OUI', SortieType = 'Don', SortieDestinataire = '' WHERE ID = 3;
UPDATE films SET PretEnCours = 'OUI' WHERE ID = 4;
INSERT INTO emprunteurs (Emprunteur, DateEmprunt, IDFilm) VALUES ('Bob', '2020-01-02', 4);
INSERT INTO affiches (IDFilm, Affiche) SELECT ID, X'FFD8FF' FROM films;
)";

// GoogleTest builds a new fixture object for each test, so the lists of errors, boxes and
// confirmations start empty and no handler is set.
class SortieWindows : public ::testing::Test, protected cvxTest::FilmsProfile
{
protected:
    void SetUp() override
    {
        // The tests compare captions and messages with their English wording, so the language has
        // to be fixed before a window is built.
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());

        // A fatal failure inside open() would only leave open() itself; the macro makes SetUp stop
        // too. Confirmation is switched off here so that deletion tests run without a question,
        // and the tests about the question switch it on again themselves.
        ASSERT_NO_FATAL_FAILURE(
            open(kSortieFilms, {{QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(",")},
                                {QStringLiteral("preferences_generales/monnaie"), QStringLiteral("$")},
                                {QStringLiteral("preferences_generales/confirmer_suppression"), false}}));
        // The film counter lives outside the database, so it is set by hand to the ten rows
        // inserted. Deletion tests then read it as a difference: 10 - 3 films gives 7.
        Commun::gNbDVDBase = 10;

        // Answers the error windows as they open, and notes what they said.
        QObject::connect(&responder, &QTimer::timeout, [this] {
            // The timer keeps firing inside nested event loops, which is how it can answer a
            // window opened by a call that blocks the test. The removal window may itself be the
            // modal one; it matches none of the branches below and is left alone.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            if (modal->objectName() == u"WMessageErreur") {
                // The text comes from the error globals, not from the widgets, and is joined as
                // code|title|detail. The expected strings in the tests follow this layout, for
                // example one that starts with "0|The following errors occurred:|".
                errors << QString::number(MErreurs::ErreurCode) + QLatin1Char('|') + MErreurs::ErreurTitre +
                              QLatin1Char('|') + MErreurs::ErreurDetail;
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<WSuppDefinitive*>(modal)) {
                confirmations << dialog->StaticText1->text();
                // Without a handler the question is refused. A test that expects a confirmed
                // deletion through this timer must set confirmation before the window opens.
                if (confirmation)
                    confirmation(dialog);
                else
                    dialog->PBNePasSupprimer->click();
            }
        });
        responder.start(10);
    }
    void TearDown() override { responder.stop(); }

    // The database stays owned by the fixture, which lends the window a plain pointer, and the
    // title lookup captures the fixture as well. Windows are therefore locals of the test body,
    // gone before the fixture is. The title may be left out where a test does not look at it.
    WSortirFilm::Contexte contexte(const QList<qint64>& ids, const QString& titre = {})
    {
        WSortirFilm::Contexte c;
        c.selectedID = ids;
        c.titre = titre;
        c.db = database.get();
        c.profil = cvxProfileDatabase::FromPreferences();
        // As the main window's list would name them.
        c.titreFilm = [this](qint64 id) {
            return sql(QStringLiteral("SELECT TitreVF FROM films WHERE ID = %1;").arg(id));
        };
        return c;
    }

    // Works on the database file and not on the database object lent to the window, so a check
    // does not rely on what the window believes it wrote. Trimming drops the line end, which lets
    // results be compared as plain strings.
    QString sql(const QString& statement) { return cvxTest::sqliteShell(file, statement).trimmed(); }

    // Runs the window modally as the main window does, the user's steps once it shows; the run
    // ends it, or the steps close it.
    struct Fin
    {
        // Stays -1 when the marking signal never came, which is not the same as a marking that
        // ended with 0 films.
        qint64 marques = -1;
        QList<qint64> supprimes;
        qint64 supprimesCompteur = -1;
        // Starts at a value that is neither QDialog::Rejected (0) nor QDialog::Accepted (1).
        int result = -1;
    };
    // exec() blocks, so the steps are queued with a zero timer and run inside its loop. The signal
    // handlers write into this call's fin and stay connected to the window, so each window is run
    // only once.
    Fin run(WSortirFilm& w, const std::function<void()>& steps)
    {
        Fin fin;
        QObject::connect(&w, &WSortirFilm::marquageTermine, [&fin, &w](qint64 n) {
            fin.marques = n;
            // The window has to be hidden before it announces the end of the marking, so that
            // whoever receives the signal does not find it still on screen.
            EXPECT_FALSE(w.isVisible());
        });
        QObject::connect(&w, &WSortirFilm::suppressionTerminee, [&fin](const QList<qint64>& ids, qint64 n) {
            fin.supprimes = ids;
            fin.supprimesCompteur = n;
        });
        QTimer::singleShot(0, steps);
        fin.result = w.exec();
        return fin;
    }

    QTimer responder;
    QStringList errors;
    QStringList boxes;
    QStringList confirmations;
    std::function<void(WSuppDefinitive*)> confirmation;
};

} // namespace

TEST_F(SortieWindows, OneFilmShowsItsTitleAndHidesTheBox)
{
    // With a single id the window uses the title from the context. The check box is hidden but
    // ticked, and the parameter group is 99 pixels high, against 129 when the box is shown for
    // several films.
    WSortirFilm w(contexte({5}, QStringLiteral("Film 5")));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Remove"));
    EXPECT_EQ(w.size(), QSize(687, 344));
    EXPECT_EQ(w.STTitre->text(), QStringLiteral("Removing 'Film 5'"));
    EXPECT_FALSE(w.CBUtiliserParametres->isVisible());
    EXPECT_TRUE(w.CBUtiliserParametres->isChecked());
    EXPECT_EQ(w.GBParametres->height(), 99);
    EXPECT_TRUE(w.RBMarquerCommeSorti->isChecked());
    EXPECT_FALSE(w.RBSupprimerDefinitivement->isChecked());
    EXPECT_EQ(w.PagePanel1->currentIndex(), 0);
    EXPECT_TRUE(w.PBOK->isVisible());
    EXPECT_FALSE(w.PBArreter->isVisible());
    // The state label keeps this text until a run replaces it with its result, such as "2 movie(s)
    // updated".
    EXPECT_EQ(w.STEtat->text(), QStringLiteral("Sans_titre"));
    EXPECT_EQ(w.EFDateVente->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(w.EFPrixVente->text().isEmpty());
    EXPECT_EQ(w.STSortieEuro1->text(), QStringLiteral("$"));
    // The kinds and recipients already stored, in ascending order.
    QStringList types, recipients;
    for (int i = 0; i < w.CBSortieType->count(); ++i)
        types << w.CBSortieType->itemText(i);
    for (int i = 0; i < w.CBLieuVente->count(); ++i)
        recipients << w.CBLieuVente->itemText(i);
    EXPECT_EQ(types, QStringList({"Don", "Vente"}));
    // Film 3 has a kind but an empty recipient, and the list still holds Paul alone: an empty
    // value gets no row of its own when a real one exists.
    EXPECT_EQ(recipients, QStringList({"Paul"}));
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WSortirFilm-one-film")));
}

// The buttons of both pages where the form puts them, in window coordinates, with their captions whole.
TEST_F(SortieWindows, ButtonsStandWhereTheFormPutsThem)
{
    WSortirFilm w(contexte({5}, QStringLiteral("Film 5")));
    w.show();
    // OK and Stop are expected at the same rectangle because they sit on two pages of one stack,
    // and one takes the other's place when a run starts.
    const struct
    {
        QPushButton* button;
        QRect rect;
    } cases[] = {
        {w.PBOK, {587, 306, 80, 20}},
        {w.PBAnnuler, {495, 306, 80, 20}},
        {w.PBArreter, {587, 306, 80, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // A button's own position is relative to its page, so mapTo() adds up the offsets of the
        // parents in between.
        EXPECT_EQ(QRect(c.button->mapTo(&w, QPoint(0, 0)), c.button->size()), c.rect);
        EXPECT_LE(c.button->fontMetrics().horizontalAdvance(c.button->text()), c.button->width());
    }
}

TEST_F(SortieWindows, ThreeFilmsShowTheCountAndTheBox)
{
    // Cleared before the window is built, so that its two lists find no kind and no recipient in
    // any film.
    sql(QStringLiteral("UPDATE films SET SortieType = '', SortieDestinataire = '';"));
    WSortirFilm w(contexte({1, 2, 3}, QStringLiteral("Film 1")));
    w.show();
    EXPECT_EQ(w.STTitre->text(), QStringLiteral("Removing 3 movie(s)"));
    EXPECT_TRUE(w.CBUtiliserParametres->isVisible());
    EXPECT_FALSE(w.CBUtiliserParametres->isChecked());
    EXPECT_EQ(w.GBParametres->height(), 129);
    // Nothing taken out yet anywhere: one empty row each.
    EXPECT_EQ(w.CBSortieType->count(), 1);
    EXPECT_EQ(w.CBSortieType->itemText(0), QString());
    EXPECT_EQ(w.CBLieuVente->count(), 1);
    // The parameters describe a film marked as out and mean nothing for a deletion, so the group
    // follows the radio buttons both ways.
    w.RBSupprimerDefinitivement->click();
    EXPECT_FALSE(w.GBParametres->isEnabled());
    w.RBMarquerCommeSorti->click();
    EXPECT_TRUE(w.GBParametres->isEnabled());
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WSortirFilm-three-films")));
}

TEST_F(SortieWindows, TheInputCheckStopsOkWithOneErrorWindow)
{
    // Message lines are separated by a carriage return, and two of them set the closing sentence
    // apart from the list of errors.
    const QString cr(QChar(13));
    // 29/02/2023 fails because 2023 is no leap year, while 29/02/2024 passes. 15/06/1949 and
    // 15/06/2101 exist in the calendar and are still refused, so the year is limited as well. Two
    // wrong fields give one window with the price first, and empty fields are accepted.
    const struct
    {
        const char* prix;
        const char* date;
        QString error; // empty: OK goes on
    } cases[] = {
        {"abc", "01/02/2020",
         "0|The following errors occurred:|The 'out' price is not numeric (abc)" + cr + cr +
             "You must correct these errors to continue."},
        {"1", "29/02/2023",
         "0|The following errors occurred:|'Out' date is incorrect (29/02/2023)" + cr + cr +
             "You must correct these errors to continue."},
        {"1", "15/06/1949",
         "0|The following errors occurred:|'Out' date is incorrect (15/06/1949)" + cr + cr +
             "You must correct these errors to continue."},
        {"x", "15/06/2101",
         "0|The following errors occurred:|The 'out' price is not numeric (x)" + cr +
             "'Out' date is incorrect "
             "(15/06/2101)" +
             cr + cr + "You must correct these errors to continue."},
        {"", "", {}},
        {"12,50", "29/02/2024", {}},
    };
    for (const auto& c : cases) {
        // The list grows over the whole test, so it is emptied to hold this case alone.
        errors.clear();
        WSortirFilm w(contexte({1, 5}));
        w.show();
        w.EFPrixVente->setText(QString::fromUtf8(c.prix));
        w.EFDateVente->setText(QString::fromUtf8(c.date));
        // ControleFiche() returns only after its error window is closed. The timer does that from
        // inside the call, so the text is already noted when the next line reads it.
        EXPECT_EQ(w.ControleFiche(), c.error.isEmpty()) << c.prix << ' ' << c.date;
        EXPECT_EQ(errors, c.error.isEmpty() ? QStringList() : QStringList{c.error}) << c.prix << ' ' << c.date;
        if (QString::fromUtf8(c.prix).isEmpty()) {
            // An empty price is filled in as zero, written with the comma chosen as decimal
            // separator in SetUp.
            EXPECT_EQ(w.EFPrixVente->text(), QStringLiteral("0,00"));
        }
    }
    // A refused input leaves the window as it was, deletion chosen or not.
    WSortirFilm w(contexte({1, 5}));
    w.show();
    w.RBSupprimerDefinitivement->click();
    // Deletion is chosen, which disables the parameters, yet the date in them is still checked:
    // 30/02/2024 keeps OK from deleting anything.
    w.EFDateVente->setText(QStringLiteral("30/02/2024"));
    errors.clear();
    w.PBOK->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(w.PagePanel1->currentIndex(), 0);
    EXPECT_TRUE(w.RBSupprimerDefinitivement->isEnabled());
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("10"));
}

TEST_F(SortieWindows, MarkingWritesTheFilmsNotYetOutAndCountsThem)
{
    // Without the box, film 2 is skipped because it is already out, giving 2 films. With the box
    // ticked it is overwritten too, giving 3.
    for (const bool box : {false, true}) {
        // Gives film 2 a kind that differs from the one typed below, so a skipped film can be told
        // from a rewritten one.
        sql(QStringLiteral("UPDATE films SET SortieType = 'Old' WHERE ID IN (2, 3);"));
        WSortirFilm w(contexte({1, 2, 4}));
        const Fin fin = run(w, [&w, box] {
            // Neither "Sold" nor "Ann" is in the lists yet; the combo boxes must accept free text.
            w.CBSortieType->setEditText(QStringLiteral("Sold"));
            w.CBLieuVente->setEditText(QStringLiteral("Ann"));
            w.EFDateVente->setText(QStringLiteral("09/03/2024"));
            w.EFPrixVente->setText(QStringLiteral("12,50"));
            w.CBUtiliserParametres->setChecked(box);
            w.PBOK->click();
            // When click() returns, the window has already moved to its second page and locked its
            // inputs, so the parameters cannot change during the run.
            EXPECT_EQ(w.PagePanel1->currentIndex(), 1);
            EXPECT_FALSE(w.GBParametres->isEnabled());
            EXPECT_FALSE(w.RBMarquerCommeSorti->isEnabled());
        });
        EXPECT_EQ(fin.marques, box ? 3 : 2);
        EXPECT_EQ(w.STEtat->text(), box ? QStringLiteral("3 movie(s) updated") : QStringLiteral("2 movie(s) updated"));
        // Shows the conversions on the way to the database: 09/03/2024 becomes 2024-03-09 and
        // 12,50 becomes 12.5. In the first round film 2 keeps its old kind, its recipient and the
        // date and price it had. The last field shows that marking film 4 does not end its loan.
        EXPECT_EQ(
            sql(QStringLiteral("SELECT group_concat(ID || ':' || Sortie || ':' || SortieType || ':' || "
                               "SortieDestinataire || ':' || substr(SortieDate, 1, 10) || ':' || SortiePrix || ':' "
                               "|| PretEnCours, ' ') FROM films WHERE ID IN (1, 2, 4);")),
            box ? QStringLiteral("1:OUI:Sold:Ann:2024-03-09:12.5:NON 2:OUI:Sold:Ann:2024-03-09:12.5:NON "
                                 "4:OUI:Sold:Ann:2024-03-09:12.5:OUI")
                : QStringLiteral("1:OUI:Sold:Ann:2024-03-09:12.5:NON 2:OUI:Old:Paul:0000-00-00:0.0:NON "
                                 "4:OUI:Sold:Ann:2024-03-09:12.5:OUI"));
        // The lent film stays lent, its loan as it was.
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM emprunteurs WHERE IDFilm = 4 AND Emprunteur = 'Bob';")),
                  QStringLiteral("1"));
        // Films 1 and 4 go back to not being out, so the second round starts from the same state
        // as the first.
        sql(QStringLiteral("UPDATE films SET Sortie = 'NON' WHERE ID IN (1, 4);"));
    }
}

TEST_F(SortieWindows, PricesReadWithEitherSeparatorAreStoredAsNumbers)
{
    // The typed separator need not be the preferred one: "12.50" is read correctly under a comma
    // preference, and "12,50" under a point.
    for (const char* separator : {",", "."}) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/separateur_decimal"),
                                          QString::fromLatin1(separator));
        for (const char* prix : {"12,50", "12.50", ""}) {
            // 99 is a marker. An empty price has to store 0.0, and a price that was never written
            // would show up as 99.
            sql(QStringLiteral("UPDATE films SET Sortie = 'NON', SortiePrix = 99 WHERE ID = 1;"));
            WSortirFilm w(contexte({1}));
            (void)run(w, [&w, prix] {
                w.EFPrixVente->setText(QString::fromUtf8(prix));
                w.PBOK->click();
            });
            EXPECT_EQ(sql(QStringLiteral("SELECT SortiePrix FROM films WHERE ID = 1;")),
                      *prix ? QStringLiteral("12.5") : QStringLiteral("0.0"))
                << separator << ' ' << prix;
        }
    }
}

TEST_F(SortieWindows, StopEndsTheMarkingAfterOneMoreFilmAtMost)
{
    QList<qint64> ids;
    // Films 2 and 3 are left out because they are already out and would be skipped, which would
    // blur the count. Eight films remain.
    for (qint64 id : {1, 4, 5, 6, 7, 8, 9, 10})
        ids << id;
    WSortirFilm w(contexte(ids));
    const Fin fin = run(w, [&w] {
        w.PBOK->click();
        // Waiting here spins the event loop, so the marking advances while the user's steps are
        // still in progress. Stop is pressed once the index has reached 3.
        ASSERT_TRUE(QTest::qWaitFor([&w] { return w.indice >= 3; }, 5000));
        w.PBArreter->click();
    });
    // The film in hand when Stop is pressed may still be finished, hence 3 or 4.
    EXPECT_GE(fin.marques, 3);
    EXPECT_LE(fin.marques, 4);
    // The films that were out from the start are excluded, so the stored rows must agree with the
    // announced number.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films WHERE Sortie = 'OUI' AND ID NOT IN (2, 3);")),
              QString::number(fin.marques));
    // The films the stop left are counted and named, reached or not.
    ASSERT_EQ(boxes.size(), 1);
    // With 3 films marked the message has to speak of 5, with 4 marked of 4.
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("%1 movie(s) not marked as 'out': \"Film ").arg(8 - fin.marques)))
        << boxes.first().toStdString();
}

TEST_F(SortieWindows, AFailedWriteIsReportedOnceAndNotCounted)
{
    // RAISE(ABORT) makes the single UPDATE fail with this message and leaves the other films'
    // updates in place. Two films are refused so that a window for each failure would be noticed.
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON films WHEN new.ID IN (5, 6) "
                       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    WSortirFilm w(contexte({1, 5, 6, 7}));
    const Fin fin = run(w, [&w] { w.PBOK->click(); });
    // Film 7 comes after both failures and is still marked: an error does not end the run.
    EXPECT_EQ(fin.marques, 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QLatin1String("|SQL error|"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String("refused by the test")));
    // The SQL error comes first and its exact wording is not pinned down. Only the end is compared
    // in full: the number done, the number left and the names of those left.
    EXPECT_TRUE(errors.first().endsWith(QLatin1String("\r\r2 movie(s) updated\r2 movie(s) not marked as 'out': "
                                                      "\"Film 5\", \"Film 6\"\rThey are left selected in the list.")))
        << errors.first().toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(Sortie, '') FROM films WHERE ID IN (1, 5, 6, 7);")),
              QStringLiteral("OUINONNONOUI"));
}

TEST_F(SortieWindows, DeletionRemovesTheFilmsWithTheirLoansAndPosters)
{
    // One film already out, one lent and one plain: neither of the first two states prevents
    // deletion.
    WSortirFilm w(contexte({2, 4, 9}));
    const Fin fin = run(w, [&w] {
        w.RBSupprimerDefinitivement->click();
        w.PBOK->click();
        EXPECT_EQ(w.PagePanel1->currentIndex(), 1);
    });
    EXPECT_TRUE(confirmations.isEmpty());
    // The signal carries the ids actually deleted, in the order they were selected.
    EXPECT_EQ(fin.supprimes, QList<qint64>({2, 4, 9}));
    EXPECT_EQ(fin.supprimesCompteur, 3);
    EXPECT_EQ(Commun::gNbDVDBase, 7);
    // The four numbers are the chosen films still present, all films left, posters without a film
    // and loans without a film. The last two must be 0, since a deleted film may leave no orphan
    // rows.
    EXPECT_EQ(sql(QStringLiteral("SELECT (SELECT count(*) FROM films WHERE ID IN (2, 4, 9)) || ' ' || "
                                 "(SELECT count(*) FROM films) || ' ' || "
                                 "(SELECT count(*) FROM affiches WHERE IDFilm NOT IN (SELECT ID FROM films)) || ' ' || "
                                 "(SELECT count(*) FROM emprunteurs WHERE IDFilm NOT IN (SELECT ID FROM films));")),
              QStringLiteral("0 7 0 0"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SortieWindows, AFilmThatCannotBeDeletedIsReportedAndLeftOut)
{
    // The refused film stands in the middle of the selection, so the test also shows that film 9,
    // after it, is still deleted.
    sql(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON films WHEN old.ID = 4 "
                       "BEGIN SELECT RAISE(ABORT, 'kept by the test'); END;"));
    WSortirFilm w(contexte({2, 4, 9}));
    const Fin fin = run(w, [&w] {
        w.RBSupprimerDefinitivement->click();
        w.PBOK->click();
    });
    EXPECT_EQ(fin.supprimes, QList<qint64>({2, 9}));
    EXPECT_EQ(fin.supprimesCompteur, 2);
    // Only successful deletions lower the counter: 10 - 2 = 8, although three films were chosen.
    EXPECT_EQ(Commun::gNbDVDBase, 8);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QLatin1String("|SQL error|"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String("kept by the test")));
    EXPECT_TRUE(errors.first().endsWith(QLatin1String("\r\r2 movie(s) removed\r1 movie(s) not removed: \"Film 4\"\r"
                                                      "They are left selected in the list.")))
        << errors.first().toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID, ',') FROM films WHERE ID IN (2, 4, 9);")),
              QStringLiteral("4"));
}

TEST_F(SortieWindows, TheConfirmationCanRefuseAskAgainAndAccept)
{
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"), true);
    WSortirFilm w(contexte({2, 9}));
    int asked = 0;
    const Fin fin = run(w, [&] {
        w.RBSupprimerDefinitivement->click();
        // No handler is set yet, so the timer refuses. The question blocks, which means click()
        // returns only after the answer and the checks below see its effect.
        w.PBOK->click();
        // "Don't remove": nothing changes.
        EXPECT_EQ(confirmations.size(), 1);
        EXPECT_EQ(w.PagePanel1->currentIndex(), 0);
        EXPECT_TRUE(w.RBSupprimerDefinitivement->isChecked());
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("10"));
        // Set between the two clicks, so only the second question is accepted. That is why asked
        // ends at 1 while confirmations holds two texts.
        confirmation = [&asked](WSuppDefinitive* d) {
            ++asked;
            d->PBSupprimer->click();
        };
        w.PBOK->click();
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(confirmations, QStringList({"You are about to permanently remove 2 movie(s)",
                                          "You are about to permanently remove 2 movie(s)"}));
    EXPECT_EQ(fin.supprimesCompteur, 2);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("8"));
    // Still asked next time: the box was not ticked.
    EXPECT_TRUE(MPref2::AsBoolean(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"))));
}

TEST_F(SortieWindows, TheTickedBoxSwitchesTheQuestionOffWithEitherButton)
{
    // The preferences file itself is read back further down, because the value in memory would not
    // prove that it was saved.
    const QString settings =
        MPref2::PreferencesGetPreferencesFolder() + QLatin1Char('/') + QLatin1String(MPref2::kNomFichierPreferences);
    for (const bool remove : {false, true}) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"), true);
        // Saved with the question switched on, so a "NON" found in the file afterwards must come
        // from the dialog.
        ASSERT_TRUE(MPref2::PreferencesWrite());
        WSuppDefinitive d(1, QStringLiteral("Film 5"));
        // DemanderConfirmation() blocks until a button is pressed, so the answer is queued first
        // and given from inside its loop.
        QTimer::singleShot(0, [&d, remove] {
            d.CBNePlusConfirmer->setChecked(true);
            (remove ? d.PBSupprimer : d.PBNePasSupprimer)->click();
        });
        // The two results are independent: the return value follows the button, and the preference
        // follows the box even when the removal is refused.
        EXPECT_EQ(d.DemanderConfirmation(), remove);
        EXPECT_FALSE(MPref2::AsBoolean(
            MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"))));
        int code = -1;
        // Uses the external program xmllint, which must be installed where the tests run, so the
        // file is parsed by something other than the code that wrote it.
        const QByteArray stored = cvxTest::runProgram(
            QStringLiteral("xmllint"),
            {QStringLiteral("--xpath"), QStringLiteral("string(//confirmer_suppression)"), settings}, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(stored.trimmed(), QByteArray("NON")) << remove;
    }
    // Unticked, neither answer stores anything.
    for (const bool remove : {false, true}) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"), true);
        WSuppDefinitive d(3, {});
        QTimer::singleShot(0, [&d, remove] { (remove ? d.PBSupprimer : d.PBNePasSupprimer)->click(); });
        EXPECT_EQ(d.DemanderConfirmation(), remove);
        EXPECT_TRUE(MPref2::AsBoolean(
            MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"))));
    }
    // Escape is "Don't remove".
    WSuppDefinitive d(3, {});
    QTimer::singleShot(0, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(d.DemanderConfirmation());
}

TEST_F(SortieWindows, TheConfirmationNamesTheFilmOrTheCount)
{
    // A count of exactly 1 names the film by its title. Any other count, 0 included, shows the
    // number and ignores the title passed in.
    WSuppDefinitive one(1, QStringLiteral("Film 5"));
    EXPECT_EQ(one.StaticText1->text(), QStringLiteral("You are about to permanently remove 'Film 5'"));
    EXPECT_EQ(one.StaticText2->text(),
              QStringLiteral("Any history on this (these) movie(s) (lent, costs ,...) will be permanently lost.\n\n"
                             "Would you really want to permanently remove 'Film 5'?"));
    EXPECT_EQ(one.windowTitle(), QStringLiteral("Remove from database"));
    // QDialog presses the default button on Return unless another auto-default button has the
    // focus, so the default is the answer that keeps the films.
    EXPECT_TRUE(one.PBNePasSupprimer->isDefault());
    EXPECT_FALSE(one.CBNePlusConfirmer->isChecked());
    WSuppDefinitive none(0, {});
    EXPECT_EQ(none.StaticText1->text(), QStringLiteral("You are about to permanently remove 0 movie(s)"));
    WSuppDefinitive three(3, QStringLiteral("ignored"));
    EXPECT_EQ(three.StaticText1->text(), QStringLiteral("You are about to permanently remove 3 movie(s)"));
    three.show();
    // "Remove" stands left of "Don't remove".
    EXPECT_LT(three.PBSupprimer->x(), three.PBNePasSupprimer->x());
    EXPECT_TRUE(cvxTest::grabLightAndDark(&three, QStringLiteral("WSuppDefinitive")));
}

// The link path update window ----------------------------------------------------------------------

TEST_F(SortieWindows, UpdatePathOpensWithTheStartButtonOffAndOneCautionLine)
{
    WUpdatePath w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Update links"));
    EXPECT_EQ(w.size(), QSize(850, 452));
    QPushButton* ok = w.ProcessContainer()->PBOk();
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(w.ProcessContainer()->PBCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(w.CBLinkToMovie->isChecked());
    EXPECT_FALSE(w.CBLinkToTrailer->isChecked());
    EXPECT_EQ(w.PMOperator->currentText(), QStringLiteral("begins with"));
    EXPECT_EQ(w.PMOperator->count(), 3);
    ASSERT_EQ(w.LBMessages->count(), 1);
    EXPECT_EQ(w.LBMessages->item(0)->text(), QStringLiteral("Caution: Any change in this screen is irreversible"));
    // Each line of the list carries its kind under this role, next to its text.
    EXPECT_EQ(w.LBMessages->item(0)->data(LBProcess::kTagRole).toLongLong(), Process::Alert);

    // The start-button rule, step by step as a user goes.
    QTest::mouseClick(w.CBLinkToTrailer, Qt::LeftButton, {}, QPoint(6, 10));
    // The start button needs at least one ticked box and a search text that is not empty. Here a
    // box is ticked but there is nothing to search for.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(w.EFSearch, QStringLiteral("x"));
    EXPECT_TRUE(ok->isEnabled());
    QTest::keyClick(w.EFSearch, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    // Two spaces count as a search text: the rule looks at the length without trimming.
    QTest::keyClicks(w.EFSearch, QStringLiteral("  "));
    EXPECT_TRUE(ok->isEnabled());
    w.PMOperator->setCurrentIndex(0);
    EXPECT_TRUE(ok->isEnabled());
    // The click is aimed near the left edge, where the indicator is, because a check box does not
    // react to clicks beyond its indicator and label. The second box is unticked next, and the
    // first alone keeps the button on.
    QTest::mouseClick(w.CBLinkToMovie, Qt::LeftButton, {}, QPoint(6, 10));
    QTest::mouseClick(w.CBLinkToTrailer, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(ok->isEnabled());
    // The search text is still there, but with both boxes off there is no link to update.
    QTest::mouseClick(w.CBLinkToMovie, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(ok->isEnabled());

    // Cancel closes it and changes no film.
    w.ProcessContainer()->PBCancel()->click();
    EXPECT_FALSE(w.isVisible());
    // All ten films were inserted with this update time, so ten matches mean that none has been
    // stamped again.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films WHERE DateHeureMAJ LIKE '2001-02-03%';")),
              QStringLiteral("10"));
}

TEST_F(SortieWindows, UpdatePathRunListsEachChangeAndEndsWithClose)
{
    // Film 3 has a path that matches the search, but as a URL it must be passed over. Nine films
    // are left to change.
    sql(QStringLiteral("UPDATE films SET MediaType = 'URL' WHERE ID = 3;"));
    WUpdatePath w;
    w.show();
    QTest::mouseClick(w.CBLinkToMovie, Qt::LeftButton, {}, QPoint(6, 10));
    // Typed in lower case while the stored paths begin with "D:\Films": the search ignores case.
    QTest::keyClicks(w.EFSearch, QStringLiteral("d:\\films"));
    QTest::keyClicks(w.EFReplace, QStringLiteral("E:\\Videos"));
    w.ProcessContainer()->PBOk()->click();
    EXPECT_FALSE(w.GBSettings->isEnabled());
    // The window shows "begins with" but keeps the French key, so the stored operator does not
    // depend on the interface language.
    EXPECT_EQ(w.searchOperator, QStringLiteral("Commence par"));
    // The run advances in the event loop after click() has returned, so the test has to wait for
    // it to finish.
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 10000));
    EXPECT_EQ(w.ProcessContainer()->PBOk()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(w.GBSettings->isEnabled());
    // The caution line stays, and each changed film adds two lines, its title and then the old and
    // new path: 1 + 9 * 2 = 19.
    ASSERT_EQ(w.LBMessages->count(), 1 + 9 * 2);
    EXPECT_EQ(w.LBMessages->item(1)->text(), QStringLiteral("Film 1"));
    EXPECT_EQ(w.LBMessages->item(1)->data(LBProcess::kTagRole).toLongLong(), Process::OK);
    EXPECT_EQ(w.LBMessages->item(2)->text(), QStringLiteral("D:\\Films\\1.avi -> E:\\Videos\\1.avi"));
    EXPECT_EQ(w.LBMessages->item(2)->data(LBProcess::kTagRole).toLongLong(), Process::None);
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(MediaChemin, ',') FROM films WHERE ID IN (1, 3, 10);")),
              QStringLiteral("E:\\Videos\\1.avi,D:\\Films\\3.avi,E:\\Videos\\10.avi"));
    // Progress counts all ten films, also the one that was passed over.
    EXPECT_EQ(w.ProcessProgress().Message, QStringLiteral("Movie - 10/10"));
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WUpdatePath-after-run")));
    // The button that started the run now closes the window.
    w.ProcessContainer()->PBOk()->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SortieWindows, SupprimerFilmAnswersFalseAfterAnSQLError)
{
    sql(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON films WHEN old.ID = 4 "
                       "BEGIN SELECT RAISE(ABORT, 'kept by the test'); END;"));
    // SupprimerFilm() is called directly, without showing the window or starting a run, so its
    // return value and its effect on the counter can be checked one film at a time.
    WSortirFilm w(contexte({4, 5}));
    int recounts = 0;
    QObject::connect(&w, &WSortirFilm::compteursAMettreAJour, [&recounts] { ++recounts; });
    EXPECT_TRUE(w.SupprimerFilm(QStringLiteral("5")));
    EXPECT_EQ(Commun::gNbDVDBase, 9);
    EXPECT_TRUE(errors.isEmpty());
    // A failed deletion answers false, shows its error before returning and leaves the counter at
    // 9.
    EXPECT_FALSE(w.SupprimerFilm(QStringLiteral("4")));
    EXPECT_EQ(Commun::gNbDVDBase, 9);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QLatin1String("|SQL error|"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String("kept by the test")));
    // The signal to refresh the counters comes after the failed call as well as after the
    // successful one.
    EXPECT_EQ(recounts, 2);
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID, ',') FROM films WHERE ID IN (4, 5);")), QStringLiteral("4"));
}

TEST_F(SortieWindows, EscapeIsCancelOnTheButtonsPageAndStopInARun)
{
    WSortirFilm w(contexte({1}));
    const Fin fin = run(w, [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_EQ(fin.result, int(QDialog::Rejected));
    // No run was started, so the marking signal never came and the initial value is still there.
    EXPECT_EQ(fin.marques, -1);
    EXPECT_EQ(sql(QStringLiteral("SELECT Sortie FROM films WHERE ID = 1;")), QStringLiteral("NON"));

    // Return is OK; once running, Escape is Stop: the run ends with the films done, told once.
    WSortirFilm running(contexte({1, 5, 6}));
    const Fin done = run(running, [&running] {
        QTest::keyClick(running.PBOK, Qt::Key_Return);
        EXPECT_EQ(running.PagePanel1->currentIndex(), 1);
        // Sent right after the start, while films are still waiting, so fewer than three get
        // marked.
        QTest::keyClick(&running, Qt::Key_Escape);
    });
    // A stopped run still closes as accepted; only leaving before the start gives Rejected.
    EXPECT_EQ(done.result, int(QDialog::Accepted));
    EXPECT_LT(done.marques, 3);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films WHERE ID IN (1, 5, 6) AND Sortie = 'OUI';")),
              QString::number(done.marques));
    // Both lists are added up because the rule is a single window for the whole run, whichever
    // kind it is.
    EXPECT_EQ(errors.size() + boxes.size(), 1) << (errors + boxes).join(u'\n').toStdString();
}
