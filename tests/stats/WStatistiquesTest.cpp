/*
 * Drives the statistics window through real clicks and keys and compares what it shows with
 * figures worked out separately, by SQL, by the stat program or by hand. The fixture seeds a
 * database, makes it the current one and sets up a profile; a test then opens the window, chooses
 * a row by its tag and waits until the count has ended before reading labels or pixels. The window
 * and the current database are shared state, released when the test ends. Other tests cover failed
 * reads, a locked file, closing or restarting during a count, and light and dark palettes. The
 * same fixture serves SQLite and MariaDB under two suite names.
 */
#include "WStatistiques.h"
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxStatsChart.h"
#include "cvxStatsControls.h"
#include "cvxStatsTestSupport.h"
#include "cvxTopTitle.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace cvxStatsTest;

namespace {

// Bytes as the volume page writes them, worked out here from the count: whole units and the
// first decimal, cut.
QString size(qint64 bytes)
{
    // Below 1024 the count is written whole, with no decimal.
    if (bytes < 1024)
        return QStringLiteral("%1 byte(s)").arg(bytes);
    // The decimal is cut, not rounded: 1536 bytes give 1 and 512 * 10 / 1024 = 5, so "1,5 Kb",
    // while 2047 bytes give "1,9 Kb". Exactly 1048576 bytes fall through to "1,0 MB".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1,%2 Kb").arg(bytes / 1024).arg((bytes % 1024) * 10 / 1024);
    return QStringLiteral("%1,%2 MB").arg(bytes / 1048576).arg((bytes % 1048576) * 10 / 1048576);
}

// Each error window is noted (its title and detail) and answered as it opens.
class ErrorWindows
{
public:
    ErrorWindows()
    {
        // A timer does the watching because an error window may open while the test itself is
        // waiting in the event loop.
        QObject::connect(&mDriver, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The comparison with mAnswered keeps one window from being noted twice when the timer
            // fires again before it has closed.
            if (modal && modal != mAnswered && modal->objectName() == u"WMessageErreur") {
                mAnswered = modal;
                titles << MErreurs::ErreurTitre;
                details << MErreurs::ErreurDetail;
                // The click is queued, so it runs from the event loop after this slot has returned
                // and not from inside it.
                QMetaObject::invokeMethod(modal->findChild<QPushButton*>(QStringLiteral("PBOK")), "click",
                                          Qt::QueuedConnection);
            }
        });
        mDriver.start(20);
    }
    // One came, and is gone.
    [[nodiscard]] bool answeredOnce() const
    {
        // Counts as gone when the window has been deleted, which clears the QPointer, or is merely
        // hidden.
        return !titles.isEmpty() && (mAnswered.isNull() || !mAnswered->isVisible());
    }

    // Filled together with details, one entry per window, so the same index in both lists means
    // the same window.
    QStringList titles;
    QStringList details;

private:
    // A QPointer, since the window may be deleted at any time: it turns null then, and a later
    // window is seen as a new one.
    QPointer<QWidget> mAnswered;
    QTimer mDriver;
};

// Prepares a seeded database and a profile for each test, and holds the helpers that work the
// window as a user would.
class StatsWindow : public Seeded
{
protected:
    void SetUp() override
    {
        Seeded::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        seed();
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        cvxSettingsTable settings = cvxTest::profileTable(profile());
        // Currency and decimal separator are fixed here because the purchase totals are compared
        // as text, such as "12,50 €".
        settings.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
        settings.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), settings));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        Commun::currentDB = &db;
        // Runs at the end even when a fatal check leaves the test early. The window goes first,
        // while the database pointer it may use is still set. isOpen() is asked beforehand because
        // instance() would otherwise make a window just to delete it.
        cvxTest::atTestEnd([] {
            if (WStatistiques::isOpen())
                delete WStatistiques::instance();
            Commun::currentDB = nullptr;
        });
    }

    WStatistiques* open()
    {
        WStatistiques* w = WStatistiques::instance();
        w->show();
        // EXPECT and not ASSERT: a fatal check can only return from a void function.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Finds a row by its tag, the French key stored in the item, so the tests do not depend on the
    // translated text. Gives -1 when no row has the tag.
    static int row(WStatistiques* w, const QString& tag)
    {
        for (int r = 0; r < w->LBSelectionStatistiques->count(); ++r)
            if (w->LBSelectionStatistiques->item(r)->data(cvxStatsListDelegate::kTagRole).toString() == tag)
                return r;
        return -1;
    }

    // Clicks the row, as a user does, and waits for its figures.
    static bool choose(WStatistiques* w, const QString& tag)
    {
        QListWidget* list = w->LBSelectionStatistiques;
        // visualItemRect answers in viewport coordinates, which is why the click is sent to the
        // viewport and not to the list.
        const QRect cell = list->visualItemRect(list->item(row(w, tag)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        return idle(w);
    }

    // Lets events run until the count is over, for at most 20 seconds; false means it was still
    // running then.
    static bool idle(WStatistiques* w)
    {
        return QTest::qWaitFor([w] { return !w->Calcule(); }, 20000);
    }

    // The legend as shown: label text -> the figure in brackets.
    static QStringList legend(WStatistiques* w)
    {
        // Visibility is asked relative to the window, so labels on a stacked page that is not the
        // current one are left out. The result is therefore empty on the purchases page.
        QStringList shown;
        for (const ::STLegende* label : w->STLegende)
            if (label->isVisibleTo(w))
                shown << label->text();
        return shown;
    }
};

using StatsWindowSQLite = StatsWindow;

// Row 0 is a heading, row 1 the database size, rows 2 to 19 the charts and row 20 the purchases.
// The heading must never become the current row, by mouse or by keyboard.
TEST_P(StatsWindowSQLite, OpensOnTheDatabaseSizeAndTheHeadingStaysOut)
{
    WStatistiques* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(w->cvxTopTitle1->caption(), QStringLiteral("Statistics"));
    EXPECT_EQ(w->LBSelectionStatistiques->currentRow(), 1);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);
    EXPECT_EQ(w->LBSelectionStatistiques->count(), 21);
    EXPECT_EQ(w->LBSelectionStatistiques->item(20)->text(), QStringLiteral("Purchases/Sells"));
    EXPECT_EQ(w->STFormatBase->text(), QStringLiteral("SQLite"));
    EXPECT_EQ(w->STNombreFilms->text(), one("SELECT count(*) FROM films;") + QStringLiteral(" movie(s)"));
    EXPECT_EQ(w->STNombreEmprunts->text(), one("SELECT count(*) FROM emprunteurs;") + QStringLiteral(" lent(s)"));
    EXPECT_EQ(w->STNombreAffiches->text(), QStringLiteral("0 poster(s)"));
    EXPECT_EQ(w->STPoidsAffiches->text(), QStringLiteral("0 byte(s)"));
    // The size comes from the stat program, so the expected figure does not pass through the
    // window's own way of reading it.
    const qint64 bytes =
        QString::fromUtf8(cvxTest::runProgram(QStringLiteral("stat"), {"-c", "%s", file})).trimmed().toLongLong();
    ASSERT_GT(bytes, 0);
    EXPECT_EQ(w->STInformationsComplementaires->text(), QStringLiteral("File size = ") + size(bytes));
    EXPECT_FALSE(w->ProgressWheel1->isVisible());
    EXPECT_TRUE(w->STEtat->text().isEmpty());

    QListWidget* list = w->LBSelectionStatistiques;
    // A click on the heading leaves the choice where it was.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->selectedItems().size(), 1);
    // A control-click on the chosen row does not leave the list without a choice.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->selectedItems().value(0), list->item(1));
    list->setFocus();
    // The heading is the only row above, so Up has nowhere to go and the page stays the same.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    // Moving down started a count, which has to end before the test does.
    EXPECT_TRUE(idle(w));
}

TEST_P(StatsWindowSQLite, OptionsFollowTheChosenStatistic)
{
    WStatistiques* w = open();
    // Tags of the statistics about films that have left. For these the box is hidden and forced
    // on, since leaving such films out would leave nothing to count.
    const QStringList exits = {"Type de la sortie", "Destinataire de la sortie", "Tranche de prix de la sortie",
                               "Date de la sortie"};
    const QStringList sortable = {"Année", "Note", "Date de l'entrée", "Date de la sortie"};
    // Covers the chart rows only; the heading, the database size and the purchases page have other
    // pages or none.
    for (int r = 2; r < 20; ++r) {
        const QString tag = w->LBSelectionStatistiques->item(r)->data(cvxStatsListDelegate::kTagRole).toString();
        // The user's tick never carries over to the next statistic.
        if (w->CBFilmsSortis->isVisibleTo(w)) {
            // Ticks the box on the statistic left by the previous round, so the checks below prove
            // that choosing the next one resets it. The tick starts a count of its own, hence the
            // wait.
            w->CBFilmsSortis->click();
            ASSERT_TRUE(idle(w));
        }
        ASSERT_TRUE(choose(w, tag)) << tag.toStdString();
        EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
        EXPECT_EQ(w->typedeStatistiques, tag);
        const bool exit = exits.contains(tag);
        EXPECT_EQ(w->CBFilmsSortis->isVisibleTo(w), !exit) << tag.toStdString();
        EXPECT_EQ(w->CBFilmsSortis->isChecked(), exit) << tag.toStdString();
        EXPECT_EQ(w->bFilmsSortis, exit) << tag.toStdString();
        EXPECT_EQ(w->CBTriLibelles->isVisibleTo(w), sortable.contains(tag)) << tag.toStdString();
    }
    ASSERT_TRUE(choose(w, QStringLiteral("Achats/Ventes")));
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
}

TEST_P(StatsWindowSQLite, GenreDrawsThePieAndItsLegend)
{
    WStatistiques* w = open();
    ASSERT_TRUE(choose(w, QStringLiteral("Genre")));
    // Rebuilds the expected ranking: genres grouped whatever their case, largest first, ties
    // settled by the lowest film ID.
    const QList<QStringList> rows = sql("SELECT lower(Genre), count(*) FROM films WHERE Note < 99 AND Sortie <> 'OUI' "
                                        "GROUP BY lower(Genre) ORDER BY count(*) DESC, min(ID);");
    ASSERT_EQ(rows.size(), 13);
    // Equal counts keep the order in which their labels first came, film by film.
    qint64 total = 0;
    for (const QStringList& r : rows)
        total += r[1].toLongLong();
    const QStringList percents = legend(w);
    ASSERT_EQ(percents.size(), 11);
    QStringList values;
    // Starts from the full total and loses each of the ten named genres in turn, so what remains
    // is the "Others" entry. With 13 genres, ten get a line of their own and three are merged,
    // which makes the 11 legend entries.
    qint64 others = total;
    QList<double> shares;
    for (int k = 0; k < 10; ++k) {
        const qint64 n = rows[k][1].toLongLong();
        others -= n;
        // Percent of the total, kept unrounded for the slice angles below; only the legend text is
        // rounded to one decimal.
        shares << double(n * 100) / double(total);
        EXPECT_EQ(percents[k].toLower(),
                  QStringLiteral("%1 (%2%)").arg(rows[k][0]).arg(double(n * 100) / double(total), 0, 'f', 1));
        values << QStringLiteral("%1 (%2)").arg(rows[k][0]).arg(n);
    }
    EXPECT_EQ(percents[10], QStringLiteral("Others (%1%)").arg(double(others * 100) / double(total), 0, 'f', 1));
    values << QStringLiteral("Others (%1)").arg(others);

    // Values and percents switch at once, without a count.
    w->RBAfficherValeurs->click();
    EXPECT_FALSE(w->Calcule());
    // The query gives lower-case genres, so both sides are lowered before comparing, "Others"
    // included.
    QStringList shownValues = legend(w);
    for (QString& v : shownValues)
        v = v.toLower();
    for (QString& v : values)
        v = v.toLower();
    EXPECT_EQ(shownValues, values);
    w->RBAfficherPourcentages->click();
    EXPECT_FALSE(w->Calcule());
    EXPECT_EQ(legend(w), percents);

    // Each slice in its entry's colour, halfway along it; the swatch beside its line too.
    const QImage pie = cvxTest::grab(w->Canvas1);
    // In radians, -1.57 is a quarter turn back, the top of the circle. As y grows downwards on the
    // canvas, adding to the angle goes clockwise.
    double start = -1.57;
    for (int k = 0; k < 4; ++k) {
        const double span = 6.28 * shares[k] / 100.0;
        const double middle = start + span / 2;
        // A point 80 pixels from the centre (125, 125), along the middle of the slice. A first
        // slice of 25% spans 1.57, so its middle is at -0.785 and the point is (181, 68).
        const QPoint at(int(125 + 80 * std::cos(middle)), int(125 + 80 * std::sin(middle)));
        EXPECT_EQ(QColor(pie.pixel(at)), cvxStatsChart::CouleurTranche(k)) << "slice " << k;
        start += span;
        const QImage swatch = cvxTest::grab(w->CTranche[size_t(k)]);
        // Pixel (7, 7) lies in the fill of the swatch and (0, 0) on its black border.
        EXPECT_EQ(QColor(swatch.pixel(7, 7)), cvxStatsChart::CouleurTranche(k));
        EXPECT_EQ(QColor(swatch.pixel(0, 0)), QColor(Qt::black));
    }
    // The 4-pixel outline lies wholly inside the canvas: at the middle of each side, the pixels
    // next to the edge are the outline's, not a slice's.
    const QColor ink = w->Canvas1->palette().color(QPalette::WindowText);
    const auto outline = [&ink](QColor c) {
        // Accepts a colour close to the text colour, the three channel differences adding up to
        // less than 60, so slight blending at the edge of the line does not fail the test.
        return std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 60;
    };
    const int last = pie.width() - 1;
    for (int d = 1; d <= 2; ++d) {
        // The middle of the left, right, top and bottom side in turn, 1 and then 2 pixels in from
        // the edge. An outline cut by the canvas border would show slice colour at one of them.
        const QPoint sides[] = {{d, 125}, {last - d, 125}, {125, d}, {125, pie.height() - 1 - d}};
        for (const QPoint p : sides)
            EXPECT_TRUE(outline(QColor(pie.pixel(p))))
                << p.x() << "," << p.y() << " " << QColor(pie.pixel(p)).name().toStdString();
    }
    EXPECT_FALSE(cvxTest::grabToPng(w, QStringLiteral("WStatistiques-genre")).isEmpty());
}

TEST_P(StatsWindowSQLite, NoLoanShowsNoData)
{
    (void)sql("DELETE FROM emprunteurs;");
    WStatistiques* w = open();
    ASSERT_TRUE(choose(w, QStringLiteral("Emprunteur")));
    EXPECT_EQ(w->nombre_element, 0);
    EXPECT_TRUE(legend(w).isEmpty());
    const QImage pie = cvxTest::grab(w->Canvas1);
    int inked = 0;
    // Scans a band across the canvas for the text. No pixel may have the first slice's colour,
    // which rules out a pie, and enough dark pixels must be there for words to have been drawn.
    for (int y = 100; y < 130; ++y)
        for (int x = 0; x < pie.width(); ++x) {
            const QColor c(pie.pixel(x, y));
            EXPECT_NE(c, cvxStatsChart::CouleurTranche(0));
            inked += c.value() < 128 && c.alpha() > 0;
        }
    EXPECT_GT(inked, 20) << "the no-data text";
}

TEST_P(StatsWindowSQLite, AFailedCountIsReportedOnceAndEnds)
{
    (void)sql("DROP TABLE emprunteurs;");
    WStatistiques* w = open();
    // Has to exist before the row is chosen, so that the error window finds someone to answer it.
    ErrorWindows errors;
    ASSERT_TRUE(choose(w, QStringLiteral("Emprunteur")));
    // The run has ended once its button is back: no second report can come after that.
    (void)cvxTest::waitFor([&] { return errors.answeredOnce() && w->PBOK->isEnabled(); });
    EXPECT_EQ(errors.titles, QStringList{QStringLiteral("SQL error")});
    // Only the beginning is compared, because the rest is the database's own wording.
    EXPECT_TRUE(MErreurs::ErreurDetail.startsWith(QStringLiteral("SQL message : \r")))
        << MErreurs::ErreurDetail.toStdString();
    EXPECT_EQ(w->nombre_element, 0);
    EXPECT_TRUE(legend(w).isEmpty());
    EXPECT_FALSE(w->Canvas1->isVisibleTo(w)) << "a chart of no data for counts not read";
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("The counts could not be read."));
    EXPECT_TRUE(w->PBOK->isEnabled());
    EXPECT_TRUE(w->LBSelectionStatistiques->isEnabled());
}

namespace {

// The figures as a page shows them: the legend of a chart page, the totals of purchases.
QStringList figures(WStatistiques* w, const QStringList& legend)
{
    // One list serves both kinds of page: on a chart the purchase labels are not visible, and on
    // the purchases page the legend is empty.
    QStringList shown = legend;
    for (const QLabel* l : {w->STTotalAchat, w->STTotalDVDAchetes, w->STPrixMoyenAchat, w->STPrixTotalVente,
                            w->STNbDVDVendus, w->STPrixMoyenVente, w->STCoutTotal, w->STNbDVDTotal, w->STPrixMoyen})
        if (l->isVisibleTo(w) && !l->text().isEmpty())
            shown << l->text();
    return shown;
}

} // namespace

// A page counted by a worker, read again while another program holds the file: its one failure
// is told, and the page says in words that it could not read, with no chart of "no data" and no
// figures of the count before; once the file is let go, the page reads again.
TEST_P(StatsWindowSQLite, AWorkerPageNotReadSaysSoAndShowsNoData)
{
    const struct
    {
        const char* tag;
        const char* unread;
    } pages[] = {{"Genre", "The counts could not be read."}, {"Achats/Ventes", "The totals could not be read."}};
    WStatistiques* w = open();
    ErrorWindows errors;
    const auto shown = [w] {
        return figures(w, legend(w));
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.tag);
        // The watcher outlives each round, so its lists are emptied to make the count of one
        // failure hold per page.
        errors.titles.clear();
        errors.details.clear();
        ASSERT_TRUE(choose(w, QLatin1String(page.tag)));
        const QStringList before = shown();
        ASSERT_FALSE(before.isEmpty());
        // Moves to another statistic so that choosing the page again is a real change of row and
        // starts a new count. It also puts other figures on show, which must not remain after the
        // failure.
        ASSERT_TRUE(choose(w, QStringLiteral("Pays")));
        ASSERT_TRUE(errors.details.isEmpty()) << errors.details.join(u'|').toStdString();

        cvxTest::SQLiteHolder holder;
        ASSERT_TRUE(holder.Hold(file));
        ASSERT_TRUE(choose(w, QLatin1String(page.tag)));
        (void)cvxTest::waitFor([&] { return errors.answeredOnce(); });
        // Released before the shell below reads the same file, which would otherwise meet the lock
        // as well.
        holder.Release();
        // The file holds what the page would have counted.
        EXPECT_NE(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
                  QStringLiteral("0"));
        // Fatal, because first() on the next line needs an entry.
        ASSERT_EQ(errors.details.size(), 1) << errors.details.join(u'|').toStdString();
        EXPECT_TRUE(errors.details.first().contains(QStringLiteral("database is locked")))
            << errors.details.first().toStdString();
        EXPECT_EQ(w->STEtat->text(), QString::fromLatin1(page.unread));
        EXPECT_FALSE(w->Canvas1->isVisibleTo(w)) << "a chart of no data";
        EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();

        // With the file free again, leaving the page and coming back must give the same figures as
        // before, clear the message and add no error.
        ASSERT_TRUE(choose(w, QStringLiteral("Pays")));
        ASSERT_TRUE(choose(w, QLatin1String(page.tag)));
        EXPECT_EQ(errors.details.size(), 1);
        EXPECT_EQ(shown(), before);
        EXPECT_TRUE(w->STEtat->text().isEmpty()) << w->STEtat->text().toStdString();
    }
}

TEST_P(StatsWindowSQLite, NothingClosesTheWindowWhileItCounts)
{
    WStatistiques* w = open();
    // Becomes null if the window is deleted, which a plain pointer could not show.
    QPointer<WStatistiques> guard(w);
    QListWidget* list = w->LBSelectionStatistiques;
    // Clicks directly instead of calling choose(), which would wait for the count to end.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row(w, "Genre"))).center());
    ASSERT_TRUE(w->Calcule());
    EXPECT_FALSE(w->PBOK->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(w->GBOptions->isEnabled());
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("Processing..."));
    // Tries four ways out in turn: Escape, Return, the button and close().
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Return);
    w->PBOK->click();
    w->close();
    // A deletion asked for with deleteLater() is only carried out when its event is delivered.
    // Delivering it here makes a wrongly accepted close visible as a null guard.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(idle(w));
    EXPECT_TRUE(w->PBOK->isEnabled());
    // The same key that was ignored during the count now closes the window and deletes it.
    QTest::keyClick(w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// Starts a second count before the first has ended; the figures of the first must not reach the
// legend, neither in place of the second's nor mixed with them.
TEST_P(StatsWindowSQLite, ARestartHandsOverOnlyTheNewestCount)
{
    WStatistiques* w = open();
    QListWidget* list = w->LBSelectionStatistiques;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row(w, "Genre"))).center());
    ASSERT_TRUE(w->Calcule());
    // A start while one runs (only code can do it: the list is off).
    list->setCurrentRow(row(w, QStringLiteral("Films visionnés")));
    ASSERT_TRUE(idle(w));
    const qint64 seen =
        one("SELECT count(*) FROM films WHERE Note < 99 AND Sortie <> 'OUI' AND FilmVu = 'OUI';").toLongLong();
    const qint64 notSeen =
        one("SELECT count(*) FROM films WHERE Note < 99 AND Sortie <> 'OUI' AND FilmVu <> 'OUI';").toLongLong();
    // Equal counts would make the order of the two entries depend on the rule for ties, so the
    // test insists on different ones.
    ASSERT_NE(seen, notSeen);
    w->RBAfficherValeurs->click();
    // The larger count comes first in the legend, so the expected order follows the seeded data.
    const QStringList expected = seen > notSeen ? QStringList{QStringLiteral("Movies seen (%1)").arg(seen),
                                                              QStringLiteral("Movie not seen (%1)").arg(notSeen)}
                                                : QStringList{QStringLiteral("Movie not seen (%1)").arg(notSeen),
                                                              QStringLiteral("Movies seen (%1)").arg(seen)};
    EXPECT_EQ(legend(w), expected);
    // The first count would have given more genres than the two entries left here.
    EXPECT_EQ(w->nombre_element, 2);
}

TEST_P(StatsWindowSQLite, PurchasesOfThePartsExample)
{
    (void)sql("DELETE FROM emprunteurs; DELETE FROM films;"
              "INSERT INTO films (TitreVF, EntreePrix, NombreSupport, Sortie, SortiePrix, PretEnCours) VALUES "
              "('A', 20, 1, 'NON', 0, 'NON'), ('B', 30, 2, 'OUI', 10, 'NON'), ('C', 0, 1, 'NON', 0, 'NON');");
    WStatistiques* w = open();
    ASSERT_TRUE(choose(w, QStringLiteral("Achats/Ventes")));
    const auto shown = [w] {
        return QStringList{w->STTotalAchat->text(),     w->STTotalDVDAchetes->text(), w->STPrixMoyenAchat->text(),
                           w->STPrixTotalVente->text(), w->STNbDVDVendus->text(),     w->STPrixMoyenVente->text(),
                           w->STCoutTotal->text(),      w->STNbDVDTotal->text(),      w->STPrixMoyen->text()};
    };
    // Bought: 20 + 30 + 0 = 50 for 1 + 2 + 1 = 4 discs, so 12,50 each. Sold: 10 for the 2 discs of
    // B, so 5,00 each. Left: 50 - 10 = 40 for 4 - 2 = 2 discs, so 20,00 each. Film C has no price
    // but its disc still counts.
    EXPECT_EQ(shown(), QStringList({"50,00 €", "4", "12,50 €", "10,00 €", "2", "5,00 €", "40,00 €", "2", "20,00 €"}));

    (void)sql("UPDATE films SET Sortie = 'NON';");
    // Changed while the window is open, to show that currency and separator are read again for
    // each display of the page.
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("$"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral("."));
    // Goes through another statistic so that the purchases are counted anew.
    ASSERT_TRUE(choose(w, QStringLiteral("Genre")));
    ASSERT_TRUE(choose(w, QStringLiteral("Achats/Ventes")));
    // B still has its sale price of 10, but as no film is out any more, nothing counts as sold.
    // The average sale price would divide by 0 discs, so the page shows words in its place.
    EXPECT_EQ(shown(),
              QStringList({"50.00 $", "4", "12.50 $", "0.00 $", "0", "(Not available)", "50.00 $", "4", "12.50 $"}));
}

TEST_P(StatsWindowSQLite, ThreePagesLightAndDark)
{
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application. Registering its return now means later tests
    // get the light one even if a check below ends this test early.
    cvxTest::atTestEnd([light] { QApplication::setPalette(light); });
    for (const bool dark : {false, true}) {
        if (dark) {
            // A dark desktop's palette.
            QPalette p = light;
            p.setColor(QPalette::Window, QColor(45, 45, 48));
            p.setColor(QPalette::WindowText, QColor(230, 230, 230));
            p.setColor(QPalette::Base, QColor(30, 30, 30));
            p.setColor(QPalette::Text, QColor(230, 230, 230));
            p.setColor(QPalette::Button, QColor(60, 60, 64));
            p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
            // Set before the window is opened, so the new window is built with the dark palette.
            QApplication::setPalette(p);
        }
        WStatistiques* w = open();
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_FALSE(cvxTest::grabToPng(w, QStringLiteral("WStatistiques-volume-") + mode).isEmpty());
        ASSERT_TRUE(choose(w, QStringLiteral("Durée")));
        EXPECT_FALSE(cvxTest::grabToPng(w, QStringLiteral("WStatistiques-chart-") + mode).isEmpty());
        ASSERT_TRUE(choose(w, QStringLiteral("Achats/Ventes")));
        EXPECT_FALSE(cvxTest::grabToPng(w, QStringLiteral("WStatistiques-purchases-") + mode).isEmpty());
        // Controls sit where the form puts them, in the window's coordinates.
        EXPECT_EQ(w->size(), QSize(886, 521));
        EXPECT_EQ(w->STTotalAchat->mapTo(w, QPoint(0, 0)), QPoint(530, 189));
        EXPECT_EQ(w->CTranche[10]->mapTo(w, QPoint(0, 0)), QPoint(561, 428));
        EXPECT_EQ(w->STLegende[10]->mapTo(w, QPoint(0, 0)), QPoint(588, 426));
        EXPECT_EQ(w->Canvas1->mapTo(w, QPoint(0, 0)), QPoint(262, 190));
        // Closes the window and delivers its pending deletion, so that the next round gets a new
        // one and not the window built under the earlier palette.
        w->PBOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(WStatistiques::isOpen());
    }
}

// The suite is an alias of StatsWindow, which gives the same fixture a second name and lets these
// tests run with SQLite alone.
INSTANTIATE_TEST_SUITE_P(Engines, StatsWindowSQLite, ::testing::Values(Engine::SQLite), cvxFilmStoreTest::engineName);

using StatsWindowMariaDB = StatsWindow;

TEST_P(StatsWindowMariaDB, VolumeAndGenreAgainstTheServer)
{
    // Posters so that their table has rows of its own.
    cvxDBRecord film;
    // Empties the record first, so that only the fields set below carry a value.
    film.Clear();
    film.SetValue(QStringLiteral("TitreVF"), QStringLiteral("With poster"));
    // A note of 200 fails the Note < 99 condition of the Genre query below, so this extra film
    // changes the poster figures without entering the chart.
    film.SetValue(QStringLiteral("Note"), QStringLiteral("200"));
    film.Affiche = cvxFilmStoreTest::poster();
    ASSERT_GT(db.AddRecord(film), 0) << db.errorMessage().toStdString();

    WStatistiques* w = open();
    EXPECT_EQ(w->STFormatBase->text(), QStringLiteral("MySQL"));
    EXPECT_EQ(w->STNombreAffiches->text(), QStringLiteral("1 poster(s)"));
    EXPECT_EQ(w->STPoidsAffiches->text(), size(one("SELECT sum(Taille) FROM " + table("affiches") + ";").toLongLong()));
    // Both arrays follow the order of tables, which is also the order of the lines in the window:
    // films, posters, loans.
    qint64 data[3] = {}, index[3] = {};
    const char* tables[] = {"films", "affiches", "emprunteurs"};
    for (int t = 0; t < 3; ++t) {
        // Asks the server itself through a separate client, so the expected sizes do not come from
        // the window's own query.
        const cvxTest::MariaDb::Result status = cvxTest::MariaDb::sql(
            QStringLiteral("SHOW TABLE STATUS WHERE Name = '%1';").arg(tableArgument(tables[t])), base);
        ASSERT_TRUE(status.ok) << status.errors.toStdString();
        const QList<QStringList> rows = status.rows();
        ASSERT_EQ(rows.size(), 1);
        // Name, Engine, Version, Row_format, Rows, Avg_row_length, Data_length, Max_data_length, Index_length
        data[t] = rows[0][6].toLongLong();
        index[t] = rows[0][8].toLongLong();
    }
    const QStringList lines = w->STInformationsComplementaires->text().split(QLatin1Char('\n'));
    // Three table lines, two empty ones and the total; the number is checked first because the
    // lines are then read by index.
    ASSERT_EQ(lines.size(), 6);
    const char* names[] = {"Movie size", "Poster size", "Lent size"};
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(
            lines[t],
            QStringLiteral("%1 = %2 (Index size : %3)").arg(QLatin1String(names[t]), size(data[t]), size(index[t])));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], QStringLiteral("Total size = %1 (Index size : %2)")
                            .arg(size(data[0] + data[1] + data[2]), size(index[0] + index[1] + index[2])));

    ASSERT_TRUE(choose(w, QStringLiteral("Genre")));
    // The ten largest genres are enough here: the eleventh legend entry is the sum of the others
    // and only its presence is checked.
    const QList<QStringList> rows = sql("SELECT lower(Genre), count(*) FROM " + table("films") +
                                        " WHERE Note < 99 AND Sortie <> 'OUI' GROUP BY lower(Genre) "
                                        "ORDER BY count(*) DESC, min(ID) LIMIT 10;");
    ASSERT_EQ(rows.size(), 10);
    w->RBAfficherValeurs->click();
    const QStringList shown = legend(w);
    ASSERT_EQ(shown.size(), 11);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(shown[k].toLower(), QStringLiteral("%1 (%2)").arg(rows[k][0], rows[k][1]));
}

// Runs the server test with MariaDB alone, since its table status query and its size lines have no
// counterpart in the SQLite tests.
INSTANTIATE_TEST_SUITE_P(Engines, StatsWindowMariaDB, ::testing::Values(Engine::MariaDB), cvxFilmStoreTest::engineName);

} // namespace
