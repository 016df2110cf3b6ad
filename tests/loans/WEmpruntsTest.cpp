/*
 * Exercises the window of lent films from opening to closing: its list of current loans, the
 * return of ticked films, the request to print, and the history that a worker thread gathers. The
 * fixture writes films and loans with the engine's own client and describes the database in the
 * profile, from which the window finds it without being handed a connection. A test opens the
 * window, ticks rows, enters a date and presses OK, then compares the signals, the messages and
 * the tables. A window may delete itself when it closes, so tests hold it through a guarded
 * pointer and let events run until that is null. Further tests check the order of loans and the
 * valid dates without a window, and kill a running return to see that no film is left half
 * returned.
 */
#include "WEmprunts.h"
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WWaitUpdate.h"
#include "cvxDBRecord.h"
#include "cvxFilmStoreFixture.h"
#include "cvxPretsEnCours.h"
#include "cvxRetourPrets.h"
#include "cvxSQLiteHolder.h"
#include "cvxSettingsTable.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace cvxFilmStoreTest;

namespace {

// Closes every error window that shows while the call runs, noting "title|detail" of each.
QStringList answerErrors(const std::function<void()>& call)
{
    // Works while the call sits in a modal event loop, where the timer fires every 20 ms. Only the
    // error window is answered here; a plain message box would stay open, so tests that may meet
    // one use a ShowWatch instead.
    QStringList seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == u"WMessageErreur") {
            // The text is noted before the click on PBOK closes the window and lets the call go
            // on.
            seen << MErreurs::ErreurTitre + QLatin1Char('|') + MErreurs::ErreurDetail;
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    timer.start(20);
    call();
    return seen;
}

using cvxTest::waitFor;

// The texts of one column of a list, top to bottom.
QStringList column(const QTreeWidget* list, int c)
{
    // Hidden columns can be read too, since the text comes from the items and not from the view.
    // The hidden column 1 of the current loans holds the film's ID.
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(c);
    return texts;
}

// Joins the cells of each row with a bar, so a whole list compares as one value, for example
// "Ann|Alpha|05/01/2024|Lend".
QStringList rows(const QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        texts << cells.join(u'|');
    }
    return texts;
}

// Column 3 is the title in the list of current loans. The first match is returned, or null if
// there is none, and callers use the result at once, so the title has to be in the list. The item
// belongs to the list and must not be kept once the list is filled again.
QTreeWidgetItem* rowOf(const QTreeWidget* list, const QString& title)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(3) == title)
            return list->topLevelItem(i);
    return nullptr;
}

// Clicks a heading as a user does, until the list sorts that column in ascending order.
void sortByHeading(QTreeWidget* list, int c)
{
    // Two clicks are enough: if the first one turns the order to descending, the second turns it
    // back. A heading that is still not ascending after that is reported as a failure.
    QHeaderView* header = list->header();
    for (int click = 0; click < 2; ++click) {
        // Aims at the middle of the heading. The position is relative to the viewport, which is
        // also the widget that receives the header's mouse events.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        if (header->sortIndicatorSection() == c && header->sortIndicatorOrder() == Qt::AscendingOrder)
            return;
    }
    ADD_FAILURE() << "heading " << c << " does not sort ascending";
}

// Gives each test a store with a profile that leads to it, and at most one window at a time. The
// seeding helpers write stored values directly, so what the window shows can be compared with
// known rows.
class LoansWindow : public FilmStore
{
protected:
    // The base SetUp comes first because the profile needs the file or base it prepares. The print
    // flag is a global that outlives a test, so it is put back to false here.
    void SetUp() override
    {
        FilmStore::SetUp();
        if (HasFatalFailure())
            return;
        useProfile(QStringLiteral("JJ/MM/AAAA"));
        Commun::gImprimerEmprunts = false;
    }
    void TearDown() override
    {
        // The window goes before the store it works on. The pointer is already null if the test
        // deleted the window or the window closed by itself.
        if (window)
            delete window.data();
        FilmStore::TearDown();
    }

    // Describes the complete connection, since WEmprunts::instance() takes no database. With
    // afficherSorties false, films taken out of the collection are left out of the list and of the
    // history.
    void useProfile(const QString& format, bool afficherSorties = false)
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("preferences_generales/format_dates"), format);
        profile.insert(QStringLiteral("preferences_generales/afficher_sorties"), afficherSorties);
        // MariaDB needs host, port, base, user and table prefix; SQLite needs the file alone.
        if (mariadb()) {
            profile.insert(QStringLiteral("database/type"), QStringLiteral("MySQL"));
            profile.insert(QStringLiteral("database/host"), cvxTest::MariaDb::host());
            profile.insert(QStringLiteral("database/port"), qint64(cvxTest::MariaDb::port()));
            profile.insert(QStringLiteral("database/base"), base);
            profile.insert(QStringLiteral("database/user"), cvxTest::MariaDb::user());
            profile.insert(QStringLiteral("database/password"), cvxTest::MariaDb::password());
            profile.insert(QStringLiteral("database/prefix"), kPrefix);
        } else {
            profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
            profile.insert(QStringLiteral("database/filename"), file);
        }
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    }

    // Changes one value of the current profile. The window has to be opened afterwards for a new
    // format to show.
    static void setting(const char* key, const QVariant& value)
    {
        MPref2::PreferencesSetProfilValue(QLatin1String(key), value);
    }

    // A film by the engine's own client; IDs count from 1 in a new database.
    void addFilm(const char* title, const char* reference, bool lent, bool out = false) const
    {
        // The flag and the loan are stored apart, so a film that is out needs this call with lent
        // set to true and an addLoan call as well. The reference serves as the second sort key of
        // the list.
        sql(QStringLiteral(
                "INSERT INTO %1 (TitreVF, Reference, PretEnCours, Sortie, FilmVu) VALUES ('%2', '%3', '%4', '%5', "
                "'NON');")
                .arg(table("films"), QLatin1String(title), QLatin1String(reference),
                     QLatin1String(lent ? "OUI" : "NON"), QLatin1String(out ? "OUI" : "NON")));
    }
    // Left at its default, the return date 0000-00-00 marks a running loan. The film's flag is not
    // changed.
    void addLoan(qint64 film, const char* name, const QString& out, const char* back = "0000-00-00") const
    {
        sql(QStringLiteral(
                "INSERT INTO %1 (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES (%2, '%3', '%4', '%5');")
                .arg(table("emprunteurs"))
                .arg(film)
                .arg(QLatin1String(name), out, QLatin1String(back)));
    }

    // Five lent films, one with two running loans, one taken out, and one back already.
    void seedCurrentLoans()
    {
        // Counted back from today so that the window can be expected to say "12 day(s)" on
        // whatever day the test runs.
        twelveDaysAgo = QDate::currentDate().addDays(-12).toString(QStringLiteral("yyyy-MM-dd"));
        // The film numbers in the addLoan calls rely on this order of insertion in a new database,
        // Alpha being 1 and Golf 7. Charlie and Delta share date and reference, so only their IDs
        // can order them, while Alpha's "B2" comes after their "b1" on the same date.
        addFilm("Alpha", "B2", true);
        addLoan(1, "Ann", QStringLiteral("2024-01-05"));
        addFilm("Bravo", "a1", true);
        addLoan(2, "Bob", QStringLiteral("2023-12-20"));
        addFilm("Charlie", "b1", true);
        addLoan(3, "Cid", QStringLiteral("2024-01-05"));
        addFilm("Delta", "b1", true);
        addLoan(4, "Dan", QStringLiteral("2024-01-05"));
        addFilm("Echo", "E", false);
        addLoan(5, "Eve", QStringLiteral("2023-01-01"), "2023-02-01");
        addFilm("Foxtrot", "F", true, true);
        addLoan(6, "Fay", QStringLiteral("2023-06-01"));
        addFilm("Golf", "G", true);
        addLoan(7, "Gus", QStringLiteral("2023-05-01"));
        addLoan(7, "Hal", twelveDaysAgo);
    }

    // n lent films "Film 01"…, references "R01"… in the same order, all lent on one day.
    void seedLent(int n) const
    {
        QStringList films;
        QStringList loans;
        for (int i = 1; i <= n; ++i) {
            // The zero in front makes text order equal to number order: "R02" comes before "R10",
            // where "R2" would come after it. This holds up to 99 films.
            const QString number = QString::number(i).rightJustified(2, u'0');
            films << QStringLiteral("('Film %1', 'R%1', 'OUI', 'NON', 'NON')").arg(number);
            // The loan finds its film by reference, so the helper does not depend on the IDs the
            // films were given, even when it is called again after the table was emptied.
            loans << QStringLiteral("((SELECT ID FROM %1 WHERE Reference = 'R%2'), 'Ann', '2024-01-05', '0000-00-00')")
                         .arg(table("films"), number);
        }
        sql(QStringLiteral("INSERT INTO %1 (TitreVF, Reference, PretEnCours, Sortie, FilmVu) VALUES %2;")
                .arg(table("films"), films.join(u',')));
        sql(QStringLiteral("INSERT INTO %1 (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES %2;")
                .arg(table("emprunteurs"), loans.join(u',')));
    }

    // Opening may show an error window, which would block the test, so instance() is called under
    // answerErrors and any error is a failure. The window is kept in the fixture's guarded
    // pointer, and the raw pointer returned is valid only until the window closes.
    WEmprunts* open()
    {
        QStringList errors = answerErrors([this] { window = WEmprunts::instance(); });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        window->show();
        return window;
    }

    // The flags in the order of the film IDs, such as "NON,OUI". A deleted film leaves no gap, so
    // positions after it move up by one.
    QString flags() const
    {
        QStringList f;
        for (const QStringList& r :
             sql(QLatin1String("SELECT PretEnCours FROM ") + table("films") + QLatin1String(" ORDER BY ID;")))
            f << r.value(0);
        return f.join(u',');
    }
    // One "film:date" entry for each loan in the order of insertion, so a film with two loans
    // appears twice, as in "7:0000-00-00,7:2023-02-28".
    QString returnDates() const
    {
        QStringList f;
        for (const QStringList& r : sql(QLatin1String("SELECT IDFilm, DateRetour FROM ") + table("emprunteurs") +
                                        QLatin1String(" ORDER BY ID;")))
            f << r.value(0) + QLatin1Char(':') + r.value(1).left(10);
        return f.join(u',');
    }

    // Becomes null when the window is destroyed, by itself or by a test, so TearDown cannot delete
    // it twice.
    QPointer<WEmprunts> window;
    QString twelveDaysAgo;
};

} // namespace

TEST_P(LoansWindow, OpensOnTodayInEachDateFormatWithItsHeadings)
{
    // The first text is the format as the profile spells it, the second is the same format in Qt's
    // spelling. A format that is not known must give an empty date field, not a guess.
    const struct
    {
        const char* format;
        const char* shown;
    } formats[] = {
        {"JJ/MM/AAAA", "dd/MM/yyyy"}, {"MM/JJ/AAAA", "MM/dd/yyyy"}, {"AAAA-MM-JJ", "yyyy-MM-dd"}, {"??", ""}};
    for (const auto& f : formats) {
        setting("preferences_generales/format_dates", QLatin1String(f.format));
        WEmprunts* w = open();
        const QString today = f.shown[0] ? QDate::currentDate().toString(QLatin1String(f.shown)) : QString();
        EXPECT_EQ(w->EFDateRetour->text(), today) << f.format;
        // A new window is needed for each format, and deleting this one lets the next open() build
        // it.
        delete w;
    }
    setting("preferences_generales/format_dates", QStringLiteral("JJ/MM/AAAA"));
    WEmprunts* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lent"));
    EXPECT_EQ(w->size(), QSize(820, 430));
    EXPECT_EQ(w->minimumSize(), QSize(820, 430));
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    const QTreeWidgetItem* h = w->LBemprunts->headerItem();
    EXPECT_EQ(QStringList({h->text(0), h->text(2), h->text(3), h->text(4), h->text(5)}),
              QStringList({"Return", "Reference", "Title", "Lent to", "Lent date"}));
    EXPECT_EQ(w->LBemprunts->header()->sectionSize(0), 60);
    EXPECT_EQ(w->LBemprunts->header()->sectionSize(2), 100);
    EXPECT_TRUE(w->LBemprunts->isColumnHidden(1));
    // The title and borrower columns take 40 and 25 per cent of the width inside the list, by
    // integer division: a width of 775 would give 310 and 193.
    const int inside = w->LBemprunts->viewport()->width();
    EXPECT_EQ(w->LBemprunts->header()->sectionSize(3), inside * 40 / 100);
    EXPECT_EQ(w->LBemprunts->header()->sectionSize(4), inside * 25 / 100);
    h = w->LBHistorique->headerItem();
    EXPECT_EQ(QStringList({h->text(0), h->text(1), h->text(2), h->text(3)}),
              QStringList({"Lent to", "Title", "Lent date", "Return date"}));
    EXPECT_EQ(w->STEtatHistorique->text(), QStringLiteral("0 line(s)"));
    EXPECT_FALSE(w->PBRetour->isEnabled());
    // Nothing lent: every control of a return is off, Cancel is the default button.
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("0 movie(s) lent - 0 movie(s) checked."));
    // The casts bring the different widget classes to one pointer type, which the initializer list
    // needs.
    for (QWidget* c : {static_cast<QWidget*>(w->PBValider), static_cast<QWidget*>(w->PBImprimer),
                       static_cast<QWidget*>(w->PBCocher), static_cast<QWidget*>(w->PBDecocher),
                       static_cast<QWidget*>(w->EFDateRetour), static_cast<QWidget*>(w->STDateRetour)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->PBAnnuler->isDefault());

    // Growing, the lists stretch and the bottom row keeps its distance to the bottom edge.
    w->resize(1000, 600);
    (void)waitFor([&] { return w->LBemprunts->geometry().size() == QSize(779 + 180, 284 + 170); });
    // The window grows from 820 by 430 to 1000 by 600, that is by 180 and 170. The list must take
    // up all of it, and OK must move by the same amounts.
    EXPECT_EQ(w->LBemprunts->geometry().size(), QSize(779 + 180, 284 + 170));
    EXPECT_EQ(w->PBValider->mapTo(w, QPoint(0, 0)), QPoint(699 + 180, 391 + 170));
}

TEST_P(LoansWindow, CurrentLoansSortByDateReferenceAndIdAndCountTheChecks)
{
    seedCurrentLoans();
    WEmprunts* w = open();
    QTreeWidget* list = w->LBemprunts;
    // Same date: references without regard to case, then IDs; a film out of the collection stays out.
    EXPECT_EQ(column(list, 3), QStringList({"Bravo", "Charlie", "Delta", "Alpha", "Golf"}));
    EXPECT_EQ(column(list, 1), QStringList({"2", "3", "4", "1", "7"}));
    // Golf has two running loans but one row, and it shows Hal, whose loan is the later one.
    EXPECT_EQ(column(list, 4), QStringList({"Bob", "Cid", "Dan", "Ann", "Hal"}));
    // Only four dates are compared, because Golf's date depends on the day the test runs.
    EXPECT_EQ(column(list, 5).mid(0, 4), QStringList({"20/12/2023", "05/01/2024", "05/01/2024", "05/01/2024"}));
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("5 movie(s) lent - 0 movie(s) checked."));
    EXPECT_TRUE(w->PBImprimer->isEnabled());
    EXPECT_FALSE(w->PBValider->isEnabled());

    list->setCurrentItem(rowOf(list, QStringLiteral("Golf")));
    EXPECT_EQ(w->STJoursEmprunts->text(), QStringLiteral("Lend since 12 day(s)"));
    // With no row selected the label must be empty and not keep the days of the last film.
    list->clearSelection();
    EXPECT_EQ(w->STJoursEmprunts->text(), QString());

    // Ticking the first film enables OK and makes it the default button. Unticking the last one
    // gives that role back to Cancel, so Return does not start a return with nothing ticked.
    rowOf(list, QStringLiteral("Alpha"))->setCheckState(0, Qt::Checked);
    rowOf(list, QStringLiteral("Delta"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("5 movie(s) lent - 2 movie(s) checked."));
    EXPECT_TRUE(w->PBValider->isEnabled());
    EXPECT_TRUE(w->PBValider->isDefault());
    EXPECT_FALSE(w->PBAnnuler->isDefault());
    rowOf(list, QStringLiteral("Alpha"))->setCheckState(0, Qt::Unchecked);
    rowOf(list, QStringLiteral("Delta"))->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(w->PBValider->isEnabled());
    EXPECT_TRUE(w->PBAnnuler->isDefault());
    QTest::mouseClick(w->PBCocher, Qt::LeftButton);
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("5 movie(s) lent - 5 movie(s) checked."));
    QTest::mouseClick(w->PBDecocher, Qt::LeftButton);
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("5 movie(s) lent - 0 movie(s) checked."));
    cvxTest::grabToPng(w, QStringLiteral("WEmprunts-current"));
    delete w;

    setting("preferences_generales/format_dates", QStringLiteral("AAAA-MM-JJ"));
    // With this setting Foxtrot, the film taken out, joins the list, and its loan of 2023-06-01
    // puts it first. The window reads both settings only because it is opened anew.
    setting("preferences_generales/afficher_sorties", true);
    w = open();
    EXPECT_EQ(column(w->LBemprunts, 3), QStringList({"Foxtrot", "Bravo", "Charlie", "Delta", "Alpha", "Golf"}));
    EXPECT_EQ(column(w->LBemprunts, 5).mid(0, 2), QStringList({"2023-06-01", "2023-12-20"}));
}

TEST_P(LoansWindow, RefusedReturnDatesWriteNothingAndKeepTheWindow)
{
    seedCurrentLoans();
    // Flags and return dates together record what a return may change, so one comparison at the
    // end shows that nothing was written.
    const QString before = flags() + u'/' + returnDates();
    WEmprunts* w = open();
    rowOf(w->LBemprunts, QStringLiteral("Alpha"))->setCheckState(0, Qt::Checked);
    // Refused in turn are no date, the date of zeros, a day that does not exist, and a real day
    // written in another format than the profile's.
    for (const char* date : {"", "00/00/0000", "31/02/2023", "2023-02-28"}) {
        w->EFDateRetour->setText(QLatin1String(date));
        const QStringList errors = answerErrors([w] { QTest::mouseClick(w->PBValider, Qt::LeftButton); });
        EXPECT_EQ(errors, QStringList{QStringLiteral("Return date is incorrect.|Date enter :") + QLatin1String(date)});
        EXPECT_TRUE(w->isVisible()) << date;
        // The tick must survive the refusal, so the user can correct the date and press OK again.
        EXPECT_EQ(rowOf(w->LBemprunts, QStringLiteral("Alpha"))->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(flags() + u'/' + returnDates(), before);
}

TEST_P(LoansWindow, ReturningTwoFilmsDatesTheirLoansAndClosesTheWindow)
{
    seedCurrentLoans();
    // A poster is needed here, so this film is added through the store's class. It becomes film 8
    // after the seven seeded ones, and its flag is then set by SQL to match its loan.
    cvxDBRecord withPoster;
    withPoster.TitreVF = QStringLiteral("Hotel");
    withPoster.Affiche = poster();
    ASSERT_EQ(db.AddRecord(withPoster), 8);
    addLoan(8, "Ivy", QStringLiteral("2023-11-11"));
    sql(QLatin1String("UPDATE ") + table("films") + QLatin1String(" SET PretEnCours = 'OUI' WHERE ID = 8;"));

    WEmprunts* w = open();
    // The window deletes itself after a complete return, so from there on only the guard may be
    // asked about it.
    QPointer<WEmprunts> guard(w);
    QList<qint64> rewritten;
    QStringList messages;
    // The signal comes once for each film returned and hands over the record with its flag already
    // set to NON.
    QObject::connect(w, &WEmprunts::filmRendu, [&](const cvxDBRecord& film) {
        EXPECT_EQ(film.PretEnCours, QStringLiteral("NON"));
        rewritten << film.ID;
    });
    QObject::connect(w, &WEmprunts::retourTermine, [&](const QString& m) { messages << m; });
    rowOf(w->LBemprunts, QStringLiteral("Hotel"))->setCheckState(0, Qt::Checked);
    rowOf(w->LBemprunts, QStringLiteral("Golf"))->setCheckState(0, Qt::Checked);
    // This day lies before the loans it ends, such as Ivy's of 2023-11-11. The return checks that
    // the date is valid, not that it follows the loan.
    w->EFDateRetour->setText(QStringLiteral("28/02/2023"));
    const QStringList errors = answerErrors([w] { QTest::mouseClick(w->PBValider, Qt::LeftButton); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("2 movies returned.")});
    // Sorted because films are not returned in ID order here: the list puts Hotel, lent in 2023,
    // above Golf, lent twelve days ago.
    std::sort(rewritten.begin(), rewritten.end());
    EXPECT_EQ(rewritten, QList<qint64>({7, 8}));
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << "the window closes";

    // Films 7 and 8 are now back, and film 5 was back from the start. Foxtrot, film 6, is not
    // shown in the list and stays lent.
    EXPECT_EQ(flags(), QStringLiteral("OUI,OUI,OUI,OUI,NON,OUI,NON,NON"));
    // Only the running loan of Golf is ended; its earlier one stays open as it was stored.
    EXPECT_EQ(returnDates(), QStringLiteral("1:0000-00-00,2:0000-00-00,3:0000-00-00,4:0000-00-00,5:2023-02-01,"
                                            "6:0000-00-00,7:0000-00-00,7:2023-02-28,8:2023-02-28"));
    EXPECT_EQ(count("affiches", QStringLiteral("IDFilm = 8")), 1) << "the poster stays";
}

TEST_P(LoansWindow, AFilmGoneBeforeTheReturnIsLeftOutAndNotCounted)
{
    seedCurrentLoans();
    WEmprunts* w = open();
    QStringList messages;
    QList<qint64> rewritten;
    QObject::connect(w, &WEmprunts::retourTermine, [&](const QString& m) { messages << m; });
    QObject::connect(w, &WEmprunts::filmRendu, [&](const cvxDBRecord& film) { rewritten << film.ID; });
    rowOf(w->LBemprunts, QStringLiteral("Alpha"))->setCheckState(0, Qt::Checked);
    rowOf(w->LBemprunts, QStringLiteral("Bravo"))->setCheckState(0, Qt::Checked);
    // Deletes Bravo while the window still lists it as ticked, as another program could do between
    // opening and OK.
    sql(QLatin1String("DELETE FROM ") + table("films") + QLatin1String(" WHERE ID = 2;"));
    w->EFDateRetour->setText(QStringLiteral("01/03/2024"));
    const QStringList errors = answerErrors([w] { QTest::mouseClick(w->PBValider, Qt::LeftButton); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("One movie returned.")});
    EXPECT_EQ(rewritten, QList<qint64>{1});
    // Six flags are left for films 1, 3, 4, 5, 6 and 7. Alpha is returned, and Echo in fourth
    // place was never out.
    EXPECT_EQ(flags(), QStringLiteral("NON,OUI,OUI,NON,OUI,OUI"));
}

// Another program holds a SQLite file: a case for that engine alone.
class LoansWindowSQLite : public LoansWindow
{
};

// Every row ticked; another program holds the profile's file from before OK, or from the moment
// the first film is back. The return waits once for it, with its wait window up, tells it once
// with the counts and the first five films not returned, and the window stays with exactly those
// ticked, at once ready for the user again.
TEST_P(LoansWindowSQLite, AReturnOnAHeldFileEndsOnceAndKeepsTheFilmsNotReturnedTicked)
{
    const struct
    {
        const char* name;
        bool heldBeforeOK;
        int returned;
    } cases[] = {{"held before OK", true, 0}, {"held after the first film", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use one database, so films and loans are cleared before they are seeded
        // again.
        sql(QStringLiteral("DELETE FROM emprunteurs; DELETE FROM films;"));
        seedLent(12);
        WEmprunts* w = open();
        w->PBCocher->click();
        const int rows = w->LBemprunts->topLevelItemCount();
        ASSERT_EQ(rows, 12);
        w->EFDateRetour->setText(QStringLiteral("01/03/2024"));
        cvxTest::SQLiteHolder holder;
        // Hold is called here only for the first case, as && stops at a false heldBeforeOK. In the
        // second case the handler below takes the file when the first film is reported, and held
        // keeps it from doing so twice.
        bool held = c.heldBeforeOK && holder.Hold(file);
        const QMetaObject::Connection hold = QObject::connect(w, &WEmprunts::filmRendu, [&] {
            if (!held)
                held = holder.Hold(file);
        });
        QList<bool> rereads;
        QObject::connect(w, &WEmprunts::retourTermine, [&](const QString&, bool relire) { rereads << relire; });
        QStringList told;
        bool waitWindow = false;
        QElapsedTimer clock;
        qint64 toldAt = -1;
        // The watch sees each widget as it is shown, including those that open while the click on
        // OK is still blocking the test.
        const cvxTest::ShowWatch watch([&](QWidget* shown) {
            // Waits for the Stop button itself to show, so that waitWindow becomes true only if
            // the user could see both the message and a way to stop.
            if (auto* wait = qobject_cast<WWaitUpdate*>(shown->window()); wait && shown == wait->PBArreter) {
                waitWindow = wait->isVisible() && wait->STMessage->text() == u"Returning…";
            } else if (shown->objectName() == u"WMessageErreur") {
                toldAt = clock.elapsed();
                told << MErreurs::ErreurDetail;
                // Closing is put off to the next turn of the event loop, as the window is only
                // just being shown at this point. The picture is taken first, while it is still
                // up.
                QTimer::singleShot(0, shown, [shown, &c] {
                    cvxTest::grabToPng(shown, QStringLiteral("WEmprunts-held-end-") + QString::number(c.returned));
                    static_cast<QDialog*>(shown)->accept();
                });
            } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                // A message box is not expected here. It is noted and closed, so that the test
                // fails on the text instead of hanging.
                told << QStringLiteral("a message box: ") + box->text();
                QTimer::singleShot(0, box, &QDialog::accept);
            }
        });
        clock.start();
        QTest::mouseClick(w->PBValider, Qt::LeftButton);
        const qint64 took = clock.elapsed();
        // The hold ends before the checks, which read the file through the sqlite shell. The
        // handler is disconnected first, so that it cannot take the file again.
        QObject::disconnect(hold);
        holder.Release();
        ASSERT_TRUE(held);
        // One wait of the file's 5 s, where one a film would take a minute.
        EXPECT_LT(took, 15000) << took;
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        // Nothing waits on the file again once the end is told.
        EXPECT_LT(took - toldAt, toldAt / 2) << took << " " << toldAt;
        EXPECT_TRUE(waitWindow) << "the return's wait window, with Stop";
        // The second argument of the signal must be false: after an unfinished return the ticked
        // rows are kept and not read again.
        EXPECT_EQ(rereads, QList<bool>{false});
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(w->PBValider->isEnabled());

        // The films still lent, by the engine's own client, in the list's order (the loans share
        // their date: by reference).
        const QStringList stillLent =
            cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films WHERE PretEnCours = 'OUI' ORDER BY "
                                                      "Reference;"))
                .split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(stillLent.size(), rows - c.returned);
        QStringList ticked;
        for (int i = 0; i < w->LBemprunts->topLevelItemCount(); ++i)
            if (w->LBemprunts->topLevelItem(i)->checkState(0) == Qt::Checked)
                ticked << w->LBemprunts->topLevelItem(i)->text(3);
        EXPECT_EQ(ticked, stillLent);
        EXPECT_EQ(w->LBemprunts->topLevelItemCount(), rows - c.returned) << "the rows of the films returned go";
        // The error detail separates its lines with carriage returns, while the expected text is
        // written with line feeds.
        const QString detail = told.first().replace(u'\r', u'\n');
        EXPECT_TRUE(detail.contains(QStringLiteral("database is locked"))) << detail.toStdString();
        // With no film returned this reads "No movie returned.", then 12 films not returned with
        // "Film 01" to "Film 05" named. With one returned, the count is 11.
        const QString counts =
            QStringLiteral("%1\n%2 movie(s) not returned: \"%3\", \u2026\nThey are left ticked.")
                .arg(c.returned ? QStringLiteral("One movie returned.") : QStringLiteral("No movie returned."))
                .arg(rows - c.returned)
                .arg(stillLent.mid(0, 5).join(QLatin1String("\", \"")));
        EXPECT_TRUE(detail.endsWith(counts)) << detail.toStdString() << "\n" << counts.toStdString();
        cvxTest::grabToPng(w, QStringLiteral("WEmprunts-held-") + QString::number(c.returned));
        delete w;
    }
}

namespace {

// Stop in the return's wait window once its bar reaches the value.
std::unique_ptr<cvxTest::ShowWatch> stopWhenTheBarReaches(int reached, QStringList& seen)
{
    // The caller must keep the returned watch for as long as the wait window may open. The list is
    // captured by reference and has to outlive it.
    return std::make_unique<cvxTest::ShowWatch>([reached, &seen](QWidget* shown) {
        // The wait window is the context of the connection, so the connection ends with it.
        if (auto* wait = qobject_cast<WWaitUpdate*>(shown))
            QObject::connect(wait->ProgressBar1, &QProgressBar::valueChanged, wait, [wait, reached, &seen](int value) {
                // Only the exact value counts, so the bar must pass through it. For 30 films and a
                // stop at 10, the value 10 has to be reported.
                if (value != reached)
                    return;
                // Title, message and maximum are noted before Stop is pressed, as in
                // "Lent|Returning…|30". A second entry would show that the return went on or
                // started again.
                seen << wait->windowTitle() + u'|' + wait->STMessage->text() + u'|' +
                            QString::number(wait->ProgressBar1->maximum());
                if (seen.size() == 1)
                    cvxTest::grabToPng(wait, QStringLiteral("WEmprunts-wait"));
                wait->PBArreter->click();
            });
    });
}

} // namespace

// A return of 30 films shows its progress; Stop as the bar reaches 10 ends it there: 10 films
// returned, the other 20 counted, the first five named, and left ticked.
TEST_P(LoansWindow, StopInTheWaitWindowEndsTheReturnAndLeavesTheOthersTicked)
{
    seedLent(30);
    WEmprunts* w = open();
    w->PBCocher->click();
    w->EFDateRetour->setText(QStringLiteral("01/03/2024"));
    QStringList seen;
    const auto stop = stopWhenTheBarReaches(10, seen);
    QStringList told;
    const cvxTest::ShowWatch boxes([&](QWidget* shown) {
        if (shown->objectName() == u"WMessageErreur") {
            // The user stopped the return himself, so an error window would be wrong. Its text is
            // marked to make the comparison below fail clearly.
            told << QStringLiteral("an error window: ") + MErreurs::ErreurDetail;
            QTimer::singleShot(0, shown, [shown] { static_cast<QDialog*>(shown)->accept(); });
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            told << box->text();
            QTimer::singleShot(0, box, &QDialog::accept);
        }
    });
    QTest::mouseClick(w->PBValider, Qt::LeftButton);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Lent|Returning…|30")});
    EXPECT_EQ(count("films", QStringLiteral("PretEnCours = 'OUI'")), 20);
    QStringList stillLent;
    for (const QStringList& r : sql(QLatin1String("SELECT TitreVF FROM ") + table("films") +
                                    QLatin1String(" WHERE PretEnCours = 'OUI' ORDER BY Reference;")))
        stillLent << r.value(0);
    // Ten films are back and twenty are left, so the text names the first five of those and ends
    // with an ellipsis for the others.
    EXPECT_EQ(told, QStringList{QStringLiteral("10 movies returned.\n20 movie(s) not returned: \"%1\", \u2026\n"
                                               "They are left ticked.")
                                    .arg(stillLent.mid(0, 5).join(QLatin1String("\", \"")))});
    QStringList ticked;
    for (int i = 0; i < w->LBemprunts->topLevelItemCount(); ++i)
        if (w->LBemprunts->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << w->LBemprunts->topLevelItem(i)->text(3);
    // The ticks are compared with the films the database still holds as lent, so the window and
    // the stored flags must agree film by film.
    EXPECT_EQ(ticked, stillLent);
    EXPECT_TRUE(w->isVisible());
}

// OK again while the return runs (it handles the events after each film) starts no second
// return: each film is returned once, the end told once.
TEST_P(LoansWindow, OKAgainWhileTheReturnRunsStartsNoSecondReturn)
{
    seedLent(12);
    WEmprunts* w = open();
    QPointer<WEmprunts> guard(w);
    w->PBCocher->click();
    w->EFDateRetour->setText(QStringLiteral("01/03/2024"));
    QList<qint64> rewritten;
    QStringList messages;
    QObject::connect(w, &WEmprunts::filmRendu, [&](const cvxDBRecord& film) {
        rewritten << film.ID;
        // The click waits for the return to handle events, while the Return key after the fourth
        // film is sent from inside the signal handler. Both ways into OK are tried while the
        // return is still running.
        if (rewritten.size() == 3)
            QTimer::singleShot(0, w, [w] { QTest::mouseClick(w->PBValider, Qt::LeftButton); });
        if (rewritten.size() == 4)
            QTest::keyClick(w, Qt::Key_Return);
    });
    QObject::connect(w, &WEmprunts::retourTermine, [&](const QString& m) { messages << m; });
    const QStringList errors = answerErrors([w] { QTest::mouseClick(w->PBValider, Qt::LeftButton); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("12 movies returned.")});
    std::sort(rewritten.begin(), rewritten.end());
    EXPECT_EQ(rewritten.size(), 12);
    // After sorting, std::unique returns the end of the list only if no two neighbours are equal,
    // so a film returned twice would fail here.
    EXPECT_EQ(std::unique(rewritten.begin(), rewritten.end()), rewritten.end());
    EXPECT_EQ(count("films", QStringLiteral("PretEnCours = 'OUI'")), 0);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << "the window closes";
}

// A film returned keeps its poster as stored, and the return does not read it.
TEST_P(LoansWindow, AReturnReadsNoPosterAndLeavesItAsStored)
{
    seedLent(2);
    cvxDBRecord withPoster;
    withPoster.TitreVF = QStringLiteral("Hotel");
    withPoster.Affiche = poster();
    const qint64 id = db.AddRecord(withPoster);
    ASSERT_GT(id, 0);
    addLoan(id, "Ivy", QStringLiteral("2023-11-11"));
    // Without a WHERE clause this marks the three films as lent, including the one just added with
    // a poster.
    sql(QLatin1String("UPDATE ") + table("films") + QLatin1String(" SET PretEnCours = 'OUI';"));
    // Describes a poster by its length and its first and last 64 bytes in hex, which is enough to
    // compare and short to print. The row's ID is included, so a poster deleted and stored again
    // under a new ID would show too.
    const auto posters = [&] {
        QStringList p;
        for (const QStringList& r : sql(QLatin1String("SELECT ID, length(Affiche), hex(substr(Affiche, 1, 64)), "
                                                      "hex(substr(Affiche, -64)) FROM ") +
                                        table("affiches") + QLatin1String(" ORDER BY ID;")))
            p << r.join(u'|');
        return p;
    };
    const QStringList before = posters();
    ASSERT_EQ(before.size(), 1);

    // Counts the posters the return asks for.
    class Counting : public cvxDatabase
    {
    public:
        // Counts the reads that ask for the poster and then leaves the work to the base class, so
        // the return behaves as usual.
        cvxDBRecord& ReadID(qint64 film, bool withPoster) override
        {
            posters += withPoster ? 1 : 0;
            return cvxDatabase::ReadID(film, withPoster);
        }
        // Inside the class this name is the counter; in the test around it, posters is the
        // function that reads the table.
        int posters = 0;
    } counting;
    ASSERT_EQ(connect(counting), cvxDatabase::DBOk);
    // Called without the window, so that the counting database can be passed in. Film 3 with the
    // poster stands in the middle of the list, between two films without one.
    const cvxRetourPrets::Retour retour =
        cvxRetourPrets::Rendre(counting, {1, id, 2}, QStringLiteral("01/03/2024"), QStringLiteral("JJ/MM/AAAA"), {});
    EXPECT_TRUE(retour.bilan.AllDone());
    EXPECT_EQ(retour.rendus, 3);
    EXPECT_EQ(counting.posters, 0);
    EXPECT_EQ(posters(), before);
    EXPECT_EQ(count("films", QStringLiteral("PretEnCours = 'OUI'")), 0);
}

TEST_P(LoansWindow, PrintAsksTheOpenerAndReturnsNothing)
{
    seedCurrentLoans();
    const QString before = flags() + u'/' + returnDates();
    WEmprunts* w = open();
    QPointer<WEmprunts> guard(w);
    rowOf(w->LBemprunts, QStringLiteral("Alpha"))->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    // The global is how the window asks its opener to print. The window itself closes, and the
    // ticked film must not be returned on the way.
    EXPECT_TRUE(Commun::gImprimerEmprunts);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(flags() + u'/' + returnDates(), before);

    // Cancel and Escape close without asking for a print.
    Commun::gImprimerEmprunts = false;
    for (const bool escape : {false, true}) {
        // The window closed in the pass before, so each pass opens a new one and points the guard
        // at it.
        w = open();
        guard = w;
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            QTest::mouseClick(w->PBAnnuler, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << escape;
    }
    EXPECT_FALSE(Commun::gImprimerEmprunts);
}

TEST_P(LoansWindow, HistoryListsEveryLoanAndSortsEachColumn)
{
    addFilm("Alpha", "1", true);
    addLoan(1, "Ann", QStringLiteral("2024-01-05"));
    addFilm("Bravo", "2", false);
    addLoan(2, "Bob", QStringLiteral("2023-12-20"), "2024-01-02");
    addLoan(2, "Ann", QStringLiteral("2023-03-01"), "2023-03-10");
    addFilm("Charlie", "3", false);
    addFilm("Delta", "4", true);
    addLoan(4, "bob", QStringLiteral("2023-12-20"));
    // This film is out of the collection, so its loan must be missing from the history: five loans
    // are stored and four rows are expected.
    addFilm("Echo", "5", false, true);
    addLoan(5, "Zed", QStringLiteral("2022-01-01"), "2022-02-02");

    WEmprunts* w = open();
    // Ticked to show, after the way back from the history, that changing pages keeps the ticks.
    w->LBemprunts->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w->PBHistorique, Qt::LeftButton);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    // The page changes at once, but the way back stays closed until the worker has delivered its
    // rows. The waits in these tests use that button as the sign that the gathering is over.
    EXPECT_FALSE(w->PBRetour->isEnabled());
    ASSERT_TRUE(waitFor([w] { return w->PBRetour->isEnabled(); }));
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    EXPECT_EQ(w->gProgressionMax, 4);
    EXPECT_EQ(w->gProgressionValeur, 4);
    EXPECT_EQ(w->STEtatHistorique->text(), QStringLiteral("4 line(s)"));
    QTreeWidget* list = w->LBHistorique;
    // Borrower, then loan date, then title; letter case aside.
    EXPECT_EQ(rows(list), QStringList({"Ann|Bravo|01/03/2023|10/03/2023", "Ann|Alpha|05/01/2024|Lend",
                                       "Bob|Bravo|20/12/2023|02/01/2024", "bob|Delta|20/12/2023|Lend"}));
    // The cell shows "Lend", while the stored date lies under Qt::UserRole, where sorting can use
    // it.
    EXPECT_EQ(list->topLevelItem(1)->data(3, Qt::UserRole).toString(), QStringLiteral("0000-00-00"));
    cvxTest::grabToPng(w, QStringLiteral("WEmprunts-history"));

    // Dates sort by their stored values: by shown text 02/01/2024 would stand before 10/03/2023.
    // The last case starts from Alpha, Delta, Bravo, Bravo and still expects Ann's Bravo of 2023
    // before her Alpha of 2024, so equal borrowers are ordered by loan date and not left as they
    // stood.
    const struct
    {
        int column;
        QStringList titles;
        QStringList borrowers;
    } sorts[] = {
        {1, {"Alpha", "Bravo", "Bravo", "Delta"}, {"Ann", "Ann", "Bob", "bob"}},
        {2, {"Bravo", "Bravo", "Delta", "Alpha"}, {"Ann", "Bob", "bob", "Ann"}},
        {3, {"Alpha", "Delta", "Bravo", "Bravo"}, {"Ann", "bob", "Ann", "Bob"}},
        {0, {"Bravo", "Alpha", "Bravo", "Delta"}, {"Ann", "Ann", "Bob", "bob"}},
    };
    for (const auto& s : sorts) {
        sortByHeading(list, s.column);
        EXPECT_EQ(column(list, 1), s.titles) << s.column;
        EXPECT_EQ(column(list, 0), s.borrowers) << s.column;
    }

    QTest::mouseClick(w->PBRetour, Qt::LeftButton);
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_EQ(w->LBemprunts->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

TEST_P(LoansWindow, HistoryOfADatabaseThatCannotBeOpenedShowsTheErrorThenNothing)
{
    WEmprunts* w = open();
    // The profile changes while the window is open. The history reads it at the click and opens
    // its own connection, so it meets the missing file although the list of loans was read without
    // trouble.
    setting("database/filename", cvxTest::tempPath(QStringLiteral("gone.data")));
    // Needed for the MariaDB run, where the profile would otherwise lead to the server and ignore
    // the file name.
    setting("database/type", QStringLiteral("RealSQL"));
    const QStringList errors = answerErrors([w] {
        QTest::mouseClick(w->PBHistorique, Qt::LeftButton);
        // An ASSERT in a lambda leaves the lambda only, so the number of errors is checked again
        // after it.
        ASSERT_TRUE(waitFor([w] { return w->PBRetour->isEnabled(); }));
    });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("SQL error|SQL message\r"))) << errors.first().toStdString();
    EXPECT_EQ(w->LBHistorique->topLevelItemCount(), 0);
    EXPECT_EQ(w->STEtatHistorique->text(), QStringLiteral("0 line(s)"));
    EXPECT_FALSE(w->ProgressBar1->isVisible());
}

// Flags in another program's spelling only ask for a repair: the list and the history read the
// films as they are, where both used to stop with an error window without code or message.
TEST_P(LoansWindow, FlagsToRepairDoNotStopTheListOrTheHistory)
{
    addFilm("Alpha", "1", true);
    addLoan(1, "Ann", QStringLiteral("2024-01-05"));
    // The spelling 'yes' is neither OUI nor NON. It stands in a flag that the list of loans does
    // not show.
    sql(QLatin1String("UPDATE ") + table("films") + QLatin1String(" SET FilmVu = 'yes';"));

    WEmprunts* w = open();
    EXPECT_EQ(column(w->LBemprunts, 3), QStringList{QStringLiteral("Alpha")});
    const QStringList errors = answerErrors([w] {
        QTest::mouseClick(w->PBHistorique, Qt::LeftButton);
        ASSERT_TRUE(waitFor([w] { return w->PBRetour->isEnabled(); }));
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(rows(w->LBHistorique), QStringList{QStringLiteral("Ann|Alpha|05/01/2024|Lend")});
}

TEST_P(LoansWindow, CancelDuringTheGatheringStopsTheWorkerAndCloses)
{
    // Enough loans that the gathering is still under way when Cancel is pressed.
    // MariaDB stops a recursion at 1,000 rows unless told otherwise.
    sql(QLatin1String(mariadb() ? "SET SESSION max_recursive_iterations = 100000; " : "") +
        QStringLiteral(
            "INSERT INTO %1 (TitreVF, PretEnCours, Sortie, FilmVu) SELECT %2, 'NON', 'NON', 'NON' FROM (WITH RECURSIVE "
            "n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<40000) SELECT i FROM n) AS x;")
            .arg(table("films"), mariadb() ? QStringLiteral("CONCAT('Film', i)") : QStringLiteral("'Film' || i")));
    // One ended loan for each film gives the worker 40,000 rows, while the list of current loans
    // stays empty and opens quickly.
    sql(QStringLiteral("INSERT INTO %1 (IDFilm, Emprunteur, DateEmprunt, DateRetour) SELECT ID, 'Ann', '2023-01-01', "
                       "'2023-02-01' FROM %2;")
            .arg(table("emprunteurs"), table("films")));
    WEmprunts* w = open();
    QPointer<WEmprunts> guard(w);
    // The gathering's threads of this process, by the name the system shows.
    const auto workers = [] {
        qsizetype named = 0;
        // Linux keeps at most 15 characters of a thread's name, so "ThreadHistorique" appears
        // without its last letter. Each directory under /proc/self/task is one thread of this
        // process.
        for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            named +=
                cvxTest::readFile(QStringLiteral("/proc/self/task/%1/comm").arg(task)).trimmed() == "ThreadHistoriqu";
        return named;
    };
    QTest::mouseClick(w->PBHistorique, Qt::LeftButton);
    ASSERT_NE(w->ThreadHistorique, nullptr);
    QTest::mouseClick(w->PBAnnuler1, Qt::LeftButton);
    // Checked straight after the click, with no wait in between: Cancel itself must have waited
    // for the worker to end. None of its rows may have reached the list.
    EXPECT_EQ(w->ThreadHistorique, nullptr) << "the worker has ended and is gone";
    EXPECT_EQ(w->LBHistorique->topLevelItemCount(), 0);
    // A joined thread leaves the system's list a moment after the join returns. The window,
    // closing, may be gone once the events have run: asked through its guard from here on.
    EXPECT_TRUE(waitFor([&] { return workers() == 0; }));
    if (guard) {
        EXPECT_EQ(guard->LBHistorique->topLevelItemCount(), 0);
    }
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));

    // Closing the window any other way during a gathering ends the worker too.
    w = open();
    QTest::mouseClick(w->PBHistorique, Qt::LeftButton);
    ASSERT_NE(w->ThreadHistorique, nullptr);
    // Deleting the window skips Cancel altogether, so the destructor has to end the worker.
    delete w;
    EXPECT_TRUE(waitFor([&] { return workers() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoansWindow, testing::Values(Engine::SQLite, Engine::MariaDB), engineName);
// The derived suite has its own instantiation for SQLite alone. It takes over the fixture and its
// helpers, not the tests of LoansWindow.
INSTANTIATE_TEST_SUITE_P(Engines, LoansWindowSQLite, testing::Values(Engine::SQLite), engineName);

TEST(CurrentLoansOrder, IsAStrictWeakOrderOverDateReferenceAndId)
{
    const struct
    {
        const char* date;
        const char* reference;
        qint64 id;
    } rows[] = {{"2023-12-20", "a1", 2}, {"2024-01-05", "b1", 3},  {"2024-01-05", "B1", 4},
                {"2024-01-05", "B2", 1}, {"2024-01-05", "b10", 9}, {"", "", 5}};
    // The order written out by hand: no date first, then by date, reference (case aside), ID.
    const QList<qint64> expected{5, 2, 3, 4, 9, 1};
    // Takes each ordered pair, a row with itself included, which makes 36 comparisons in both
    // directions.
    for (const auto& a : rows)
        for (const auto& b : rows) {
            const int ab = cvxPretsEnCours::Compare(QLatin1String(a.date), QLatin1String(a.reference), a.id,
                                                    QLatin1String(b.date), QLatin1String(b.reference), b.id);
            const int ba = cvxPretsEnCours::Compare(QLatin1String(b.date), QLatin1String(b.reference), b.id,
                                                    QLatin1String(a.date), QLatin1String(a.reference), a.id);
            // Zero is allowed only for a row against itself, as the ID settles what date and
            // reference leave equal. Without that, tied loans could change places from one sort to
            // the next.
            EXPECT_EQ(ab == 0, a.id == b.id) << a.id << " " << b.id;
            EXPECT_EQ(ab<0, ba> 0) << a.id << " " << b.id;
            // Agreement with one written list for each pair also shows that the order is
            // transitive.
            EXPECT_EQ(ab < 0, expected.indexOf(a.id) < expected.indexOf(b.id)) << a.id << " " << b.id;
        }
}

TEST(ReturnDate, AcceptsOnlyARealDateOfTheFormat)
{
    // Stricter than lending a film: an empty date and the date of zeros are refused here, since a
    // returned loan needs a real day. 2024-02-29 passes as 2024 is a leap year, and 2023-02-29
    // does not.
    const struct
    {
        const char* date;
        const char* format;
        bool valid;
    } cases[] = {
        {"28/02/2023", "JJ/MM/AAAA", true},  {"31/02/2023", "JJ/MM/AAAA", false}, {"", "JJ/MM/AAAA", false},
        {"00/00/0000", "JJ/MM/AAAA", false}, {"02/28/2023", "MM/JJ/AAAA", true},  {"28/02/2023", "MM/JJ/AAAA", false},
        {"0000-00-00", "AAAA-MM-JJ", false}, {"2024-02-29", "AAAA-MM-JJ", true},  {"2023-02-29", "AAAA-MM-JJ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxRetourPrets::DateValide(QLatin1String(c.date), QLatin1String(c.format)), c.valid)
            << c.date << " " << c.format;
    EXPECT_EQ(cvxRetourPrets::Message(0), QStringLiteral("No movie returned."));
    EXPECT_EQ(cvxRetourPrets::Message(1), QStringLiteral("One movie returned."));
    EXPECT_EQ(cvxRetourPrets::Message(12), QStringLiteral("12 movies returned."));
}

TEST(ReturnKilled, LeavesEachFilmReturnedOrUntouched)
{
    const QString file = cvxDatabaseTest::newFilmDatabase();
    // Large enough that the return is still writing when it is killed; the check that fewer than
    // this many are back depends on it.
    constexpr int kFilms = 20000;
    cvxTest::sqliteShell(file,
                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                        "INSERT INTO films (TitreVF, PretEnCours, Sortie, FilmVu) SELECT 'Film' || i, "
                                        "'OUI', 'NON', 'NON' FROM n; INSERT INTO emprunteurs (IDFilm, Emprunteur, "
                                        "DateEmprunt, DateRetour) SELECT ID, 'Ann', '2024-01-01', '0000-00-00' FROM "
                                        "films;")
                             .arg(kFilms));
    // The parent holds no connection of its own in this test, as a SQLite connection must not be
    // carried across a fork. The child opens its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The return, in a process of its own that is killed while it writes.
        cvxDatabase db;
        // _exit leaves at once, without the exit handlers and test reporting copied from the
        // parent. Either exit code makes the WIFSIGNALED check fail, so a child that could not
        // connect or that finished early is noticed.
        if (cvxDatabaseTest::connectFile(db, file) != cvxDatabase::DBOk)
            _exit(2);
        QList<qint64> ids;
        for (qint64 id = 1; id <= kFilms; ++id)
            ids << id;
        (void)cvxRetourPrets::Rendre(db, ids, QStringLiteral("01/03/2024"), QStringLiteral("JJ/MM/AAAA"), {});
        _exit(0);
    }
    // Killed once the first films are back, as the sqlite3 shell sees them. The shell waits out the
    // writer's lock instead of failing on it.
    const bool begun = cvxTest::waitFor(
        [&file] {
            // Counts the films already back and waits until there are at least ten, for up to 30
            // s. The shell's own timeout of 20 s covers a single busy moment.
            return cvxTest::sqliteShell(file, QStringLiteral(".timeout 20000\nSELECT count(*) FROM films WHERE "
                                                             "PretEnCours = 'NON';"))
                       .trimmed()
                       .toInt() >= 10;
        },
        30000);
    // SIGKILL cannot be caught, so the child gets no chance to finish or undo its work. It is
    // killed and waited for before begun is checked, so a timeout leaves no process behind.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(begun) << "no film came back";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the return ended before it was killed";

    const auto one = [&file](const char* sql) {
        return cvxTest::sqliteShell(file, QLatin1String(sql)).trimmed();
    };
    // A film is returned (flag and its loan dated) or untouched (flag and its loan open); nothing between.
    EXPECT_EQ(
        one("SELECT count(*) FROM films f JOIN emprunteurs e ON e.IDFilm = f.ID WHERE NOT ((f.PretEnCours = "
            "'NON' AND e.DateRetour = '2024-03-01') OR (f.PretEnCours = 'OUI' AND e.DateRetour = '0000-00-00'));"),
        QStringLiteral("0"));
    const int returned = one("SELECT count(*) FROM films WHERE PretEnCours = 'NON';").toInt();
    // Both bounds are needed: with no film back or all of them back, the kill would not have come
    // in the middle and the check above would prove little.
    EXPECT_GT(returned, 0);
    EXPECT_LT(returned, kFilms);
    // No loan row may be lost or added; a return only dates the rows that are there.
    EXPECT_EQ(one("SELECT count(*) FROM emprunteurs;"), QString::number(kFilms));
}
