/*
 * Drives the multiple edit window over small film databases and checks what OK writes to the
 * selected films, reading the rows back with the sqlite3 shell or the server rather than through
 * the window. The fixture opens the films, selects 1 to 3 and runs a timer that answers modal
 * windows, so that a click which opens one can return. A test fills a field, presses OK and waits
 * for the window to close, since the films are written on the ticks of the window's own timer. A
 * derived fixture repeats one run against a MariaDB server.
 */
#include "WEditionMultiple.h"

#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "PBSelectionZone.h"
#include "cvxComboBox.h"
#include "cvxDarkGrab.h"
#include "cvxDatabase.h"
#include "cvxFilmsProfile.h"
#include "cvxMariaDbServer.h"
#include "cvxQStringPrinter.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxUpDownArrows.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Ligne = QMap<QString, QString>;

// Film 1 has a value in each listed column, film 3 leaves most of them empty, and film 4 stays out
// of the default selection as the row that must not change. The loan of film 1 is still open, its
// return date being 0000-00-00. 'Comédie, Drame' is one stored text, not two genres.
const char* const kMultipleFilms = R"(
INSERT INTO films (ID, TitreVF, Genre, Pays, Annee, Note, FilmVu, Reference, Support, NombreSupport, Edition, Zone,
                   Langues, SousTitres, Audio, EntreeType, EntreeSource, EntreeDate, Commentaires, Sortie,
                   PretEnCours) VALUES
 (1, 'Alien', 'Horreur', 'USA', '1979', 8, 'OUI', 'A1', 'DVD', 1, 'Collector', '2', 'Anglais', 'Français', 'DTS',
  'Achat', 'Fnac', '2019-03-07', 'vu', 'NON', 'OUI'),
 (2, 'Brazil', 'Comédie, Drame', 'UK', '1985', 3, 'NON', 'B2', 'Blu-ray', 2, '', 'B', 'Anglais', '', 'Dolby',
  'Cadeau', 'Marie', '2020-01-02', '', 'NON', 'NON'),
 (3, 'Casablanca', 'Drame', '', '', 5, 'OUI', '', '', 1, '', '', '', '', '', '', '', '0000-00-00', 'x', 'NON',
  'NON'),
 (4, 'Dune', 'SF', 'USA', '2021', 0, 'NON', 'D4', 'DVD', 1, '', '2', '', '', '', '', '', '0000-00-00', '', 'NON',
  'NON');
INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES (1, 'Paul', '2024-01-01', '0000-00-00');
)";

// FilmsProfile supplies the database and its file; the class adds the selection, a poster and the
// answers to modal windows. Rows are read from the file itself, so a value held only in the
// application's memory can't pass for a stored one.
class EditionMultiple : public ::testing::Test, protected cvxTest::FilmsProfile
{
protected:
    // The films must be in place before a poster can be added to one of them, and the answering
    // timer starts last, when the database part has succeeded.
    void SetUp() override
    {
        // A fatal assertion inside open() only returns from open(). The wrapper ends the set-up as
        // well, before the database is used below.
        ASSERT_NO_FATAL_FAILURE(open(kMultipleFilms));
        // A poster on the first film, which no edit may touch.
        cvxDBRecord film = database->ReadID(1, true);
        film.Affiche = QImage(40, 60, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before it is stored.
        film.Affiche.fill(Qt::darkGreen);
        database->UpdateRecord(film);
        ASSERT_EQ(database->errorCode(), 0);
        // Film 4 is left out on purpose: tests compare it in full to show that an edit stays
        // within the selection.
        database->selectedID = {1, 2, 3};

        // Answers the error windows as they open and notes what they said.
        QObject::connect(&repondeur, &QTimer::timeout, [this] {
            // Null when no modal window is open, in which case both branches are skipped until the
            // next tick.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == u"WMessageErreur") {
                // The texts are noted before the click that closes the window. Title and detail
                // are joined with '|', the form that the expected strings of the tests take.
                erreurs << MErreurs::ErreurTitre + QLatin1Char('|') + MErreurs::ErreurDetail;
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            } else if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
                boites << boite->text();
                boite->accept();
            }
        });
        // A modal window runs its own event loop, in which this timer goes on firing. That is what
        // lets a plain click() in a test come back after an error window has opened.
        repondeur.start(10);
    }
    // Stopped before the fixture's members go, so no tick can run on lists that are being
    // destroyed.
    void TearDown() override { repondeur.stop(); }

    // Every film's row, column by column, as the sqlite3 shell reads it.
    QMap<qint64, Ligne> lignes() const
    {
        // JSON output keeps column names with their values and survives line breaks inside
        // comments, which the shell's default list output would not separate from row ends.
        const QString json = cvxTest::sqliteShell(file, QStringLiteral(".mode json\nSELECT * FROM films ORDER BY ID;"));
        QMap<qint64, Ligne> resultat;
        // Output that isn't valid JSON gives an empty document and so an empty map; the callers
        // that compare columns assert that a row is there first.
        for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
            Ligne ligne;
            const QJsonObject o = v.toObject();
            // Numbers and texts are brought to one text form so that rows compare with ==: a
            // rating stored as 8 becomes "8".
            for (auto it = o.begin(); it != o.end(); ++it)
                ligne.insert(it.key(),
                             it.value().isString() ? it.value().toString() : it.value().toVariant().toString());
            resultat.insert(o.value(QStringLiteral("ID")).toInteger(), ligne);
        }
        return resultat;
    }
    // One text holds the output of both queries, for comparison before and after a run. A poster
    // written again would show through its length or its DateHeureMAJ, a touched loan through its
    // dates.
    QString autresTables() const
    {
        return cvxTest::sqliteShell(
            file, QStringLiteral("SELECT IDFilm, length(Affiche), DateHeureMAJ FROM affiches;"
                                 "SELECT IDFilm, Emprunteur, DateEmprunt, DateRetour FROM emprunteurs;"));
    }

    // Runs OK and waits for the window to close.
    static bool executer(WEditionMultiple& w)
    {
        // The click only starts the work when films are to be written, so the wait must run the
        // event loop. The result is false if the window is still open after ten seconds, as when a
        // value was refused.
        w.PBOK->click();
        return QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000);
    }

    // Picks the entry with the given text from the menu that a button opens; an empty text closes
    // the menu without a choice.
    static void choisirDansMenu(QPushButton* bouton, const QString& valeur)
    {
        // Queued before the click, because click() doesn't return while the menu is open: the zero
        // timer fires inside the menu's own event loop. The text is captured by value, as the
        // lambda runs later.
        QTimer::singleShot(0, [valeur] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Making the entry active is what gives the Return key below something to trigger.
            for (QAction* a : menu->actions())
                if (a->text() == valeur)
                    menu->setActiveAction(a);
            QTest::keyClick(menu, valeur.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        bouton->click();
    }

    // Selects an entry that must already be in the list. findText gives -1 for a missing text,
    // which would leave the box without a selection; the assertion reports that instead of letting
    // the test go on with an empty value unnoticed.
    static void choisir(QComboBox* combo, const QString& valeur)
    {
        combo->setCurrentIndex(combo->findText(valeur));
        ASSERT_EQ(combo->currentText(), valeur);
    }

    // Runs from the end of SetUp to TearDown; its slot fills the two lists below.
    QTimer repondeur;
    QStringList erreurs;
    QStringList boites;
};

// Adds up the ticked boxes, a bool counting as 0 or 1. Compared with 1, the sum shows that a
// change ticked no box besides its own.
int coches(const WEditionMultiple& w)
{
    int n = 0;
    for (const QCheckBox* c : w.CBC)
        n += c->isChecked();
    return n;
}

} // namespace

// The opening state matters because a ticked box means a column to overwrite: if one were ticked
// on opening, OK would write an empty or zero value into each selected film.
TEST_F(EditionMultiple, OpensWithNothingTickedOnTheSelection)
{
    WEditionMultiple w(*database);
    w.show();
    EXPECT_EQ(w.windowTitle(), u"Multiple edit");
    EXPECT_EQ(w.size(), QSize(767, 526));
    // The number comes from the three IDs put in selectedID by the fixture.
    EXPECT_EQ(w.STMessageEntete->text(), u"With the 3 movie(s) selected:");
    EXPECT_EQ(coches(w), 0);
    EXPECT_EQ(w.PMNote->currentText(), u"0");
    // The third state stands for "not answered yet", so that neither seen nor not seen is
    // suggested for films that differ.
    EXPECT_EQ(w.CBFilmVu->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.CBGenre->currentText().isEmpty());
    QStringList genres;
    for (int i = 0; i < w.CBGenre->count(); ++i)
        genres << w.CBGenre->itemText(i);
    // Four stored genres give four entries in order, and the combined text of film 2 is kept whole
    // as one entry.
    EXPECT_EQ(genres, (QStringList{"Comédie, Drame", "Drame", "Horreur", "SF"}));
    EXPECT_EQ(w.PPBarreEtat->currentIndex(), 0);
    EXPECT_EQ(w.EFAnnee->maxLength(), 4);
    EXPECT_EQ(w.EFNbDVD->maxLength(), 2);
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WEditionMultiple")));

    // OK with nothing ticked closes at once and writes nothing.
    const auto avant = lignes();
    // No wait follows: with nothing to write, the window must already be hidden when click()
    // returns.
    w.PBOK->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(lignes(), avant);
    EXPECT_TRUE(erreurs.isEmpty());
}

// A change of each field ticks its box and only its box; ticking a box by hand changes no field.
TEST_F(EditionMultiple, EachChangeTicksItsOwnBox)
{
    using namespace cvxEditionMultiple;
    // One way of changing each field, keyed by the value that also indexes the window's array of
    // boxes. The lambdas use the control as a user would where that matters, by keys, clicks or
    // the menu.
    const std::vector<std::pair<Champ, std::function<void(WEditionMultiple&)>>> cas = {
        {Genre,
         [](auto& w) {
             w.CBGenre->setEditText(QStringLiteral("x"));
         }},
        {Pays,
         [](auto& w) {
             // Only a country that a film already has can be picked, here the one of film 2.
             choisir(w.CBPays, QStringLiteral("UK"));
         }},
        {Annee,
         [](auto& w) {
             QTest::keyClicks(w.EFAnnee, QStringLiteral("2"));
         }},
        {Commentaires,
         [](auto& w) {
             w.EFCommentaires->setPlainText(QStringLiteral("c"));
         }},
        {Note,
         [](auto& w) {
             w.PMNote->setCurrentIndex(7);
         }},
        {FilmVu,
         [](auto& w) {
             // One click takes the three-state box from partially checked to checked.
             w.CBFilmVu->click();
         }},
        {Reference,
         [](auto& w) {
             w.EFReference->setText(QStringLiteral("r"));
         }},
        {Support,
         [](auto& w) {
             choisir(w.CBSupport, QStringLiteral("DVD"));
         }},
        {Edition,
         [](auto& w) {
             w.CBEdition->setEditText(QStringLiteral("e"));
         }},
        {NombreSupport,
         [](auto& w) {
             w.UpDownArrows1->upButton()->click();
         }},
        {Zone,
         [](auto& w) {
             choisirDansMenu(w.PBZone, QStringLiteral("B"));
         }},
        {Langues,
         [](auto& w) {
             w.CBLangue->setEditText(QStringLiteral("l"));
         }},
        {SousTitres,
         [](auto& w) {
             w.CBSousTitres->setEditText(QStringLiteral("s"));
         }},
        {Audio,
         [](auto& w) {
             w.CBAudio->setEditText(QStringLiteral("a"));
         }},
        {EntreeType,
         [](auto& w) {
             w.CBEntreeType->setEditText(QStringLiteral("t"));
         }},
        {EntreeSource,
         [](auto& w) {
             w.CBEntreeSource->setEditText(QStringLiteral("s"));
         }},
        {EntreeDate,
         [](auto& w) {
             w.EFDateAchat->setText(QStringLiteral("0"));
         }},
    };
    // Guards the table itself: a field added to the enumeration without a row here fails at once
    // instead of going untested.
    ASSERT_EQ(int(cas.size()), kNombreChamps);
    for (const auto& [champ, changer] : cas) {
        SCOPED_TRACE(Colonne(champ).toStdString());
        // A new window for each field, as a box ticked by the previous change would spoil the
        // count.
        WEditionMultiple w(*database);
        w.show();
        changer(w);
        EXPECT_TRUE(w.CBC[champ]->isChecked());
        EXPECT_EQ(coches(w), 1);
        // A change back to nothing leaves the box ticked.
        if (champ == Genre) {
            // An emptied field must still count as a change, since writing an empty value is how a
            // column is cleared.
            w.CBGenre->setEditText(QString());
            EXPECT_TRUE(w.CBCGenre->isChecked());
        }
    }

    WEditionMultiple w(*database);
    w.show();
    // The reverse direction: ticking by hand must leave the controls as they were, so that ticking
    // alone means "write what is shown".
    for (QCheckBox* c : w.CBC)
        c->click();
    EXPECT_EQ(coches(w), kNombreChamps);
    EXPECT_TRUE(w.CBGenre->currentText().isEmpty());
    EXPECT_EQ(w.CBFilmVu->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.PBZone->text().isEmpty());
    // The zone already shown, or the menu closed without a choice, ticks nothing.
    choisirDansMenu(w.PBZone, QStringLiteral("B"));
    // The choice just made ticked the box; it is cleared by hand so that the next two steps would
    // show if they ticked it again.
    w.CBCZone->setChecked(false);
    choisirDansMenu(w.PBZone, QStringLiteral("B"));
    // An empty text sends Escape, which closes the menu with "B" still shown.
    choisirDansMenu(w.PBZone, QString());
    EXPECT_FALSE(w.CBCZone->isChecked());
    EXPECT_EQ(w.PBZone->text(), u"B");
}

TEST_F(EditionMultiple, ArrowsStepBetweenZeroAndNinetyNine)
{
    // The last member says whether the step ticks the box. An empty field counts as 0 going up,
    // giving 1, but stays empty going down. At 99 and at 0 the step that would leave the range
    // changes nothing and so ticks nothing.
    struct Cas
    {
        const char* avant;
        bool haut;
        const char* apres;
        bool coche;
    } const cas[] = {
        {"", true, "1", true},   {"98", true, "99", true}, {"99", true, "99", false},
        {"1", false, "0", true}, {"0", false, "0", false}, {"", false, "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.avant) + (c.haut ? " up" : " down"));
        WEditionMultiple w(*database);
        w.EFNbDVD->setText(QString::fromUtf8(c.avant));
        // Filling the field may have ticked the box already. Cleared here, it can only be ticked
        // again by the arrow.
        w.CBCNbSupports->setChecked(false);
        (c.haut ? w.UpDownArrows1->upButton() : w.UpDownArrows1->downButton())->click();
        EXPECT_EQ(w.EFNbDVD->text(), QString::fromUtf8(c.apres));
        EXPECT_EQ(w.CBCNbSupports->isChecked(), c.coche);
    }
}

// Each field written into three films: only its column changes, to the same value in each film;
// the poster, the loan and every other column stay.
TEST_F(EditionMultiple, OnlyTheTickedColumnChanges)
{
    // One row per way of entering a value; attendu is the text that the column must then hold in
    // films 1 to 3. The date format has a default so that only the date rows need to name one.
    struct Cas
    {
        const char* nom;
        const char* colonne;
        std::function<void(WEditionMultiple&)> saisir;
        const char* attendu;
        const char* format = "JJ/MM/AAAA";
    };
    // The rows share one database and build on each other, so they are judged against the state
    // read just before them. A box ticked by hand over an untouched control writes what that
    // control stands for: an empty text, or NON for the seen box still in its third state.
    const std::vector<Cas> cas = {
        {"typed reference", "Reference", [](auto& w) { w.EFReference->setText(QStringLiteral("REF-9")); }, "REF-9"},
        {"picked media", "Support", [](auto& w) { choisir(w.CBSupport, QStringLiteral("Blu-ray")); }, "Blu-ray"},
        {"empty edition", "Edition", [](auto& w) { w.CBCEdition->setChecked(true); }, ""},
        {"media count", "NombreSupport",
         [](auto& w) {
             // The field opens empty, so two steps give 1 and then 2.
             w.UpDownArrows1->upButton()->click();
             w.UpDownArrows1->upButton()->click();
         },
         "2"},
        {"zone", "Zone", [](auto& w) { choisirDansMenu(w.PBZone, QStringLiteral("AB")); }, "AB"},
        {"empty zone", "Zone", [](auto& w) { w.CBCZone->setChecked(true); }, ""},
        {"typed languages", "Langues", [](auto& w) { w.CBLangue->setEditText(QStringLiteral("Français, Anglais")); },
         "Français, Anglais"},
        {"empty subtitles", "SousTitres", [](auto& w) { w.CBCSousTitres->setChecked(true); }, ""},
        {"picked audio", "Audio", [](auto& w) { choisir(w.CBAudio, QStringLiteral("DTS")); }, "DTS"},
        {"picked genre", "Genre", [](auto& w) { choisir(w.CBGenre, QStringLiteral("Drame")); }, "Drame"},
        {"typed countries", "Pays", [](auto& w) { w.CBPays->setEditText(QStringLiteral("Italie")); }, "Italie"},
        {"year", "Annee", [](auto& w) { QTest::keyClicks(w.EFAnnee, QStringLiteral("1999")); }, "1999"},
        {"empty year", "Annee", [](auto& w) { w.CBCAnnee->setChecked(true); }, ""},
        {"comments", "Commentaires",
         [](auto& w) { w.EFCommentaires->setPlainText(QStringLiteral("ligne 1\nligne 2")); }, "ligne 1\nligne 2"},
        {"rating", "Note", [](auto& w) { w.PMNote->setCurrentIndex(7); }, "7"},
        {"seen", "FilmVu", [](auto& w) { w.CBFilmVu->click(); }, "OUI"},
        {"not seen", "FilmVu",
         [](auto& w) {
             w.CBFilmVu->click();
             // The second click goes from checked to unchecked, which is an answer: NON is
             // written.
             w.CBFilmVu->click();
         },
         "NON"},
        {"seen box mixed", "FilmVu", [](auto& w) { w.CBCFilmVu->setChecked(true); }, "NON"},
        {"picked entry type", "EntreeType", [](auto& w) { choisir(w.CBEntreeType, QStringLiteral("Cadeau")); },
         "Cadeau"},
        {"typed entry source", "EntreeSource", [](auto& w) { w.CBEntreeSource->setEditText(QStringLiteral("Amazon")); },
         "Amazon"},
        {"date JJ/MM/AAAA", "EntreeDate", [](auto& w) { w.EFDateAchat->setText(QStringLiteral("05/03/2021")); },
         "2021-03-05", "JJ/MM/AAAA"},
        {"date MM/JJ/AAAA", "EntreeDate", [](auto& w) { w.EFDateAchat->setText(QStringLiteral("03/05/2021")); },
         "2021-03-05", "MM/JJ/AAAA"},
        {"date AAAA-MM-JJ", "EntreeDate", [](auto& w) { w.EFDateAchat->setText(QStringLiteral("2021-03-05")); },
         "2021-03-05", "AAAA-MM-JJ"},
        {"no date", "EntreeDate", [](auto& w) { w.EFDateAchat->setText(QStringLiteral("00/00/0000")); }, "0000-00-00",
         "JJ/MM/AAAA"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Set before the window is created, and for each row, so that no row inherits the format
        // of the one before. 03/05/2021 under MM/JJ/AAAA and 05/03/2021 under JJ/MM/AAAA are both
        // stored as 2021-03-05.
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                          QString::fromUtf8(c.format));
        const auto avant = lignes();
        const QString autres = autresTables();
        WEditionMultiple w(*database);
        w.show();
        c.saisir(w);
        ASSERT_TRUE(executer(w));
        const auto apres = lignes();
        const QString colonne = QString::fromUtf8(c.colonne);
        for (qint64 id : {1, 2, 3, 4}) {
            SCOPED_TRACE(id);
            const Ligne ligneAvant = avant.value(id);
            // Without a row to go through, the loop below would check nothing and pass.
            ASSERT_FALSE(ligneAvant.isEmpty());
            for (auto it = ligneAvant.begin(); it != ligneAvant.end(); ++it) {
                // Three outcomes: the edited column of a selected film must hold the new value;
                // film 4 must match in full, its time stamp included; the remaining columns of
                // films 1 to 3 must match except DateHeureMAJ, which a write may renew.
                if (it.key() == colonne && id != 4) {
                    EXPECT_EQ(apres[id].value(it.key()), QString::fromUtf8(c.attendu));
                } else if (it.key() != u"DateHeureMAJ" || id == 4) {
                    EXPECT_EQ(apres[id].value(it.key()), it.value()) << it.key().toStdString();
                }
            }
        }
        EXPECT_EQ(autresTables(), autres);
        EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(u'\n').toStdString();
    }
}

TEST_F(EditionMultiple, CounterRunsToTheLastFilmAndStopEndsAfterTheNext)
{
    database->selectedID = {1, 2, 3, 4};
    // The full run must come first: it leaves "tous" in the four films, so that after the stopped
    // run film 4 still reads "tous" while the others read "stop".
    for (const bool arreter : {false, true}) {
        SCOPED_TRACE(arreter ? "stopped" : "to the end");
        WEditionMultiple w(*database);
        w.show();
        w.EFReference->setText(arreter ? QStringLiteral("stop") : QStringLiteral("tous"));
        QStringList vus;
        // Qt calls slots in the order they were connected, so this one notes what earlier slots of
        // the same tick have left on screen. Text and bar are noted together, as in "1/4@1/4".
        QObject::connect(w.TimerMiseAJour, &QTimer::timeout, &w, [&] {
            vus << w.STEtat->text() + QLatin1Char('@') + QString::number(w.PBEtat->value()) + QLatin1Char('/') +
                       QString::number(w.PBEtat->maximum());
            // Stop is pressed on the second tick. The next tick still handles film 3, then the run
            // ends at 3/4 without film 4.
            if (arreter && w.STEtat->text() == u"1/4")
                w.PBArreter->click();
        });
        w.PBOK->click();
        // Checked straight after the click, before the event loop has run a tick: the progress
        // page is in front and the fields are locked, so the values can't change while films are
        // being written.
        EXPECT_EQ(w.PPBarreEtat->currentIndex(), 1);
        EXPECT_FALSE(w.GBInformationsFilm->isEnabled());
        EXPECT_FALSE(w.GBSupport->isEnabled());
        EXPECT_FALSE(w.GBEntree->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000));
        // Each tick shows the films before its own; the last, the films handled, the count the end tells.
        EXPECT_EQ(w.STEtat->text(), arreter ? QStringLiteral("3/4") : QStringLiteral("4/4"));
        if (arreter) {
            EXPECT_EQ(vus, (QStringList{"0/4@0/4", "1/4@1/4", "3/4@2/4"}));
            EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT Reference FROM films ORDER BY ID;")),
                      QStringLiteral("stop\nstop\nstop\ntous\n"));
            // The film the stop left is told, and is the one to do again.
            ASSERT_EQ(boites.size(), 1);
            // The list isn't emptied between the two runs, so a single entry also shows that the
            // complete run opened no message box.
            EXPECT_TRUE(boites.first().startsWith(QStringLiteral("3 movie(s) updated\n1 movie(s) not updated")))
                << boites.first().toStdString();
            // The result is tested before it is read through, as it may be absent.
            ASSERT_TRUE(w.Resultat());
            EXPECT_EQ(w.Resultat()->bilan.NotDone(), QList<qint64>{4});
        } else {
            EXPECT_EQ(vus, (QStringList{"0/4@0/4", "1/4@1/4", "2/4@2/4", "4/4@3/4"}));
            EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT Reference FROM films ORDER BY ID;")),
                      QStringLiteral("tous\ntous\ntous\ntous\n"));
        }
    }
}

// OK refuses a bad ticked date, year or media count in the error window, writes nothing and stays.
TEST_F(EditionMultiple, RefusedValuesWriteNothing)
{
    // dateDecochee marks the rows in which the refusal also empties the date and unticks its box.
    struct Cas
    {
        const char* nom;
        std::function<void(WEditionMultiple&)> saisir;
        const char* erreur;
        bool dateDecochee;
    };
    // The expected texts are title, '|' and detail, as the answering timer joins them, with the
    // window's own line separators kept.
    const std::vector<Cas> cas = {
        {"31 April", [](auto& w) { w.EFDateAchat->setText(QStringLiteral("31/04/2020")); },
         "Incorrect date.|'In' date is incorrect.\rDate entered : 31/04/2020\nThe date has been reset", true},
        {"date typed then erased",
         [](auto& w) {
             // Erasing leaves the box ticked, so an empty date is refused, whereas 00/00/0000 is
             // accepted elsewhere as "no date".
             w.EFDateAchat->setText(QStringLiteral("1"));
             w.EFDateAchat->clear();
         },
         "Incorrect date.|'In' date is incorrect.\rDate entered : \nThe date has been reset", true},
        {"date in another format", [](auto& w) { w.EFDateAchat->setText(QStringLiteral("2020-01-01")); },
         "Incorrect date.|'In' date is incorrect.\rDate entered : 2020-01-01\nThe date has been reset", true},
        {"year not a number", [](auto& w) { w.EFAnnee->setText(QStringLiteral("19x9")); },
         "Incorrect value.|The year is not correct (19x9)", false},
        {"year 1799", [](auto& w) { w.EFAnnee->setText(QStringLiteral("1799")); },
         "Incorrect value.|The year is not correct (1799)", false},
        {"media count -1", [](auto& w) { w.EFNbDVD->setText(QStringLiteral("-1")); },
         "Incorrect value.|The number of medias must be between 0 and 99 (-1)", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        erreurs.clear();
        // Read again for each row, because the year 1799 row ends with a successful write that
        // changes the films.
        const auto avant = lignes();
        WEditionMultiple w(*database);
        w.show();
        // A good value beside the bad one: it must not reach the films either, so the refusal has
        // to come before the first write.
        w.EFReference->setText(QStringLiteral("jamais"));
        c.saisir(w);
        // No wait for closing here, as the window has to stay open.
        w.PBOK->click();
        EXPECT_EQ(erreurs, QStringList{QString::fromUtf8(c.erreur)});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.PPBarreEtat->currentIndex(), 0);
        // Expected to be unticked in each row: a refused date has its box cleared, and the other
        // rows leave the date empty and untouched.
        EXPECT_EQ(w.CBCEntreeDate->isChecked(), !c.dateDecochee && !w.EFDateAchat->text().isEmpty());
        if (c.dateDecochee) {
            EXPECT_TRUE(w.EFDateAchat->text().isEmpty());
        }
        // No write is scheduled: the films are written only on the window's ticks.
        EXPECT_FALSE(w.TimerMiseAJour->isActive());
        EXPECT_EQ(lignes(), avant);
        // The year 2100 and an empty count pass.
        if (std::string(c.nom) == "year 1799") {
            // The same window is used again after its refusal, which shows that a corrected value
            // goes through without reopening it.
            w.EFAnnee->setText(QStringLiteral("2100"));
            w.EFNbDVD->setText(QString());
            ASSERT_TRUE(executer(w));
            EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT DISTINCT Annee FROM films WHERE ID < 4;")),
                      QStringLiteral("2100\n"));
        }
    }
    // A date typed while its box was unticked by hand is neither checked nor written.
    erreurs.clear();
    WEditionMultiple w(*database);
    w.show();
    w.EFDateAchat->setText(QStringLiteral("99/99/9999"));
    // The text would be refused if it were looked at; with the box off it must be ignored, and
    // film 1 keeps 2019-03-07.
    w.CBCEntreeDate->setChecked(false);
    w.EFReference->setText(QStringLiteral("sans date"));
    ASSERT_TRUE(executer(w));
    EXPECT_TRUE(erreurs.isEmpty());
    EXPECT_EQ(
        cvxTest::sqliteShell(file, QStringLiteral("SELECT Reference || '|' || EntreeDate FROM films WHERE ID = 1;")),
        QStringLiteral("sans date|2019-03-07\n"));
}

// A film that can't be written is counted and told once, by its title; a film deleted meanwhile
// is left out; the others are written.
TEST_F(EditionMultiple, FailedFilmsAreToldOnceAtTheEnd)
{
    // The trigger makes SQLite reject the update of film 2 alone, with a text that can be
    // recognised in the error window.
    cvxTest::sqliteShell(file, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON films WHEN OLD.ID = 2 "
                                              "BEGIN SELECT RAISE(ABORT, 'read-only film'); END;"));
    // 999 matches no film and stands for one deleted since it was selected. It comes before film 3
    // to show that the run goes on after it.
    database->selectedID = {1, 2, 999, 3};
    WEditionMultiple w(*database);
    // As the main window's list would name them.
    w.titreFilm = [this](qint64 id) {
        // The shell ends its answer with a line break, which would otherwise land inside the
        // quoted title.
        return cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films WHERE ID = %1;").arg(id)).trimmed();
    };
    w.show();
    choisir(w.CBGenre, QStringLiteral("SF"));
    ASSERT_TRUE(executer(w));
    // Film 4 wasn't selected; it reads SF because it was stored so. Film 2 keeps its genre.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT Genre FROM films ORDER BY ID;")),
              QStringLiteral("SF\nComédie, Drame\nSF\nSF\n"));
    // One window for the whole run, not one per film that failed.
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs.first().contains(u"read-only film")) << erreurs.first().toStdString();
    const QString titre =
        cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films WHERE ID = 2;")).trimmed();
    // Film 999 is in neither count: 2 updated and 1 not, out of 4 selected.
    EXPECT_TRUE(erreurs.first().endsWith(QStringLiteral("\r\r2 movie(s) updated\r1 movie(s) not updated: \"%1\"\r"
                                                        "They are left selected in the list.")
                                             .arg(titre)))
        << erreurs.first().toStdString();
    ASSERT_TRUE(w.Resultat());
    EXPECT_EQ(w.Resultat()->bilan.NotDone(), QList<qint64>{2});
}

namespace {

// Adds a server database with the same four titles to the SQLite fixture, which still supplies the
// profile and the answering timer.
class EditionMultipleMySQL : public EditionMultiple
{
protected:
    void SetUp() override
    {
        // Run first, since the profile it opens receives the table prefix below.
        EditionMultiple::SetUp();
        CVX_REQUIRE_MARIADB();
        base = cvxTest::serverFilmDatabase(QStringLiteral("multiple"), QStringLiteral("cvx_")).base;
        ASSERT_FALSE(base.isEmpty());
        const auto ajout = cvxTest::MariaDb::sql(
            QStringLiteral("INSERT INTO cvx_films (ID, TitreVF, Genre, Note, FilmVu, EntreeDate, PretEnCours, Sortie, "
                           "SortieDate) VALUES (1, 'Alien', 'Horreur', 8, 'OUI', '2019-03-07', 'NON', 'NON', "
                           "'0000-00-00'), (2, 'Brazil', 'Comédie', 3, 'NON', '2020-01-01', 'NON', 'NON', "
                           "'0000-00-00'), (3, 'Casablanca', 'Drame', 5, 'NON', '0000-00-00', 'NON', 'NON', "
                           "'0000-00-00'), (4, 'Dune', 'SF', 0, 'NON', '0000-00-00', 'NON', 'NON', '0000-00-00')"),
            base);
        ASSERT_TRUE(ajout.ok) << ajout.errors.toStdString();
        MPref2::PreferencesSetProfilValue(QStringLiteral("database/prefix"), QStringLiteral("cvx_"));
        mysql = std::make_unique<cvxDatabase>();
        ASSERT_EQ(mysql->ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(),
                                         cvxTest::MariaDb::port(), base, cvxTest::MariaDb::user(),
                                         cvxTest::MariaDb::password(), QStringLiteral("cvx_")),
                  cvxDatabase::DBOk);
        mysql->selectedID = {1, 2, 3};
        // The fixture keeps ownership through mysql; currentDB only points at it.
        Commun::currentDB = mysql.get();
    }
    // The column list goes into the query as it is, and rows come back with tabs between values
    // and a line break after each.
    [[nodiscard]] QString lignesMySQL(const char* colonnes) const
    {
        const auto r = cvxTest::MariaDb::sql(
            QStringLiteral("SELECT %1 FROM cvx_films ORDER BY ID").arg(QLatin1String(colonnes)), base);
        EXPECT_TRUE(r.ok) << r.errors.toStdString();
        return QString::fromUtf8(r.output);
    }

    QString base;
    std::unique_ptr<cvxDatabase> mysql;
};

} // namespace

// Three ticked columns in one run, where the SQLite table above mostly changes one at a time. The
// columns not ticked are read before and after.
TEST_F(EditionMultipleMySQL, GenreRatingAndDateOnThreeFilms)
{
    const QString autres = lignesMySQL("ID, TitreVF, FilmVu, PretEnCours, Sortie");
    WEditionMultiple w(*mysql);
    w.show();
    choisir(w.CBGenre, QStringLiteral("Drame"));
    // Row and rating agree on this list, so row 7 stores 7.
    w.PMNote->setCurrentIndex(7);
    w.EFDateAchat->setText(QStringLiteral("05/03/2021"));
    ASSERT_TRUE(executer(w));
    EXPECT_EQ(lignesMySQL("Genre, Note, EntreeDate"),
              QStringLiteral("Drame\t7\t2021-03-05\nDrame\t7\t2021-03-05\nDrame\t7\t2021-03-05\nSF\t0\t0000-00-00\n"));
    EXPECT_EQ(lignesMySQL("ID, TitreVF, FilmVu, PretEnCours, Sortie"), autres);
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(u'\n').toStdString();
}
