#include "cvxWindowManagerChild.h"

#include "WEdition.h"
#include "WEmprunts.h"
#include "WRechercheInternet.h"
#include "WWaitUpdate.h"
#include "cvxFilmList.h"
#include "cvxKeyboardFocus.h"
#include "cvxOwnMariaDb.h"
#include "cvxPictureChecks.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxSidePanel.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace cvxWindowManagerChild;

namespace {

constexpr int kFilms = 300;
// The period a user who clicked once and waits would see the windows come back in.
constexpr int kWatchedMilliseconds = 25000;

// So many films, "F00001" on, none out, seen or lent.
QString numberedFilms(int count = kFilms)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                          "SELECT printf('F%05d', i), 'NON', 'NON', 'NON' FROM n;")
        .arg(count);
}

// The waits that show and the texts of the boxes, as a ShowWatch sees them.
struct WaitsAndBoxes
{
    int waits = 0;
    QPointer<WWaitUpdate> wait;
    QStringList boxes;

    // True when the window shown is a wait or a box.
    bool note(QWidget* w)
    {
        if (auto* shown = qobject_cast<WWaitUpdate*>(w)) {
            ++waits;
            wait = shown;
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes << box->text();
        } else {
            return false;
        }
        return true;
    }
};

struct ClickCase
{
    const char* name;
    // Where the user clicks, on the screen.
    QPoint (*where)(Window1* window);
    // The windows that may show meanwhile: the wait of the user's own command and its box.
    int windows;
};

QPoint quickSearch(Window1* window)
{
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(window);
    return field->mapToGlobal(field->rect().center());
}

QPoint film(Window1* window)
{
    cvxFilmList* list = cvxWindow1Parts::LBListe(window);
    return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(3, 0)).center());
}

QPoint sidePanel(Window1* window)
{
    cvxSidePanel* panel = cvxWindow1Parts::LBLibrarie(window);
    for (int row = 0; row < panel->rowCount(); ++row)
        if (panel->item(row, 0) && panel->item(row, 0)->text() == u"Movies not seen")
            return panel->viewport()->mapToGlobal(panel->visualItemRect(panel->item(row, 0)).center());
    ADD_FAILURE() << "no row of the films not seen";
    return {};
}

QPoint sort(Window1* window)
{
    QHeaderView* header = cvxWindow1Parts::LBListe(window)->horizontalHeader();
    const int section = header->logicalIndexAt(10);
    return header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
}

const ClickCase kClicks[] = {
    // The quick search only reads ahead, which no one asked for: nothing waits.
    {"QuickSearch", quickSearch, 0},
    {"Film", film, 2},
    {"SidePanel", sidePanel, 2},
    {"Sort", sort, 2},
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

// The boxes a failed case left up.
void closeWhatIsLeft()
{
    for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
}

// Names a test of a table's row after the row.
struct RowName
{
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const
    {
        return row.param.name;
    }
};

// Runs the row of the table that the child variable names.
template <typename Row, std::size_t N>
void runNamed(const Row (&rows)[N], const char* variable, void (*run)(const Row&))
{
    for (const Row& row : rows)
        if (qEnvironmentVariable(variable) == QLatin1String(row.name))
            return run(row);
    FAIL() << "no case named " << qPrintable(qEnvironmentVariable(variable));
}

void xdotool(const QStringList& arguments)
{
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// The main window, its file held by a sqlite3 shell, is clicked once at the case's place with the
// X server's mouse; for the period after, each window of the program that shows is counted, and
// each box answered with Return once it has the keyboard, as a user who waits does.
void clickOnceOnAHeldFile(const ClickCase& c)
{
    MainWindow main;
    main.show(numberedFilms());
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    // A field of the quick search's whose column nothing has read yet, the keyboard in the list.
    cvxWindow1Parts::chooseQuickSearchField(window, QStringLiteral("TitreVO"));
    cvxWindow1Parts::LBListe(window)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();

    QStringList shown;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (w->isWindow() && w != window && w->windowType() != Qt::ToolTip)
            shown << QStringLiteral("%1 \"%2\"").arg(cvxTest::describe(w), w->windowTitle());
    });
    QTimer answer;
    QPointer<QWidget> answered;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box && box != answered && !qobject_cast<WWaitUpdate*>(box) && QApplication::activeWindow() == box &&
            activeOnScreen() == box->winId()) {
            answered = box;
            (void)cvxTest::grabToPng(box, QStringLiteral("one-wait-%1").arg(QLatin1String(c.name)));
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    answer.start(100);

    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(cvxTest::tempPath(QStringLiteral("films.data"))));
    const QPoint at = c.where(window);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    // Over the whole period, unless a window more than the case allows shows first.
    (void)QTest::qWaitFor([&] { return shown.size() > c.windows; }, kWatchedMilliseconds);
    answer.stop();
    holder.Release();
    EXPECT_LE(shown.size(), c.windows) << shown.join(QStringLiteral(", ")).toStdString();
    closeWhatIsLeft();
}

} // namespace

// The case comes in CVX_CLICK, by its name.
CVX_TEST_CHILD(OneClickOnAHeldFileChild)
{
    runNamed(kClicks, "CVX_CLICK", clickOnceOnAHeldFile);
}

class OneClickOnAHeldFile : public ::testing::TestWithParam<ClickCase>
{
};

// Another program holds the profile's file (a sqlite3 shell inside BEGIN EXCLUSIVE) while the user
// clicks once into the main window under a window manager, and waits: the program shows at most
// the wait of what the user asked and its box, never a wait that comes back by itself.
TEST_P(OneClickOnAHeldFile, ShowsAtMostOneWaitAndItsBox)
{
    cvxTest::setChildVariable("CVX_CLICK", QLatin1String(GetParam().name));
    runUnderWindowManager("OneClickOnAHeldFileChild");
}

INSTANTIATE_TEST_SUITE_P(Clicks, OneClickOnAHeldFile, ::testing::ValuesIn(kClicks), RowName());

namespace {

// When the user types the rest of "F0001" into the quick search, whose "F" met a held file.
struct TypedCase
{
    const char* name;
    enum class When
    {
        // At once, fast, before the wait shows.
        BeforeItShows,
        // Once the wait shows, at 60 ms a key.
        WhileItStands,
        // At once after a click on its Stop, at 60 ms a key, into the wait and the box of its end.
        AfterStop,
    } when;
};

const TypedCase kTyped[] = {
    {"BeforeItShows", TypedCase::When::BeforeItShows},
    {"WhileItStands", TypedCase::When::WhileItStands},
    {"AfterStop", TypedCase::When::AfterStop},
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

// The user types with the X server's keyboard, as the case says; the file is let go once the
// typing is over, unless the wait was stopped, whose box is then answered with Return.
void typeAcrossAWait(const TypedCase& c)
{
    MainWindow main;
    main.show(numberedFilms());
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    cvxWindow1Parts::chooseQuickSearchField(window, QStringLiteral("TitreVF"));
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();

    WaitsAndBoxes seen;
    const cvxTest::ShowWatch watch([&](QWidget* w) { (void)seen.note(w); });
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(file));
    QProcess keys;
    const auto type = [&keys](const QStringList& arguments) {
        keys.start(QStringLiteral("xdotool"), arguments);
    };
    const bool before = c.when == TypedCase::When::BeforeItShows;
    enum class Step
    {
        Waiting,
        Typing,
        Done,
    } step = Step::Waiting;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (step == Step::Waiting && seen.wait && seen.wait->isVisible() && activeOnScreen() == seen.wait->winId()) {
            step = Step::Typing;
            const QPoint stop = seen.wait->PBArreter->mapToGlobal(seen.wait->PBArreter->rect().center());
            if (c.when == TypedCase::When::WhileItStands)
                type({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("0001")});
            else if (c.when == TypedCase::When::AfterStop)
                type({QStringLiteral("mousemove"), QString::number(stop.x()), QString::number(stop.y()),
                      QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"), QStringLiteral("--delay"),
                      QStringLiteral("60"), QStringLiteral("0001")});
        } else if (step == Step::Typing && keys.state() == QProcess::NotRunning) {
            if (c.when != TypedCase::When::AfterStop) {
                holder.Release();
                step = Step::Done;
            } else if (qobject_cast<QMessageBox*>(box) && activeOnScreen() == box->winId()) {
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                step = Step::Done;
            }
        }
    });
    steps.start(10);
    type({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
          before ? QStringLiteral("F0001") : QStringLiteral("F")});
    const QString typed = QStringLiteral("F0001");
    (void)cvxTest::waitResting(
        [&] { return step == Step::Done && field->text() == typed && !QApplication::activeModalWidget(); }, 40000);
    steps.stop();
    holder.Release();
    EXPECT_EQ(field->text(), typed) << "step " << int(step) << ", " << keyboardAt();
    EXPECT_EQ(seen.waits, 1);
    const int rows = cvxWindow1Parts::LBListe(window)->model()->rowCount();
    if (c.when == TypedCase::When::AfterStop) {
        EXPECT_EQ(seen.boxes, QStringList{QStringLiteral("Process cancelled by user")});
        EXPECT_EQ(rows, kFilms);
    } else {
        EXPECT_TRUE(seen.boxes.isEmpty()) << seen.boxes.join(u'|').toStdString();
        EXPECT_EQ(rows, cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE TitreVF LIKE "
                                                                  "'%F0001%';"))
                            .trimmed()
                            .toInt());
    }
    closeWhatIsLeft();
}

} // namespace

// The case comes in CVX_TYPED, by its name.
CVX_TEST_CHILD(TypedAcrossAWaitChild)
{
    runNamed(kTyped, "CVX_TYPED", typeAcrossAWait);
}

class KeysAcrossAWait : public ::testing::TestWithParam<TypedCase>
{
};

// Keys typed with the display's keyboard into the quick search while a held file keeps its first
// key waiting, before the wait shows, while it stands or at once after its Stop, under a window
// manager: they reach the field whole and in order once the wait is over, which comes once.
TEST_P(KeysAcrossAWait, ReachTheQuickSearchWholeAndInOrder)
{
    cvxTest::setChildVariable("CVX_TYPED", QLatin1String(GetParam().name));
    runUnderWindowManager("TypedAcrossAWaitChild");
}

INSTANTIATE_TEST_SUITE_P(Typing, KeysAcrossAWait, ::testing::ValuesIn(kTyped), RowName());

// The side panel's films not seen over a held file, and Ctrl+Q with the display's keyboard once the
// wait window is up: the event loop ends, through the main window's close, well before the
// file's wait would have run out and told its box, and no box tells the read the quit stopped; the
// file is whole.
CVX_TEST_CHILD(QuitDuringAWaitOnTheDisplayChild)
{
    MainWindow main;
    main.show(numberedFilms(5000));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(file));
    bool closed = false;
    QStringList boxes;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (shown->isWindow() && qobject_cast<QDialog*>(shown) && !qobject_cast<WWaitUpdate*>(shown))
            boxes << cvxTest::describe(shown);
    });
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        // As soon as it is up, wherever the display has the keyboard then (the wait window, or the
        // main window still): a window manager slow to hand it over on a loaded machine let the
        // file's wait run out first.
        const auto* wait = qobject_cast<WWaitUpdate*>(QApplication::activeModalWidget());
        if (wait && wait->isVisible()) {
            steps.stop();
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        }
    });
    steps.start(10);
    // Not the quit's own timing: a bound for a program that stayed.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(1); });
    const QPoint at = sidePanel(window);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    const int code = QApplication::exec();
    closed = !window->isVisible();
    holder.Release();
    EXPECT_EQ(code, 0) << "the program stayed; " << keyboardAt();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
}

TEST(QuitDuringAWait, OnTheDisplayEndsTheProgram)
{
    runUnderWindowManager("QuitDuringAWaitOnTheDisplayChild");
}

namespace {

// A command given by its shortcut, whose read meets the held file.
struct ShortcutCase
{
    const char* name;
    // The keys, as xdotool names them.
    const char* keys;
    // The window the command opens.
    const QMetaObject* opens;
};

void PrintTo(const ShortcutCase& c, std::ostream* os)
{
    *os << c.name;
}

const ShortcutCase kShortcuts[] = {
    {"Lent", "ctrl+e", &WEmprunts::staticMetaObject},
    {"InternetLookup", "ctrl+i", &WRechercheInternet::staticMetaObject},
    {"Add", "ctrl+n", &WEdition::staticMetaObject},
};

// Notes when the display's pointer is seen at a place: the display's events sent before have all
// reached the program then.
class PointerSeen : public QObject
{
public:
    explicit PointerSeen(QPoint at)
        : m_at(at)
    {
        qApp->installEventFilter(this);
    }
    ~PointerSeen() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && event->spontaneous() &&
            static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == m_at)
            seen = true;
        return false;
    }

private:
    QPoint m_at;
};

// Once the display's events sent so far have all reached the program: the pointer moved by the
// display's own hand to a place of the window is seen there.
bool displayCaughtUp(QWidget* window)
{
    const QPoint to = window->mapToGlobal(QPoint(window->width() / 2, 7));
    const PointerSeen pointer(to);
    xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    return cvxTest::waitResting([&] { return pointer.seen; }, 20000);
}

// The user gives the command by its keys with the display's keyboard, clicks Stop in its wait; the
// other program lets the file go while the box of the Stop is up, and the user answers it with
// Return. Each window that shows is counted.
void stopAShortcutsCommand(const ShortcutCase& c)
{
    MainWindow main;
    main.show(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                       "SELECT printf('F%05d', i), 'NON', 'NON', CASE WHEN i % 7 = 0 THEN 'OUI' ELSE 'NON' END FROM n;")
            .arg(kFilms));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    cvxWindow1Parts::LBListe(window)->selectRow(0);
    cvxWindow1Parts::LBListe(window)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();

    WaitsAndBoxes seen;
    QStringList opened;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (!seen.note(w) && w->isWindow() && w->metaObject()->inherits(c.opens)) {
            opened << cvxTest::describe(w);
            QTimer::singleShot(0, w, &QWidget::close);
        }
    });
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(cvxTest::tempPath(QStringLiteral("films.data"))));
    enum class Step
    {
        Waiting,
        Stopped,
        Done,
    } step = Step::Waiting;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (step == Step::Waiting && seen.wait && seen.wait->isVisible() && activeOnScreen() == seen.wait->winId()) {
            step = Step::Stopped;
            const QPoint stop = seen.wait->PBArreter->mapToGlobal(seen.wait->PBArreter->rect().center());
            xdotool({QStringLiteral("mousemove"), QString::number(stop.x()), QString::number(stop.y()),
                     QStringLiteral("click"), QStringLiteral("1")});
        } else if (step == Step::Stopped && qobject_cast<QMessageBox*>(box) && activeOnScreen() == box->winId()) {
            step = Step::Done;
            holder.Release();
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    steps.start(10);
    xdotool({QStringLiteral("key"), QLatin1String(c.keys)});
    const bool over = cvxTest::waitResting(
        [&] { return step == Step::Done && !QApplication::activeModalWidget() && !cvxKeyboardFocus::KeysHeld(); },
        40000);
    steps.stop();
    holder.Release();
    EXPECT_TRUE(over) << "step " << int(step) << ", " << keyboardAt();
    EXPECT_TRUE(displayCaughtUp(window));
    EXPECT_EQ(seen.waits, 1);
    EXPECT_EQ(seen.boxes, QStringList{QStringLiteral("Process cancelled by user")})
        << seen.boxes.join(u'|').toStdString();
    EXPECT_TRUE(opened.isEmpty()) << "opened: " << opened.join(QStringLiteral(", ")).toStdString();
    closeWhatIsLeft();
}

} // namespace

// The case comes in CVX_SHORTCUT, by its name.
CVX_TEST_CHILD(StoppedByItsShortcutChild)
{
    runNamed(kShortcuts, "CVX_SHORTCUT", stopAShortcutsCommand);
}

class StoppedByItsShortcut : public ::testing::TestWithParam<ShortcutCase>
{
};

// A command given by its shortcut beside a held file, stopped in its wait, under a window manager:
// it stays stopped when the file is let go before the Stop's box is answered. The shortcut's keys,
// read by Qt as the shortcut, are not the display's to send again after the wait.
TEST_P(StoppedByItsShortcut, StaysStoppedWhenTheFileIsLetGo)
{
    cvxTest::setChildVariable("CVX_SHORTCUT", QLatin1String(GetParam().name));
    runUnderWindowManager("StoppedByItsShortcutChild");
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, StoppedByItsShortcut, ::testing::ValuesIn(kShortcuts), RowName());

namespace {

// How the user types into the wait of the edit window's save and stops it.
struct SaveTyping
{
    const char* name;
    // Typed before the Stop, and after it (into the Stop's box).
    const char* before;
    const char* after;
    // Stop: Escape typed among the keys, or a click on the wait's Stop once they are typed.
    bool escape;
};

const SaveTyping kSaveTypings[] = {
    {"ThenStop", "lumiere", "", false},
    {"AcrossEscape", "lumi", "ere", true},
};

void PrintTo(const SaveTyping& c, std::ostream* os)
{
    *os << c.name;
}

// The centre of a widget on the screen, from where the X server tells its window is: a window
// manager that reparents a window as it maps it (icewm) may not have told Qt yet.
QPoint centreOnDisplay(const QWidget* widget)
{
    return cvxTest::placeOnDisplay(QString::number(widget->window()->winId())).rect.topLeft() +
           widget->mapTo(widget->window(), widget->rect().center());
}

// A window manager's hand-over as the wait goes is a race with the next key: each case is tried
// this many times.
constexpr int kSaveTries = 4;

// The edit window of the first film is open, the keyboard at the end of its title; another program
// takes the file, the user presses Return (its OK) and types into the save's wait with the
// display's keyboard as the case says, stops it, and answers the Stop's box with Return. The title
// is read once the keys have all come, and the window cancelled; then again.
void typeIntoTheSavesWait(const SaveTyping& c)
{
    MainWindow main;
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) VALUES ('Âme', 'NON', 'NON', "
                             "'NON'), ('Brume', 'NON', 'NON', 'NON');"));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    cvxWindow1Parts::LBListe(window)->selectRow(0);
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    cvxTest::SQLiteHolder holder;
    const QString expected = QStringLiteral("Âme") + QLatin1String(c.before) + QLatin1String(c.after);

    WaitsAndBoxes seen;
    QPointer<WEdition> edit;
    QStringList titles;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (seen.note(w))
            return;
        if (auto* opened = qobject_cast<WEdition*>(w))
            edit = opened;
    });
    enum class Step
    {
        // The last try's window gone: the next opens once the program has waited for the user,
        // its command over.
        Between,
        Opening,
        Saving,
        Typing,
        Stopped,
        Answered,
        TypedAfter,
        Done,
    } step = Step::Between;
    QProcess keys;
    int tries = 0;
    const auto type = [&keys](const QStringList& arguments) {
        keys.start(QStringLiteral("xdotool"), arguments);
    };
    // The edit window runs its own loop: what the user does is driven from within.
    const auto cancel = [&] {
        titles << (edit ? edit->EFTitreVF->text() : QStringLiteral("(no edit window)"));
        holder.Release();
        if (edit)
            edit->done(QDialog::Rejected);
        step = ++tries < kSaveTries ? Step::Between : Step::Done;
    };
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (step == Step::Between && !box) {
            step = Step::Opening;
            // Out of this timer's call: the window runs its own loop.
            QTimer::singleShot(
                0, window, [window] { QTest::mouseClick(cvxWindow1Parts::cvxButtonEditer(window), Qt::LeftButton); });
        } else if (step == Step::Opening && edit && box == edit && hasTheKeyboard(edit)) {
            if (QApplication::focusWidget() != edit->EFTitreVF) {
                edit->EFTitreVF->setFocus();
                return;
            }
            edit->EFTitreVF->end(false);
            step = Step::Saving;
            if (!holder.Hold(file)) {
                ADD_FAILURE() << "the file could not be held";
                cancel();
                return;
            }
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        } else if (step == Step::Saving && seen.wait && seen.wait->isVisible() &&
                   activeOnScreen() == seen.wait->winId()) {
            step = Step::Typing;
            if (c.escape)
                type(
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QLatin1String(c.before)});
            else
                type(
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QLatin1String(c.before)});
        } else if (step == Step::Typing && keys.state() == QProcess::NotRunning && seen.wait &&
                   seen.wait->isVisible()) {
            step = Step::Stopped;
            if (c.escape) {
                // xdotool's type takes every word after it: the rest is typed by a command of its own.
                type({QStringLiteral("key"), QStringLiteral("Escape")});
                (void)keys.waitForFinished(10000);
                type({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QLatin1String(c.after)});
            } else {
                const QPoint stop = centreOnDisplay(seen.wait->PBArreter);
                type({QStringLiteral("mousemove"), QString::number(stop.x()), QString::number(stop.y()),
                      QStringLiteral("click"), QStringLiteral("1")});
            }
        } else if (step == Step::Stopped && keys.state() == QProcess::NotRunning && qobject_cast<QMessageBox*>(box) &&
                   activeOnScreen() == box->winId()) {
            step = Step::Answered;
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        } else if (step == Step::Answered && edit && box == edit && !cvxKeyboardFocus::KeysHeld() &&
                   edit->EFTitreVF->text() == expected) {
            // And what is typed once they have come goes there too: the keyboard came back to it.
            step = Step::TypedAfter;
            type({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("XY")});
        } else if (step == Step::TypedAfter && keys.state() == QProcess::NotRunning && edit &&
                   edit->EFTitreVF->text() == expected + QStringLiteral("XY")) {
            cancel();
        }
    });
    steps.start(10);
    // A bound for a try that went wrong: whatever the title then holds is what the keys made of it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        if (step != Step::Done) {
            ADD_FAILURE() << "try " << tries << ", step " << int(step) << ", " << keyboardAt();
            closeWhatIsLeft();
            tries = kSaveTries;
            cancel();
        }
    });
    bound.start(kSaveTries * 20000);
    (void)cvxTest::waitResting([&] { return step == Step::Done && !QApplication::activeModalWidget(); },
                               kSaveTries * 25000);
    steps.stop();
    holder.Release();
    EXPECT_EQ(titles, QStringList(kSaveTries, expected + QStringLiteral("XY")));
    EXPECT_EQ(seen.waits, kSaveTries);
    EXPECT_EQ(seen.boxes, QStringList(kSaveTries, QStringLiteral("Process cancelled by user")))
        << seen.boxes.join(u'|').toStdString();
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films ORDER BY ID LIMIT 1;")).trimmed(),
              QStringLiteral("Âme"));
    closeWhatIsLeft();
}

} // namespace

// The case comes in CVX_SAVE_TYPING, by its name.
CVX_TEST_CHILD(TypedIntoTheSavesWaitChild)
{
    runNamed(kSaveTypings, "CVX_SAVE_TYPING", typeIntoTheSavesWait);
}

class KeysAcrossTheSavesWait : public ::testing::TestWithParam<SaveTyping>
{
};

// Keys typed with the display's keyboard into the wait of the edit window's save, before and after
// its Stop, under a window manager: they reach the title, where the keyboard was, whole and in
// order once the Stop's box is answered, every time, and so do the keys typed after; the film is
// not written. Under openbox, and icewm, which gives the keyboard to the main window as the box
// goes.
TEST_P(KeysAcrossTheSavesWait, ReachTheTitleWholeAndInOrder)
{
    cvxTest::setChildVariable("CVX_SAVE_TYPING", QLatin1String(GetParam().name));
    for (const char* manager : {"openbox", "icewm"}) {
        SCOPED_TRACE(manager);
        runUnderWindowManager("TypedIntoTheSavesWaitChild", QLatin1String(manager));
    }
}

INSTANTIATE_TEST_SUITE_P(Typing, KeysAcrossTheSavesWait, ::testing::ValuesIn(kSaveTypings), RowName());

namespace {

// The same films on a MariaDB server.
constexpr const char* kLumiereServerFilms =
    "INSERT INTO p_films (TitreVF, Sortie, FilmVu, PretEnCours) "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
    "SELECT CASE WHEN i % 50 = 0 THEN CONCAT('Lumiere ', LPAD(i, 3, '0')) ELSE CONCAT('Film ', LPAD(i, 3, '0')) END, "
    "'NON', 'NON', 'NON' FROM n;";

constexpr const char* kLumiereFilms =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
    "INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
    "SELECT CASE WHEN i % 50 = 0 THEN printf('Lumiere %03d', i) ELSE printf('Film %03d', i) END, 'NON', 'NON', "
    "'NON' FROM n;";

// The pixels of the field on the screen, as the X server holds them, that are of the colour the
// field's text takes when the list does not show what it asks: a warning red, no black.
qsizetype warningPixels(const QLineEdit* field)
{
    const QPoint at = field->mapToGlobal(QPoint(0, 0));
    return cvxTest::warningRedPixels(
        QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), field->width(), field->height()).toImage());
}

// How the quick search's typing meets what holds the profile up.
struct HeldUp
{
    const char* name;
    // The films on the test's own MariaDB server, which it pauses, or in a SQLite file that an
    // outside sqlite3 holds.
    bool server;
    // Typed at once; then, when the wait shows, typed over the box of its Stop, or nothing and the
    // wait sat out.
    const char* first;
    const char* afterStop;
};

const HeldUp kHeldUps[] = {
    {"HeldFileStopped", false, "l", "umiere"},
    {"PausedServerSatOut", true, "lumiere", nullptr},
};

void PrintTo(const HeldUp& c, std::ostream* os)
{
    *os << c.name;
}

// The main window over the films on the test's own server, whose statements wait for an answer
// kAnswerSeconds, shown and active.
struct ServerMainWindow
{
    static constexpr int kAnswerSeconds = 3;
    inline static const QString kBase = QStringLiteral("quick");
    cvxTest::OwnMariaDb server{QStringLiteral("QuickSearchHeldUpChild")};
    cvxDatabase db;
    cvxTest::FakeAppServices app;
    Window1* window = nullptr;

    void show(const QString& films)
    {
        ASSERT_NO_FATAL_FAILURE(cvxWindow1Parts::startSettings());
        if (const QString failed = server.start(); !failed.isEmpty())
            FAIL() << failed.toStdString();
        if (const QString failed = server.createFilmDatabase(kBase); !failed.isEmpty())
            FAIL() << failed.toStdString();
        ASSERT_TRUE(server.sql(films, kBase));
        ASSERT_TRUE(
            MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxTest::profileTable(server.profile(kBase))));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(server.profile(kBase).Connect(db, kAnswerSeconds), cvxDatabase::DBOk)
            << db.errorMessage().toStdString();
        cvxWindow1Parts::openAsCurrent(db);
        window = Window1::instance();
        window->InitialiseLBListe();
        forwardToMainWindow(app, window);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 20000));
    }
    ~ServerMainWindow()
    {
        server.resume();
        delete window;
        Commun::currentDB = nullptr;
    }
};

// The quick search's first keys meet what holds the profile up (the case says what and how the
// user goes on) with the display's keyboard; once every key has come, what held it up lets go. The
// list then shows what the profile holds for the field's text, or the field says on the screen
// that the list does not show it.
void typeIntoAHeldUpQuickSearch(const HeldUp& c)
{
    // The server's folder is the child's by its name: a row on a file makes none, or its end
    // would stop the server of a row on a server running beside it.
    std::optional<MainWindow> main;
    std::optional<ServerMainWindow> onServer;
    if (c.server)
        onServer.emplace().show(QLatin1String(kLumiereServerFilms));
    else
        main.emplace().show(QLatin1String(kLumiereFilms));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = c.server ? onServer->window : main->window;
    cvxWindow1Parts::listAllFilms(window);
    cvxWindow1Parts::chooseQuickSearchField(window, QStringLiteral("TitreVF"));
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();

    QPointer<WWaitUpdate> wait;
    QStringList boxes;
    // A box, or the error window that tells a failure with its details.
    const auto told = [](const QWidget* w) {
        return w != nullptr && (qobject_cast<const QMessageBox*>(w) || w->objectName() == u"WMessageErreur");
    };
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (auto* shown = qobject_cast<WWaitUpdate*>(w))
            wait = shown;
        else if (told(w))
            boxes << cvxTest::describe(w);
    });
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    cvxTest::SQLiteHolder holder;
    const auto letGo = [&] {
        if (c.server)
            onServer->server.resume();
        else
            holder.Release();
    };
    ASSERT_TRUE(c.server ? onServer->server.pause() : holder.Hold(file));
    const QString typed = QLatin1String(c.first) + QLatin1String(c.afterStop ? c.afterStop : "");
    QProcess keys;
    enum class Step
    {
        Waiting,
        Typing,
        Answered,
    } step = Step::Waiting;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (step == Step::Waiting && c.afterStop && wait && wait->isVisible() && activeOnScreen() == wait->winId()) {
            step = Step::Typing;
            const QPoint stop = wait->PBArreter->mapToGlobal(wait->PBArreter->rect().center());
            keys.start(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(stop.x()), QString::number(stop.y()),
                        QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"), QStringLiteral("--delay"),
                        QStringLiteral("60"), QLatin1String(c.afterStop)});
        } else if (step != Step::Answered && keys.state() == QProcess::NotRunning && told(box) &&
                   activeOnScreen() == box->winId()) {
            step = Step::Answered;
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        } else if (step == Step::Answered && !box && !cvxKeyboardFocus::KeysHeld() && field->text() == typed) {
            // Once the keys have all come and met what held it up, as the user lets it go after them.
            letGo();
        }
    });
    steps.start(10);
    keys.start(QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QLatin1String(c.first)});
    const bool over = cvxTest::waitResting(
        [&] {
            return step == Step::Answered && !QApplication::activeModalWidget() && !cvxKeyboardFocus::KeysHeld() &&
                   field->text() == typed;
        },
        60000);
    steps.stop();
    letGo();
    EXPECT_TRUE(over) << "step " << int(step) << ", field \"" << field->text().toStdString() << "\", " << keyboardAt();
    EXPECT_TRUE(displayCaughtUp(window));
    const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE TitreVF LIKE '%lumiere%';");
    const int held = (c.server ? onServer->server.query(count.arg(QStringLiteral("p_films")), ServerMainWindow::kBase)
                               : cvxTest::sqliteShell(file, count.arg(QStringLiteral("films"))))
                         .trimmed()
                         .toInt();
    ASSERT_GT(held, 0);
    const auto rows = [window] {
        return cvxWindow1Parts::LBListe(window)->model()->rowCount();
    };
    // Until the screen shows it, painted: a bound for a field that never says it.
    EXPECT_TRUE(cvxTest::waitResting([&] { return rows() == held || warningPixels(field) > 20; }, 10000))
        << rows() << " rows for " << held << " films, and the field looks as ever";
    EXPECT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    closeWhatIsLeft();
}

} // namespace

// The case comes in CVX_HELD_UP, by its name.
CVX_TEST_CHILD(QuickSearchHeldUpChild)
{
    runNamed(kHeldUps, "CVX_HELD_UP", typeIntoAHeldUpQuickSearch);
}

class KeysAcrossAHeldUpQuickSearch : public ::testing::TestWithParam<HeldUp>
{
};

// Keys typed into the quick search across a wait that a held file or a silent server keeps, under
// a window manager: once they have all come and the profile answers again, the field never reads
// what the list does not show without saying so.
TEST_P(KeysAcrossAHeldUpQuickSearch, LeaveTheListShowingWhatTheFieldAsksOrTheFieldSaysItDoesNot)
{
    cvxTest::setChildVariable("CVX_HELD_UP", QLatin1String(GetParam().name));
    runUnderWindowManager("QuickSearchHeldUpChild");
}

INSTANTIATE_TEST_SUITE_P(Typing, KeysAcrossAHeldUpQuickSearch, ::testing::ValuesIn(kHeldUps), RowName());
