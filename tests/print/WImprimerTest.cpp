/*
 * Drives the print window with simulated clicks and keys, and checks its controls, its messages
 * and the PDF files it writes. The fixture builds a film database, connects it and makes it the
 * current one; a test then shows the window through open() or through an entry point that blocks
 * until the window closes. The click on Print runs modal dialogs before it returns, so a
 * ModalDriver has to exist before the click: its timer answers the dialogs from inside their own
 * event loops. Printing tests wait for printFinished before they read the PDF. The full disk test
 * does its print in a child process, which runs the same fixture by hand and passes its findings
 * back in a report file.
 */
#include "cvxPrintTestSupport.h"

#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPrefsListe.h"
#include "WImprimer.h"
#include "cvxChildProcess.h"
#include "cvxSearchButton.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWhenShown.h"
#include "cvxWidgetGrab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cvxPrintTest;

namespace {

// Closes a message window through its button, as its user must.
void dismiss(QWidget* w)
{
    // The click is queued so that the caller, often a lambda run by the driver's timer, returns
    // before the window closes. A window without a PBOK button is closed directly instead.
    if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("PBOK")))
        QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
    else
        w->close();
}

// Answers the modal windows that show over the print window, in turn, as a user would; records
// the class of each.
class ModalDriver
{
public:
    using Answer = std::function<void(QWidget*)>;
    // Answers are used up in list order, one for each new modal window. Declare the driver after
    // the variables its lambdas capture: it is then destroyed first, and its timer cannot call
    // into dead locals.
    explicit ModalDriver(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        // The timer keeps firing inside the nested event loop of a modal dialog, which is what
        // lets a test answer a dialog while its own click is still blocked.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }
    // Class names in order of appearance, windows beyond the planned answers included. Checking
    // its size therefore shows that no extra dialog came up.
    QStringList seen;

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        // The print window itself may be modal and must not be answered, and the progress dialog
        // is left to the tests that cancel it. A window already answered stays active until its
        // queued close is handled, so it is skipped here and not answered twice.
        if (!w || qobject_cast<WImprimer*>(w) || qobject_cast<QProgressDialog*>(w) || w == m_current)
            return;
        // Noted before the answer runs, since an answer that lets events through could bring the
        // timer back here for the same window.
        m_current = w;
        seen << QString::fromLatin1(w->metaObject()->className());
        if (qEnvironmentVariableIsSet("CVX_DEBUG_DRIVER"))
            qWarning("modal %s %s", w->metaObject()->className(), qPrintable(w->objectName()));
        // With the list used up, an unexpected window is closed so that the test fails on its
        // checks and does not hang in a modal loop.
        if (m_answers.isEmpty()) {
            dismiss(w);
            return;
        }
        // The answer leaves the list before it is called, so the next window gets the next one
        // even if this call lets events through.
        m_answers.takeFirst()(w);
    }

    QList<Answer> m_answers;
    QTimer m_timer;
    // A QPointer turns null when its window is destroyed, so a later dialog allocated at the same
    // address still counts as new.
    QPointer<QWidget> m_current;
};

using cvxTest::waitFor;

// Joins the texts of all labels at any depth under the widget, so a check can look for a message
// without knowing which label holds it.
QString labelText(QWidget* w)
{
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts.join(u'|');
}

// Gives each test its own database, profile and parent window. The print window is not made here,
// so a test can first add films or set db.selectedID.
class PrintWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the profile is set up for this file before the preferences are read,
        // and the database is connected before it becomes the current one.
        file = newDatabase();
        initProfile(file);
        MPrefsListe::PrefsListeInit();
        MPrefsListe::PrefsListeCreateSetting(MPrefsListe::PrefsListeGetDefautSettingName());
        // A failed ASSERT leaves SetUp at once, so currentDB is set only to a database that did
        // connect.
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        Commun::currentDB = &db;
        parent.resize(800, 700);
        parent.show();
    }
    void TearDown() override
    {
        // Null when the window has already closed and deleted itself, as it does after a print;
        // otherwise the test left it open.
        if (window)
            window->deleteLater();
        // deleteLater only posts an event. This wait lets it be handled, so the window is gone
        // before currentDB is reset and before db and parent are destroyed.
        QTest::qWait(1);
        Commun::currentDB = nullptr;
    }

    // Shows the window and returns while it is still open, unlike ImprimerSelection and
    // ImprimerPretsEnCours, which return after it has closed.
    WImprimer* open()
    {
        window = WImprimer::instance();
        window->Afficher(&parent);
        return window;
    }

    // Films "Film00001"... in one statement of the sqlite3 shell; scrambled, their titles are in
    // another order than their IDs, and in both letter cases.
    void addFilms(int n, bool scrambled = false)
    {
        // Needs n to be at least 1: the recursive query starts from the row 1 whatever the limit,
        // so 0 would still insert one film.
        const QString count = QString::number(n);
        // 7919 is prime, so i * 7919 modulo n gives every number from 0 to n - 1 once, unless n is
        // a multiple of 7919. With n = 5000, film 1 becomes "Film02919" and film 2 becomes
        // "film00838". No two titles are equal even when case is ignored, so the sorted order has
        // no ties.
        const QString title = scrambled ? QStringLiteral("CASE i % 2 WHEN 0 THEN 'film' ELSE 'Film' END || "
                                                         "printf('%05d', (i * 7919) % ") +
                                              count + u')'
                                        : QStringLiteral("printf('Film%05d', i)");
        // Being a single statement, the insert is a single transaction, which keeps thousands of
        // rows quick. Every third film gets the genre 'comedie' and the others 'Drame', again in
        // both letter cases.
        cvxTest::sqliteShell(
            file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<") + count +
                      QStringLiteral(") INSERT INTO films (TitreVF, Genre, Sortie, PretEnCours) "
                                     "SELECT ") +
                      title +
                      QStringLiteral(", CASE i % 3 WHEN 0 THEN 'comedie' ELSE 'Drame' END, 'NON', 'NON' "
                                     "FROM n;"));
    }

    cvxDatabase db;
    QString file;
    QWidget parent;
    // Follows the window's own life: tests wait for it to turn null to know that the window has
    // been deleted.
    QPointer<WImprimer> window;
};

// The print dialog as a user fills it: output to a PDF file, copies, pages.
void fillPrintDialog(QWidget* dialog, const QString& pdf, int copies = 1, int from = 0, int to = 0)
{
    // The ASSERT checks below end only this function, and they require it to return void. The
    // accept at the end is then not queued.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // Picks an entry by its text, since its position depends on the printers installed. If several
    // contain "PDF", the last one is chosen.
    for (int i = 0; i < printers->count(); ++i)
        if (printers->itemText(i).contains(QLatin1String("PDF")))
            printers->setCurrentIndex(i);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(name, nullptr);
    name->setText(pdf);
    if (auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("copies")))
        spin->setValue(copies);
    // A from of 0, the default, leaves the dialog's own page choice alone. A range such as 2 to 3
    // needs the range button checked as well as the two page numbers.
    if (from > 0) {
        dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
        dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to);
        dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(from);
    }
    // Queued, so the driver's timer callback is finished before the dialog closes and the print
    // goes on.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

// A plain function, so it can stand directly in a ModalDriver's answers. The tests use it to take
// the page setup dialog as it is.
void accept(QWidget* w)
{
    QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
}

} // namespace

TEST_F(PrintWindow, InitialStateAsTheFormGivesIt)
{
    WImprimer* w = open();
    EXPECT_EQ(w->size(), QSize(607, 634));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Printing of Films"));
    EXPECT_EQ(w->EFTitre->text(), QStringLiteral("Films"));
    // The whole title is selected at opening, so the first key typed replaces it.
    EXPECT_EQ(w->EFTitre->selectedText(), QStringLiteral("Films"));
    // Where the user sees the controls, in the window's coordinates.
    const struct
    {
        QWidget* control;
        QRect rect;
    } places[] = {
        {w->RBListe, {45, 367, 81, 20}},      {w->PMRecherche, {290, 179, 277, 22}},
        {w->EFDepuisLe, {440, 209, 127, 22}}, {w->RBListeModele, {231, 367, 100, 20}},
        {w->PBTheme, {336, 367, 234, 20}},    {w->PBColonnes, {404, 399, 166, 20}},
        {w->PMSensTri2, {386, 530, 101, 20}}, {w->PBImprimer, {501, 595, 80, 20}},
        {w->EFTitre, {31, 87, 539, 22}},      {w->CBInclureSansAffiche, {231, 401, 279, 20}},
    };
    // mapTo adds up the offsets of the enclosing group boxes and pages, so a control that moves
    // between containers but stays in the same place still passes.
    for (const auto& p : places)
        EXPECT_EQ(QRect(p.control->mapTo(w, QPoint(0, 0)), p.control->size()), p.rect)
            << p.control->objectName().toStdString();

    EXPECT_TRUE(w->RBListe->isChecked());
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_TRUE(w->RBListeModele->isChecked());
    EXPECT_TRUE(w->PBTheme->isEnabled());
    EXPECT_EQ(w->PBTheme->text(), QStringLiteral("Title-Genre-Runtime-Medias"));
    // The layout button and the columns button are never enabled together: the first goes with
    // RBListeModele, checked here, and the second with RBListeReglage.
    EXPECT_FALSE(w->PBColonnes->isEnabled());
    EXPECT_EQ(w->PBColonnes->text(), QStringLiteral("Default"));
    EXPECT_TRUE(w->RBCatalogueReference->isChecked());
    EXPECT_TRUE(w->RBPlancheAvecTitre->isChecked());
    EXPECT_FALSE(w->CBInclureSansAffiche->isChecked());
    EXPECT_TRUE(w->RBSelectionRecherche->isChecked());
    EXPECT_TRUE(w->PMRecherche->isEnabled());
    EXPECT_FALSE(w->EFDepuisLe->isEnabled());
    EXPECT_TRUE(w->EFDepuisLe->text().isEmpty());
    // No film selected in the main list: the choice is off, its caption bare.
    EXPECT_FALSE(w->RBSelectionListe->isEnabled());
    EXPECT_EQ(w->RBSelectionListe->text(), QStringLiteral("Use list mode selection"));
    EXPECT_EQ(w->PMTri1->currentText(), QStringLiteral("Title"));
    EXPECT_EQ(w->PMTri2->currentText(), QStringLiteral("Genre"));
    EXPECT_EQ(w->PMTri2->itemText(0), QString());
    EXPECT_EQ(w->PMTri1->count(), 17);
    // One more than the first sort key's 17, because the second list starts with an empty entry,
    // which means no second key.
    EXPECT_EQ(w->PMTri2->count(), 18);
    EXPECT_EQ(w->PMSensTri1->currentText(), QStringLiteral("Ascending"));
    EXPECT_EQ(w->PMSensTri2->itemText(1), QStringLiteral("Descending"));
    // The direction is read from the item data, not from its translated text.
    EXPECT_EQ(w->PMSensTri2->itemData(1).toLongLong(), -1);
    // Labels in ascending order.
    QStringList labels;
    for (int i = 0; i < w->PMTri1->count(); ++i)
        labels << w->PMTri1->itemText(i);
    // Only the two ends are compared. The quote sorts before the letters, which puts "'In' : Date"
    // first.
    EXPECT_EQ(labels.first(), QStringLiteral("'In' : Date"));
    EXPECT_EQ(labels.last(), QStringLiteral("Year"));
    const QString png = cvxTest::grabToPng(w, QStringLiteral("WImprimer-initial"));
    EXPECT_FALSE(png.isEmpty());
}

TEST_F(PrintWindow, SelectionCaptionCountsTheMainListSelection)
{
    // Set before open(), because the caption and the state of the choice are filled in when the
    // window is shown.
    db.selectedID = {4, 5, 6};
    WImprimer* w = open();
    EXPECT_TRUE(w->RBSelectionListe->isEnabled());
    EXPECT_EQ(w->RBSelectionListe->text(), QStringLiteral("Use list mode selection - 3 movie(s)"));
}

TEST_F(PrintWindow, EachChoiceOfFilmsEnablesItsControls)
{
    db.selectedID = {1};
    WImprimer* w = open();
    // Each row gives a film choice, whether the columns option is on, and the controls expected to
    // be enabled. The three loan and borrower choices switch off the format, layout, columns and
    // sort controls, even when the columns option was chosen first, as the row with
    // RBSelectionEmprunteurs and true shows.
    const struct
    {
        QRadioButton* WImprimer::*choice;
        bool reglage; // "Use columns from" on
        bool recherche, depuisLe, format, theme, colonnes, tri;
    } cases[] = {
        {&WImprimer::RBSelectionListe, false, false, false, true, true, false, true},
        {&WImprimer::RBSelectionRecherche, false, true, false, true, true, false, true},
        {&WImprimer::RBSelectionDepuisLe, false, false, true, true, true, false, true},
        {&WImprimer::RBSelectionEmprunteurs, false, false, false, false, false, false, false},
        {&WImprimer::RBSelectionFilmsEmpruntes, false, false, false, false, false, false, false},
        {&WImprimer::RBSelectionPretsEnCours, false, false, false, false, false, false, false},
        {&WImprimer::RBSelectionRecherche, true, true, false, true, false, true, true},
        {&WImprimer::RBSelectionEmprunteurs, true, false, false, false, false, false, false},
        {&WImprimer::RBSelectionDepuisLe, true, false, true, true, false, true, true},
    };
    // The rows share one window, so the first click of each pass undoes what the row before it
    // disabled.
    for (const auto& c : cases) {
        // The list options are chosen while a film choice is on.
        QTest::mouseClick(w->RBSelectionRecherche, Qt::LeftButton, {}, QPoint(5, 10));
        // Clicks go near the left edge, on the button's indicator. A radio button reacts only over
        // its indicator and label, so a click at its centre could miss when the control is wider
        // than its text.
        QTest::mouseClick(c.reglage ? w->RBListeReglage : w->RBListeModele, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseClick(w->*c.choice, Qt::LeftButton, {}, QPoint(5, 10));
        // A click on a disabled button does nothing, so this makes sure the choice was really made
        // before its effects are compared.
        ASSERT_TRUE((w->*c.choice)->isChecked()) << (w->*c.choice)->objectName().toStdString();
        const std::string name = (w->*c.choice)->objectName().toStdString() + (c.reglage ? " reglage" : "");
        EXPECT_EQ(w->PMRecherche->isEnabled(), c.recherche) << name;
        EXPECT_EQ(w->EFDepuisLe->isEnabled(), c.depuisLe) << name;
        EXPECT_EQ(w->GBFormat->isEnabled(), c.format) << name;
        EXPECT_EQ(w->RBCatalogue->isEnabled(), c.format) << name;
        EXPECT_EQ(w->PBTheme->isEnabled(), c.theme) << name;
        EXPECT_EQ(w->PBColonnes->isEnabled(), c.colonnes) << name;
        EXPECT_EQ(w->GBTri->isEnabled(), c.tri) << name;
        EXPECT_EQ(w->PMTri1->isEnabled(), c.tri) << name;
    }
    cvxTest::grabToPng(w, QStringLiteral("WImprimer-loans"));
}

TEST_F(PrintWindow, EntryPointsPresetTheChoiceAndReturnOnceTheWindowHasClosed)
{
    db.selectedID = {1, 2};
    const struct
    {
        const char* name;
        void (WImprimer::*entry)(QWidget*);
        QRadioButton* WImprimer::*choice;
        bool format; // the format and sort groups, which the loans choice switches off
    } cases[] = {
        {"loans", &WImprimer::ImprimerPretsEnCours, &WImprimer::RBSelectionPretsEnCours, false},
        {"selection", &WImprimer::ImprimerSelection, &WImprimer::RBSelectionListe, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The instance fetched here is the one the entry point shows, which the callback confirms
        // with same=1.
        window = WImprimer::instance();
        bool returned = false;
        QStringList seen; // what the shown window held, and whether the call had returned then
        // Registered before the entry call, since that call blocks: the callback runs inside it,
        // and its close() is what lets it return.
        cvxTest::whenShown<WImprimer>([&](WImprimer* w) {
            seen << QStringLiteral("checked=%1 search=%2 format=%3 sort=%4 same=%5 returned=%6")
                        .arg((w->*c.choice)->isChecked())
                        .arg(w->PMRecherche->isEnabled())
                        .arg(w->GBFormat->isEnabled())
                        .arg(w->GBTri->isEnabled())
                        .arg(WImprimer::instance() == w)
                        .arg(returned);
            w->close();
        });
        (window->*c.entry)(&parent);
        returned = true;
        // The list must hold exactly one line, so the callback ran once. A single arg fills both
        // %1 markers: the loans row expects "format=0 sort=0", the selection row "format=1
        // sort=1". returned=0 shows that the call was still blocked.
        EXPECT_EQ(
            seen,
            QStringList{QStringLiteral("checked=1 search=0 format=%1 sort=%1 same=1 returned=0").arg(int(c.format))});
        // The closed window is deleted a little later. Without this wait the next pass could get
        // the old instance, with its old preset.
        ASSERT_TRUE(waitFor([this] { return window.isNull(); }));
    }
}

TEST_F(PrintWindow, KindPagesAndTitleFollowTheControls)
{
    WImprimer* w = open();
    // Chosen first to see below that going through the other two kinds of printout and back does
    // not reset it.
    QTest::mouseClick(w->RBListeReglage, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseClick(w->RBCatalogue, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(w->PagePanel1->currentIndex(), 1);
    // The button sits on the list's page, so it disappears when the stacked widget shows another.
    EXPECT_FALSE(w->PBTheme->isVisible());
    QTest::mouseClick(w->RBPlanche, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(w->PagePanel1->currentIndex(), 2);
    QTest::mouseClick(w->RBListe, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(w->PagePanel1->currentIndex(), 0);
    EXPECT_TRUE(w->RBListeReglage->isChecked());
    EXPECT_TRUE(w->PBColonnes->isEnabled());

    w->EFTitre->clear();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Printing of "));
    QTest::keyClicks(w->EFTitre, QStringLiteral("My films"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Printing of My films"));
}

TEST_F(PrintWindow, LayoutMenuChecksTheCurrentLayoutAndChoosesAnother)
{
    WImprimer* w = open();
    QString structure;
    // Set up before the click, because the menu runs its own event loop inside that click. The
    // callback fires there, records the menu and picks an entry, which ends the loop.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        structure = cvxTest::menuStructure(*menu);
        // Index 3 is the fourth entry, "ID-Title-Original title". Return then triggers it as a
        // user's key would.
        menu->setActiveAction(menu->actions().at(3));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(w->PBTheme, Qt::LeftButton);
    // The star marks the checked entry, which is the layout the button showed before the click.
    EXPECT_EQ(structure, QStringLiteral("*Title-Genre-Runtime-Medias Title-Genre Medias-Genre-Title-Directors-Runtime "
                                        "ID-Title-Original title Reference-Genre-Title-Runtime Reference-Title-Medias"))
        << structure.toStdString();
    EXPECT_EQ(w->PBTheme->text(), QStringLiteral("ID-Title-Original title"));
    // The layout is kept under its own French name, while the button and the menu show the
    // translated one.
    EXPECT_EQ(w->nomTheme, QStringLiteral("ID - Titre VF - Titre VO"));
}

TEST_F(PrintWindow, IncorrectDateStopsBeforeAnyDialog)
{
    WImprimer* w = open();
    QTest::mouseClick(w->RBSelectionDepuisLe, Qt::LeftButton, {}, QPoint(5, 10));
    // A well-formed date that does not exist: February 2024 has 29 days. Checking the format alone
    // would let it through.
    QTest::keyClicks(w->EFDepuisLe, QStringLiteral("31/02/2024"));
    QString message;
    ModalDriver driver({[&](QWidget* box) {
        message = labelText(box);
        dismiss(box);
    }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !message.isEmpty(); }));
    // The click's boxes are all answered once the print window is in front again.
    ASSERT_TRUE(waitFor([w] {
        const QWidget* front = QApplication::activeModalWidget();
        return front == w || front == nullptr;
    }));
    EXPECT_TRUE(message.contains(QStringLiteral("Incorrect date."))) << message.toStdString();
    EXPECT_EQ(driver.seen.size(), 1) << driver.seen.join(u',').toStdString();
    EXPECT_TRUE(w->isVisible());
    // No printer has been made yet, so the date is checked before the print setup.
    EXPECT_EQ(w->imprimante, nullptr);
}

TEST_F(PrintWindow, CancelledPageSetupAsksForOne)
{
    WImprimer* w = open();
    QString error;
    // The first answer rejects the page setup dialog, the second reads and closes the message that
    // follows.
    ModalDriver driver({[](QWidget* setup) { QMetaObject::invokeMethod(setup, "reject", Qt::QueuedConnection); },
                        [&](QWidget* box) {
                            error = labelText(box);
                            dismiss(box);
                        }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !error.isEmpty(); }));
    ASSERT_TRUE(waitFor([w] {
        const QWidget* front = QApplication::activeModalWidget();
        return front == w || front == nullptr;
    }));
    EXPECT_TRUE(error.contains(QStringLiteral("You must choose a print setup."))) << error.toStdString();
    // Exactly two windows: after the refused setup, the print dialog must not come up.
    ASSERT_EQ(driver.seen.size(), 2);
    EXPECT_TRUE(driver.seen.first().contains(QLatin1String("PageSetup"))) << driver.seen.first().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->imprimante, nullptr);
}

// Once the print dialog is gone the print window has the keyboard again, without a click.
TEST_F(PrintWindow, ClosedPrintDialogGivesTheKeyboardBack)
{
    WImprimer* w = open();
    // The window has to be active at the start, or the check at the end would not show that the
    // focus came back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ModalDriver driver({accept, [](QWidget* dialog) {
                            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                        }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    // Checked without waiting, as both dialogs have run and closed by the time the click returns.
    ASSERT_EQ(driver.seen.size(), 2);
    EXPECT_TRUE(driver.seen.last().contains(QLatin1String("PrintDialog"))) << driver.seen.last().toStdString();
    // The window system activates windows in its own time, so this allows up to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), w);
}

TEST_F(PrintWindow, PrintThroughTheDialogsToAPdfFile)
{
    addFilms(60);
    WImprimer* w = open();
    w->EFTitre->setText(QStringLiteral("Collection"));
    const QString pdf = cvxTest::tempPath(QStringLiteral("window.pdf"));
    // A complete print replaces an older file of that name.
    ASSERT_TRUE(cvxTest::writeFile(pdf, "older"));
    QPointer<WImprimer> guard(w);
    bool finished = false;
    QObject::connect(w, &WImprimer::printFinished, [&](bool) { finished = true; });
    ModalDriver driver({accept, [&](QWidget* dialog) {
                            fillPrintDialog(dialog, pdf, 2);
                        }});
    // The driver accepts the page setup, then asks for two copies in the print dialog.
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); })) << "the window closes after printing";
    window = nullptr;
    EXPECT_EQ(driver.seen.size(), 2);
    // Two copies, each a whole printout starting on its own sheet.
    const int pages = pdfPages(pdf);
    // An odd number of pages would mean that the second copy did not start on a sheet of its own.
    // The bound above 1 also rules out an empty file.
    ASSERT_GT(pages, 1);
    ASSERT_EQ(pages % 2, 0);
    const QString first = pdfText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Collection - Print on"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Film00001")));
    // With 4 pages, for example, the second copy starts on page 3, whose text must equal that of
    // page 1.
    EXPECT_EQ(pdfText(pdf, pages / 2 + 1), first);
    const QString last = pdfText(pdf, pages / 2);
    EXPECT_TRUE(last.contains(QStringLiteral("Film00060")));
    // Page numbers start again with each copy, so the last page of the first copy carries half of
    // the total.
    EXPECT_TRUE(last.contains(QStringLiteral("Page %1").arg(pages / 2)));
}

TEST_F(PrintWindow, CancelStopsALongRun)
{
    // Enough films for the run to last until the progress window is shown and its button clicked.
    addFilms(3000);
    WImprimer* w = open();
    const QString pdf = cvxTest::tempPath(QStringLiteral("cancel.pdf"));
    bool finished = false, cancelled = false;
    // The signal's argument tells a cancelled run from a complete one.
    QObject::connect(w, &WImprimer::printFinished, [&](bool c) {
        finished = true;
        cancelled = c;
    });
    ModalDriver driver({accept, [&](QWidget* dialog) {
                            fillPrintDialog(dialog, pdf);
                        }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return w->progression != nullptr && w->progression->isVisible(); }));
    // While it runs, the window's inputs are off and Print does nothing.
    EXPECT_FALSE(w->PBImprimer->isEnabled());
    EXPECT_FALSE(w->GBSelection->isEnabled());
    cvxTest::grabToPng(w->progression, QStringLiteral("WImprimer-progress"));
    auto* cancel = w->progression->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->PBImprimer->isEnabled());
    EXPECT_TRUE(w->GBSelection->isEnabled());
    // Inputs return to their earlier state and are not all switched on: this button was off before
    // the run because the list uses a layout.
    EXPECT_FALSE(w->PBColonnes->isEnabled());
    // The run stopped before its end (a finished one keeps its file; a time bound said the same but
    // failed on a busy machine), and no half file is left, under the file's name or another.
    EXPECT_EQ(QDir(QFileInfo(pdf).path()).entryList({QStringLiteral("cancel.pdf*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// A print cancelled over an older file of the same name leaves that file as it was.
TEST_F(PrintWindow, CancelledPrintKeepsTheOlderFile)
{
    addFilms(3000);
    WImprimer* w = open();
    // A folder of its own, so that the listing at the end can be complete and show a leftover
    // under any name.
    const QString pdf = cvxTest::tempPath(QStringLiteral("older/collection.pdf"));
    ASSERT_TRUE(cvxTest::writeFile(pdf, "the printout of last week"));
    bool finished = false;
    QObject::connect(w, &WImprimer::printFinished, [&](bool) { finished = true; });
    ModalDriver driver({accept, [&](QWidget* dialog) {
                            fillPrintDialog(dialog, pdf);
                        }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return w->progression != nullptr && w->progression->isVisible(); }));
    // The run writes under another name meanwhile.
    EXPECT_EQ(cvxTest::readFile(pdf), QByteArray("the printout of last week"));
    QTest::mouseClick(w->progression->findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_EQ(cvxTest::readFile(pdf), QByteArray("the printout of last week"));
    EXPECT_EQ(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("collection.pdf")});
}

TEST_F(PrintWindow, FiveThousandFilmsPrintSortedWithHeadersAndFooters)
{
    // Scrambled titles make the order of IDs differ from the order of titles, so a print that
    // skipped the sort would fail.
    addFilms(5000, true);
    WImprimer* w = open();
    const QString pdf = cvxTest::tempPath(QStringLiteral("collection.pdf"));
    bool finished = false;
    QObject::connect(w, &WImprimer::printFinished, [&](bool) { finished = true; });
    ModalDriver driver({accept, [&](QWidget* dialog) {
                            fillPrintDialog(dialog, pdf);
                        }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    // A long print gets up to 120000 ms.
    ASSERT_TRUE(waitFor([&] { return finished; }, 120000));
    window = nullptr;
    // The reference order comes from the sqlite3 shell, not from the code under test. NOCASE mixes
    // "film" and "Film" titles by their numbers.
    const QStringList expected = cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films ORDER BY TitreVF "
                                                                           "COLLATE NOCASE;"))
                                     .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 5000);
    keepPage(pdf, 2, QStringLiteral("print-list-page2"));
    EXPECT_EQ(inOrder(pdfText(pdf), expected), expected);
    const int pages = pdfPages(pdf);
    ASSERT_GT(pages, 50);
    // The first, middle and last pages stand for the rest: the title line, the column headers and
    // the page number must be on each.
    for (int page : {1, pages / 2, pages}) {
        const QString text = pdfText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Films - Print on"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Runtime"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(page))) << page;
    }
}

TEST_F(PrintWindow, PagesTwoToThreeCarryTheirFootersOnly)
{
    addFilms(200);
    WImprimer* w = open();
    const QString pdf = cvxTest::tempPath(QStringLiteral("range.pdf"));
    bool finished = false;
    QObject::connect(w, &WImprimer::printFinished, [&](bool) { finished = true; });
    ModalDriver driver({accept, [&](QWidget* dialog) {
                            fillPrintDialog(dialog, pdf, 1, 2, 3);
                        }});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    window = nullptr;
    // The file holds just the two pages asked for, not the whole printout.
    ASSERT_EQ(pdfPages(pdf), 2);
    const QString all = pdfText(pdf);
    EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Page \\d+"))), 2) << all.toStdString();
    for (int sheet = 1; sheet <= 2; ++sheet) {
        QStringList lines = pdfText(pdf, sheet).split(u'\n', Qt::SkipEmptyParts);
        // trimmed() also strips form feeds, so a last line holding only a page break is dropped
        // and the footer becomes the last line.
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        ASSERT_FALSE(lines.isEmpty());
        // Pages keep their number from the full printout: sheet 1 of the file must say "Page 2"
        // and sheet 2 "Page 3". The version is matched by a pattern, so a new release does not
        // break the test.
        const QRegularExpression footer(QStringLiteral("^Films\\s+Page %1\\s+Cinovaxel [0-9.]+ - "
                                                       "https://www\\.cinovaxel\\.com/en/$")
                                            .arg(sheet + 1));
        EXPECT_TRUE(footer.match(lines.last()).hasMatch()) << lines.last().toStdString();
    }
    keepPage(pdf, 1, QStringLiteral("print-footer-page2"));
}

TEST_F(PrintWindow, SelectionEntryWithNothingSelectedPrintsOnePage)
{
    db.selectedID.clear();
    addFilms(5);
    window = WImprimer::instance();
    const QString pdf = cvxTest::tempPath(QStringLiteral("empty.pdf"));
    bool finished = false;
    QObject::connect(window, &WImprimer::printFinished, [&](bool) { finished = true; });
    ModalDriver driver({accept, [&](QWidget* dialog) {
                            fillPrintDialog(dialog, pdf);
                        }});
    // Registered before the blocking entry call. The click in the callback runs the dialogs from
    // inside that call, and the driver made above answers them.
    cvxTest::whenShown<WImprimer>([&](WImprimer* w) {
        EXPECT_TRUE(w->RBSelectionListe->isChecked());
        // The entry point checks this choice even though nothing is selected, a state a user's
        // click could not reach since the button is disabled.
        EXPECT_FALSE(w->RBSelectionListe->isEnabled());
        EXPECT_FALSE(w->PMRecherche->isEnabled());
        QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    });
    // The print closes the window, and the call returns then.
    window->ImprimerSelection(&parent);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // The window goes once the print has closed it.
    ASSERT_TRUE(waitFor([this] { return window.isNull(); }));
    ASSERT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Films - Print on"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    // An empty selection prints a page with its title line and number but no films; it does not
    // fall back to the whole database.
    EXPECT_FALSE(text.contains(QStringLiteral("Film00001")));

    // A later opening through the loans entry point is a fresh window with its own preset.
    window = WImprimer::instance();
    QString later;
    cvxTest::whenShown<WImprimer>([&](WImprimer* w) {
        later = QStringLiteral("%1 %2 %3")
                    .arg(w->RBSelectionPretsEnCours->isChecked())
                    .arg(w->RBSelectionListe->isChecked())
                    .arg(w->PMRecherche->isEnabled());
        w->close();
    });
    window->ImprimerPretsEnCours(&parent);
    // The loans choice is checked, the list choice is not, and the search menu is off, so nothing
    // carries over from the window before.
    EXPECT_EQ(later, QStringLiteral("1 0 0"));
}

// The colour mode chosen in the print dialog holds for a print to a file: red posters come out red,
// or grey.
TEST_F(PrintWindow, PrintDialogsColourModeHoldsForThePosters)
{
    QImage poster(48, 72, QImage::Format_RGB32);
    poster.fill(Qt::red);
    for (int i = 1; i <= 3; ++i) {
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Film%1").arg(i);
        film.Affiche = poster;
        ASSERT_TRUE(db.AddRecord(film));
    }
    // Filled by the colour pass and read by the grey one, so the loop has to take false before
    // true. The comparison relies on both prints placing the posters alike.
    QList<QPoint> posters;
    for (const bool grey : {false, true}) {
        WImprimer* w = open();
        QTest::mouseClick(w->RBPlanche, Qt::LeftButton, {}, QPoint(5, 10));
        const QString pdf = cvxTest::tempPath(QStringLiteral("sheet-%1.pdf").arg(grey));
        bool finished = false;
        QObject::connect(w, &WImprimer::printFinished, [&](bool) { finished = true; });
        ModalDriver driver({accept, [&](QWidget* dialog) {
                                auto* mode = dialog->findChild<QRadioButton*>(grey ? QStringLiteral("grayscale")
                                                                                   : QStringLiteral("color"));
                                ASSERT_NE(mode, nullptr);
                                mode->setChecked(true);
                                fillPrintDialog(dialog, pdf);
                            }});
        QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return finished; }));
        // The next pass calls open() again and needs a fresh window, not the one that is closing.
        ASSERT_TRUE(waitFor([this] { return window.isNull(); }));
        const QString png = cvxTest::tempPath(QStringLiteral("sheet-%1").arg(grey));
        (void)cvxTest::runProgram(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), pdf, png});
        // pdftoppm adds ".png" to the name it is given; with -singlefile it writes one page and no
        // page number.
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        int red = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Pure red passes with 255 and 0. Edge pixels blended with white have more green
                // and are left out, so the recorded points lie well inside the posters.
                if (c.red() > 200 && c.green() < 60) {
                    ++red;
                    if (!grey)
                        posters << QPoint(x, y);
                }
            }
        // More than 20 red pixels are needed in colour, and at most 20 are allowed in grey.
        EXPECT_EQ(red > 20, !grey) << red;
        if (!grey)
            continue;
        // Where the posters were red, they are grey.
        ASSERT_GT(posters.size(), 20);
        int greyed = 0;
        for (const QPoint& p : posters) {
            const QColor c = page.pixelColor(p);
            // Grey means that the three channels differ by less than 8. White would pass that too,
            // so green must also be under 200, which shows that the poster is there and did not
            // vanish.
            greyed += qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8 && c.green() < 200 ? 1 : 0;
        }
        EXPECT_EQ(greyed, posters.size());
    }
}

namespace {

// The print window's fixture, set up in a child process of a test.
struct PrintWindowInChild : PrintWindow
{
    // Test is abstract without a TestBody. This one stays empty because the object is made by hand
    // and never run by the framework.
    void TestBody() override {}
    using PrintWindow::addFilms;
    using PrintWindow::open;
    using PrintWindow::SetUp;
    using PrintWindow::TearDown;
};

} // namespace

// A print through the dialogs to a file on the disk CVX_PRINT_DISK names, which fills up during
// the run; tells the messages shown and the files left there in the file CVX_PRINT_REPORT names.
CVX_TEST_CHILD(PrintToAFullDiskChild)
{
    PrintWindowInChild fixture;
    fixture.SetUp();
    // An ASSERT that fails in SetUp leaves only SetUp, so the child has to stop here itself.
    if (::testing::Test::HasFatalFailure())
        return;
    fixture.addFilms(1000);
    const QString disk = qEnvironmentVariable("CVX_PRINT_DISK");
    const QString pdf = disk + QStringLiteral("/collection.pdf");
    ASSERT_TRUE(cvxTest::writeFile(pdf, "the printout of last week"));
    WImprimer* w = fixture.open();
    bool finished = false;
    QObject::connect(w, &WImprimer::printFinished, [&](bool) { finished = true; });
    QStringList said;
    const auto note = [&](QWidget* shown) {
        cvxTest::grabToPng(shown, QStringLiteral("WImprimer-full-disk"));
        // The error's texts are read while its message is still shown, before dismiss closes it.
        said << MErreurs::ErreurTitre + QStringLiteral(" | ") + MErreurs::ErreurDetail;
        dismiss(shown);
    };
    // The third answer is for the error message that comes up when the disk is full.
    ModalDriver driver({accept, [&](QWidget* dialog) { fillPrintDialog(dialog, pdf); }, note});
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    // A failure is told before the run is said to be over.
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    // Sorted names on one line: a partial file left on the disk would show up beside
    // collection.pdf.
    said << QDir(disk).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ');
    // The older text has 25 bytes and so appears whole; had the file been replaced, the start of
    // the new content would appear.
    said << QString::fromUtf8(cvxTest::readFile(pdf).left(40));
    fixture.TearDown();
    // Written last and outside the full disk, so there is room for it.
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_PRINT_REPORT"), said.join(u'\n').toUtf8()));
}

// A print that fills its disk says why the file could not be written, and leaves the older file as
// it was, without a half file beside it.
TEST(PrintWindowOnAFullDisk, TellsTheDisksReasonAndKeepsTheOlderFile)
{
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    // The child learns its paths through these variables, so they are set before it starts.
    cvxTest::setChildVariable("CVX_PRINT_DISK", disk);
    cvxTest::setChildVariable("CVX_PRINT_REPORT", report);
    const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("PrintToAFullDiskChild", disk, 16 * 1024);
    // A failed check in the child is caught here with its output, before the report is compared.
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    // Three lines are expected: the message, the files left, and the older file's text. The \r is
    // inside the message, between what failed and the system's reason for it.
    EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(),
              "Error | Unable to save collection.pdf\rNo space left on device\n"
              "collection.pdf\n"
              "the printout of last week");
}
