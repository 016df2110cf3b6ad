// The review and merge of found values in list mode, driven through the lookup window's controls
// against TMDb answers on the loopback server; the stored films are read back with sqlite3.
#include "WRechercheInternetFixture.h"
#include "cvxReaderTestSupport.h"
#include "cvxWaitFor.h"

#include "MErreurs.h"
#include "MPref2Catalogue.h"
#include "ScriptRecherche.h"
#include "WAffiche.h"
#include "cvxClippedTexts.h"
#include "cvxHttpFixtureServer.h"
#include "cvxMenuAnswer.h"
#include "cvxPicture.h"
#include "cvxTextArea.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

using cvxReaderTest::data;

// Encodes a plain picture in memory. Size and colour are the caller's choice, and tests recognise
// a poster by them after it has passed through the window.
QByteArray png(int largeur, int hauteur, Qt::GlobalColor couleur = Qt::darkGreen)
{
    QImage poster(largeur, hauteur, QImage::Format_RGB32);
    poster.fill(couleur);
    QByteArray octets;
    QBuffer buffer(&octets);
    buffer.open(QIODevice::WriteOnly);
    poster.save(&buffer, "PNG");
    return octets;
}

// Three films under TMDb in English, whose answers come from the loopback server; the error
// windows are answered as they open, and what they said noted.
class LookupReview : public LookupWindow
{
protected:
    void SetUp() override
    {
        // Comes first: it creates the store and opens the database that the lines below write to.
        LookupWindow::SetUp();
        // The cache is static, and these tests serve different answers under the same address, so
        // one left by an earlier test would be wrong here.
        ScriptRecherche::FileCache.clear();
        server.on("GET", QStringLiteral("/tmdb/3/search/movie"),
                  HttpReply::ok(cvxTest::readFile(data("tmdb_search.json")), "application/json"));
        server.on("GET", QStringLiteral("/tmdb/3/movie/603"),
                  HttpReply::ok(cvxTest::readFile(data("tmdb_movie.json")), "application/json"));
        // 40 x 60 in dark green is the default found poster; later tests look for that size and
        // colour.
        server.on("GET", QStringLiteral("/img/t/p/original/poster1.jpg"), HttpReply::ok(png(40, 60), "image/png"));
        // The page address ends with a slash and the picture address below does not: "3/movie/603"
        // is added to the first, "/t/p/original/poster1.jpg" to the second.
        MPref2::PreferencesSetGlobalValue(QStringLiteral("recherche_internet/url_tmdb"),
                                          QString(server.baseUrl() + "/tmdb/"));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("recherche_internet/cle_api_tmdb"),
                                          QStringLiteral("0123456789abcdef0123456789abcdef"));
        MPref2::PreferencesSetGlobalValue(QString::fromLatin1(MPref2::kUrlImagesTMDb),
                                          QString(server.baseUrl() + "/img"));

        // Unlike the other two, this film has a synopsis, and no runtime or actors.
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Troisième");
        film.Synopsis = QStringLiteral("Déjà écrit.");
        troisieme = db.AddRecord(film);

        // An error window is modal and holds up the click that caused it, so it has to be answered
        // from a timer. Each one is noted as title|detail, for example "Error|The file is
        // empty...", before its button is pressed.
        QObject::connect(&repondeur, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->objectName() == u"WMessageErreur") {
                erreurs << MErreurs::ErreurTitre + u'|' + MErreurs::ErreurDetail;
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            }
        });
        // Left running for the whole test, so an error is also caught when no one expects it;
        // tests then check that the list is empty or holds one entry.
        repondeur.start(10);
    }

    void TearDown() override
    {
        // Stopped before the window is deleted, so no tick comes in the middle of the cleanup.
        repondeur.stop();
        LookupWindow::TearDown();
    }

    // Searches and picks the first candidate, then waits for its poster.
    void choisirLePremier(WRechercheInternet* w)
    {
        // Needs a window that shows no found poster yet: the wait below ends as soon as the size
        // label has text, and an older poster's text would end it at once.
        QTest::mouseClick(w->PBGo, Qt::LeftButton);
        // Five is the number of candidates in the search answer. The button is checked too, as
        // rows may be there before the form is idle.
        ASSERT_TRUE(cvxTest::waitFor([&] { return w->LBTitres->topLevelItemCount() == 5 && w->PBGo->isEnabled(); }));
        // Making the row current is what asks for the film's detail page, and the poster follows
        // from that page.
        w->LBTitres->setCurrentItem(w->LBTitres->topLevelItem(0));
        ASSERT_TRUE(cvxTest::waitFor([&] { return !w->STTailleImage->text().isEmpty(); }));
    }

    // The second film gets a 300 x 450 poster; the window opens on it, then the first film.
    WRechercheInternet* ouvrirAvecAffiche()
    {
        // The record is read whole, changed and written back, so the film's other fields keep
        // their values.
        cvxDBRecord stocke = db.ReadID(second, true);
        stocke.Affiche = QImage(300, 450, QImage::Format_RGB32);
        stocke.Affiche.fill(Qt::darkRed);
        db.UpdateRecord(stocke);
        EXPECT_EQ(db.errorCode(), 0);
        // Null means the poster could not be stored; callers assert on it before using the window.
        return db.errorCode() == 0 ? ouvrirListe({second, premier}) : nullptr;
    }

    [[nodiscard]] QString ligneFilm(qint64 id) const
    {
        // The whole row as text, including its update time. Two equal readings therefore show that
        // the film was not rewritten in between.
        return cvxTest::sqliteShell(base, QStringLiteral("SELECT * FROM films WHERE ID = %1;").arg(id));
    }

    HttpFixtureServer server;
    qint64 troisieme = 0;
    QTimer repondeur;
    QStringList erreurs;
};

// The session gives the field's row number, so tests name fields and don't depend on the table's
// order. An unknown row gives null, as topLevelItem() does for an index out of range.
QTreeWidgetItem* ligne(WRechercheInternet* w, const char* champ)
{
    return w->LBDetail->topLevelItem(int(w->session.IndexChamp(QString::fromLatin1(champ))));
}

} // namespace

TEST_F(LookupReview, SaveAndNextWritesTheCheckedValuesOfTheFirstFilmOnly)
{
    // All films get an old update time before the window opens. After the save, a time later than
    // 2001 marks the film that was written.
    cvxTest::sqliteShell(base, QStringLiteral("UPDATE films SET DateHeureMAJ = '2001-01-01 00:00:00';"));
    // Taken after the update time was changed, or the comparison at the end would fail for that
    // reason alone.
    const QString avant2 = ligneFilm(second);
    const QString avant3 = ligneFilm(troisieme);
    WRechercheInternet* w = ouvrirListe({premier, second, troisieme});
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("1/3"));
    choisirLePremier(w);
    ASSERT_TRUE(w->PBFilmMAJSuivant->isEnabled());
    // The first of three films has nothing before it, so saving and going back is off.
    EXPECT_FALSE(w->PBFilmMAJPrecedent->isEnabled());

    // The film has a title, a runtime and actors: those rows start unchecked, the others checked.
    EXPECT_EQ(ligne(w, "TitreVF")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(ligne(w, "Duree")->checkState(0), Qt::Unchecked);
    // This film has no poster or synopsis yet, so accepting the found ones would overwrite
    // nothing.
    EXPECT_EQ(ligne(w, "Affiche")->checkState(0), Qt::Checked);
    EXPECT_EQ(ligne(w, "Synopsis")->checkState(0), Qt::Checked);
    // The found synopsis is refused here, so the column must still be empty in the file after the
    // save.
    ligne(w, "Synopsis")->setCheckState(0, Qt::Unchecked);
    // The found genres, corrected in the detail area.
    w->LBDetail->setCurrentItem(ligne(w, "Genre"));
    EXPECT_TRUE(w->STDetailLigne->isEnabled());
    EXPECT_FALSE(w->STDetailLigne->toPlainText().isEmpty());
    // The whole text is selected first, so the typed word replaces the found genres and isn't
    // added to them.
    w->STDetailLigne->selectAll();
    QTest::keyClicks(w->STDetailLigne, QStringLiteral("Drame"));
    // Column 2 holds the found value, and the edit in the detail area has to reach it, since this
    // is what gets saved.
    EXPECT_EQ(ligne(w, "Genre")->text(2), QStringLiteral("Drame"));
    cvxTest::grabToPng(w, QStringLiteral("lookup-review-batch"));

    // The expected row then mixes three origins: title and runtime are the film's own (unchecked),
    // "The Matrix" and 1999 come from the answer, "Drame" from the typing. The synopsis is empty
    // between its two bars, and the two final 1s are comparisons that held: actors unchanged,
    // update time renewed.
    QTest::mouseClick(w->PBFilmMAJSuivant, Qt::LeftButton);
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(u'\n').toStdString();
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("2/3"));
    EXPECT_EQ(w->STTitre->text(), QStringLiteral("Cœur Vaillant"));
    // Candidates belong to the film they were searched for, so a move empties the list and the
    // found column.
    EXPECT_EQ(w->LBTitres->topLevelItemCount(), 0);
    EXPECT_TRUE(ligne(w, "TitreVO")->text(2).isEmpty());
    // Nothing has been found for the second film yet, so there is nothing to save.
    EXPECT_FALSE(w->PBFilmMAJSuivant->isEnabled());
    // Leaves without saving, so the second film must come out of this unchanged.
    QTest::mouseClick(w->PBCancelDebug, Qt::LeftButton);

    // Written by hand from the TMDb answer and the review above.
    EXPECT_EQ(
        cvxTest::sqliteShell(base, QStringLiteral("SELECT TitreVF, TitreVO, Genre, Annee, Duree, Synopsis, BAType, "
                                                  "Acteurs = 'Tomer Sisley' || char(13) || 'Joey Starr', "
                                                  "DateHeureMAJ > '2001-01-01 00:00:00' FROM films WHERE ID = %1;")
                                       .arg(premier))
            .trimmed(),
        QStringLiteral("Nuit Blanche (Edition Collector)|The Matrix|Drame|1999|95||URL|1|1"));
    // Exactly one poster row, and one that holds data: an empty picture would give 1|0.
    EXPECT_EQ(
        cvxTest::sqliteShell(
            base, QStringLiteral("SELECT COUNT(*), length(Affiche) > 0 FROM affiches WHERE IDFilm = %1;").arg(premier))
            .trimmed(),
        QStringLiteral("1|1"));
    EXPECT_EQ(ligneFilm(second), avant2);
    EXPECT_EQ(ligneFilm(troisieme), avant3);
}

TEST_F(LookupReview, ARefusedWriteKeepsTheWindowOpenWithTheError)
{
    WRechercheInternet* w = ouvrirListe({premier});
    // Becomes null when the window is destroyed, which is how the test tells a closed window from
    // one that stayed.
    QPointer<WRechercheInternet> fenetre = w;
    choisirLePremier(w);
    const QString avant = ligneFilm(premier);
    // The trigger makes SQLite abort any update of a film, with a text that can be recognised in
    // the error window.
    cvxTest::sqliteShell(base, QStringLiteral("CREATE TRIGGER refus BEFORE UPDATE ON films "
                                              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    QTest::mouseClick(w->PBOK, Qt::LeftButton);
    // A window that deletes itself later is destroyed only when this event is delivered. Sending
    // it now means a wrongly closed window would be gone before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An assertion, because the next lines use w and would read freed memory if the window were
    // gone.
    ASSERT_FALSE(fenetre.isNull());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs.first().startsWith(u"SQL error|SQL message")) << erreurs.first().toStdString();
    EXPECT_TRUE(erreurs.first().contains(u"refused by the test")) << erreurs.first().toStdString();
    EXPECT_EQ(ligneFilm(premier), avant);
    // The poster goes into another table that the trigger doesn't guard, so this shows that a
    // refused film leaves no poster behind either.
    EXPECT_EQ(cvxTest::sqliteShell(base, QStringLiteral("SELECT COUNT(*) FROM affiches;")).trimmed(),
              QStringLiteral("0"));

    // Once the database takes it again, OK writes and closes.
    cvxTest::sqliteShell(base, QStringLiteral("DROP TRIGGER refus;"));
    // Pressed with no new search: the values found and checked before the refusal must still be in
    // the window.
    QTest::mouseClick(w->PBOK, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre.isNull());
    EXPECT_EQ(
        cvxTest::sqliteShell(base, QStringLiteral("SELECT TitreVO FROM films WHERE ID = %1;").arg(premier)).trimmed(),
        QStringLiteral("The Matrix"));
}

// A detail page that can't be read reaches the error window with the service's title and the
// reason beneath it.
TEST_F(LookupReview, AnUnreadableDetailPageIsShownInTheErrorWindow)
{
    // The transfer itself succeeds; only the JSON is cut short, so the failure arises in reading
    // the page and not in the network.
    server.on("GET", QStringLiteral("/tmdb/3/movie/604"),
              HttpReply::ok("{\"id\": 604, \"title\": ", "application/json"));
    WRechercheInternet* w = ouvrirListe({premier});
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    ASSERT_TRUE(cvxTest::waitFor([&] { return w->LBTitres->topLevelItemCount() == 5 && w->PBGo->isEnabled(); }));
    // Starts from the first row so the pointer is valid even when 604 isn't listed; the assertion
    // after the loop then stops the test.
    QTreeWidgetItem* item = w->LBTitres->topLevelItem(0);
    for (int i = 0; i < w->LBTitres->topLevelItemCount(); ++i)
        if (w->LBTitres->topLevelItem(i)->text(0) == u"604")
            item = w->LBTitres->topLevelItem(i);
    ASSERT_EQ(item->text(0), QStringLiteral("604"));
    w->LBTitres->setCurrentItem(item);
    // Choosing the row returns at once; the page comes later, so the error has to be waited for.
    ASSERT_TRUE(cvxTest::waitFor([&] { return !erreurs.isEmpty(); }));
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs.first().startsWith(u"Error|The file is empty or can not be read("))
        << erreurs.first().toStdString();
    EXPECT_EQ(MErreurs::ErreurCode, 0);
}

TEST_F(LookupReview, AFilmDeletedBeforeTheMoveIsNotUnderReview)
{
    WRechercheInternet* w = ouvrirListe({premier, second, troisieme});
    // Deleted after the window has taken its list of identifiers, so the list still counts three
    // films while the table holds two.
    cvxTest::sqliteShell(base, QStringLiteral("DELETE FROM films WHERE ID = %1;").arg(second));
    QTest::mouseClick(w->PBFilmSuivant, Qt::LeftButton);
    EXPECT_EQ(erreurs.size(), 1);
    // The counter follows the position in the list, so it moves on even though the film there
    // can't be read.
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("2/3"));
    // An empty optional stands for a position with no film under review; a save then has nothing
    // to write to.
    EXPECT_FALSE(w->session.tempFilm.has_value());
    EXPECT_TRUE(w->STTitre->text().isEmpty());
    EXPECT_TRUE(ligne(w, "Acteurs")->text(3).isEmpty()) << "nothing of the film before";
    // Second of three: the user can still leave in both directions.
    EXPECT_TRUE(w->PBFilmPrecedent->isEnabled());
    EXPECT_TRUE(w->PBFilmSuivant->isEnabled());

    const QString film1 = ligneFilm(premier);
    const QString film3 = ligneFilm(troisieme);
    // Searching still works with no film, so found values are there when the save is pressed.
    choisirLePremier(w);
    // Must write nothing and simply move on. The first film is the one at risk, as it was the last
    // to be read.
    QTest::mouseClick(w->PBFilmMAJSuivant, Qt::LeftButton);
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("3/3"));
    EXPECT_EQ(ligneFilm(premier), film1);
    EXPECT_EQ(ligneFilm(troisieme), film3);
    // Two of the three are left: the save must not bring the deleted film back as a new row.
    EXPECT_EQ(cvxTest::sqliteShell(base, QStringLiteral("SELECT COUNT(*) FROM films;")).trimmed(), QStringLiteral("2"));
}

// "Save and next" writes the first film, then the next one can't be read (its running loan's table
// is gone, taken by another program): the window stays on the film it wrote, showing it as the
// file now holds it, its check marks as the user left them.
TEST_F(LookupReview, SaveAndNextWhoseMoveFailsShowsTheFilmAsWritten)
{
    // Only the second film is marked as lent, so only its reading needs the table of borrowers.
    cvxTest::sqliteShell(base, QStringLiteral("UPDATE films SET PretEnCours = 'OUI' WHERE ID = %1;").arg(second));
    WRechercheInternet* w = ouvrirListe({premier, second});
    choisirLePremier(w);
    // Changes a mark from its default, so that its survival after the failed move can be seen.
    ligne(w, "Synopsis")->setCheckState(0, Qt::Unchecked);
    // Done once the window is open and the search is over, so the first thing to miss the table is
    // the move after the save.
    cvxTest::sqliteShell(base, QStringLiteral("ALTER TABLE emprunteurs RENAME TO ailleurs;"));
    QTest::mouseClick(w->PBFilmMAJSuivant, Qt::LeftButton);

    ASSERT_EQ(erreurs.size(), 1) << erreurs.join(u'\n').toStdString();
    EXPECT_TRUE(erreurs.first().contains(u"emprunteurs")) << erreurs.first().toStdString();
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("1/2"));
    // Reads one column of the first film from the file. The column name goes into the statement as
    // it stands, so it must be one of the fixed names used below.
    const auto stocke = [&](const char* champ) {
        return cvxTest::sqliteShell(
                   base, QStringLiteral("SELECT %1 FROM films WHERE ID = %2;").arg(QLatin1String(champ)).arg(premier))
            .trimmed();
    };
    // Without this check, a save that never happened could pass the loop below, with old values on
    // both sides.
    ASSERT_EQ(stocke("TitreVO"), QStringLiteral("The Matrix")) << "the save was not written";
    for (const char* champ : {"TitreVF", "TitreVO", "Genre", "Annee", "Synopsis"}) {
        SCOPED_TRACE(champ);
        // The comparison uses the value kept in the cell's data, not the text it displays.
        EXPECT_EQ(ligne(w, champ)->data(WRechercheInternet::kColActuelle, Qt::UserRole).toString(), stocke(champ));
    }
    EXPECT_EQ(w->STTitre->text(), stocke("TitreVF"));
    EXPECT_EQ(
        cvxTest::sqliteShell(
            base,
            QStringLiteral("SELECT COUNT(*) FROM affiches WHERE IDFilm = %1 AND Affiche IS NOT NULL;").arg(premier))
            .trimmed(),
        QStringLiteral("1"));
    EXPECT_FALSE(w->STTailleImageActuelle->text().isEmpty()) << "the poster written is not shown";
    EXPECT_EQ(ligne(w, "Synopsis")->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(w->PBFilmMAJSuivant->isEnabled());
}

TEST_F(LookupReview, AMoveDropsTheAnswersOfTheFilmLeft)
{
    // Replaces the page that SetUp registered with the same one sent 400 ms late, which leaves
    // time to move to the other film first.
    HttpReply lente = HttpReply::ok(cvxTest::readFile(data("tmdb_movie.json")), "application/json");
    lente.delayMs = 400;
    server.on("GET", QStringLiteral("/tmdb/3/movie/603"), lente);
    WRechercheInternet* w = ouvrirListe({premier, second});
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    // choisirLePremier() can't be used here, since it waits for a poster that must not arrive.
    ASSERT_TRUE(cvxTest::waitFor([&] { return w->LBTitres->topLevelItemCount() == 5 && w->PBGo->isEnabled(); }));
    w->LBTitres->setCurrentItem(w->LBTitres->topLevelItem(0));
    const auto detailAsked = [&] {
        // The path is compared by its start only, because the parameters of the request follow it.
        for (const auto& r : server.requests())
            if (r.path.startsWith("/tmdb/3/movie/603"))
                return true;
        return false;
    };
    // Moving before the request has gone out would prove nothing about an answer on its way.
    ASSERT_TRUE(cvxTest::waitFor(detailAsked));
    QTest::mouseClick(w->PBFilmSuivant, Qt::LeftButton);
    // The slow answer's connection is dropped: it can't come in afterwards.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    // Lets events already queued run, so that a late effect on the window would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("2/2"));
    // The record of found values must be as empty as the table, or a save on the second film could
    // store the first one's title.
    EXPECT_TRUE(w->session.tempRecord->TitreVO.isEmpty());
    EXPECT_TRUE(ligne(w, "TitreVO")->text(2).isEmpty());
    EXPECT_TRUE(w->session.image.isNull());
}

// Under each poster its size in pixels, then its weight with a decimal comma; the table's row says the
// same on one line. These and every other text of the window show whole.
TEST_F(LookupReview, PosterSizesReadAlikeUnderThePicturesAndInTheTable)
{
    // Larger than the default poster, and different from the stored 300 x 450, so a label filled
    // from the wrong picture would be noticed.
    server.on("GET", QStringLiteral("/img/t/p/original/poster1.jpg"), HttpReply::ok(png(320, 480), "image/png"));
    WRechercheInternet* w = ouvrirAvecAffiche();
    ASSERT_NE(w, nullptr);
    choisirLePremier(w);
    cvxTest::grabToPng(w, QStringLiteral("lookup-poster-sizes"));
    // One digit after a comma: "12,3 Kb" matches, while "12.3 Kb" and "12 Kb" don't.
    const QRegularExpression poids(QStringLiteral("^\\d+,\\d Kb$"));
    // Pairs each label with the table column for the same poster, so both sides go through the
    // same checks.
    const struct
    {
        QLabel* label;
        int colonne;
        const char* pixels;
    } cas[] = {
        {w->STTailleImage, WRechercheInternet::kColInternet, "320x480"},
        {w->STTailleImageActuelle, WRechercheInternet::kColActuelle, "300x450"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        const QStringList lignes = c.label->text().split(u'\n');
        ASSERT_EQ(lignes.size(), 2);
        EXPECT_EQ(lignes.at(0), QString::fromLatin1(c.pixels));
        EXPECT_TRUE(poids.match(lignes.at(1)).hasMatch()) << lignes.at(1).toStdString();
        // The label's two lines joined with " - " must give the cell: "320x480" over "1,2 Kb"
        // reads "320x480 - 1,2 Kb".
        EXPECT_EQ(ligne(w, "Affiche")->text(c.colonne), lignes.join(QStringLiteral(" - ")));
    }
    // Joined into one string, so a failure prints the texts that are cut off.
    EXPECT_EQ(cvxTest::clippedTexts(w).join(u'\n').toStdString(), "");
}

TEST_F(LookupReview, ThePostersOpenInTheViewerAndTheMenuOffersTheOthers)
{
    // The address of the second poster in the menu. Its name holds two dots, and its 50 x 75 size
    // sets it apart from the first one.
    server.on("GET", QStringLiteral("/img/t/p/original/a.b.png"), HttpReply::ok(png(50, 75), "image/png"));
    WRechercheInternet* w = ouvrirAvecAffiche();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->STTailleImageActuelle->text().section(u'\n', 0, 0), QStringLiteral("300x450"));
    // The film already has a poster, so replacing it is left unchecked, even before a search.
    EXPECT_EQ(ligne(w, "Affiche")->checkState(0), Qt::Unchecked);
    // The viewer is modal: look at it while it shows, then close it.
    QString titre;
    QSize taille;
    // Has to be called before the click that opens the viewer: the click returns only when the
    // viewer closes, and the zero timer fires inside the viewer's event loop. The picture name is
    // captured by value because the call is over by then.
    const auto regarder = [&](const char* capture) {
        QTimer::singleShot(0, [&titre, &taille, capture] {
            WAffiche* viewer = WAffiche::instance();
            ASSERT_NE(viewer, nullptr);
            titre = viewer->windowTitle();
            taille = viewer->image.size();
            if (capture)
                cvxTest::grabToPng(viewer, QString::fromLatin1(capture));
            // Closes the viewer, which lets the waiting click return with the title and size
            // already noted.
            viewer->PushButton1->click();
        });
    };
    regarder("lookup-poster-viewer");
    QTest::mouseClick(w->CAfficheActuelle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(titre, QStringLiteral("Cœur Vaillant"));
    EXPECT_EQ(taille, QSize(300, 450));
    // The viewer is gone after closing, so the next one can't show this picture again.
    EXPECT_EQ(WAffiche::instance(), nullptr);
    choisirLePremier(w);
    cvxTest::grabToPng(w, QStringLiteral("lookup-review-both-posters"));
    ASSERT_TRUE(w->PMListeAffiches->isVisible());
    EXPECT_EQ(w->PMListeAffiches->text(), QStringLiteral("3 poster(s)"));

    // Null means no screen picture is taken this time.
    regarder(nullptr);
    QTest::mouseClick(w->CAfficheInternet, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(titre, QStringLiteral("Matrix"));
    // The size served for the found poster, which shows that the viewer opened on the full picture
    // of the right pane.
    EXPECT_EQ(taille, QSize(40, 60));

    QStringList entrees;
    QTimer timer;
    // Notes the entries, with a star before a checked one, and picks the second. It runs from a
    // timer because the click doesn't return while the menu is up.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // One answer is enough; another tick could meet the menu again while it closes.
        timer.stop();
        for (QAction* action : menu->actions())
            entrees << (action->isChecked() ? u"*" : u"") + action->text();
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer.start(10);
    QTest::mouseClick(w->PMListeAffiches, Qt::LeftButton);
    ASSERT_EQ(entrees.size(), 3);
    // The star is on the first entry, the poster shown before the choice.
    EXPECT_TRUE(entrees.first().startsWith(u'*'));
    // The choice starts a transfer, so the new size is waited for.
    ASSERT_TRUE(cvxTest::waitFor([&] { return w->session.image.size() == QSize(50, 75); }));
    // The index counts from zero, so 1 is the second poster.
    EXPECT_EQ(w->session.indiceImageXBMC, 1);
    EXPECT_EQ(server.requests().last().path, QByteArray("/img/t/p/original/a.b.png"));
}

// Another poster chosen from the menu whose transfer fails: the poster's progress bar goes with the
// transfer, however it ended, and the pane and the Poster row keep showing the poster OK stores.
TEST_F(LookupReview, AFailedPosterTransferHidesItsBarAndKeepsThePosterOKStores)
{
    // This end gives no status at all, unlike the error status in the table below.
    HttpReply cut;
    cut.fault = HttpReply::Fault::CloseWithoutAnswer;
    // Blue where the shown poster is green, so even a part of it drawn in the pane would change
    // the pixel checked below.
    HttpReply halfSent = HttpReply::ok(png(50, 75, Qt::blue), "image/png");
    halfSent.fault = HttpReply::Fault::TruncatedBody;
    // Four ways for a transfer to go wrong: a status, no answer, a partial body, and a complete
    // body that isn't a picture. The last one only fails at decoding.
    const struct
    {
        const char* name;
        HttpReply reply;
    } ends[] = {{"an error status", {500, {}, "server error", 0, {}}},
                {"the connection closed unanswered", cut},
                {"half the picture, then the connection closed", halfSent},
                {"no picture at all", HttpReply::ok("not a picture", "image/png")}};
    WRechercheInternet* w = ouvrirListe({premier});
    ASSERT_NE(w, nullptr);
    choisirLePremier(w);
    ASSERT_TRUE(w->PMListeAffiches->isVisible());
    // The row's text for the good poster, kept as the reference that each round must leave
    // unchanged.
    const QString taille = ligne(w, "Affiche")->text(WRechercheInternet::kColInternet);
    ASSERT_TRUE(taille.startsWith(QStringLiteral("40x60 - "))) << taille.toStdString();
    const QPoint milieu(w->CAfficheInternet->width() / 2, w->CAfficheInternet->height() / 2);
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        // Each round asks for the same address, so the cache is emptied to make the request reach
        // the server and its new fault.
        ScriptRecherche::FileCache.clear();
        server.on("GET", QStringLiteral("/img/t/p/original/a.b.png"), end.reply);
        // Cleared in each round because the wait below takes any text as the sign of a failure;
        // the message of the round before would end it too soon.
        w->STEtat->clear();
        // The second poster of the menu, which shows its bar while it comes.
        (void)cvxTest::answerMenu(
            [&] { QTest::mouseClick(w->PMListeAffiches, Qt::LeftButton); },
            [](const QAction* entry) { return entry->data().toString().endsWith(QStringLiteral("§§1")); });
        // The status line tells the failure.
        ASSERT_TRUE(cvxTest::waitFor([&] { return !w->STEtat->text().isEmpty() && !w->ProgressBar2->isVisible(); }))
            << w->STEtat->text().toStdString();
        cvxTest::grabToPng(w, QStringLiteral("lookup-poster-failed"));
        // The candidates must be usable again after a failure, not left locked as if the transfer
        // were still on.
        EXPECT_TRUE(w->LBTitres->isEnabled());
        // Read from the painted widget, so it tests what the user sees and not only what the
        // session holds.
        EXPECT_EQ(w->CAfficheInternet->grab().toImage().pixelColor(milieu), QColor(Qt::darkGreen));
        EXPECT_EQ(ligne(w, "Affiche")->text(WRechercheInternet::kColInternet), taille);
        // The label has the same text as the row, with the separator turned back into a line
        // break.
        EXPECT_EQ(w->STTailleImage->text(), QString(taille).replace(QStringLiteral(" - "), QStringLiteral("\n")));
        EXPECT_EQ(w->session.indiceImageXBMC, 0) << "the menu marks the poster shown";
    }

    // What OK stores, taken out of the catalogue by sqlite3, is the poster the pane shows.
    ASSERT_EQ(ligne(w, "Affiche")->checkState(0), Qt::Checked);
    // Taken before OK is pressed, since the window may not be there to grab afterwards.
    const QColor montre = w->CAfficheInternet->grab().toImage().pixelColor(milieu);
    QTest::mouseClick(w->PBOK, Qt::LeftButton);
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(u'\n').toStdString();
    const QString stocke = cvxTest::tempPath(QStringLiteral("stored-poster"));
    // writefile() is a function of the sqlite3 shell: it saves the stored bytes to a file as they
    // are.
    cvxTest::sqliteShell(
        base,
        QStringLiteral("SELECT writefile('%1', Affiche) FROM affiches WHERE IDFilm = %2;").arg(stocke).arg(premier));
    // The file name has no extension, so Qt finds the format from the content, whether PNG or
    // JPEG.
    const QImage affiche(stocke);
    ASSERT_FALSE(affiche.isNull());
    EXPECT_EQ(affiche.size(), QSize(40, 60));
    // The catalogue may hold it as a JPEG: a colour within a few steps.
    const QColor lu = affiche.pixelColor(20, 30);
    // The differences of the three channels are added up. Dark green is 0, 128, 0: a stored 1,
    // 125, 2 gives 1 + 3 + 2 = 6 and passes, while the blue poster would give 128 + 255 = 383.
    EXPECT_LE(std::abs(lu.red() - montre.red()) + std::abs(lu.green() - montre.green()) +
                  std::abs(lu.blue() - montre.blue()),
              12)
        << lu.name().toStdString() << " stored, " << montre.name().toStdString() << " shown";
}
