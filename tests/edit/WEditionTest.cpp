/*
 * Runs the film edit window the way the main window opens it and checks what it shows, refuses and
 * stores. The editer helper starts a polling timer, calls the blocking EditerFilm and runs a
 * test's steps inside the window's event loop, while a second timer answers error windows and
 * message boxes and notes their texts. Results are read back from the SQLite file or the MariaDB
 * server, and the main window's part is a fake that records saved films. The later tests put a
 * relay, a row lock or a read-only user between the window and the server.
 */
#include "WEdition.h"
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MenuBar1.h"
#include "PBSelectionZone.h"
#include "WRechercheInternet.h"
#include "cvxButton.h"
#include "cvxClippedTexts.h"
#include "cvxComboBox.h"
#include "cvxContrast.h"
#include "cvxDarkGrab.h"
#include "cvxDatabase.h"
#include "cvxDialogAnswer.h"
#include "cvxDownArrow.h"
#include "cvxFakeAppServices.h"
#include "cvxFilmsProfile.h"
#include "cvxMariaDbServer.h"
#include "cvxMySqlRelay.h"
#include "cvxPicture.h"
#include "cvxPictureFaults.h"
#include "cvxQStringPrinter.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"
#include "cvxTextArea.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Failures print texts as texts.
namespace {

// Film 1 carries exit values although it isn't out, and film 2 is out and has a rating of 11, off
// the scale. The genres of films 3 and 4 differ by letter case only. These are the stored forms
// that the window has to show or keep with care.
const char* const kEditionFilms = R"(
INSERT INTO films (ID, TitreVF, TitreVO, Genre, Pays, Annee, Duree, Note, FilmVu, Acteurs, Support, NombreSupport,
                   Zone, EntreeType, EntreeSource, EntreeDate, EntreePrix, Sortie, SortieType, SortieDestinataire,
                   SortieDate, SortiePrix, BAType, BAChemin, MediaType, MediaChemin) VALUES
 (1, 'Alien', 'Alien', 'Horreur', 'USA', '1979', 117, 8, 'OUI', 'Sigourney Weaver' || char(10) || 'Tom Skerritt'
  || char(10) || 'John Hurt', 'DVD', 1, '2', 'Achat', 'Fnac', '2019-03-07', 12.5, 'NON', 'Vente', 'Paul',
  '2020-01-02', 4, 'URL', 'https://example.org/ba', '', ''),
 (2, 'Brazil', '', 'Comédie', 'UK', '1985', 142, 11, 'NON', '', 'Blu-ray', 2, 'B', 'Cadeau', 'Marie',
  '0000-00-00', 0, 'OUI', 'Don', 'Luc', '2021-12-24', 7.25, '', '', 'Fichier', '/nulle/part.mkv'),
 (3, 'Casablanca', '', 'drame', '', '', 0, 5, 'NON', '', 'DVD', 1, '', '', '', '0000-00-00', 0, 'NON', '', '',
  '0000-00-00', 0, '', '', '', ''),
 (4, 'Drôle de drame', '', 'Drame', '', '', 0, 5, 'NON', '', '', 1, '', '', '', '0000-00-00', 0, 'NON', '', '',
  '0000-00-00', 0, '', '', '', '');
UPDATE films SET PretEnCours = 'NON';
)";

// A plain picture of the asked size; the tests that use it look at dimensions, not content.
QImage affiche(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

// An edit window over a SQLite profile holding kEditionFilms, opened the way the main window opens it.
class Edition : public ::testing::Test, protected cvxTest::FilmsProfile
{
protected:
    void SetUp() override
    {
        // The settings that tests rely on are fixed here: comma as separator, DVD, zone 2, rating
        // 7, and -1 for posters, which leaves their size alone. A test that needs another value
        // sets it after this.
        ASSERT_NO_FATAL_FAILURE(
            open(kEditionFilms, {{QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(",")},
                                 {QStringLiteral("preferences_generales/support"), QStringLiteral("DVD")},
                                 {QStringLiteral("preferences_generales/zone"), QStringLiteral("2")},
                                 {QStringLiteral("preferences_generales/note"), QStringLiteral("7")},
                                 {QStringLiteral("preferences_generales/reduire_affiches_taille_max"), qint64(-1)}}));
        // A global that outlives a test, so it is reset to keep one test's film from reaching the
        // next.
        Commun::gCurID = 0;
        // Stands in for the main window being told of a save; the flag is true for an added film
        // and false for a changed one.
        app.filmSaved = [this](const cvxDBRecord& film, bool ajout) {
            enregistres << qMakePair(film.ID, ajout);
            titresEnregistres << film.TitreVF;
        };

        // Answers the error windows and message boxes as they open, and notes what they said.
        QObject::connect(&repondeur, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A modal window isn't answered until the helper finds it ready; this also covers
            // there being none.
            if (!pretes.ready(modal))
                return;
            // Noted for each ready window, the edit window included, so tests can ask which kinds
            // of window appeared. The edit window matches no branch below and is left to editer.
            modalesVues << QString::fromLatin1(modal->metaObject()->className());
            if (modal->objectName() == u"WMessageErreur") {
                // Read before the click that closes the window, and joined as title, '|', detail.
                erreurs << MErreurs::ErreurTitre + QLatin1Char('|') + MErreurs::ErreurDetail;
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            } else if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
                messages << boite->text();
                boite->accept();
            } else if (modal->inherits("WReduireTailleImage")) {
                // Its one way out: reduce to the width it proposes.
                modal->findChild<QPushButton*>(QStringLiteral("PBReduire"))->click();
            }
        });
        // Keeps firing inside nested event loops, so error windows opened by a test's own steps
        // are answered too.
        repondeur.start(10);
    }
    void TearDown() override { repondeur.stop(); }

    // Opens the window as the main window does and runs the user's steps in it; the steps end
    // with OK or Cancel, or the window is cancelled after them.
    void editer(const QString& mode, const QString& id, const std::function<void(WEdition&)>& utilisateur)
    {
        // Local and set by the lambda: it stays false when EditerFilm returns without having shown
        // a window.
        bool vue = false;
        // Polled: the steps start once the window's own event loop runs, however late it shows.
        QTimer attente;
        const cvxTest::DialogReadiness prete;
        QObject::connect(&attente, &QTimer::timeout, [&] {
            // The cast gives null for other modal windows, such as an error window in place of the
            // editor, and then the poll goes on.
            auto* fenetre = qobject_cast<WEdition*>(QApplication::activeModalWidget());
            if (!prete.ready(fenetre))
                return;
            // Stopped before the steps run, because a step may open a dialog with its own event
            // loop, where another tick would start the steps again.
            attente.stop();
            vue = true;
            QApplication::setActiveWindow(fenetre);
            utilisateur(*fenetre);
            // EditerFilm can't return while the window is open. Cancelling covers steps that end
            // without a button as well as steps cut short by a failed assertion, which only leaves
            // the lambda.
            if (fenetre->isVisible())
                fenetre->PBAnnuler->click();
        });
        attente.start(10);
        // Blocks until the window closes; the timer above works meanwhile. The lambda may
        // therefore use locals by reference.
        WEdition::EditerFilm(mode, id, nullptr);
        // Tests read this to be sure that their steps ran, since expectations inside steps that
        // were never called can't fail.
        ouverte = vue;
    }

    // Works on the file through the sqlite3 shell, for reading and for changing rows behind the
    // window's back. Trimming drops the final line break, so answers compare with plain texts.
    QString shell(const QString& sql) const { return cvxTest::sqliteShell(file, sql).trimmed(); }
    void profil(const char* cle, const QVariant& valeur)
    {
        MPref2::PreferencesSetProfilValue(QLatin1String(cle), valeur);
    }

    QTimer repondeur;
    cvxTest::ModalReadiness pretes;
    QStringList erreurs;
    QStringList messages;
    QStringList modalesVues;
    // Film ID, and whether the save was an add.
    QList<QPair<qint64, bool>> enregistres;
    QStringList titresEnregistres;
    // The main window's side of a save.
    cvxTest::FakeAppServices app;
    bool ouverte = false;
};

QString aujourdhui(const char* format)
{
    return QDate::currentDate().toString(QLatin1String(format));
}

} // namespace

TEST_F(Edition, StoredFilmShowsItsDisplayForms)
{
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit"));
        EXPECT_EQ(w.TopTitle->caption(), QStringLiteral("Edit"));
        EXPECT_EQ(w.EFTitreVF->text(), QStringLiteral("Alien"));
        EXPECT_EQ(w.CBGenre->currentText(), QStringLiteral("Horreur"));
        // The row is selected too, not only the text shown in the editable part.
        EXPECT_EQ(w.CBGenre->currentIndex(), w.CBGenre->findText(QStringLiteral("Horreur")));
        EXPECT_EQ(w.PMNote->currentText(), QStringLiteral("8"));
        EXPECT_TRUE(w.CBFilmVu->isChecked());
        EXPECT_EQ(w.EFActeurs->toPlainText(), QStringLiteral("Sigourney Weaver\nTom Skerritt\nJohn Hurt"));
        // The names are stored with line feeds; three blocks show that they became separate lines
        // of the text area.
        EXPECT_EQ(w.EFActeurs->document()->blockCount(), 3);
        EXPECT_EQ(w.EFDateAchat->text(), QStringLiteral("07/03/2019"));
        // 12.5 is shown with two decimals and the comma of the profile.
        EXPECT_EQ(w.EFPrixAchat->text(), QStringLiteral("12,50"));
        EXPECT_EQ(w.CBLieuAchat->currentText(), QStringLiteral("Fnac"));
        EXPECT_EQ(w.PBZone->text(), QStringLiteral("2"));
        // Not out: the stored exit values are not shown, and the group is off.
        EXPECT_FALSE(w.CBVendu->isChecked());
        EXPECT_FALSE(w.GBVente->isEnabled());
        // Film 1 holds 'Paul', 2020-01-02 and 4 as exit values. They stay hidden because its
        // Sortie is NON.
        EXPECT_TRUE(w.EFDateVente->text().isEmpty() && w.EFPrixVente->text().isEmpty());
        EXPECT_TRUE(w.CBSortieType->currentText().isEmpty() && w.CBLieuVente->currentText().isEmpty());
        EXPECT_EQ(w.sBAType, QStringLiteral("URL"));
        // The play and clear buttons follow the presence of a link: film 1 has a trailer and no
        // film link, film 2 below the opposite.
        EXPECT_TRUE(w.BBLireBA->isEnabled() && w.BBEffacerBA->isEnabled());
        EXPECT_FALSE(w.BBLireLienFilm->isEnabled() || w.BBEffacerLienFilm->isEnabled());
        // With no poster the size line is empty and only the hint remains.
        EXPECT_EQ(w.STTailleAffiche->text(), QStringLiteral("\n(Click to enlarge)"));
    });
    // Without this, a window that failed to open would let the test pass with nothing checked.
    EXPECT_TRUE(ouverte);

    editer(QStringLiteral("Modifier"), QStringLiteral("2"), [](WEdition& w) {
        EXPECT_EQ(w.PMNote->currentText(), QStringLiteral("0")) << "a stored rating of 11 shows row 0";
        // The stored 0000-00-00 means no date and shows as an empty field, while a price of 0
        // shows as 0,00.
        EXPECT_TRUE(w.EFDateAchat->text().isEmpty());
        EXPECT_EQ(w.EFPrixAchat->text(), QStringLiteral("0,00"));
        EXPECT_TRUE(w.CBVendu->isChecked());
        EXPECT_TRUE(w.GBVente->isEnabled());
        EXPECT_EQ(w.EFDateVente->text(), QStringLiteral("24/12/2021"));
        EXPECT_EQ(w.EFPrixVente->text(), QStringLiteral("7,25"));
        EXPECT_EQ(w.CBSortieType->currentText(), QStringLiteral("Don"));
        EXPECT_EQ(w.CBLieuVente->currentText(), QStringLiteral("Luc"));
        EXPECT_EQ(w.sMediaType, QStringLiteral("Fichier"));
        EXPECT_TRUE(w.BBLireLienFilm->isEnabled() && w.BBEffacerLienFilm->isEnabled());
    });
}

TEST_F(Edition, ListsOfferEachStoredValueOnceInOrder)
{
    // The oracle: the sqlite3 shell, ordering the same column the way the database does.
    const QStringList genresStockes =
        shell(QStringLiteral("select distinct Genre from films where Genre <> '' order by Genre")).split('\n');
    // Four films, four genres: "Drame" and "drame" count as two.
    ASSERT_EQ(genresStockes.size(), 4);
    editer(QStringLiteral("Modifier"), QStringLiteral("4"), [&genresStockes](WEdition& w) {
        QStringList genres;
        for (int i = 0; i < w.CBGenre->count(); ++i)
            genres << w.CBGenre->itemText(i);
        // Compared in order, so a missing, doubled or misplaced entry fails.
        EXPECT_EQ(genres, genresStockes);
        QStringList supports;
        for (int i = 0; i < w.CBSupport->count(); ++i)
            supports << w.CBSupport->itemText(i);
        // Film 4 has no support, and DVD is stored twice; neither may add a row.
        EXPECT_EQ(supports, QStringList({QStringLiteral("Blu-ray"), QStringLiteral("DVD")})) << "no empty row";
        // "Drame" and "drame" differ by letter case only: the later row is chosen, the film's text shown.
        EXPECT_EQ(w.CBGenre->currentIndex(), genres.indexOf(QStringLiteral("drame")));
        EXPECT_EQ(w.CBGenre->currentText(), QStringLiteral("Drame"));
    });
}

TEST_F(Edition, ChangedFieldsAreStoredInEachDateFormatAndSeparator)
{
    // The Montree members are what the window shows for the stored row, the Tape members what is
    // typed over it, and ligne the date and price that must be stored.
    struct Cas
    {
        const char* format;
        const char* separateur;
        const char* dateMontree;
        const char* prixMontre;
        const char* dateTapee;
        const char* prixTape;
        const char* ligne; // the sqlite3 shell's answer
    };
    // In the first row 5/3/2021 is read as 5 March and stored as 2021-03-05; in the second
    // 12/25/2020 has the month first. In the last, a comma typed under the separator "." still
    // stores 12.5.
    const Cas cas[] = {
        {"JJ/MM/AAAA", ",", "07/03/2019", "12,50", "5/3/2021", "9,90", "2021-03-05|9.9"},
        {"MM/JJ/AAAA", ".", "03/07/2019", "12.50", "12/25/2020", "9.90", "2020-12-25|9.9"},
        {"AAAA-MM-JJ", ",", "2019-03-07", "12,50", "2018-01-31", "10", "2018-01-31|10.0"},
        {"JJ/MM/AAAA", ".", "07/03/2019", "12.50", "01/02/2003", "12,50", "2003-02-01|12.5"},
    };
    for (const Cas& c : cas) {
        // Each case overwrites the row, so it is put back first to give the shown forms one known
        // source.
        shell(QStringLiteral("update films set EntreeDate = '2019-03-07', EntreePrix = 12.5 where ID = 1"));
        profil("preferences_generales/format_dates", QString::fromUtf8(c.format));
        profil("preferences_generales/separateur_decimal", QString::fromUtf8(c.separateur));
        editer(QStringLiteral("Modifier"), QStringLiteral("1"), [&c](WEdition& w) {
            EXPECT_EQ(w.EFDateAchat->text(), QString::fromUtf8(c.dateMontree)) << c.format;
            EXPECT_EQ(w.EFPrixAchat->text(), QString::fromUtf8(c.prixMontre)) << c.format;
            w.EFDateAchat->setText(QString::fromUtf8(c.dateTapee));
            w.EFPrixAchat->setText(QString::fromUtf8(c.prixTape));
            w.PBOk->click();
            EXPECT_FALSE(w.isVisible()) << c.format;
        });
        // printf fixes one decimal, so the check doesn't depend on how the shell prints a
        // floating-point number: 10 comes back as 10.0.
        EXPECT_EQ(shell(QStringLiteral("select EntreeDate, printf('%.1f', EntreePrix) from films where ID = 1")),
                  QString::fromUtf8(c.ligne))
            << c.format << " " << c.separateur;
    }
    // The list gathers over all the cases, so one check at the end is enough.
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(QLatin1Char('\n')).toStdString();
}

// Changes fields on three of the tabs in one go, with keys and clicks where the control reacts to
// them, then compares the stored row in a single text.
TEST_F(Edition, EditAsAUserAndReadTheRowBack)
{
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        QTest::keyClicks(w.EFTitreVF, QStringLiteral(" 2"));
        w.EFTitreVO->setText(QStringLiteral("Aliens"));
        w.CBGenre->setEditText(QStringLiteral("Science-fiction"));
        w.EFAnnee->clear();
        // Five digits are typed and the field takes four, so 1986 is what gets stored.
        QTest::keyClicks(w.EFAnnee, QStringLiteral("19865"));
        w.EFDuree->setText(QStringLiteral("137"));
        w.PMNote->setCurrentIndex(9);
        w.CBFilmVu->setChecked(false);
        w.EFActeurs->setPlainText(QStringLiteral("Sigourney Weaver\nMichael Biehn"));
        w.TabPanel1->setCurrentIndex(2);
        // The film has one disc, so one step up stores 2.
        w.UpDownArrowsUp->click();
        w.CBEdition->setEditText(QStringLiteral("Collector"));
        // The field empties and both buttons go off at once; the row only loses its link when OK
        // is pressed.
        w.BBEffacerBA->click();
        EXPECT_TRUE(w.EFBAChemin->text().isEmpty());
        EXPECT_FALSE(w.BBLireBA->isEnabled() || w.BBEffacerBA->isEnabled());
        w.TabPanel1->setCurrentIndex(3);
        w.CBVendu->click();
        EXPECT_TRUE(w.GBVente->isEnabled());
        // Ticking the exit box proposes today's date, in the profile's format. It is replaced
        // below by a fixed one, so the stored value doesn't depend on the day.
        EXPECT_EQ(w.EFDateVente->text(), aujourdhui("dd/MM/yyyy"));
        w.EFDateVente->setText(QStringLiteral("02/01/2024"));
        w.EFPrixVente->setText(QStringLiteral("3,5"));
        w.CBLieuVente->setEditText(QStringLiteral("Jean"));
        w.CBSortieType->setEditText(QStringLiteral("Vente"));
        w.PBOk->click();
    });
    // Carriage returns and line feeds in the names are both turned into '/', which keeps the
    // answer on one line. A single '/' between the two names shows that one character separates
    // them, not a pair.
    EXPECT_EQ(
        shell(QStringLiteral("select TitreVF, TitreVO, Genre, Annee, Duree, Note, FilmVu, Edition, NombreSupport, "
                             "BAType, BAChemin, Sortie, SortieType, SortieDestinataire, SortieDate, SortiePrix, "
                             "replace(replace(Acteurs, char(13), '/'), char(10), '/') from films where ID = 1")),
        QStringLiteral("Alien 2|Aliens|Science-fiction|1986|137|9|NON|Collector|2|||OUI|Vente|Jean|2024-01-02|3.5|"
                       "Sigourney Weaver/Michael Biehn"));
    EXPECT_EQ(enregistres, (QList<QPair<qint64, bool>>{{1, false}}));
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(QLatin1Char('\n')).toStdString();

    // Taking the film back in stores no exit, whatever the hidden fields held.
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        // The film was stored as out by the first half, so this click unticks the box.
        w.CBVendu->click();
        EXPECT_FALSE(w.GBVente->isEnabled());
        EXPECT_TRUE(w.EFDateVente->text().isEmpty() && w.EFPrixVente->text().isEmpty());
        w.PBOk->click();
    });
    // The first half stored a type, a recipient, a date and a price, so the empty forms here show
    // that they were really wiped.
    EXPECT_EQ(shell(QStringLiteral("select Sortie, SortieType, SortieDestinataire, SortieDate, SortiePrix from films "
                                   "where ID = 1")),
              QStringLiteral("NON|||0000-00-00|0.0"));
}

TEST_F(Edition, NewFilmTakesTheProfileDefaults)
{
    // Profile text and the rating then shown. 11 and -1 are off the scale and an empty text is no
    // number, so they give 0; 7.9 loses its decimals and gives 7.
    const std::pair<const char*, const char*> notes[] = {{"7", "7"},  {"10", "10"}, {"11", "0"},
                                                         {"-1", "0"}, {"7.9", "7"}, {"", "0"}};
    for (const auto& [reglage, montree] : notes) {
        profil("preferences_generales/note", QString::fromUtf8(reglage));
        // A new film is asked for with the ID -1. The steps end without a button, so editer
        // cancels and nothing is added.
        editer(QStringLiteral("Ajouter"), QStringLiteral("-1"),
               [montree = montree](WEdition& w) { EXPECT_EQ(w.PMNote->currentText(), QString::fromUtf8(montree)); });
    }
    profil("preferences_generales/support", QStringLiteral("VHS"));
    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [](WEdition& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Add"));
        EXPECT_EQ(w.CBSupport->currentText(), QStringLiteral("VHS"));
        // The default is shown as free text with no row selected, rather than being dropped
        // because the list lacks it.
        EXPECT_EQ(w.CBSupport->currentIndex(), -1) << "no stored film uses it";
        EXPECT_EQ(w.PBZone->text(), QStringLiteral("2"));
        EXPECT_EQ(w.EFDateAchat->text(), aujourdhui("dd/MM/yyyy"));
        EXPECT_TRUE(w.EFTitreVF->text().isEmpty());
        EXPECT_EQ(w.TabPanel1->currentIndex(), 0);
        EXPECT_TRUE(w.image.isNull());
        EXPECT_FALSE(w.PBAfficheCouper->isEnabled() || w.PBAfficheExporter->isEnabled());
    });
    // The proposed entry date has to follow the format of the profile at the time the window
    // opens. The opening that follows also spells the mode in lower case, which must be accepted.
    profil("preferences_generales/format_dates", QStringLiteral("MM/JJ/AAAA"));
    editer(QStringLiteral("ajouter"), QStringLiteral("-1"),
           [](WEdition& w) { EXPECT_EQ(w.EFDateAchat->text(), aujourdhui("MM/dd/yyyy")); });
    profil("preferences_generales/format_dates", QStringLiteral("AAAA-MM-JJ"));
    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [](WEdition& w) {
        EXPECT_EQ(w.EFDateAchat->text(), aujourdhui("yyyy-MM-dd"));
        QTest::keyClicks(w.EFTitreVF, QStringLiteral("Metropolis"));
        w.PBOk->click();
    });
    // The server or file picks the ID, so it is looked up by title before being compared with what
    // the window reported.
    const QString id = shell(QStringLiteral("select ID from films where TitreVF = 'Metropolis'"));
    ASSERT_FALSE(id.isEmpty());
    // The rating is 0 because the last setting tried above was the empty one. The date is stored
    // in ISO form, and a film that isn't out gets 0000-00-00 as exit date.
    EXPECT_EQ(
        shell(QStringLiteral("select Support, Zone, Note, EntreeDate, Sortie, SortieDate from films where ID = ") + id),
        QStringLiteral("VHS|2|0|") + aujourdhui("yyyy-MM-dd") + QStringLiteral("|NON|0000-00-00"));
    EXPECT_EQ(Commun::gCurID, id.toLongLong());
    // The openings that were cancelled earlier in the test reported nothing, so the single entry
    // is this add.
    EXPECT_EQ(enregistres, (QList<QPair<qint64, bool>>{{id.toLongLong(), true}}));
}

TEST_F(Edition, NewFilmRightAfterAnotherStartsEmpty)
{
    // A poster is put into the first window and cancelled, to leave something behind if picture or
    // link types were shared between windows.
    QApplication::clipboard()->setImage(affiche(300, 450));
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        w.PBAfficheColler->click();
        EXPECT_FALSE(w.image.isNull());
        w.PBAnnuler->click();
    });
    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [](WEdition& w) {
        EXPECT_TRUE(w.image.isNull());
        // These are kept outside the visible controls, so they are checked apart from the fields.
        EXPECT_TRUE(w.sBAType.isEmpty() && w.sMediaType.isEmpty() && w.sModifierMedia.isEmpty());
        EXPECT_TRUE(w.EFTitreVF->text().isEmpty());
        EXPECT_FALSE(w.CBFilmVu->isChecked());
    });
    // The paste changed only the window; the table of posters is still empty.
    EXPECT_EQ(shell(QStringLiteral("select count(*) from affiches")), QStringLiteral("0")) << "Cancel saved nothing";
}

// Three mistakes are gathered into one error window, and the form stays open with what was typed.
TEST_F(Edition, BadFormIsRefusedAndKept)
{
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [this](WEdition& w) {
        w.EFTitreVF->clear();
        w.EFAnnee->setText(QStringLiteral("1799"));
        // An emptied price is no mistake: it is put back to 0,00 and doesn't appear in the
        // message.
        w.EFPrixAchat->clear();
        // A valid day, but not in the JJ/MM/AAAA form that the profile asks for.
        w.EFDateAchat->setText(QStringLiteral("2019-03-07"));
        w.PBOk->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.EFPrixAchat->text(), QStringLiteral("0,00"));
        EXPECT_EQ(w.EFAnnee->text(), QStringLiteral("1799"));
        ASSERT_EQ(erreurs.size(), 1);
        // The mistakes come in the order title, year, date, one per line, with the rejected value
        // in brackets where there is one.
        EXPECT_EQ(erreurs[0], QStringLiteral("The following errors occurred:|The tiltle is required\rThe year is not "
                                             "correct (1799)\r'In' date is incorrect (2019-03-07)\r\rYou must correct "
                                             "these errors to continue."));
        // The code is back to zero once the window has been answered, so this refusal isn't taken
        // for a later error.
        EXPECT_EQ(MErreurs::ErreurCode, 0);
        w.PBAnnuler->click();
    });
    EXPECT_EQ(shell(QStringLiteral("select TitreVF, Annee from films where ID = 1")), QStringLiteral("Alien|1979"));
    EXPECT_TRUE(enregistres.isEmpty());
}

TEST_F(Edition, RefusedUpdateKeepsTheFormAndTheMainWindow)
{
    // The trigger makes SQLite reject the update after the form has passed its own checks, as a
    // read-only database would.
    shell(QStringLiteral(
        "create trigger lecture before update on films begin select raise(abort, 'lecture seule'); end;"));
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [this](WEdition& w) {
        w.EFTitreVF->setText(QStringLiteral("Alien, le huitième passager"));
        w.PBOk->click();
        EXPECT_TRUE(w.isVisible());
        // The typed title is still there, so the user can try again without entering it a second
        // time.
        EXPECT_EQ(w.EFTitreVF->text(), QStringLiteral("Alien, le huitième passager"));
        ASSERT_EQ(erreurs.size(), 1);
        EXPECT_TRUE(erreurs[0].startsWith(QStringLiteral("Error connecting to the database|SQL message")));
        EXPECT_TRUE(erreurs[0].contains(QStringLiteral("lecture seule")));
        w.PBAnnuler->click();
    });
    EXPECT_EQ(shell(QStringLiteral("select TitreVF from films where ID = 1")), QStringLiteral("Alien"));
    // The main window must not be told of a film that wasn't stored, or its list would show the
    // new title.
    EXPECT_TRUE(enregistres.isEmpty());
}

TEST_F(Edition, RefusedInsertIsAnSQLErrorAndLeavesNoCurrentFilm)
{
    shell(QStringLiteral(
        "create trigger lecture before insert on films begin select raise(abort, 'lecture seule'); end;"));
    // A real film is made current first, so that the change to -1 below can be told from a value
    // that was never set.
    Commun::gCurID = 3;
    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [this](WEdition& w) {
        w.EFTitreVF->setText(QStringLiteral("Metropolis"));
        w.PBOk->click();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(erreurs.size(), 1);
        EXPECT_TRUE(erreurs[0].startsWith(QStringLiteral("SQL error|")));
        w.PBAnnuler->click();
    });
    // Cancelling after the refusal leaves no film current: neither film 3 nor an ID for the one
    // that wasn't added.
    EXPECT_EQ(Commun::gCurID, -1);
    EXPECT_EQ(shell(QStringLiteral("select count(*) from films")), QStringLiteral("4"));
    EXPECT_TRUE(enregistres.isEmpty());
}

TEST_F(Edition, FilmThatCannotBeReadDoesNotOpen)
{
    // The application is put in edit mode, as if the film were being opened, so that the return to
    // the list can be seen at the end.
    Commun::gModeAffichage = QLatin1String(Commun::kModeEdition);
    // The steps are empty because they must not run; 999 matches no film.
    editer(QStringLiteral("Modifier"), QStringLiteral("999"), [](WEdition&) {});
    EXPECT_FALSE(ouverte);
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs[0].startsWith(QStringLiteral("SQL error|")));
    // A second look from the other timer, which notes the class of the modal windows it sees.
    EXPECT_FALSE(modalesVues.contains(QStringLiteral("WEdition")));
    // With no window open, staying in edit mode would leave the application waiting for a window
    // that isn't there.
    EXPECT_EQ(Commun::gModeAffichage, QStringLiteral("Liste"));
}

TEST_F(Edition, CountArrowsAndEditModes)
{
    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [](WEdition& w) {
        w.TabPanel1->setCurrentIndex(2);
        EXPECT_TRUE(w.EFNbDVD->text().isEmpty());
        // Down from an empty field leaves it empty, while up from empty gives 1.
        w.UpDownArrowsDown->click();
        EXPECT_TRUE(w.EFNbDVD->text().isEmpty());
        w.UpDownArrowsUp->click();
        EXPECT_EQ(w.EFNbDVD->text(), QStringLiteral("1"));
        w.EFNbDVD->setText(QStringLiteral("99"));
        // 99 is the upper end, the largest number the two-character field can hold.
        w.UpDownArrowsUp->click();
        EXPECT_EQ(w.EFNbDVD->text(), QStringLiteral("99"));
        w.EFNbDVD->clear();
        w.EFNbDVD->setFocus();
        // The letter is refused and the field is full after two digits, which leaves 12.
        QTest::keyClicks(w.EFNbDVD, QStringLiteral("a123"));
        EXPECT_EQ(w.EFNbDVD->text(), QStringLiteral("12"));

        // The order jumps between tabs so that each key has to move the page. The repeated A shows
        // that asking for the tab already in front keeps it.
        const std::pair<Qt::Key, int> modes[] = {
            {Qt::Key_B, 1}, {Qt::Key_D, 3}, {Qt::Key_C, 2}, {Qt::Key_A, 0}, {Qt::Key_A, 0}};
        for (const auto& [touche, page] : modes) {
            // Sent to the window and not to a field, since the shortcut must work wherever the
            // focus is.
            QTest::keyClick(&w, touche, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(w.TabPanel1->currentIndex(), page);
        }
        QTest::keyClicks(w.EFAnnee, QStringLiteral("19999"));
        EXPECT_EQ(w.EFAnnee->text(), QStringLiteral("1999"));
    });
}

// The menu bar belongs to the application, so its entries have to find the edit window in front
// and be off again once it has closed.
TEST_F(Edition, MenuBarsEditModesAndLookupServeTheWindowInFront)
{
    MenuBar1* bar = MenuBar1::instance();
    const QStringList items = {QStringLiteral("FilmsInternet"),
                               QStringLiteral("FilmsModeEdition"),
                               QStringLiteral("ModeEditionFilm"),
                               QStringLiteral("ModeEditionAffiche"),
                               QStringLiteral("ModeEditionInformationSupport"),
                               QStringLiteral("ModeEditionEntreeSortie")};
    // Brings the menu states up to date, then writes them as one text, '+' for enabled and '-' for
    // disabled, so a failure shows which entry is wrong.
    const auto enabled = [&] {
        bar->EnableMenuItems();
        QStringList states;
        for (const QString& item : items)
            states << item + (bar->Item(item)->isEnabled() ? u'+' : u'-');
        return states.join(u' ');
    };
    QString inFront;
    QList<int> pages;
    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [&](WEdition& w) {
        // Taken inside the steps, while the window is in front, and compared after it has closed.
        inFront = enabled();
        // Chosen in the menu, as the user would: each shows its page.
        for (const char* item : {"ModeEditionAffiche", "ModeEditionEntreeSortie", "ModeEditionInformationSupport",
                                 "ModeEditionFilm", "ModeEditionFilm"}) {
            // Triggered through the menu's own entry, so the path from the menu to the window's
            // tab is covered and not only the tab widget.
            bar->Item(QLatin1String(item))->trigger();
            pages << w.TabPanel1->currentIndex();
        }
    });
    EXPECT_EQ(inFront, QStringLiteral("FilmsInternet+ FilmsModeEdition+ ModeEditionFilm+ ModeEditionAffiche+ "
                                      "ModeEditionInformationSupport+ ModeEditionEntreeSortie+"));
    // One page per entry chosen, in the order of the loop. The last entry is chosen twice and
    // stays on page 0.
    EXPECT_EQ(pages, (QList<int>{1, 3, 2, 0, 0}));
    // Once the window has gone, nothing serves the edit modes.
    EXPECT_EQ(enabled(), QStringLiteral("FilmsInternet- FilmsModeEdition- ModeEditionFilm- ModeEditionAffiche- "
                                        "ModeEditionInformationSupport- ModeEditionEntreeSortie-"));
}

TEST_F(Edition, PosterFromTheClipboardFollowsTheSizeRuleAndIsStored)
{
    // A positive setting is a greatest width: 1000 by 1500 is brought to 800 by 1200, in
    // proportion and without asking.
    profil("preferences_generales/reduire_affiches_taille_max", qint64(800));
    QApplication::clipboard()->setImage(affiche(1000, 1500));
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        w.TabPanel1->setCurrentIndex(1);
        // No poster yet, so there is nothing to cut; the button comes on with the paste.
        EXPECT_FALSE(w.PBAfficheCouper->isEnabled());
        w.PBAfficheColler->click();
        EXPECT_EQ(w.image.size(), QSize(800, 1200));
        EXPECT_TRUE(w.PBAfficheCouper->isEnabled() && w.PBAfficheCopier->isEnabled() &&
                    w.PBAfficheEffacer->isEnabled() && w.PBAfficheExporter->isEnabled());
        // The first line gives the size in pixels and more after the dash, the second the hint.
        // The part after the dash isn't compared.
        const QStringList lignes = w.STTailleAffiche->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lignes.size(), 2);
        EXPECT_TRUE(lignes[0].startsWith(QStringLiteral("800x1200 - "))) << lignes[0].toStdString();
        EXPECT_EQ(lignes[1], QStringLiteral("(Click to enlarge)"));
        cvxTest::grabToPng(&w, QStringLiteral("WEdition-poster-pasted"));
        w.PBOk->click();
    });
    const QString jpeg = cvxTest::tempPath(QStringLiteral("stored.jpg"));
    // The second column compares the recorded size with the real length of the picture and the
    // third rules out an empty one, so 1 and 1 mean both hold.
    EXPECT_EQ(shell(QStringLiteral("select Type, Taille = length(Affiche), length(Affiche) > 0 from affiches "
                                   "where IDFilm = 1")),
              QStringLiteral("JPG|1|1"));
    // writefile is a function of the sqlite3 shell: it puts the stored bytes in a file without
    // passing through the application or Qt.
    shell(QStringLiteral("select writefile('%1', Affiche) from affiches where IDFilm = 1").arg(jpeg));
    // The file program judges type and dimensions from the bytes, independently of the Type
    // column.
    const QString type = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("file"), {jpeg}));
    EXPECT_TRUE(type.contains(QStringLiteral("JPEG image data")) && type.contains(QStringLiteral("800x1200")))
        << type.toStdString();

    // Cleared on the poster tab: the stored poster goes.
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        // The poster read back has the stored size, so the reduction isn't applied a second time
        // on opening.
        EXPECT_EQ(w.image.size(), QSize(800, 1200));
        w.PBAfficheEffacer->click();
        EXPECT_TRUE(w.image.isNull());
        EXPECT_FALSE(w.PBAfficheCouper->isEnabled() || w.PBAfficheExporter->isEnabled());
        w.PBOk->click();
    });
    // The whole row goes, rather than staying with an empty picture.
    EXPECT_EQ(shell(QStringLiteral("select count(*) from affiches where IDFilm = 1")), QStringLiteral("0"));
    EXPECT_TRUE(messages.isEmpty()) << "clear asks nothing";
}

namespace {

// A JPEG of the test's own, at a quality no save uses, so that one encoded again differs from it.
QString fichierJpeg()
{
    // A pattern in three channels, not a plain colour, so that compressing the picture again would
    // change its bytes.
    QImage image(61, 92, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
    const QString chemin = cvxTest::tempPath(QStringLiteral("lue.jpg"));
    // A helper that returns a value can't use ASSERT, which returns nothing; a failed save is
    // recorded and the test goes on.
    EXPECT_TRUE(image.save(chemin, "JPG", 97));
    return chemin;
}

QString md5(const QString& chemin)
{
    // md5sum prints the digest, then the file name; only the first field is kept. An absent
    // program gives an empty text, which callers have to rule out.
    return QString::fromLatin1(cvxTest::runProgram(QStringLiteral("md5sum"), {chemin})).section(u' ', 0, 0);
}

} // namespace

TEST_F(Edition, ATitleChangeStoresEveryOtherFieldAsItWasRead)
{
    // Stored forms that the form shows otherwise: a rating off its rows, a third decimal, a date
    // with its time, lines that the text areas rewrite, names on line feeds (the fixture's), and
    // exit values of a film that is not out.
    const QString jpeg = fichierJpeg();
    // Gives film 1 values that the form can't show exactly: 17 is off the list of ratings, 12.345
    // has a third decimal, and the date carries a time. The poster row is dated in the past, so a
    // rewritten time stamp would show.
    shell(QStringLiteral("update films set Note = 17, EntreePrix = 12.345, EntreeDate = '2019-03-07 00:00:00', "
                         "Synopsis = 'Nostromo' || char(13) || char(10) || 'an' || char(160) || "
                         "'2122', Realisateurs = 'Ridley Scott' || char(13) where ID = 1;"
                         "insert into affiches (IDFilm, DateHeureMAJ, Type, Taille, Affiche) values "
                         "(1, '2020-05-06 07:08:09', 'JPG', length(readfile('%1')), readfile('%1'));")
              .arg(jpeg));
    // Each stored value's type and bytes, as the sqlite3 shell reads them, but for the columns a
    // title change writes.
    QStringList colonnes = shell(QStringLiteral("select name from pragma_table_info('films')")).split(u'\n');
    // A title change is allowed to alter these two, so they are left out of the comparison.
    colonnes.removeIf([](const QString& c) { return c == u"TitreVF" || c == u"DateHeureMAJ"; });
    // Guards the comparison: with an empty list of columns, before and after would match without
    // anything having been read. A change in the number of columns of the table also shows up
    // here.
    ASSERT_EQ(colonnes.size(), 35);
    QStringList octets;
    // Builds one SQL piece per column, such as 'Note=' followed by the type and the value in
    // hexadecimal. The type tells a number from the same digits stored as text, and hexadecimal
    // has no spaces, which the split below depends on.
    for (const QString& c : colonnes)
        octets << QStringLiteral("'%1=' || typeof(%1) || ':' || hex(%1)").arg(c);
    // The query is built once, in the capture, and run before and after the edit, so both readings
    // are made in the same way.
    const auto autresColonnes = [this,
                                 sql = QString(QStringLiteral("select ") + octets.join(QStringLiteral(" || ' ' || ")) +
                                               QStringLiteral(" from films where ID = 1"))] {
        return shell(sql).split(u' ');
    };
    const QStringList avant = autresColonnes();

    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        // The form shows 0 for 17 and 12,35 for 12.345. If OK wrote back what is shown, the stored
        // values would change although the user never touched them.
        EXPECT_EQ(w.PMNote->currentText(), QStringLiteral("0"));
        EXPECT_EQ(w.EFPrixAchat->text(), QStringLiteral("12,35"));
        EXPECT_EQ(w.image.size(), QSize(61, 92));
        w.EFTitreVF->setText(QStringLiteral("Alien, le huitième passager"));
        w.PBOk->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shell(QStringLiteral("select TitreVF, Note, EntreePrix, EntreeDate from films where ID = 1")),
              QStringLiteral("Alien, le huitième passager|17|12.345|2019-03-07 00:00:00"));
    // One item per column is compared, so a failure names the column that changed.
    EXPECT_EQ(autresColonnes(), avant);

    const QString stockee = cvxTest::tempPath(QStringLiteral("stockee.jpg"));
    // writefile returns the number of bytes written, which is compared with Taille. The old time
    // stamp shows that the poster's row wasn't written again.
    EXPECT_EQ(shell(QStringLiteral("select count(*), DateHeureMAJ, writefile('%1', Affiche) = Taille from affiches")
                        .arg(stockee)),
              QStringLiteral("1|2020-05-06 07:08:09|1"));
    EXPECT_EQ(md5(stockee), md5(jpeg));
    // Two empty digests would also be equal; 32 characters show that md5sum really answered.
    EXPECT_EQ(md5(stockee).size(), 32);
}

TEST_F(Edition, SizeRuleOfEachSetting)
{
    // The setting, the pasted size, the size expected in the window, and whether the user is
    // asked.
    struct Cas
    {
        qint64 regle;
        QSize avant;
        QSize apres;
        bool demande; // the shrink window is offered
    };
    // -1 keeps the size. 0 asks above a width of 600: 600 passes untouched, and 601 by 900 is
    // offered 600, giving a height of 900 x 600 / 601, about 898.5, cut to 898. 800 reduces
    // without asking, and a narrower picture isn't enlarged.
    const Cas cas[] = {{-1, {1000, 1500}, {1000, 1500}, false},
                       {0, {600, 900}, {600, 900}, false},
                       {0, {601, 900}, {600, 898}, true},
                       {800, {1000, 1500}, {800, 1200}, false},
                       {800, {700, 1000}, {700, 1000}, false}};
    for (const Cas& c : cas) {
        profil("preferences_generales/reduire_affiches_taille_max", c.regle);
        QApplication::clipboard()->setImage(affiche(c.avant.width(), c.avant.height()));
        // Emptied for each case, since the shrink window of an earlier one would otherwise count
        // for those after it.
        modalesVues.clear();
        editer(QStringLiteral("Modifier"), QStringLiteral("3"), [&c](WEdition& w) {
            // The shrink window, when it opens, is answered by the fixture's timer, so the picture
            // already has its final size on the next line.
            w.PBAfficheColler->click();
            EXPECT_EQ(w.image.size(), c.apres) << c.regle << " " << c.avant.width();
        });
        EXPECT_EQ(modalesVues.contains(QStringLiteral("WReduireTailleImage")), c.demande)
            << c.regle << " " << c.avant.width();
    }
}

TEST_F(Edition, PosterCutCopyAndMessagesWithoutAPoster)
{
    editer(QStringLiteral("Modifier"), QStringLiteral("3"), [this](WEdition& w) {
        QApplication::clipboard()->setText(QStringLiteral("pas une image"));
        // The methods are called directly because the buttons for them are off without a poster,
        // while the messages still have to be right.
        w.CopierAffiche();
        w.CouperAffiche();
        w.ExporterAffiche();
        w.EffacerAffiche();
        w.CollerAffiche();
        // Five calls but four messages: clearing when there is no poster says nothing.
        EXPECT_EQ(messages, QStringList({QStringLiteral("No poster to copy"), QStringLiteral("No poster tu cut"),
                                         QStringLiteral("No poster to export"),
                                         QStringLiteral("The clipboard contains no image.")}));
        EXPECT_TRUE(w.image.isNull());

        QApplication::clipboard()->setImage(affiche(200, 300));
        // The paste button follows the clipboard as it was when the window was last activated, so
        // the activation has to be played after each clipboard change.
        w.Event_Activate();
        EXPECT_TRUE(w.PBAfficheColler->isEnabled());
        w.CollerAffiche();
        // Other text is put on the clipboard before copying, so that the picture found afterwards
        // can only come from the copy.
        QApplication::clipboard()->setText(QStringLiteral("autre chose"));
        w.CopierAffiche();
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(200, 300));
        QApplication::clipboard()->setText(QStringLiteral("autre chose"));
        w.Event_Activate();
        EXPECT_FALSE(w.PBAfficheColler->isEnabled());
        // Cutting does both halves: the picture goes to the clipboard and leaves the window.
        w.CouperAffiche();
        EXPECT_TRUE(w.image.isNull());
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(200, 300));
        EXPECT_FALSE(w.PBAfficheColler->isEnabled()) << "cut leaves paste as it was";
        EXPECT_FALSE(w.PBAfficheCopier->isEnabled());
        // The cut put a picture on the clipboard, and the next activation turns paste on.
        w.Event_Activate();
        EXPECT_TRUE(w.PBAfficheColler->isEnabled());
    });
}

// Goes through the real file dialogs, importing a PNG and exporting to a path with that extension,
// to show which format is written.
TEST_F(Edition, PosterExportAndImportThroughTheirDialogs)
{
    const QString source = cvxTest::tempPath(QStringLiteral("affiche.png"));
    ASSERT_TRUE(affiche(120, 180).save(source));
    const QString sortie = cvxTest::tempPath(QStringLiteral("sortie/poster.png"));
    QString nomPropose;
    editer(QStringLiteral("Modifier"), QStringLiteral("3"), [&](WEdition& w) {
        // The click blocks while the dialog is open, so opening and answering are handed over as
        // two functions. The outer assertion catches a dialog that was not answered.
        ASSERT_TRUE(
            cvxTest::answerDialog<QFileDialog>([&] { w.PBAfficheImporter->click(); },
                                               [&](QFileDialog* dialogue) { cvxTest::chooseFile(dialogue, source); }));
        EXPECT_EQ(w.image.size(), QSize(120, 180));
        EXPECT_TRUE(w.PBAfficheExporter->isEnabled());

        // The user types the whole path, with another extension.
        ASSERT_TRUE(cvxTest::answerDialog<QFileDialog>([&] { w.PBAfficheExporter->click(); },
                                                       [&](QFileDialog* dialogue) {
                                                           // Only the last part of the path is kept, as the
                                                           // folder depends on the machine.
                                                           nomPropose = dialogue->selectedFiles().value(0).section(
                                                               QLatin1Char('/'), -1);
                                                           cvxTest::chooseFile(dialogue, sortie);
                                                       }));
        EXPECT_EQ(w.image.size(), QSize(120, 180));
    });
    EXPECT_EQ(nomPropose, QStringLiteral("cinovaxel.JPG"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The path ends in .png and the content is still JPEG, so the export doesn't take its format
    // from the name typed.
    const QString type = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("file"), {sortie}));
    EXPECT_TRUE(type.contains(QStringLiteral("JPEG image data"))) << type.toStdString();
    EXPECT_EQ(shell(QStringLiteral("select count(*) from affiches")), QStringLiteral("0")) << "Cancel stored nothing";
}

namespace {

// Files dragged onto the widget and dropped, as the window system hands them over; false when the
// widget refused them as they came in.
bool deposer(QWidget* cible, const QStringList& fichiers)
{
    // Lives on the stack, and the events only point to it. That holds because sendEvent delivers
    // both events before returning.
    QMimeData donnees;
    QList<QUrl> urls;
    for (const QString& f : fichiers)
        urls << QUrl::fromLocalFile(f);
    donnees.setUrls(urls);
    // Sent first, as a real drag would: the widget's answer to it decides whether a drop can
    // follow.
    QDragEnterEvent entree(QPoint(10, 10), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &entree);
    if (!entree.isAccepted())
        return false;
    QDropEvent depot(QPointF(10, 10), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &depot);
    // Means that the drag was let in. Whether the file could be read as a picture has to be seen
    // from the window.
    return true;
}

} // namespace

TEST_F(Edition, DroppedPictureFilesOnly)
{
    // A width of 300 lets the large picture show that a drop goes through the same reduction as a
    // paste.
    profil("preferences_generales/reduire_affiches_taille_max", qint64(300));
    const QString png = cvxTest::tempPath(QStringLiteral("large.png"));
    const QString gif = cvxTest::tempPath(QStringLiteral("petit.gif"));
    const QString bmp = cvxTest::tempPath(QStringLiteral("image.bmp"));
    ASSERT_TRUE(affiche(600, 900).save(png));
    // Qt reads GIF but may have no writer for it; the fallback puts PNG data under the .gif name,
    // so the extension stays what the drop sees.
    ASSERT_TRUE(affiche(100, 150).save(gif, "GIF") || affiche(100, 150).save(gif, "PNG"));
    ASSERT_TRUE(affiche(100, 150).save(bmp));
    editer(QStringLiteral("Modifier"), QStringLiteral("3"), [&](WEdition& w) {
        w.TabPanel1->setCurrentIndex(1);
        // A BMP is turned away as it is dragged in, so no drop is sent and no poster appears.
        EXPECT_FALSE(deposer(w.CAfficheEdition, QStringList{bmp}));
        EXPECT_TRUE(w.image.isNull());
        // Two files in one drop: the first is taken, 600 by 900 becoming 300 by 450, and the
        // second is ignored.
        EXPECT_TRUE(deposer(w.CAfficheEdition, QStringList{png, gif}));
        EXPECT_EQ(w.image.size(), QSize(300, 450)) << "the first file, through the size rule";
        w.PBAfficheEffacer->click();
        EXPECT_TRUE(deposer(w.CAfficheEdition, QStringList{gif}));
        EXPECT_EQ(w.image.size(), QSize(100, 150));
        EXPECT_TRUE(w.PBAfficheCouper->isEnabled() && w.PBAfficheEffacer->isEnabled());
    });
}

// A file the codec refuses, imported or dropped, is named with why in one box, its size as its
// header gives it, and the poster shown before stays.
TEST_F(Edition, ARefusedPosterIsNamedWithWhy)
{
    // Each file declares huge dimensions in its header. The message has to repeat them, so they
    // are listed here as the text to look for.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* size;
    } refused[] = {
        {"progressive.jpg", cvxTest::pictureClaiming("progressive jpeg", 23000, 23000), "(23000 x 23000)"},
        {"vast.png", cvxTest::pictureClaiming("png", 100000, 100000), "(100000 x 100000)"},
    };
    for (const auto& r : refused) {
        const QString path = cvxTest::tempPath(QLatin1String(r.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(r.bytes) == r.bytes.size());
        // Closed before the window opens the file, so that the bytes have left the buffer.
        file.close();
        // Import and drop are different ways in and must end in the same message and the same kept
        // poster.
        for (const bool dropped : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (dropped ? " dropped" : " imported"));
            messages.clear();
            QApplication::clipboard()->setImage(affiche(120, 180));
            editer(QStringLiteral("Modifier"), QStringLiteral("3"), [&](WEdition& w) {
                // A poster is put in first; without one, the check that the refused file leaves it
                // alone would mean nothing.
                w.PBAfficheColler->click();
                ASSERT_EQ(w.image.size(), QSize(120, 180));
                w.TabPanel1->setCurrentIndex(1);
                if (dropped) {
                    // The extension is an accepted one, so the drop is let in. The refusal comes
                    // later, when the picture is read.
                    EXPECT_TRUE(deposer(w.CAfficheEdition, {path}));
                } else {
                    ASSERT_TRUE(cvxTest::answerDialog<QFileDialog>(
                        [&] { w.PBAfficheImporter->click(); },
                        [&](QFileDialog* dialog) { cvxTest::chooseFile(dialog, path); }));
                }
                // The text is noted by the fixture's timer when it answers the box, so the event
                // loop has to run until then.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000)) << "nothing was said";
                EXPECT_EQ(w.image.size(), QSize(120, 180));
            });
            // Exactly one box per refusal, with the file name and the declared size in it.
            ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
            EXPECT_TRUE(messages.first().contains(QLatin1String(r.name))) << messages.first().toStdString();
            EXPECT_TRUE(messages.first().contains(QLatin1String(r.size))) << messages.first().toStdString();
        }
    }
}

TEST_F(Edition, FourTabsLightAndDark)
{
    for (const bool sombre : {false, true}) {
        // Holds the chosen appearance for one turn of the loop and must exist before the window is
        // created.
        const cvxTest::Appearance appearance(sombre);
        QApplication::clipboard()->setImage(affiche(400, 565));
        editer(QStringLiteral("Modifier"), QStringLiteral("2"), [sombre](WEdition& w) {
            w.PBAfficheColler->click();
            const char* noms[] = {"film", "poster", "media", "inout"};
            for (int page = 0; page < 4; ++page) {
                w.TabPanel1->setCurrentIndex(page);
                // One picture per tab and appearance, eight in all, named after both.
                const QString chemin = cvxTest::grabToPng(
                    &w, QStringLiteral("WEdition-%1-%2")
                            .arg(QLatin1String(noms[page]), sombre ? QStringLiteral("dark") : QStringLiteral("light")));
                EXPECT_FALSE(chemin.isEmpty());
            }
            // Controls sit where the form puts them, in the window's coordinates.
            EXPECT_EQ(w.EFTitreVF->mapTo(&w, QPoint(0, 0)), QPoint(208, 84));
            EXPECT_EQ(w.EFPrixVente->mapTo(&w, QPoint(0, 0)), QPoint(535, 484));
            EXPECT_EQ(w.DownArrowZone->mapTo(&w, QPoint(0, 0)), QPoint(797, 242));
            // Checked after all four tabs have been in front, so a tab whose content forces the
            // window to grow would show here.
            EXPECT_EQ(w.size(), QSize(854, 642));
        });
    }
}

// The link rows' play, edit and clear glyphs show on the buttons' faces in either appearance.
TEST_F(Edition, LinkButtonGlyphsShowLightAndDark)
{
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        const cvxTest::Appearance appearance(sombre);
        // Brazil has a film link: its row's three buttons are enabled, and the trailer's edit button.
        editer(QStringLiteral("Modifier"), QStringLiteral("2"), [sombre](WEdition& w) {
            w.TabPanel1->setCurrentIndex(2);
            // Lets the newly shown tab be laid out and painted before it is grabbed.
            QApplication::processEvents();
            const QString vue = sombre ? QStringLiteral("dark") : QStringLiteral("light");
            EXPECT_FALSE(cvxTest::grabToPng(w.TabPanel1->currentWidget(), u"WEdition-links-" + vue).isEmpty());
            // Film 2 has no trailer, so the trailer's play and clear buttons are off and aren't
            // measured; only its edit button is.
            for (QToolButton* bouton : {w.BBLireLienFilm, w.BBEditerLienFilm, w.BBEffacerLienFilm, w.BBEditerBA}) {
                SCOPED_TRACE(bouton->objectName().toStdString());
                // A disabled button draws a fainter glyph, whose contrast would say nothing about
                // the enabled one.
                ASSERT_TRUE(bouton->isEnabled());
                const QImage image = cvxTest::grab(bouton);
                (void)cvxTest::grabToPng(bouton, bouton->objectName() + u'-' + vue);
                // The glyph's square, inside the button's frame.
                const QRect glyphe(QPoint(0, 0), bouton->iconSize());
                // The glyph's square is moved to the middle of the button, so the frame doesn't
                // count as ink. The contrast between glyph and face must reach 3.
                EXPECT_GE(cvxTest::inkContrast(image, 20, glyphe.translated(image.rect().center() - glyphe.center())),
                          3.0);
            }
        });
        EXPECT_TRUE(ouverte);
    }
}

// Every caption of the four tabs shows whole, with a pasted poster's size.
TEST_F(Edition, EveryTextShowsWhole)
{
    QApplication::clipboard()->setImage(affiche(400, 565));
    editer(QStringLiteral("Modifier"), QStringLiteral("2"), [](WEdition& w) {
        w.PBAfficheColler->click();
        // Goes by the widget's own count, so a tab added later is covered as well.
        for (int page = 0; page < w.TabPanel1->count(); ++page) {
            SCOPED_TRACE(page);
            w.TabPanel1->setCurrentIndex(page);
            QApplication::processEvents();
            // Comparing the joined text with an empty one, rather than testing for emptiness,
            // prints the clipped captions when it fails.
            EXPECT_EQ(cvxTest::clippedTexts(&w).join(u'\n').toStdString(), "");
        }
    });
    EXPECT_TRUE(ouverte);
}

// A word no dictionary knows is underlined in the synopsis, the comments and the bonus only.
TEST_F(Edition, SpellCheckingMarksTheSynopsisCommentsAndBonus)
{
    // The areas check in the interface language, which the test sets: the system's may have no dictionary.
    const QString avant = cvxTexts::interfaceLanguage();
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    // The language is global, so it is put back at the end of the test even when an assertion
    // stops it early. The old value is captured by copy because the local is gone by then.
    cvxTest::atTestEnd([avant] { cvxTexts::setInterfaceLanguage(avant); });
    editer(QStringLiteral("Modifier"), QStringLiteral("2"), [](WEdition& w) {
        // The two areas of names are expected to stay unmarked, since a dictionary would underline
        // most proper names.
        const struct
        {
            cvxTextArea* area;
            bool checked;
        } areas[] = {
            {w.EFSynopsis, true}, {w.EFCommentaires, true},  {w.EFBonus, true},
            {w.EFActeurs, false}, {w.EFRealisateurs, false},
        };
        for (const auto& a : areas) {
            SCOPED_TRACE(a.area->objectName().toStdString());
            a.area->setFocus();
            // Selecting first makes the typed word replace the content, so no stored word can add
            // an underline of its own.
            a.area->selectAll();
            // Typed with keys, as the marking has to follow what a user enters.
            QTest::keyClicks(a.area, QStringLiteral("zzqvx"));
            EXPECT_EQ(cvxTest::wavyUnderlined(*a.area),
                      a.checked ? QStringList{QStringLiteral("zzqvx")} : QStringList());
        }
    });
}

namespace {

// The same profile's films on the run's MariaDB server, under a table prefix.
class EditionMySQL : public Edition
{
protected:
    // The SQLite part comes first and opens the profile; the server's films are added, and the
    // window is then pointed at the server connection.
    void SetUp() override
    {
        Edition::SetUp();
        CVX_REQUIRE_MARIADB();
        base = cvxTest::serverFilmDatabase(QStringLiteral("edition"), QStringLiteral("cvx_")).base;
        ASSERT_FALSE(base.isEmpty());
        const auto ajout = cvxTest::MariaDb::sql(
            QStringLiteral("INSERT INTO cvx_films (ID, TitreVF, Genre, EntreeDate, EntreePrix, PretEnCours, FilmVu, "
                           "Sortie, SortieDate) VALUES (1, 'Alien', 'Horreur', '2019-03-07', 12.5, 'NON', 'OUI', "
                           "'NON', '0000-00-00'), (2, 'Brazil', 'Comédie', '2020-01-01', 0, 'NON', 'NON', 'NON', "
                           "'0000-00-00')"),
            base);
        ASSERT_TRUE(ajout.ok) << ajout.errors.toStdString();
        // The profile has to name the same prefix as the tables created above.
        profil("database/prefix", QStringLiteral("cvx_"));
        mysql = connecter(cvxTest::MariaDb::user(), cvxTest::MariaDb::password());
        ASSERT_TRUE(mysql);
        // Replaces the SQLite database as the one the window uses. The fixture keeps ownership, so
        // tests that point it elsewhere set it back or clear it.
        Commun::currentDB = mysql.get();
    }

    // Opens a connection to the test's database for the given user. The password is a parameter
    // because one test connects as a user with fewer rights.
    [[nodiscard]] std::unique_ptr<cvxDatabase> connecter(const QString& utilisateur, const QString& motDePasse) const
    {
        auto db = std::make_unique<cvxDatabase>();
        const auto etat =
            db->ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(), cvxTest::MariaDb::port(), base,
                                utilisateur, motDePasse, QStringLiteral("cvx_"));
        if (etat != cvxDatabase::DBOk) {
            // A function with a return value can't use ASSERT, so the failure is recorded and null
            // is returned for the caller to assert on.
            ADD_FAILURE() << "connection " << etat << " " << db->errorMessage().toStdString();
            return nullptr;
        }
        return db;
    }
    // Runs SQL on the server through a separate client, not through the window's connection, so it
    // sees only what has been committed. It also serves for statements without a result, whose
    // empty answer is dropped.
    [[nodiscard]] QString ligne(const QString& sql) const
    {
        const auto resultat = cvxTest::MariaDb::sql(sql, base);
        EXPECT_TRUE(resultat.ok) << resultat.errors.toStdString();
        return QString::fromUtf8(resultat.output).trimmed();
    }

    QString base;
    std::unique_ptr<cvxDatabase> mysql;
};

} // namespace

TEST_F(EditionMySQL, EditAsAUserAndReadTheRowBack)
{
    profil("preferences_generales/separateur_decimal", QStringLiteral("."));
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        QStringList genres;
        for (int i = 0; i < w.CBGenre->count(); ++i)
            genres << w.CBGenre->itemText(i);
        EXPECT_EQ(genres, QStringList({QStringLiteral("Comédie"), QStringLiteral("Horreur")}));
        // The same stored 12.5 as in the SQLite test, shown with the other separator.
        EXPECT_EQ(w.EFPrixAchat->text(), QStringLiteral("12.50"));
        EXPECT_EQ(w.EFDateAchat->text(), QStringLiteral("07/03/2019"));
        w.EFTitreVF->setText(QStringLiteral("Alien³"));
        // A comma typed under the separator "." passes the check: it must be stored as the same price.
        w.EFPrixAchat->setText(QStringLiteral("7,25"));
        // Read as day, month, year, this is stored as 2021-03-05.
        w.EFDateAchat->setText(QStringLiteral("05/03/2021"));
        w.PBOk->click();
        EXPECT_FALSE(w.isVisible());
    });
    // The superscript in the title also shows that text outside plain ASCII reaches the server and
    // comes back unchanged. FilmVu wasn't touched and keeps OUI.
    EXPECT_EQ(ligne(QStringLiteral("SELECT TitreVF, EntreePrix, EntreeDate, FilmVu FROM cvx_films WHERE ID = 1")),
              QStringLiteral("Alien³\t7.25\t2021-03-05\tOUI"));
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(QLatin1Char('\n')).toStdString();

    editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [](WEdition& w) {
        w.EFTitreVF->setText(QStringLiteral("Metropolis"));
        w.PBOk->click();
    });
    // The window has to take over the ID that the server gave the new film.
    EXPECT_EQ(ligne(QStringLiteral("SELECT ID FROM cvx_films WHERE TitreVF = 'Metropolis'")),
              QString::number(Commun::gCurID));
}

// The server counterpart of the SQLite test on untouched fields: values that the form rounds or
// can't show must not be written back.
TEST_F(EditionMySQL, ATitleChangeKeepsTheRatingPriceAndPosterAsStored)
{
    const QString jpeg = fichierJpeg();
    const QByteArray octets = cvxTest::readFile(jpeg);
    // An empty picture would make the digests below agree on nothing.
    ASSERT_FALSE(octets.isEmpty());
    (void)ligne(QStringLiteral("UPDATE cvx_films SET Note = 17, EntreePrix = 12.345 WHERE ID = 1; INSERT INTO "
                               "cvx_affiches (IDFilm, DateHeureMAJ, Type, Taille, Affiche) VALUES (1, '2020-05-06 "
                               "07:08:09', 'JPG', %1, X'%2')")
                    .arg(octets.size())
                    .arg(QString::fromLatin1(octets.toHex())));
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [](WEdition& w) {
        EXPECT_EQ(w.image.size(), QSize(61, 92));
        w.EFTitreVF->setText(QStringLiteral("Alien³"));
        w.PBOk->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(QLatin1Char('\n')).toStdString();
    // The server works out the digest of the stored picture itself, and it must equal that of the
    // original file. The old time stamp shows that the poster's row was left alone.
    EXPECT_EQ(ligne(QStringLiteral("SELECT f.TitreVF, f.Note, f.EntreePrix, MD5(a.Affiche), a.DateHeureMAJ FROM "
                                   "cvx_films f JOIN cvx_affiches a ON a.IDFilm = f.ID WHERE f.ID = 1")),
              QString(QStringLiteral("Alien³\t17\t12.345\t") + md5(jpeg) + QStringLiteral("\t2020-05-06 07:08:09")));
}

// A new film's save whose answer the link lost, then OK again: the film is looked for on the
// server before it is added again, so that it is there once whatever became of the first save.
TEST_F(EditionMySQL, OkAgainAfterASaveWithoutAnswerNeverAddsTheFilmTwice)
{
    using Relay = cvxTest::MySqlRelay;
    // Cut says what the link loses at the commit, Afterwards whether the server can be reached
    // from then on.
    const struct
    {
        const char* what;
        Relay::Cut cut;
        Relay::Afterwards afterwards;
        bool saved;         // the second OK saves it, and the window closes
        const char* error;  // what the second OK says otherwise
        const char* stored; // the titles the server holds then
    } cas[] = {
        {"kept, answer lost", Relay::Cut::LoseAnswer, Relay::Afterwards::Reachable, true, "", "Metropolis (1927)"},
        {"never committed", Relay::Cut::LoseCommit, Relay::Afterwards::Reachable, true, "", "Metropolis (1927)"},
        {"kept, server gone after", Relay::Cut::LoseAnswer, Relay::Afterwards::Unreachable, false, "is not added again",
         "Metropolis"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.what);
        (void)ligne(QStringLiteral("DELETE FROM cvx_films WHERE TitreVF LIKE 'Metropolis%'"));
        erreurs.clear();
        enregistres.clear();
        // Stands between the window's connection and the server and can break the link at a chosen
        // moment. A port of 0 would mean that it isn't listening.
        Relay relais{quint16(cvxTest::MariaDb::port())};
        ASSERT_NE(relais.port(), 0);
        cvxDatabase db;
        // Connects to the relay's port; the other server reads in the test go straight to the
        // server and aren't affected by the cut.
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(), relais.port(), base,
                                     cvxTest::MariaDb::user(), cvxTest::MariaDb::password(), QStringLiteral("cvx_")),
                  cvxDatabase::DBOk)
            << db.errorMessage().toStdString();
        Commun::currentDB = &db;
        // Set up only after the connection has succeeded, so that connecting is not disturbed.
        relais.cutCommits(0, 1, c.cut, c.afterwards);
        bool fermee = false;
        editer(QStringLiteral("Ajouter"), QStringLiteral("-1"), [&](WEdition& w) {
            w.EFTitreVF->setText(QStringLiteral("Metropolis"));
            w.PBOk->click();
            // A save without an answer may or may not have been kept, so the window stays open and
            // says so.
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(erreurs.size(), 1);
            EXPECT_TRUE(erreurs[0].contains(QStringLiteral("it may have kept the change"))) << erreurs[0].toStdString();
            // A changed title tells the two saves apart: the title found on the server shows which
            // of them was stored last.
            w.EFTitreVF->setText(QStringLiteral("Metropolis (1927)"));
            w.PBOk->click();
            // Noted before editer cancels the window, which would hide it in any case.
            fermee = !w.isVisible();
        });
        // Makes sure that the link really was cut once; otherwise the case would pass as an
        // ordinary save.
        EXPECT_EQ(relais.cuts(), 1);
        EXPECT_EQ(fermee, c.saved) << erreurs.join(QLatin1Char('\n')).toStdString();
        if (!c.saved) {
            ASSERT_EQ(erreurs.size(), 2);
            EXPECT_TRUE(erreurs[1].contains(QLatin1String(c.error))) << erreurs[1].toStdString();
        }
        // All matching titles are joined with '|', so a film added twice would read as two titles.
        EXPECT_EQ(ligne(QStringLiteral("SELECT group_concat(TitreVF ORDER BY ID SEPARATOR '|') FROM cvx_films WHERE "
                                       "TitreVF LIKE 'Metropolis%'")),
                  QLatin1String(c.stored));
        if (c.saved) {
            ASSERT_EQ(enregistres.size(), 1);
            // Told once, as an add, even when the second OK found the film already stored.
            EXPECT_EQ(enregistres[0], qMakePair(Commun::gCurID, true));
            EXPECT_EQ(ligne(QStringLiteral("SELECT ID FROM cvx_films WHERE TitreVF LIKE 'Metropolis%'")),
                      QString::number(Commun::gCurID));
        } else {
            EXPECT_TRUE(enregistres.isEmpty());
        }
        // db ends with this turn of the loop, so the global has to point back to the fixture's
        // connection first.
        Commun::currentDB = mysql.get();
    }
}

// A save whose answer the link lost, then, once the save's own wait is over, OK again or Cancel:
// OK again writes the film once, its poster row with it; Cancel tells the main window what the
// server kept.
TEST_F(EditionMySQL, AfterAnUnansweredSaveOkAgainWritesOnceAndCancelTellsWhatIsStored)
{
    using Relay = cvxTest::MySqlRelay;
    // The last two members have defaults, so only the row with an unreachable server names them.
    // stored is the title, a tab and the number of poster rows.
    const struct
    {
        const char* what;
        bool ajout;
        bool annuler;       // Cancel after the failed save, else OK again
        const char* stored; // TitreVF and poster rows on the server after
        Relay::Afterwards afterwards = Relay::Afterwards::Reachable;
        const char* refus = ""; // what OK again says when it writes nothing
    } cas[] = {
        {"add, OK again", true, false, "Metropolis (1927)\t0"},
        {"add, Cancel", true, true, "Metropolis\t0"},
        {"poster added, OK again", false, false, "Brazil (1985)\t1"},
        {"poster added, Cancel", false, true, "Brazil\t1"},
        {"poster added, server gone, OK again", false, false, "Brazil\t1", Relay::Afterwards::Unreachable,
         "the change is not written again"},
    };
    // Stays on the clipboard for the whole loop and is pasted by the three rows that add a poster.
    QApplication::clipboard()->setImage(affiche(120, 180));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.what);
        (void)ligne(QStringLiteral("DELETE FROM cvx_films WHERE TitreVF LIKE 'Metropolis%'; DELETE FROM cvx_affiches; "
                                   "UPDATE cvx_films SET TitreVF = 'Brazil' WHERE ID = 2"));
        erreurs.clear();
        enregistres.clear();
        Relay relais{quint16(cvxTest::MariaDb::port())};
        ASSERT_NE(relais.port(), 0);
        cvxDatabase db;
        // A short answer timeout, so that OK again comes after the failed save's whole wait.
        constexpr int kAttente = 2;
        // Given before connecting, so that the connection is opened with it.
        db.SetAnswerTimeout(kAttente);
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(), relais.port(), base,
                                     cvxTest::MariaDb::user(), cvxTest::MariaDb::password(), QStringLiteral("cvx_")),
                  cvxDatabase::DBOk)
            << db.errorMessage().toStdString();
        Commun::currentDB = &db;
        relais.cutCommits(0, 1, Relay::Cut::LoseAnswer, c.afterwards);
        bool fermee = false;
        // Adding goes with the ID -1, changing with film 2.
        editer(QLatin1String(c.ajout ? "Ajouter" : "Modifier"), QLatin1String(c.ajout ? "-1" : "2"), [&](WEdition& w) {
            if (c.ajout) {
                w.EFTitreVF->setText(QStringLiteral("Metropolis"));
            } else {
                w.TabPanel1->setCurrentIndex(1);
                // Only the poster changes before the first OK, so the save in doubt is one that
                // adds a poster row. Written twice, it would give a count of 2.
                w.PBAfficheColler->click();
            }
            QElapsedTimer horloge;
            // Started before OK, so the time includes the save itself; the later step then
            // certainly comes after the two-second wait.
            horloge.start();
            w.PBOk->click();
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(erreurs.size(), 1);
            EXPECT_TRUE(erreurs[0].contains(QStringLiteral("it may have kept the change"))) << erreurs[0].toStdString();
            // The failed save's wait is over.
            EXPECT_TRUE(QTest::qWaitFor([&] { return horloge.elapsed() > kAttente * 1000; }, 10'000));
            if (c.annuler) {
                // Cancel doesn't undo a save that the server kept. It has to find out what is
                // stored and tell the main window.
                w.PBAnnuler->click();
                return;
            }
            w.EFTitreVF->setText(QLatin1String(c.ajout ? "Metropolis (1927)" : "Brazil (1985)"));
            w.PBOk->click();
            fermee = !w.isVisible();
        });
        EXPECT_EQ(relais.cuts(), 1);
        // A row with a refusal text is one in which the second OK writes nothing.
        const bool refuse = *c.refus != 0;
        EXPECT_EQ(fermee, !c.annuler && !refuse) << erreurs.join(QLatin1Char('\n')).toStdString();
        // The first error is the lost answer. Only a refused second OK may add another.
        ASSERT_EQ(erreurs.size(), refuse ? 2 : 1) << erreurs.join(QLatin1Char('\n')).toStdString();
        if (refuse) {
            EXPECT_TRUE(erreurs[1].contains(QLatin1String(c.refus))) << erreurs[1].toStdString();
        }
        const QString titre = c.ajout ? QStringLiteral("TitreVF LIKE 'Metropolis%'") : QStringLiteral("ID = 2");
        // The condition is used twice, once after "f.", so it has to begin with a column name: "ID
        // = 2" becomes "f.ID = 2" in the count of posters.
        EXPECT_EQ(ligne(QStringLiteral("SELECT group_concat(TitreVF), (SELECT count(*) FROM cvx_affiches a JOIN "
                                       "cvx_films f ON a.IDFilm = f.ID WHERE f.%1) FROM cvx_films WHERE %1")
                            .arg(titre)),
                  QLatin1String(c.stored));
        if (refuse) {
            // Nothing to tell the main window: the server can't be asked what it holds.
            EXPECT_TRUE(enregistres.isEmpty());
            // Needed before continue as well, since db is destroyed at the end of the turn.
            Commun::currentDB = mysql.get();
            continue;
        }
        // The main window is told of the film as the server holds it, and of an add as an add.
        ASSERT_EQ(enregistres.size(), 1);
        EXPECT_EQ(enregistres[0].first,
                  ligne(QStringLiteral("SELECT ID FROM cvx_films WHERE %1").arg(titre)).toLongLong());
        // The film may have been found rather than inserted by the last step, but to the main
        // window a new film is still an add.
        EXPECT_EQ(enregistres[0].second, c.ajout);
        // The title expected is the part of stored before the tab. After Cancel that is the title
        // of the first save.
        EXPECT_EQ(titresEnregistres, QStringList(QString::fromUtf8(c.stored).section(u'\t', 0, 0)));
        // Not emptied at the top of the loop as the other lists are, so it is done here for the
        // next row.
        titresEnregistres.clear();
        Commun::currentDB = mysql.get();
    }
}

// Another client holds the film's row: OK keeps the form and says so as the server's answer, not
// as a connection error; once the row is let go, OK again saves.
TEST_F(EditionMySQL, AFilmAnotherClientHoldsKeepsTheFormUntilItIsLetGo)
{
    auto attend = std::make_unique<cvxDatabase>();
    // Keeps the test short: the save blocked by the lock gives up after this many seconds.
    attend->SetAnswerTimeout(3);
    ASSERT_EQ(attend->ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(), cvxTest::MariaDb::port(),
                                      base, cvxTest::MariaDb::user(), cvxTest::MariaDb::password(),
                                      QStringLiteral("cvx_")),
              cvxDatabase::DBOk);
    Commun::currentDB = attend.get();
    QSqlDatabase tient = cvxTest::MariaDb::connect(base, base);
    ASSERT_TRUE(tient.isOpen());
    // The lock taken below lasts as long as this transaction, so the row stays held until the
    // rollback.
    ASSERT_TRUE(tient.transaction());
    QSqlQuery prise(tient);
    // FOR UPDATE locks the row against writers while plain reads go on, so the window can still
    // open the film.
    ASSERT_TRUE(prise.exec(QStringLiteral("SELECT * FROM cvx_films WHERE ID = 1 FOR UPDATE")));
    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [&](WEdition& w) {
        w.EFTitreVF->setText(QStringLiteral("Aliens"));
        w.PBOk->click();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(erreurs.size(), 1);
        EXPECT_TRUE(erreurs[0].startsWith(QStringLiteral("SQL error|"))) << erreurs[0].toStdString();
        EXPECT_TRUE(erreurs[0].contains(QStringLiteral("Another connection to the MySQL server holds this movie")))
            << erreurs[0].toStdString();
        // The query is closed first, as its result is still open on the connection that is to end
        // the transaction.
        prise.finish();
        tient.rollback();
        // The form still holds the typed title, so the same OK now goes through without further
        // input.
        w.PBOk->click();
        EXPECT_FALSE(w.isVisible());
    });
    // Still only the error of the first try.
    EXPECT_EQ(erreurs.size(), 1) << erreurs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ligne(QStringLiteral("SELECT TitreVF FROM cvx_films WHERE ID = 1")), QStringLiteral("Aliens"));
    // attend is destroyed when the test ends, and the global must not keep pointing to it.
    Commun::currentDB = mysql.get();
}

TEST_F(EditionMySQL, UserWithoutWriteRightsKeepsTheForm)
{
    // The end of the database's name sets this user apart from those of other runs.
    const QString utilisateur = QStringLiteral("lecteur_") + base.right(8);
    // Needs the root login, as creating a user and granting rights is beyond the ordinary test
    // user. With SELECT alone the film can be opened but not stored.
    const auto creation = cvxTest::MariaDb::sql(
        QStringLiteral(
            "CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'lecture'; GRANT SELECT ON `%2`.* TO '%1'@'127.0.0.1';")
            .arg(utilisateur, base),
        {}, cvxTest::MariaDb::Login::Root);
    ASSERT_TRUE(creation.ok) << creation.errors.toStdString();
    // Registered as soon as the user exists, so that it is dropped even if a later assertion ends
    // the test. The name is copied because the local is gone by then.
    cvxTest::atTestEnd([utilisateur] {
        (void)cvxTest::MariaDb::sql(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(utilisateur), {},
                                    cvxTest::MariaDb::Login::Root);
    });
    std::unique_ptr<cvxDatabase> lecteur = connecter(utilisateur, QStringLiteral("lecture"));
    ASSERT_TRUE(lecteur);
    Commun::currentDB = lecteur.get();

    editer(QStringLiteral("Modifier"), QStringLiteral("1"), [this](WEdition& w) {
        EXPECT_EQ(w.EFTitreVF->text(), QStringLiteral("Alien"));
        w.EFTitreVF->setText(QStringLiteral("Aliens"));
        w.PBOk->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.EFTitreVF->text(), QStringLiteral("Aliens"));
        ASSERT_EQ(erreurs.size(), 1);
        // The server's refusal must reach the user and leave the form as typed. It carries the
        // same title as the update refused by the SQLite trigger.
        EXPECT_TRUE(erreurs[0].startsWith(QStringLiteral("Error connecting to the database|")))
            << erreurs[0].toStdString();
        w.PBAnnuler->click();
    });
    EXPECT_EQ(ligne(QStringLiteral("SELECT TitreVF FROM cvx_films WHERE ID = 1")), QStringLiteral("Alien"));
    EXPECT_TRUE(enregistres.isEmpty());
    // Cleared because lecteur is destroyed at the end of the test.
    Commun::currentDB = nullptr;
}

// Opens the lookup window from the edit window, fills its record by hand instead of asking a site,
// and accepts some of its rows. The merge may change the controls only, so the database is read
// both during the edit and after Cancel.
TEST_F(Edition, LookupMergeFillsTheControlsAndStoresNothingBeforeOk)
{
    profil("preferences_generales/reduire_affiches_taille_max", qint64(800));
    editer(QStringLiteral("Modifier"), QStringLiteral("3"), [this](WEdition& w) {
        // "00" is a text and so counts as a runtime already given: the row for it must not be
        // ticked in advance.
        w.EFDuree->setText(QStringLiteral("00"));
        w.EFTitreVF->setText(QStringLiteral("Casablanca (typed)"));
        // A tab other than the first is put in front, so that the return to tab 0 after the merge
        // can be seen.
        w.TabPanel1->setCurrentIndex(2);
        QStringList coches;
        // Queued before the button is pressed, because the press doesn't return while the lookup
        // window is open; the lambda runs in that window's event loop.
        QTimer::singleShot(0, [&] {
            WRechercheInternet* r = WRechercheInternet::openInstance();
            ASSERT_NE(r, nullptr);
            // Row i of the list belongs to entry i of champs_base. The ticked names are gathered
            // before anything is changed, so they are the window's own proposal.
            for (int i = 0; i < r->LBDetail->topLevelItemCount(); ++i)
                if (r->LBDetail->topLevelItem(i)->checkState(0) == Qt::Checked)
                    coches << r->session.champs_base.at(i);
            // The lookup starts from the title in the field, not from the one stored.
            EXPECT_EQ(r->STTitre->text(), QStringLiteral("Casablanca (typed)"));
            r->session.tempRecord->TitreVF = QStringLiteral("Casablanca");
            r->session.tempRecord->TitreVO = QStringLiteral("Casablanca VO");
            r->session.tempRecord->Duree = 102;
            // A carriage return separates the names here; the text area below must show them as
            // two lines.
            r->session.tempRecord->Realisateurs = QStringLiteral("Michael Curtiz\rHal Wallis");
            r->session.tempRecord->BAChemin = QStringLiteral("https://example.org/c");
            r->session.image = affiche(1000, 1500);
            // Fills the rows again from the changed record. The ticks are set after it, so that
            // they are the ones in force at OK.
            r->RemplirDetail();
            r->LBDetail->topLevelItem(int(r->session.IndexChamp(QStringLiteral("Duree"))))
                ->setCheckState(0, Qt::Checked);
            // The film has a genre already. With its row off, "drame" has to survive the merge.
            r->LBDetail->topLevelItem(int(r->session.IndexChamp(QStringLiteral("Genre"))))
                ->setCheckState(0, Qt::Unchecked);
            r->PBOK->click();
        });
        // The press alone opens the lookup. When it returns, the lambda has run and the window has
        // closed.
        QTest::mousePress(w.cvxButton1, Qt::LeftButton);
        // The rows of what the film lacks, "00" being a runtime.
        EXPECT_EQ(coches,
                  (QStringList{QStringLiteral("Affiche"), QStringLiteral("TitreVO"), QStringLiteral("Edition"),
                               QStringLiteral("Pays"), QStringLiteral("Annee"), QStringLiteral("Acteurs"),
                               QStringLiteral("Realisateurs"), QStringLiteral("Synopsis"), QStringLiteral("Langues"),
                               QStringLiteral("SousTitres"), QStringLiteral("Audio"), QStringLiteral("BAChemin"),
                               QStringLiteral("Commentaires"), QStringLiteral("Bonus")}));
        // The record offers another title, but the title's row isn't ticked, so the typed one
        // stays.
        EXPECT_EQ(w.EFTitreVF->text(), QStringLiteral("Casablanca (typed)"));
        EXPECT_EQ(w.EFTitreVO->text(), QStringLiteral("Casablanca VO"));
        EXPECT_EQ(w.EFDuree->text(), QStringLiteral("102"));
        EXPECT_EQ(w.CBGenre->currentText(), QStringLiteral("drame"));
        EXPECT_EQ(w.EFRealisateurs->toPlainText(), QStringLiteral("Michael Curtiz\nHal Wallis"));
        EXPECT_EQ(w.EFBAChemin->text(), QStringLiteral("https://example.org/c"));
        // The record gave only an address; the kind of link has to be set along with it, or the
        // trailer couldn't be stored as one.
        EXPECT_EQ(w.sBAType, QStringLiteral("URL"));
        // 1000 by 1500 comes down to the profile's 800, as a pasted poster would.
        EXPECT_EQ(w.image.size(), QSize(800, 1200)) << "the profile's poster width";
        EXPECT_TRUE(w.STTailleAffiche->text().startsWith(u"800x1200 - "));
        EXPECT_EQ(w.TabPanel1->currentIndex(), 0);
        // Read while the window is still open: the title in the original language, the runtime and
        // the count of posters are as before.
        EXPECT_EQ(
            shell(QStringLiteral("select TitreVO, Duree, (select count(*) from affiches) from films where ID = 3")),
            QStringLiteral("|0|0"));
        cvxTest::grabToPng(&w, QStringLiteral("WEdition-after-lookup-merge"));
    });
    // The edit window was cancelled: nothing of the merge reached the film.
    EXPECT_EQ(shell(QStringLiteral("select TitreVF, TitreVO, Duree, BAType, (select count(*) from affiches) from films "
                                   "where ID = 3")),
              QStringLiteral("Casablanca||0||0"));
    // Neither the merge nor the cancelled edit may have opened an error window.
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(QLatin1Char('\n')).toStdString();
}
