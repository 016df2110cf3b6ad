/*
 * Drives the dialog that lends a film and the one that renames a borrower with simulated keys and
 * clicks, then compares the stored loan rows and lent flags with what each case expects. The
 * parameterised fixture seeds and reads the loans by its own SQL, so a check does not rest on what
 * a dialog claims to have done. A profile that carries the date format has to be in place before a
 * dialog is built, and some cases change that format between dialogs. The plain tests connect to a
 * new database file to check when the buttons are enabled and to take screenshots, or call the
 * history row helper with no database at all.
 */
#include "MErreurs.h"
#include "MPref2.h"
#include "WPreterFilm.h"
#include "WRenommerEmprunteur.h"
#include "cvxComboBox.h"
#include "cvxDBRecord.h"
#include "cvxFilmStoreFixture.h"
#include "cvxPictureChecks.h"
#include "cvxPret.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxStatusBar.h"
#include "cvxWidgetGrab.h"
#include "lsEmprunts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace cvxFilmStoreTest;

namespace {

// Starts the preferences and makes a profile with the given date format and table prefix the
// default one. The ASSERT macros return from this helper only, so a caller goes on with its next
// statement after a failure here.
void useProfile(const QString& format, const QString& prefix)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("preferences_generales/format_dates"), format);
    profile.insert(QStringLiteral("database/prefix"), prefix);
    // The added profile and profil_defaut carry the same name. The later PreferencesSetProfilValue
    // calls name no profile themselves.
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
}

// Types as a user would, accented letters included.
void type(QWidget* field, const QString& text)
{
    // An ASCII character goes through keyClick, which takes a plain char. Others, such as é (code
    // 233), are sent as the text of a key event with an unknown key. An empty text sends no event,
    // so the field keeps what it had.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(field, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Closes the next message box or error window, noting its text.
QString answerNextBox(const std::function<void()>& call)
{
    // The call is expected to block in the modal loop of the box it opens, and the timer fires
    // inside that loop. If no box shows, the result stays empty; if several show one after
    // another, each is closed and the text of the last one is returned.
    QString seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen = box->text();
            box->accept();
        } else if (modal && modal->objectName() == u"WMessageErreur") {
            // Title and detail come from the MErreurs globals, not from the window's labels, and
            // are joined as "title|detail".
            seen = MErreurs::ErreurTitre + QLatin1Char('|') + MErreurs::ErreurDetail;
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    timer.start(20);
    call();
    return seen;
}

// Runs the dialogs against the film store of the engine under test. Films are added through the
// store's own class, loans by plain SQL, and the helpers that read back also use SQL.
class LoanDialogs : public FilmStore
{
protected:
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the profile is built on a store that may not be ready.
    void SetUp() override
    {
        FilmStore::SetUp();
        if (HasFatalFailure())
            return;
        // The prefix in the profile has to match the one the tables were made with: kPrefix on
        // MariaDB, none on SQLite.
        useProfile(QStringLiteral("JJ/MM/AAAA"), mariadb() ? kPrefix : QString());
    }

    // Only the title is set. A failed insert is reported with the store's error message but does
    // not stop the test, since EXPECT_GT lets it go on with the returned ID.
    qint64 addFilm(const QString& title)
    {
        cvxDBRecord film;
        film.TitreVF = title;
        const qint64 id = db.AddRecord(film);
        EXPECT_GT(id, 0) << db.errorMessage().toStdString();
        return id;
    }

    // Writes the loan row alone and leaves the film's PretEnCours flag as it is. Dates are given
    // in stored form, and "0000-00-00" as the return date means the loan is still running.
    void addLoan(qint64 film, const QString& name, const char* out, const char* back) const
    {
        // The name and the two dates go in with one arg call, which fills its placeholders in a
        // single pass. A percent sign inside a name is therefore not taken for a placeholder by a
        // later call.
        sql(QStringLiteral("INSERT INTO %1 (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES (%2, %3, '%4', '%5');")
                .arg(table("emprunteurs"))
                .arg(film)
                .arg(literal(name), QLatin1String(out), QLatin1String(back)));
    }

    // Every loan row, "name|out|back" with the name read back through hex, in row order.
    QStringList loanRows() const
    {
        // The film's ID follows as a fourth field, as in "Zoé|2026-03-05|0000-00-00|2". Hex keeps
        // quotes, backslashes and accents out of the client's text output, and left(10) keeps the
        // date part alone should a time follow it.
        QStringList rows;
        for (const QStringList& r : sql(QLatin1String("SELECT hex(Emprunteur), DateEmprunt, DateRetour, IDFilm FROM ") +
                                        table("emprunteurs") + QLatin1String(" ORDER BY ID;")))
            rows << QString::fromUtf8(QByteArray::fromHex(r.value(0).toLatin1())) + QLatin1Char('|') +
                        r.value(1).left(10) + QLatin1Char('|') + r.value(2).left(10) + QLatin1Char('|') + r.value(3);
        return rows;
    }

    QString lentFlag(qint64 film) const
    {
        return one(QLatin1String("SELECT PretEnCours FROM ") + table("films") + QLatin1String(" WHERE ID = ") +
                   QString::number(film) + QLatin1Char(';'));
    }
};

} // namespace

TEST_P(LoanDialogs, LendingTypedAndPickedNamesInEachDateFormat)
{
    // This film only supplies names for the list. Its three loans have ended, and its flag must
    // still be NON at the end, which shows that lending other films leaves it alone.
    const qint64 earlier = addFilm(QStringLiteral("Earlier"));
    const QStringList known = {QStringLiteral("O'Brien \\ 50%_x"), QStringLiteral("Zoé"), QStringLiteral("zoe")};
    for (const QString& name : known)
        addLoan(earlier, name, "2020-01-01", "2020-02-01");

    // The same day is written as 05/03/2026 and as 03/05/2026, and both must be stored as
    // 2026-03-05. An empty date is stored as 0000-00-00, a name of two spaces is kept as typed,
    // and "ZOÉ" stays apart from the known "Zoé".
    const struct
    {
        const char* format;
        const char* borrower;
        bool pick; // chosen from the list, else typed
        const char* date;
        const char* stored;
    } cases[] = {
        {"JJ/MM/AAAA", "Zoé", false, "05/03/2026", "2026-03-05"},
        {"MM/JJ/AAAA", "Zoé", false, "03/05/2026", "2026-03-05"},
        {"AAAA-MM-JJ", "Zoé", false, "2026-03-05", "2026-03-05"},
        {"JJ/MM/AAAA", "O'Brien \\ 50%_x", true, "5/3/2026", "2026-03-05"},
        {"JJ/MM/AAAA", "zoe", false, "", "0000-00-00"},
        {"JJ/MM/AAAA", "  ", false, "31/12/2025", "2025-12-31"},
        {"AAAA-MM-JJ", "ZOÉ", false, "2026-01-02", "2026-01-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.borrower);
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                          QLatin1String(c.format));
        // Each case needs a film of its own, because a film that is already out is refused.
        const qint64 film = addFilm(QStringLiteral("Film"));
        const QStringList before = loanRows();
        const QString name = QString::fromUtf8(c.borrower);
        WPreterFilm dialog(db, film);
        dialog.show();
        if (c.pick) {
            const int row = dialog.CBEmprunteur->findText(name);
            ASSERT_GE(row, 0);
            dialog.CBEmprunteur->setCurrentIndex(row);
        } else {
            type(dialog.CBEmprunteur->lineEdit(), name);
        }
        EXPECT_EQ(dialog.CBEmprunteur->currentText(), name) << "no completion changes a full name";
        // The field is emptied first so that the case with an empty date, which types nothing,
        // really ends with an empty field and not with a date shown at opening.
        dialog.EFDateEmprunt->selectAll();
        QTest::keyClick(dialog.EFDateEmprunt, Qt::Key_Delete);
        type(dialog.EFDateEmprunt, QString::fromUtf8(c.date));
        ASSERT_TRUE(dialog.PBOK->isEnabled());
        QTest::mouseClick(dialog.PBOK, Qt::LeftButton);

        // The expected list is the old rows plus one, so a changed, lost or doubled row fails as
        // well as a wrong new one.
        QStringList expected = before;
        expected << name + QLatin1Char('|') + QLatin1String(c.stored) + QStringLiteral("|0000-00-00|") +
                        QString::number(film);
        EXPECT_EQ(loanRows(), expected);
        EXPECT_EQ(lentFlag(film), QStringLiteral("OUI"));
    }
    EXPECT_EQ(lentFlag(earlier), QStringLiteral("NON"));
}

TEST_P(LoanDialogs, LendingAFilmOutAlreadyOrGoneWritesNothing)
{
    const qint64 film = addFilm(QStringLiteral("Out"));
    // This goes through PreterFilm and not addLoan, because the film must really count as lent and
    // addLoan does not touch the flag.
    ASSERT_EQ(cvxPret::PreterFilm(db, film, QStringLiteral("Ann"), QStringLiteral("01/02/2026"),
                                  QStringLiteral("JJ/MM/AAAA")),
              cvxPret::Resultat::Prete);
    const QStringList before = loanRows();
    // The second ID belongs to no row, as only one film was added. The first is refused with a
    // message box, the second with the error window, and both must close the dialog and leave the
    // loans as they were.
    for (const qint64 id : {film, film + 100}) {
        WPreterFilm dialog(db, id);
        dialog.show();
        type(dialog.CBEmprunteur->lineEdit(), QStringLiteral("Bob"));
        const QString said = answerNextBox([&] { QTest::mouseClick(dialog.PBOK, Qt::LeftButton); });
        if (id == film) {
            EXPECT_EQ(said, WPreterFilm::kDejaPrete());
        } else {
            EXPECT_TRUE(said.startsWith(QStringLiteral("SQL error|SQL message"))) << said.toStdString();
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(loanRows(), before);
    }
}

TEST_P(LoanDialogs, RenamingTouchesThatVeryNameOnly)
{
    // The position in this list is the row order in the table. "Alice" stands at 0 and 6 so that
    // one rename must reach two rows, while "alice" and "Alicé" differ from it only by case or
    // accent and must stay.
    const QStringList names = {QStringLiteral("Alice"),     QStringLiteral("alice"), QStringLiteral("Alicé"),
                               QStringLiteral("O'Brien\\"), QStringLiteral("50%_x"), QStringLiteral("50%_y"),
                               QStringLiteral("Alice"),     QStringLiteral("Bob")};
    const qint64 a = addFilm(QStringLiteral("A"));
    const qint64 b = addFilm(QStringLiteral("B"));
    for (int i = 0; i < names.size(); ++i)
        addLoan(i % 2 ? a : b, names[i], "2024-01-01", i == 7 ? "0000-00-00" : "2024-02-01");

    // The cases build on each other, and renamed holds positions in names. Renaming "50%_x" to
    // "Bob" changes row 4, so the next case finds "Bob" at rows 4 and 7. The last case shows that
    // a name of spaces is accepted.
    const struct
    {
        const char* from;
        const char* to;
        QList<int> renamed;
    } cases[] = {
        {"Alice", "Alice Martin", {0, 6}},
        {"O'Brien\\", "O'Neil \\ 100%", {3}},
        {"50%_x", "Bob", {4}},
        {"Bob", "Bob", {4, 7}},
        {"alice", "  ", {1}},
    };
    QStringList current = names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        cvxStatusBar status;
        // Gives the status bar something to lose: opening the dialog through Afficher must clear
        // it, even when the user then cancels.
        status.setLeftMessage(QStringLiteral("old message"));
        const QStringList before = loanRows();
        // The menu's entry point: shown modally, then cancelled with Escape.
        QTimer::singleShot(50, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                QTest::keyClick(modal, Qt::Key_Escape);
        });
        WRenommerEmprunteur::Afficher(db, &status, nullptr);
        EXPECT_EQ(loanRows(), before);
        EXPECT_TRUE(status.leftMessage().isEmpty());

        WRenommerEmprunteur dialog(db, &status);
        dialog.show();
        // findText compares exactly and with case by default, so "alice" does not select "Alice".
        const int row = dialog.PMEmprunteurs->findText(QString::fromUtf8(c.from));
        ASSERT_GE(row, 0);
        dialog.PMEmprunteurs->setCurrentIndex(row);
        type(dialog.CBEmprunteurs->lineEdit(), QString::fromUtf8(c.to));
        EXPECT_EQ(dialog.CBEmprunteurs->currentText(), QString::fromUtf8(c.to));
        ASSERT_TRUE(dialog.PBRenommer->isEnabled());
        QTest::mouseClick(dialog.PBRenommer, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(status.leftMessage(), QStringLiteral("Emprunteur renommé."));

        // The expected names are carried from case to case, as the table is not reset in between.
        for (const int i : c.renamed)
            current[i] = QString::fromUtf8(c.to);
        QStringList got;
        for (const QString& r : loanRows())
            got << r.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(got, current);
    }
    // Dates and films stay as they were.
    for (const QString& r : loanRows())
        EXPECT_TRUE(r.section(QLatin1Char('|'), 1, 1) == u"2024-01-01") << r.toStdString();
}

TEST_P(LoanDialogs, CancelAndEscapeChangeNothing)
{
    const qint64 film = addFilm(QStringLiteral("A"));
    addLoan(film, QStringLiteral("Ann"), "2024-01-01", "2024-02-01");
    const QStringList before = loanRows();
    cvxStatusBar status;
    {
        WRenommerEmprunteur dialog(db, &status);
        dialog.show();
        // A name is typed before Escape so that there is an entry which could wrongly be written.
        type(dialog.CBEmprunteurs->lineEdit(), QStringLiteral("Zed"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    {
        WPreterFilm dialog(db, film);
        dialog.show();
        type(dialog.CBEmprunteur->lineEdit(), QStringLiteral("Zed"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(loanRows(), before);
    EXPECT_EQ(lentFlag(film), QStringLiteral("NON"));
    EXPECT_TRUE(status.leftMessage().isEmpty());
}

// The TEST_P bodies above run only through an instantiation of their suite, which has to stand
// after the fixture.
CVX_FILM_STORE_ENGINES(LoanDialogs);

TEST(LoanDialogRules, WhenOKIsEnabled)
{
    useProfile(QStringLiteral("JJ/MM/AAAA"), QString());
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    // An empty date and 0000-00-00 are accepted as "no date". Refused are days that do not exist,
    // such as 31/02/2026 or 02/29/2025, dates written in another format, and the dates in 1949.
    const struct
    {
        const char* format;
        const char* date;
        bool dateAccepted;
    } dates[] = {
        {"JJ/MM/AAAA", "05/03/2026", true},  {"JJ/MM/AAAA", "31/02/2026", false}, {"JJ/MM/AAAA", "", true},
        {"JJ/MM/AAAA", "0000-00-00", true},  {"JJ/MM/AAAA", "05/03/1949", false}, {"JJ/MM/AAAA", "2026-03-05", false},
        {"MM/JJ/AAAA", "03/05/2026", true},  {"MM/JJ/AAAA", "13/05/2026", false}, {"MM/JJ/AAAA", "", true},
        {"MM/JJ/AAAA", "02/29/2025", false}, {"AAAA-MM-JJ", "2026-03-05", true},  {"AAAA-MM-JJ", "1949-12-31", false},
        {"AAAA-MM-JJ", "0000-00-00", true},  {"AAAA-MM-JJ", "2024-02-29", true},  {"AAAA-MM-JJ", "05/03/2026", false},
    };
    // A single space counts as a borrower; only the empty name keeps OK disabled.
    for (const char* borrower : {"", " ", "Zoé"}) {
        for (const auto& d : dates) {
            MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                              QLatin1String(d.format));
            WPreterFilm dialog(db, 1);
            EXPECT_FALSE(dialog.PBOK->isEnabled()) << "disabled at opening";
            type(dialog.CBEmprunteur->lineEdit(), QString::fromUtf8(borrower));
            dialog.EFDateEmprunt->setText(QString::fromUtf8(d.date));
            // The first byte of the borrower is zero only for "". So " " with an empty date gives
            // true and true, and OK is enabled, while "" with 05/03/2026 gives false.
            EXPECT_EQ(dialog.PBOK->isEnabled(), *borrower != 0 && d.dateAccepted)
                << "'" << borrower << "' " << d.format << " " << d.date;
        }
    }
}

TEST(LoanDialogRules, WhenRenameIsEnabled)
{
    useProfile(QStringLiteral("JJ/MM/AAAA"), QString());
    const QString withLoans = cvxDatabaseTest::newFilmDatabase(QStringLiteral("with.data"));
    const QString without = cvxDatabaseTest::newFilmDatabase(QStringLiteral("without.data"));
    (void)cvxTest::sqliteShell(withLoans,
                               QStringLiteral("INSERT INTO emprunteurs (IDFilm, Emprunteur) VALUES (1, 'Ann'), "
                                              "(2, 'Bob'), (3, 'ann'), (4, '');"));
    // Without loans there is no name to rename, so typing "Zed" must not enable the button. With
    // loans, anything but an empty new name does.
    const struct
    {
        bool loans;
        const char* typed;
        bool enabled;
    } cases[] = {
        {true, "", false}, {true, " ", true}, {true, "Zed", true}, {false, "", false}, {false, "Zed", false},
    };
    for (const auto& c : cases) {
        cvxDatabase db;
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, c.loans ? withLoans : without), cvxDatabase::DBOk);
        WRenommerEmprunteur dialog(db, nullptr);
        EXPECT_FALSE(dialog.PBRenommer->isEnabled());
        QStringList listed;
        for (int i = 0; i < dialog.PMEmprunteurs->count(); ++i)
            listed << dialog.PMEmprunteurs->itemText(i);
        // The fourth loan has an empty name, which must not be listed. "Ann" and "ann" are two
        // entries, with the lower-case one after "Bob".
        EXPECT_EQ(listed, c.loans ? (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("ann")})
                                  : QStringList());
        EXPECT_EQ(dialog.PMEmprunteurs->currentIndex(), c.loans ? 0 : -1);
        type(dialog.CBEmprunteurs->lineEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.PBRenommer->isEnabled(), c.enabled) << c.loans << " '" << c.typed << "'";
    }
}

TEST(LoanDialogRules, ScreenshotsOfBothDialogs)
{
    useProfile(QStringLiteral("JJ/MM/AAAA"), QString());
    const QString file = cvxDatabaseTest::newFilmDatabase();
    (void)cvxTest::sqliteShell(
        file, QStringLiteral("INSERT INTO emprunteurs (IDFilm, Emprunteur) VALUES (1, 'Ann'), (2, 'Bob');"));
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    WPreterFilm lend(db, 1);
    lend.show();
    type(lend.CBEmprunteur->lineEdit(), QStringLiteral("Zoé"));
    // The grab returns an empty value on failure, hence the check that it is not empty.
    EXPECT_FALSE(cvxTest::grabToPngChecked(&lend, QStringLiteral("WPreterFilm"), false).isEmpty());
    EXPECT_EQ(lend.windowTitle(), QStringLiteral("Lend"));
    WRenommerEmprunteur rename(db, nullptr);
    rename.show();
    type(rename.CBEmprunteurs->lineEdit(), QStringLiteral("Robert"));
    EXPECT_FALSE(cvxTest::grabToPngChecked(&rename, QStringLiteral("WRenommerEmprunteur"), false).isEmpty());
}

TEST(LoanHistory, RowsShowDisplayDatesAndSortByStoredOnes)
{
    // Builds one history row from stored dates. Only the return date and the display format vary
    // between the rows.
    const auto row = [](const char* back, const char* format) {
        return cvxPret::LigneHistorique(QStringLiteral("Ann"), QStringLiteral("Alien"), QStringLiteral("2024-03-05"),
                                        QLatin1String(back), QLatin1String(format));
    };
    // A running loan shows the word "Lend" as its return date, while its tag keeps 0000-00-00 for
    // sorting. The loan date is shown as 05/03/2024 with the tag 2024-03-05.
    const LBHistoriqueRowClass current = row("0000-00-00", "JJ/MM/AAAA");
    EXPECT_EQ(current.DateRetour, QStringLiteral("Lend"));
    EXPECT_EQ(current.DateRetourTag, QStringLiteral("0000-00-00"));
    EXPECT_EQ(current.DateEmprunt, QStringLiteral("05/03/2024"));
    EXPECT_EQ(current.DateEmpruntTag, QStringLiteral("2024-03-05"));
    EXPECT_EQ(current.Emprunteur, QStringLiteral("Ann"));
    EXPECT_EQ(current.TitreVFTag, QStringLiteral("Alien"));

    const LBHistoriqueRowClass march = row("2024-03-20", "MM/JJ/AAAA");
    const LBHistoriqueRowClass december = row("2023-12-01", "MM/JJ/AAAA");
    EXPECT_EQ(march.DateRetour, QStringLiteral("03/20/2024"));
    EXPECT_EQ(december.DateRetour, QStringLiteral("12/01/2023"));
    // By shown text December would come after March; the tags put the dates in order.
    QList<LBHistoriqueRowClass> rows{march, current, december};
    // Stored dates put year, month and day in that order, so comparing them as text gives date
    // order: 0000-00-00, then 2023-12-01, then 2024-03-20.
    std::sort(rows.begin(), rows.end(), [](const auto& l, const auto& r) { return l.DateRetourTag < r.DateRetourTag; });
    EXPECT_EQ(rows[0].DateRetour, QStringLiteral("Lend"));
    EXPECT_EQ(rows[1].DateRetour, QStringLiteral("12/01/2023"));
    EXPECT_EQ(rows[2].DateRetour, QStringLiteral("03/20/2024"));

    EXPECT_EQ(lsEmprunts::kEmprunteDepuis(), QStringLiteral("Lend since %1 day(s)"));
    EXPECT_EQ(lsEmprunts::kDateSaisie(), QStringLiteral("Date enter :"));
}
