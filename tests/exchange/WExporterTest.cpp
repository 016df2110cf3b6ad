/*
 * Drives the export window as a user would, with clicks on its real widgets, and checks the state
 * of the form, the log lines, the counters and the files written. The ExportWindow fixture seeds a
 * database, points the global Commun::currentDB at it and opens the window over a parent widget;
 * derived fixtures change the selection or the profile in their constructors, which run before
 * SetUp() uses them. A click that brings up a dialog does not return until that dialog closes, so
 * such clicks run inside answering(), whose timer answers in the meantime. Runs are awaited
 * through the Close button, which is enabled when the run is over.
 */
#include "WExporter.h"
#include "CommunGlobals.h"
#include "cvxExportTestSupport.h"
#include "cvxLBTrace.h"
#include "cvxTextField.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace cvxExportTest;

namespace {

// Answers the modal boxes and folder dialogs that come up while the call runs: a folder dialog is
// sent to the folder (cancelled when it is empty), a message box is noted and closed.
struct Answers
{
    // The folder must exist before a dialog is sent to it; the tests create it first.
    QString folder;
    QStringList boxes;
    // Counts the folder dialogs answered, whether accepted or cancelled.
    int dialogs = 0;
};

// A modal dialog runs its own event loop inside the call, and the timer goes on firing there. The
// timer is local, so the answering ends with this function.
void answering(Answers& answers, const std::function<void()>& call)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Between dialogs this is null; both casts then give null and the tick does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (answers.folder.isEmpty()) {
                ++answers.dialogs;
                // An empty folder stands for a user who cancels.
                dialog->reject();
            } else if (dialog->directory().absolutePath() == QDir(answers.folder).absolutePath()) {
                ++answers.dialogs;
                // QFileDialog's accept() is protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                // The dialog is only moved on this tick; a later tick sees that it has arrived and
                // accepts it. Accepting at once could take the folder it opened in.
                dialog->setDirectory(answers.folder);
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The text is kept before the box is closed, so tests can compare the messages in the
            // order they came.
            answers.boxes << box->text();
            box->accept();
        }
    });
    timer.start(20);
    call();
}

class ExportWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database file comes first: the profile, the connection and the window opened later
        // all refer to it.
        file = seededDatabase();
        initProfile(file, profile);
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        // The window reads the selection from the database object, so it has to be set before
        // open().
        db.selectedID = selection;
        Commun::currentDB = &db;
        parent.resize(800, 700);
        parent.show();
    }
    void TearDown() override
    {
        // The pointer is already null when the window has deleted itself after a close. Otherwise
        // the deletion is deferred, and the short wait lets the event loop carry it out while the
        // database is still in place.
        if (window)
            window->deleteLater();
        QTest::qWait(1);
        // The global points into this fixture, so it is cleared before the member it points to is
        // destroyed.
        Commun::currentDB = nullptr;
    }

    // Replaces the pointer without deleting an earlier window, so a test that opens several must
    // close or delete each one first.
    WExporter* open()
    {
        // A fixed "now", for the backup folder's name.
        window = new WExporter(nullptr, cvxClock([] { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)); }));
        window->Afficher(&parent);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    // Finds a control by its object name at any depth. A missing one is recorded as a failure and
    // returned as null, so a caller that uses the result directly would then crash.
    template <typename T = QWidget> T* control(const char* name) const
    {
        auto* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Controls sit inside pages, tabs and groups, while the expected places count from the
    // window's corner; mapTo() converts between the two.
    QRect inWindow(const char* name) const
    {
        const QWidget* w = control(name);
        return w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
    }

    // qWaitFor() keeps processing events, so the run, the answering timer and the window's own
    // updates go on during the wait. It gives up after 20 seconds.
    bool waitForTheEnd()
    {
        return QTest::qWaitFor([this] { return window->PBFermer->isEnabled(); }, 20000);
    }

    QStringList log() const
    {
        QStringList lines;
        for (int i = 0; i < window->LBErreurs->count(); ++i)
            lines << window->LBErreurs->item(i)->text();
        return lines;
    }

    // Derived fixtures overwrite this in their constructor, and SetUp() then prepares the profile
    // with the new name.
    QString profile = QStringLiteral("Films");
    // Empty unless a derived fixture fills it; the window then opens with the selection option
    // disabled.
    QList<qint64> selection;
    cvxDatabase db;
    QString file;
    QWidget parent;
    // Becomes null by itself when the window is deleted, which is what the tests on closing wait
    // for.
    QPointer<WExporter> window;
};

class ExportWindowWithSelection : public ExportWindow
{
protected:
    // The three IDs are out of order on purpose of the checks: two small ones and one with six
    // digits.
    ExportWindowWithSelection() { selection = {9, 7, 123456}; }
};

// The form as written out by hand from its tables: name, kind, place in the window, caption.
struct FormControl
{
    const char* name;
    // Compared with inherits(), so a class derived from the named one passes as well.
    const char* kind;
    QRect rect;
    // A null caption is not checked, while an empty one requires the control to show no text.
    const char* caption;
};

// Rows may share a place because the controls are on different pages or tabs: the "Movies" boxes
// of the XML and CSV tabs both sit at 42, 99.
const FormControl kForm[] = {
    {"PagePanel1", "QStackedWidget", {0, 46, 650, 397}, nullptr},
    {"PBExporter", "QPushButton", {530, 403, 100, 20}, "Export"},
    {"PBAnnuler", "QPushButton", {418, 403, 100, 20}, "Cancel"},
    {"PBFermer", "QPushButton", {550, 403, 80, 20}, "Close"},
    {"PBArreter", "QPushButton", {459, 403, 80, 20}, "Stop"},
    {"GroupBox1", "QGroupBox", {20, 52, 610, 86}, "Processing movie"},
    {"STTitreFilm", "QLabel", {83, 93, 407, 20}, ""},
    {"Canvas1", "cvxCanvas", {32, 77, 40, 50}, nullptr},
    {"ProgressBar1", "QProgressBar", {502, 87, 115, 20}, nullptr},
    {"STCompteur", "QLabel", {502, 109, 115, 20}, "0/0"},
    {"GroupBox3", "QGroupBox", {20, 141, 610, 250}, "Messages"},
    {"LBErreurs", "cvxLBTrace", {32, 168, 585, 204}, nullptr},
    {"STErreurs", "QLabel", {32, 371, 283, 20}, "0 ligne(s)"},
    {"TabPanel1", "QTabWidget", {20, 50, 610, 251}, nullptr},
    {"CBExporterFilms", "QCheckBox", {42, 99, 82, 20}, "Movies"},
    {"EFNomFichierFilms", "cvxTextField", {130, 96, 229, 22}, "Cinovaxel_Movies.XML"},
    {"CBExporterEmprunts", "QCheckBox", {42, 130, 82, 20}, "Lent"},
    {"EFNomFichierEmprunts", "cvxTextField", {130, 129, 229, 22}, "Cinovaxel_Lent.XML"},
    {"CBExporterAffiches", "QCheckBox", {42, 162, 82, 20}, "Posters"},
    {"EFSousDossierAffiches", "cvxTextField", {130, 160, 229, 22}, "Posters"},
    {"CBRedimensionnerAffiches", "QCheckBox", {371, 162, 116, 20}, "Maximum size"},
    {"EFAfficheLargeurMax", "cvxTextField", {491, 161, 40, 22}, ""},
    {"EFAfficheHauteurMax", "cvxTextField", {560, 161, 40, 22}, ""},
    {"STCroix", "QLabel", {542, 162, 10, 20}, "x"},
    {"CBInclureNomFilm", "QCheckBox", {371, 131, 105, 20}, "Include title"},
    {"CBExporterFilmsCSV", "QCheckBox", {42, 99, 82, 20}, "Movies"},
    {"EFNomFichierFilmsCSV", "cvxTextField", {130, 97, 229, 22}, "Cinovaxel_Movies.CSV"},
    {"CBExporterEmpruntsCSV", "QCheckBox", {42, 130, 82, 20}, "Lent"},
    {"EFNomFichierEmpruntsCSV", "cvxTextField", {130, 130, 229, 22}, "Cinovaxel_Lent.CSV"},
    {"CBExporterAffichesCSV", "QCheckBox", {42, 162, 82, 20}, "Posters"},
    {"EFSousDossierAffichesCSV", "cvxTextField", {130, 161, 229, 22}, "Posters"},
    {"CBRedimensionnerAffichesCSV", "QCheckBox", {371, 162, 116, 20}, "Maximum size"},
    {"EFAfficheLargeurMaxCSV", "cvxTextField", {491, 161, 40, 22}, ""},
    {"EFAfficheHauteurMaxCSV", "cvxTextField", {560, 161, 40, 22}, ""},
    {"STCroixCSV", "QLabel", {542, 162, 10, 20}, "x"},
    {"CBInclureNomFilmCSV", "QCheckBox", {371, 131, 105, 20}, "Include title"},
    {"PMSeparateurCSV", "QComboBox", {130, 256, 145, 20}, "Comma"},
    {"StaticText10", "QLabel", {42, 256, 81, 20}, "Separator"},
    {"PMEncodageCSV", "QComboBox", {130, 224, 145, 20}, "UTF8"},
    {"STEncodageCSV", "QLabel", {42, 224, 82, 20}, "Encoding"},
    {"CBLibellesCSV", "QCheckBox", {359, 224, 255, 20}, "Labels on first line"},
    {"Separator1", "QFrame", {36, 199, 578, 7}, nullptr},
    {"CBXBMCCreerFichierISO", "QCheckBox", {83, 261, 413, 20}, "Create empty file (.iso)"},
    {"CBXBMCUtiliserLien", "QCheckBox", {42, 151, 413, 20}, "Use in priority folder from field 'link to media'"},
    {"CBXBMCSousDossier", "QCheckBox", {83, 234, 413, 20}, "Create a folder for each movie in export folder"},
    {"CBXBMCInclureAffiches", "QCheckBox", {42, 101, 413, 20}, "Include posters"},
    {"CBXBMCInclureTagsCommentaires", "QCheckBox", {42, 126, 413, 20}, "Include metadatas from comments"},
    {"StaticText1", "QLabel", {42, 207, 566, 20}, "If media link is not available or if the option is not selected"},
    {"CBXBMCTitreVO", "QCheckBox", {42, 175, 413, 20}, "Name export file with original title, if exists"},
    {"PBSauvegarde", "QPushButton", {20, 403, 206, 20}, "Full Backup"},
    {"GroupBox9", "QGroupBox", {20, 305, 610, 85}, "Selection"},
    {"RBExporterSelection", "QRadioButton", {42, 357, 425, 20}, "Export selection"},
    {"RBExporterResultatRecherche", "QRadioButton", {42, 330, 244, 20}, "Export search results"},
    {"PBRecherche", "cvxSearchButton", {324, 330, 224, 20}, nullptr},
    {"DownArrowLibrairie", "cvxDownArrow", {535, 342, 8, 4}, nullptr},
    {"cvxTopTitle1", "cvxTopTitle", {0, 0, 650, 45}, nullptr},
};

// Gives the visible text of the kinds of control that have one in the table, and an empty text for
// any other. A row for another kind therefore needs a null caption, since an empty one would pass
// without proving anything.
QString caption(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

} // namespace

TEST_F(ExportWindow, FormMatchesItsTables)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(window->size(), QSize(650, 443));
    // Equal minimum and maximum sizes mean that the user can't resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    QStringList names;
    for (const FormControl& c : kForm) {
        SCOPED_TRACE(c.name);
        QWidget* w = control(c.name);
        // Stops before the checks below dereference a control that was not found.
        ASSERT_TRUE(w);
        names << QLatin1String(c.name);
        EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
        EXPECT_EQ(inWindow(c.name), c.rect);
        if (c.caption) {
            EXPECT_EQ(caption(w), QString::fromUtf8(c.caption));
        }
    }
    EXPECT_EQ(window->TabPanel1->count(), 3);
    EXPECT_EQ(window->TabPanel1->tabText(0) + u',' + window->TabPanel1->tabText(1) + u',' +
                  window->TabPanel1->tabText(2),
              QStringLiteral("XML,CSV,Media Center"));
    EXPECT_EQ(window->PMEncodageCSV->count(), 4);
    EXPECT_EQ(window->PMSeparateurCSV->itemText(1), QStringLiteral("Semi-colon"));
    // The timer is set to 10 ms but must not run before an export is started.
    EXPECT_EQ(window->TimerExport->interval(), 10);
    EXPECT_FALSE(window->TimerExport->isActive());

    // Initial states.
    EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
    // No kind is ticked yet, so there is nothing to export.
    EXPECT_FALSE(window->PBExporter->isEnabled());
    EXPECT_TRUE(window->PBExporter->isDefault());
    EXPECT_FALSE(window->PBFermer->isEnabled());
    // The progress page is not the current one, so isVisible() would be false in any case;
    // isVisibleTo() asks whether the bar would show along with its group.
    EXPECT_FALSE(window->ProgressBar1->isVisibleTo(window->GroupBox1));
    EXPECT_TRUE(window->RBExporterResultatRecherche->isChecked());
    // This fixture selects no film, which leaves the search results as the one usable scope.
    EXPECT_FALSE(window->RBExporterSelection->isEnabled());
    EXPECT_TRUE(window->PBRecherche->isEnabled());
    for (const char* n : {"EFNomFichierFilms", "EFNomFichierEmprunts", "EFSousDossierAffiches",
                          "CBRedimensionnerAffiches", "EFAfficheLargeurMax", "STCroix", "CBInclureNomFilm",
                          "EFNomFichierFilmsCSV", "CBInclureNomFilmCSV", "STCroixCSV"})
        EXPECT_FALSE(control(n)->isEnabled()) << n;
    for (const char* n : {"CBLibellesCSV", "CBXBMCUtiliserLien", "CBXBMCSousDossier", "CBXBMCInclureAffiches",
                          "CBXBMCInclureTagsCommentaires"})
        EXPECT_TRUE(control<QCheckBox>(n)->isChecked()) << n;
    for (const char* n : {"CBXBMCCreerFichierISO", "CBXBMCTitreVO", "CBExporterFilms", "CBExporterFilmsCSV"})
        EXPECT_FALSE(control<QCheckBox>(n)->isChecked()) << n;

    // Keyboard order: the options page's controls come in the order of the tables.
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it is about to return to its start; the
    // limit of 200 ends it if it never does.
    for (QWidget* w = window->PBExporter; chain.size() < 200; w = w->nextInFocusChain()) {
        chain << w->objectName();
        if (w->nextInFocusChain() == window->PBExporter)
            break;
    }
    const QStringList order{"PBExporter",
                            "PBAnnuler",
                            "TabPanel1",
                            "CBExporterFilms",
                            "EFNomFichierFilms",
                            "CBExporterEmprunts",
                            "EFNomFichierEmprunts",
                            "CBExporterAffiches",
                            "CBXBMCCreerFichierISO",
                            "CBXBMCUtiliserLien",
                            "PBSauvegarde",
                            "RBExporterSelection",
                            "RBExporterResultatRecherche",
                            "PBRecherche"};
    qsizetype last = -1;
    // Other controls may lie between two listed ones; only the relative order counts. A missing
    // name gives -1, which is never above the last position and so fails too.
    for (const QString& n : order) {
        const qsizetype at = chain.indexOf(n);
        EXPECT_GT(at, last) << n.toStdString();
        last = at;
    }
    // Saves a picture of each of the three tabs; nothing is compared with it.
    for (const QString& tab : {QStringLiteral("XML"), QStringLiteral("CSV"), QStringLiteral("Media")}) {
        window->TabPanel1->setCurrentIndex(tab == u"XML" ? 0 : tab == u"CSV" ? 1 : 2);
        (void)cvxTest::grabToPng(window, QStringLiteral("WExporter-options-") + tab);
    }
}

TEST_F(ExportWindowWithSelection, SelectionCaptionCountsTheSelectedFilms)
{
    open();
    EXPECT_TRUE(window->RBExporterSelection->isEnabled());
    // The count is the size of the fixture's selection, three IDs. The search results stay the
    // default scope even though a selection exists.
    EXPECT_EQ(window->RBExporterSelection->text(), QStringLiteral("Export selection - 3 movie(s)"));
    EXPECT_TRUE(window->RBExporterResultatRecherche->isChecked());
}

// Each step acts as a user does and the window then shows the state written in the row.
TEST_F(ExportWindow, OptionCascadesAndTabChanges)
{
    open();
    using W = WExporter;
    // After a step, only the controls named in its lists are checked; one that is left out may be
    // in either state.
    struct Step
    {
        const char* what;
        std::function<void(W*)> act;
        QStringList enabled;
        QStringList disabled;
        QStringList checked;
        QStringList unchecked;
    };
    // A box's clickable area may end with its caption, short of its full width, so the click goes
    // near the left edge, where the indicator is.
    const auto click = [](QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    };
    // The steps build on one another in a single window, so their order matters: "posters off" can
    // show that the size option is unticked because the step before ticked it. The selection scope
    // is set by code and not clicked, as that button is disabled without selected films and would
    // ignore the mouse.
    const Step steps[] = {
        {"posters only",
         [&](W* w) { click(w->CBExporterAffiches); },
         {"PBExporter", "EFSousDossierAffiches", "CBRedimensionnerAffiches"},
         {"EFAfficheLargeurMax", "STCroix", "EFAfficheHauteurMax", "EFNomFichierFilms"},
         {},
         {"CBRedimensionnerAffiches"}},
        {"maximum size",
         [&](W* w) { click(w->CBRedimensionnerAffiches); },
         {"EFAfficheLargeurMax", "STCroix", "EFAfficheHauteurMax"},
         {},
         {"CBRedimensionnerAffiches"},
         {}},
        {"posters off",
         [&](W* w) { click(w->CBExporterAffiches); },
         {},
         {"PBExporter", "EFSousDossierAffiches", "CBRedimensionnerAffiches", "EFAfficheLargeurMax", "STCroix",
          "EFAfficheHauteurMax"},
         {},
         {"CBRedimensionnerAffiches"}},
        {"loans with title",
         [&](W* w) {
             // The loans box goes first because it enables the title box; a click on a disabled
             // box does nothing.
             click(w->CBExporterEmprunts);
             click(w->CBInclureNomFilm);
         },
         {"PBExporter", "EFNomFichierEmprunts", "CBInclureNomFilm"},
         {},
         {"CBInclureNomFilm"},
         {}},
        {"loans off",
         [&](W* w) { click(w->CBExporterEmprunts); },
         {},
         {"PBExporter", "CBInclureNomFilm"},
         {},
         {"CBInclureNomFilm"}},
        {"loans again",
         [&](W* w) { click(w->CBExporterEmprunts); },
         {"CBInclureNomFilm"},
         {},
         {},
         {"CBInclureNomFilm"}},
        {"films too, then the CSV tab",
         [&](W* w) {
             click(w->CBExporterFilms);
             // The settings changed from here on differ from their starting values, so the tab
             // change at the end of the step shows which ones it resets.
             w->PMEncodageCSV->setCurrentIndex(3);
             w->PMSeparateurCSV->setCurrentIndex(1);
             w->CBLibellesCSV->setChecked(false);
             // Kept by the tab change, unlike the empty-file and poster options next to it, which
             // return to unticked and ticked.
             w->CBXBMCTitreVO->setChecked(true);
             w->CBXBMCCreerFichierISO->setChecked(true);
             w->CBXBMCInclureAffiches->setChecked(false);
             w->EFNomFichierFilms->setText(QStringLiteral("mine.XML"));
             // Has to come last: it is the action under test, and it also unticks the kinds chosen
             // on the XML tab.
             w->TabPanel1->setCurrentIndex(1);
         },
         {},
         {"PBExporter", "EFNomFichierFilms", "EFNomFichierEmprunts", "CBInclureNomFilm"},
         {"CBLibellesCSV", "CBXBMCTitreVO", "CBXBMCInclureAffiches"},
         {"CBExporterFilms", "CBExporterEmprunts", "CBXBMCCreerFichierISO"}},
        {"CSV loans",
         [&](W* w) { click(w->CBExporterEmpruntsCSV); },
         {"PBExporter", "EFNomFichierEmpruntsCSV", "CBInclureNomFilmCSV"},
         {"EFNomFichierFilmsCSV"},
         {},
         {}},
        {"media center",
         [&](W* w) { w->TabPanel1->setCurrentIndex(2); },
         {"PBExporter"},
         {"EFNomFichierEmpruntsCSV", "CBInclureNomFilmCSV"},
         {},
         {"CBExporterEmpruntsCSV"}},
        {"back to XML", [&](W* w) { w->TabPanel1->setCurrentIndex(0); }, {}, {"PBExporter"}, {}, {}},
        {"scope: selection", [&](W* w) { w->RBExporterSelection->setChecked(true); }, {}, {"PBRecherche"}, {}, {}},
        {"scope: search", [&](W* w) { click(w->RBExporterResultatRecherche); }, {"PBRecherche"}, {}, {}, {}},
    };
    // SCOPED_TRACE puts the step's name into each failure, which would otherwise show no more than
    // a control's name.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(window);
        for (const QString& n : s.enabled)
            EXPECT_TRUE(control(n.toUtf8().constData())->isEnabled()) << n.toStdString();
        for (const QString& n : s.disabled)
            EXPECT_FALSE(control(n.toUtf8().constData())->isEnabled()) << n.toStdString();
        for (const QString& n : s.checked)
            EXPECT_TRUE(control<QAbstractButton>(n.toUtf8().constData())->isChecked()) << n.toStdString();
        for (const QString& n : s.unchecked)
            EXPECT_FALSE(control<QAbstractButton>(n.toUtf8().constData())->isChecked()) << n.toStdString();
    }
    // What a tab change resets and what it keeps.
    EXPECT_EQ(window->PMEncodageCSV->currentText(), QStringLiteral("UTF8"));
    // Encoding and separator fall back to their first choices, while the file name typed by the
    // user survives.
    EXPECT_EQ(window->PMSeparateurCSV->currentIndex(), 0);
    EXPECT_EQ(window->EFNomFichierFilms->text(), QStringLiteral("mine.XML"));
    // The steps end on the XML tab, where the full backup is offered; it is hidden again on the
    // CSV tab.
    EXPECT_TRUE(window->PBSauvegarde->isVisible());
    window->TabPanel1->setCurrentIndex(1);
    EXPECT_FALSE(window->PBSauvegarde->isVisible());
}

// The Export button refuses a bad name with its message, the field focused with its text selected,
// before any folder is asked for.
TEST_F(ExportWindow, ExportButtonChecksTheNamesOfTheTickedKinds)
{
    // The names are checked in the order films, loans, posters, and the first bad one ends the
    // check: in the first row "-" is refused and the empty loans name is not mentioned. A kind
    // that is not ticked is skipped, so "a/b" passes for loans in the fifth row. A name of blanks
    // passes as well, and the media center tab asks for no name.
    const struct
    {
        int tab;
        const char* films;
        const char* loans;
        const char* posters;
        bool loansTicked;
        const char* message; // empty: the names pass and the folder dialog comes
        const char* field;
    } cases[] = {
        {0, "-", "", "Posters", true, "Filemame ‘-’ is incorrect", "EFNomFichierFilms"},
        {0, "a:b", "x", "Posters", true, "Filemame ‘a:b’ is incorrect", "EFNomFichierFilms"},
        {0, "", "", "Posters", true, "File name is required", "EFNomFichierFilms"},
        {0, "ok.XML", "", "Posters", true, "File name is required", "EFNomFichierEmprunts"},
        {0, "ok.XML", "a/b", "Posters", false, "", nullptr},
        {0, "ok.XML", "l.XML", "", true, "Poster folder name is required", "EFSousDossierAffiches"},
        {0, "ok.XML", "l.XML", "x/y", true, "Filemame ‘x/y’ is incorrect", "EFSousDossierAffiches"},
        {0, "   ", "l.XML", "P", true, "", nullptr},
        {1, "a*b", "l.CSV", "P", true, "Filemame ‘a*b’ is incorrect", "EFNomFichierFilmsCSV"},
        {2, "", "", "", true, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        open();
        // The tab is chosen before the boxes are ticked, since a change of tab unticks them.
        window->TabPanel1->setCurrentIndex(c.tab);
        const bool csv = c.tab == 1;
        if (c.tab != 2) {
            (csv ? window->CBExporterFilmsCSV : window->CBExporterFilms)->setChecked(true);
            (csv ? window->CBExporterEmpruntsCSV : window->CBExporterEmprunts)->setChecked(c.loansTicked);
            (csv ? window->CBExporterAffichesCSV : window->CBExporterAffiches)->setChecked(true);
        }
        (csv ? window->EFNomFichierFilmsCSV : window->EFNomFichierFilms)->setText(QString::fromUtf8(c.films));
        (csv ? window->EFNomFichierEmpruntsCSV : window->EFNomFichierEmprunts)->setText(QString::fromUtf8(c.loans));
        (csv ? window->EFSousDossierAffichesCSV : window->EFSousDossierAffiches)->setText(QString::fromUtf8(c.posters));
        Answers answers; // the folder dialog is cancelled
        // The click returns once the message box or the folder dialog has been answered.
        answering(answers, [&] { QTest::mouseClick(window->PBExporter, Qt::LeftButton); });
        // Tests the first character: an empty message means that the names are accepted.
        if (*c.message) {
            EXPECT_EQ(answers.boxes, QStringList{QString::fromUtf8(c.message)});
            // No dialog may have come up, so the names are checked before a folder is asked for.
            EXPECT_EQ(answers.dialogs, 0);
            auto* field = control<QLineEdit>(c.field);
            // The window's own focus widget is used, which holds even when the window is not the
            // active one on the desktop.
            EXPECT_EQ(window->focusWidget(), field);
            EXPECT_EQ(field->selectedText(), field->text());
        } else {
            EXPECT_TRUE(answers.boxes.isEmpty()) << answers.boxes.join(u'|').toStdString();
            EXPECT_EQ(answers.dialogs, 1);
        }
        // A cancelled dialog leaves the options page as it was.
        EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
        EXPECT_EQ(window->LBErreurs->count(), 0);
        window->close();
        // Lets the event loop handle what closing left pending before the next case opens its
        // window.
        QTest::qWait(1);
    }
}

// Escape, as the keyboard sends it to the focused control, and Cancel both close the options page.
TEST_F(ExportWindow, EscapeAndCancelCloseTheWindow)
{
    // The key goes to the focused control, as from a real keyboard, so the control must let Escape
    // through to the window; the window itself is the target when nothing has the focus.
    const std::function<void(WExporter*)> ways[] = {
        [](WExporter* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape); },
        [](WExporter* w) { QTest::mouseClick(w->PBAnnuler, Qt::LeftButton); },
    };
    for (const auto& way : ways) {
        open();
        ASSERT_TRUE(window->isVisible());
        way(window);
        // The window deletes itself after closing, so the pointer turning null is the proof, not
        // just a hidden window.
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }, 5000));
    }
}

// After a run, Close ends the window.
TEST_F(ExportWindowWithSelection, CloseEndsTheWindowAfterARun)
{
    open();
    window->RBExporterSelection->setChecked(true);
    window->CBExporterFilms->setChecked(true);
    const QString out = cvxTest::tempPath(QStringLiteral("closed/"));
    QDir().mkpath(out);
    Answers answers{out, {}, 0};
    // The wait is inside the call, so a message box that comes up during the run is answered too
    // and can't block it.
    answering(answers, [&] {
        QTest::mouseClick(window->PBExporter, Qt::LeftButton);
        EXPECT_TRUE(waitForTheEnd());
    });
    // The end of a run must not close the window by itself; the log stays readable until Close is
    // clicked.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(window->PBFermer, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }, 5000));
}

// From the list's context menu: the selection as XML files and posters, through the dialogs.
TEST_F(ExportWindowWithSelection, ExportOfTheSelectionFromTheMainList)
{
    // Uses the shared instance and ExporterSelection() in place of open(), so the options checked
    // next are the ones this entry prepares without a click.
    window = WExporter::instance();
    window->ExporterSelection(&parent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->RBExporterSelection->isChecked());
    EXPECT_FALSE(window->PBRecherche->isEnabled());
    EXPECT_TRUE(window->PBExporter->isEnabled());
    EXPECT_TRUE(window->EFSousDossierAffiches->isEnabled());
    EXPECT_FALSE(window->CBInclureNomFilm->isChecked());
    const QString out = cvxTest::tempPath(QStringLiteral("chosen/"));
    QDir().mkpath(out);
    Answers answers{out, {}, 0};
    answering(answers, [&] {
        QTest::mouseClick(window->PBExporter, Qt::LeftButton);
        EXPECT_TRUE(waitForTheEnd());
    });
    EXPECT_TRUE(window->PBFermer->isDefault());
    EXPECT_FALSE(window->PBArreter->isEnabled());
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    // The counter's text is emptied at the end of the run, not left at its last count.
    EXPECT_EQ(window->STCompteur->text(), QString());
    // The three selected films have two loans and two posters between them; the log lines below
    // must give the same numbers.
    EXPECT_EQ(window->compteur_film, 3);
    EXPECT_EQ(window->compteur_emprunt, 2);
    EXPECT_EQ(window->compteur_affiche, 2);
    const QStringList lines = log();
    // The start, three counts and the end make five lines. A wrong count ends the test before the
    // lines are read by position.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.first().endsWith(QLatin1String(" : --- Start of export ---")));
    EXPECT_EQ(lines.mid(1, 3), (QStringList{QStringLiteral("3 movie(s) exported"), QStringLiteral("2 lent(s) exported"),
                                            QStringLiteral("2 poster(s) exported")}));
    EXPECT_EQ(window->STErreurs->text(), QStringLiteral("5 line(s)"));
    int exit = -1;
    // The script receives the database, both XML files and the selected IDs in order; its exit
    // code is the verdict, and its output is shown on a failure.
    const QString report =
        python(CVX_FIXTURE("check_xml.py"),
               {file, out + QLatin1String("Cinovaxel_Movies.XML"), out + QLatin1String("Cinovaxel_Lent.XML"),
                QStringLiteral("0"), QStringLiteral("9,7,123456")},
               &exit);
    EXPECT_EQ(exit, 0) << report.toStdString();
    // A poster file carries the film's ID padded to five digits, so film 7 gives 00007.
    EXPECT_TRUE(QFileInfo::exists(out + QLatin1String("Posters/Cinovaxel_00007.JPG")));
}

class ExportWindowProfile : public ExportWindow, public ::testing::WithParamInterface<const char*>
{
protected:
    // GoogleTest sets the parameter before it builds the fixture, so it can be read here, in time
    // for SetUp().
    ExportWindowProfile() { profile = QString::fromUtf8(GetParam()); }
};

// The full backup: every film, named after the profile, into a folder dated by the clock.
TEST_P(ExportWindowProfile, FullBackupIntoADatedFolder)
{
    open();
    // Characters that can't be in a file name become underscores: the profile "a/b:c" gives the
    // prefix "a_b_c".
    const QString prefix = QString::fromUtf8(GetParam()).replace(u'/', u'_').replace(u':', u'_');
    const QString parentFolder = cvxTest::tempPath(QStringLiteral("backups/"));
    QDir().mkpath(parentFolder);
    // A cancelled folder dialog leaves the names and the options page.
    Answers cancelled;
    // A default Answers has no folder and therefore cancels the dialog.
    answering(cancelled, [&] { QTest::mouseClick(window->PBSauvegarde, Qt::LeftButton); });
    EXPECT_EQ(cancelled.dialogs, 1);
    EXPECT_FALSE(window->bSauvegarde);
    EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
    // The names are filled in before the folder is asked for, so they stay even after a cancel.
    EXPECT_EQ(window->EFNomFichierFilms->text(), prefix + QLatin1String("_Cinovaxel_Movies.XML"));
    EXPECT_EQ(window->EFNomFichierEmprunts->text(), prefix + QLatin1String("_Cinovaxel_Lent.XML"));
    EXPECT_EQ(window->EFSousDossierAffiches->text(), prefix + QLatin1String("_Posters"));
    // Without a default profile there is no database to back up: the names are all there is.
    if (prefix.isEmpty())
        return;

    Answers answers{parentFolder, {}, 0};
    answering(answers, [&] {
        QTest::mouseClick(window->PBSauvegarde, Qt::LeftButton);
        EXPECT_TRUE(waitForTheEnd());
    });
    // The digits are the fixed clock of open(): 5 March 2026, 07:08:09.
    const QString folder = parentFolder + QLatin1String("Cinovaxel_backup_20260305070809/");
    // Hidden entries are listed as well, so a temporary file left behind would make the comparison
    // fail.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{prefix + QLatin1String("_Cinovaxel_Lent.XML"),
                           prefix + QLatin1String("_Cinovaxel_Movies.XML"), prefix + QLatin1String("_Posters")}));
    EXPECT_EQ(QDir(folder + prefix + QLatin1String("_Posters")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    const QStringList lines = log();
    // A backup logs one line more than an ordinary export: the folder comes before the start line.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.at(0), QLatin1String("Backup in the folder ") + QDir::toNativeSeparators(QDir::cleanPath(folder)));
    EXPECT_TRUE(lines.at(1).endsWith(QLatin1String(" : --- Start of export ---")));
    // The fixture selects nothing, yet all five films of the database are written: a backup does
    // not follow the scope options.
    EXPECT_EQ(lines.mid(2, 3), (QStringList{QStringLiteral("5 movie(s) exported"), QStringLiteral("3 lent(s) exported"),
                                            QStringLiteral("2 poster(s) exported")}));
    EXPECT_TRUE(lines.at(5).endsWith(QLatin1String(" : --- End of export  ---")));
    // Kinds: the folder and counters plain, the milestones blue.
    EXPECT_EQ(window->LBErreurs->item(1)->data(cvxLBTrace::kKindRole).toLongLong(), 1);
    EXPECT_EQ(window->LBErreurs->item(2)->data(cvxLBTrace::kKindRole).toLongLong(), 0);
    (void)cvxTest::grabToPng(window, QStringLiteral("WExporter-progress-backup"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ExportWindowProfile, ::testing::Values("a/b:c", ""));

// Stop, or the window's close box as a window manager sends it, during a long run.
TEST_F(ExportWindowWithSelection, StopDuringALongRunFinishesTheFilmsDone)
{
    // The same film 100,000 times makes the run long enough to be stopped without a large
    // database.
    db.selectedID = QList<qint64>(100000, 9);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Stop");
        // Null on the first pass, where delete does nothing; on the second it removes the window
        // of the first.
        delete window;
        open();
        window->TabPanel1->setCurrentIndex(1);
        window->CBExporterFilmsCSV->setChecked(true);
        window->RBExporterSelection->setChecked(true);
        // Each way of stopping writes to its own folder, so the second file can't be confused with
        // the first.
        const QString out = cvxTest::tempPath(closeBox ? QStringLiteral("closed/") : QStringLiteral("stopped/"));
        QDir().mkpath(out);
        Answers answers{out, {}, 0};
        answering(answers, [&] {
            QTest::mouseClick(window->PBExporter, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([this] { return window->STCompteur->text().contains(u'/'); }, 10000));
            // During a run the window refuses to close, so close() returns false, and the request
            // counts as a stop.
            if (closeBox)
                EXPECT_FALSE(window->close());
            else
                QTest::mouseClick(window->PBArreter, Qt::LeftButton);
            EXPECT_TRUE(waitForTheEnd());
        });
        EXPECT_TRUE(window->isVisible());
        const QStringList lines = log();
        // The canceled line is looked up from the end, at index size - 5; with six lines that is
        // index 1.
        ASSERT_GE(lines.size(), 6) << lines.join(u'\n').toStdString();
        // The films handled when the run stopped, every one written, of those asked for.
        EXPECT_TRUE(lines.at(lines.size() - 5)
                        .endsWith(QStringLiteral(" : Export canceled (%1/100000)").arg(window->compteur_film)))
            << lines.at(lines.size() - 5).toStdString();
        // If the counter reached the full number, the run would have ended before the stop and
        // shown nothing.
        EXPECT_LT(window->compteur_film, 100000);
        // The file holds the header and exactly the films counted.
        const QByteArray csv = cvxTest::readFile(out + QLatin1String("Cinovaxel_Movies.CSV"));
        // Each film's row begins with "9" right after a line end, and the header supplies the line
        // end before the first row, so the matches equal the films written.
        EXPECT_EQ(csv.count("\r\n\"9\","), window->compteur_film);
    }
}

class ExportWindowWithPostersLeftOut : public ExportWindow
{
protected:
    // Film 7 is the one that keeps its seeded poster; the test gives the other three posters that
    // can't be written.
    ExportWindowWithPostersLeftOut() { selection = {9, 7, 123456, 8}; }
};

// Posters the writer can't encode (a PNG of 66,000 x 4 and one of 4 x 66,000) and a stored poster
// of no bytes, in the XML and media-center exports run from the window: each costs that poster,
// named in the run's lines, and every film is written. The first ended the run "Unable to save"
// with no films file; the empty one went without a word.
TEST_F(ExportWindowWithPostersLeftOut, APosterThatCantBeWrittenCostsThatPosterAlone)
{
    const QString wide = cvxTest::tempPath(QStringLiteral("wide.png"));
    const QString tall = cvxTest::tempPath(QStringLiteral("tall.png"));
    // One picture breaks the JPEG limit in width and the other in height, while PNG can store
    // both. At four pixels on the short side each takes about 1 MB in memory.
    for (const auto& [path, size] : {std::pair(wide, QSize(66000, 4)), std::pair(tall, QSize(4, 66000))}) {
        QImage picture(size, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before it is saved.
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(path, "PNG"));
    }
    int exit = -1;
    // Film 123456 loses its seeded poster first, so the oversized one is its only poster.
    // readfile() is a function of the sqlite3 shell and loads the PNG's bytes; X'' stores a poster
    // of zero bytes.
    cvxTest::sqliteShell(
        file,
        QStringLiteral("DELETE FROM affiches WHERE IDFilm = 123456; INSERT INTO affiches (IDFilm, Taille, "
                       "Affiche) VALUES (9, 1, readfile('%1')), (123456, 1, readfile('%2')), (8, 1, X'');")
            .arg(wide, tall),
        &exit);
    ASSERT_EQ(exit, 0);
    const struct
    {
        const char* name;
        int tab;
        // The media center pattern has no place for the ID, because those files are named after
        // the title inside a folder for each film.
        const char* poster; // the poster file of a film, a regular expression with %1 for its ID
        bool alone;         // each film is read alone, missing from its block
    } cases[] = {
        {"xml", 0, "Posters/Cinovaxel_0*%1\\.JPG", false},
        {"media center", 2, "[^/]*/[^/]*\\.tbn", false},
        {"xml, films read alone", 0, "Posters/Cinovaxel_0*%1\\.JPG", true},
    };
    // The cases share one database, and the last one rebuilds its films table for good, so it has
    // to stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.alone) {
            // IDs kept as text, as in a table made elsewhere: the block's read by a list of
            // numbers misses them, the read of one ID finds each.
            const QString table =
                cvxTest::sqliteShell(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'films';"))
                    .trimmed();
            // The replacement below needs this exact text; if the table were declared differently,
            // nothing would change and the case would repeat the first one.
            ASSERT_TRUE(table.contains(QLatin1String("ID integer NOT NULL PRIMARY KEY AUTOINCREMENT")))
                << table.toStdString();
            // The old table is renamed, a new one is created from the same statement with a text
            // ID, the rows are copied and the old table is dropped.
            cvxTest::sqliteShell(
                file,
                QStringLiteral("ALTER TABLE films RENAME TO kept; %1; INSERT INTO films SELECT * FROM kept; "
                               "DROP TABLE kept;")
                    .arg(QString(table).replace(QLatin1String("ID integer NOT NULL PRIMARY KEY AUTOINCREMENT"),
                                                QLatin1String("ID text NOT NULL"))),
                &exit);
            ASSERT_EQ(exit, 0);
            // Confirms the premise: the list of numbers finds none of the four text IDs, so the
            // films have to be read one at a time.
            ASSERT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE ID IN "
                                                                "(SELECT value FROM json_each('[9,7,123456,8]'));"))
                          .trimmed(),
                      QStringLiteral("0"));
        }
        open();
        window->TabPanel1->setCurrentIndex(c.tab);
        if (c.tab == 0)
            for (QCheckBox* b : {window->CBExporterFilms, window->CBExporterAffiches})
                b->setChecked(true);
        window->RBExporterSelection->setChecked(true);
        // Tab and flag go into the name, giving left-out-00, left-out-20 and left-out-01, so the
        // file counts below never include another case's files.
        const QString out = cvxTest::tempPath(QStringLiteral("left-out-%1%2/").arg(c.tab).arg(c.alone));
        QDir().mkpath(out);
        Answers answers{out, {}, 0};
        answering(answers, [&] {
            QTest::mouseClick(window->PBExporter, Qt::LeftButton);
            EXPECT_TRUE(waitForTheEnd());
        });
        const QStringList lines = log();
        const std::string shown = lines.join(u'\n').toStdString();
        // A poster that is left out must be reported in the log alone, without a box that
        // interrupts the run.
        EXPECT_EQ(answers.boxes, QStringList()) << shown;
        EXPECT_EQ(window->compteur_film, 4) << shown;
        // Four films are written with one poster, that of film 7.
        EXPECT_EQ(window->compteur_affiche, 1) << shown;
        const QString poster = QString::fromLatin1(c.poster);
        for (const auto& [why, id] : {std::pair(" \\(66000 x 4\\): JPEG holds no side over 65,500 pixels", 9),
                                      std::pair(" \\(4 x 66000\\): JPEG holds no side over 65,500 pixels", 123456),
                                      std::pair(": The file is empty", 8)}) {
            // The folder is escaped because a path may hold characters with a meaning in a
            // pattern. For film 9 the XML pattern becomes Cinovaxel_0*9, which matches 00009, and
            // for 123456 it matches no zeros. The closing $ makes the reason the end of the line.
            const QRegularExpression named(QStringLiteral(" : Poster ") + QRegularExpression::escape(out) +
                                           poster.arg(id) + QLatin1String(why) + u'$');
            EXPECT_EQ(lines.filter(named).size(), 1) << named.pattern().toStdString() << '\n' << shown;
        }
        if (c.tab == 0) {
            const QString films = out + QLatin1String("Cinovaxel_Movies.XML");
            EXPECT_TRUE(wellFormed(films));
            EXPECT_EQ(xmlPath(films, QStringLiteral("count(//Film)")), QStringLiteral("4"));
            // Exactly one file: a poster that failed must not leave an empty or partial one
            // behind.
            EXPECT_EQ(QDir(out + QLatin1String("Posters")).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("Cinovaxel_00007.JPG")});
        }
        QStringList nfos, tbns;
        // The search goes into subfolders, since the media center export gives each film its own.
        QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString found = it.next();
            if (found.endsWith(QLatin1String(".nfo")))
                nfos << found;
            if (found.endsWith(QLatin1String(".tbn")) || found.endsWith(QLatin1String(".JPG")))
                tbns << found;
        }
        // The media center export writes one .nfo for each of the four films; the XML export
        // writes none.
        EXPECT_EQ(nfos.size(), c.tab == 2 ? 4 : 0) << nfos.join(u' ').toStdString();
        for (const QString& nfo : nfos)
            EXPECT_TRUE(wellFormed(nfo)) << nfo.toStdString();
        // One picture in either export, and first() below depends on it.
        ASSERT_EQ(tbns.size(), 1);
        // The -b option prints the type without the file's name, so the answer starts with the
        // type. It is read from the content, which matters for .tbn, whose ending does not name a
        // picture format.
        EXPECT_TRUE(cvxTest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), tbns.first()})
                        .startsWith("JPEG image data"));
        window->close();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull() || !window->isVisible(); }, 5000));
        // Does nothing if closing has already deleted the window; otherwise it removes the hidden
        // one before the next case.
        delete window;
    }
}

// A poster left out whose file is named after a title holding a line break and a mark that turns
// the text: the log exported as text has one line for it, the marks written out. The line break
// made a second "Poster …" line of the name's end.
TEST_F(ExportWindowWithPostersLeftOut, ANameLeftOutStaysOneLineInTheTextLog)
{
    int exit = -1;
    // char(10) is a line feed and char(8238) is U+202E, the right-to-left override. The empty
    // poster makes the run log a line that contains the name built from this title.
    cvxTest::sqliteShell(
        file,
        QStringLiteral("UPDATE films SET TitreVF = 'Two' || char(10) || 'Poster Forged: no' || char(8238) "
                       "|| 'turned' WHERE ID = 8; INSERT INTO affiches (IDFilm, Taille, Affiche) "
                       "VALUES (8, 1, X'');"),
        &exit);
    ASSERT_EQ(exit, 0);
    open();
    // The media center tab is used because its files are named after the title; the XML export
    // names posters by ID.
    window->TabPanel1->setCurrentIndex(2);
    window->RBExporterSelection->setChecked(true);
    const QString out = cvxTest::tempPath(QStringLiteral("log/"));
    QDir().mkpath(out);
    Answers answers{out, {}, 0};
    answering(answers, [&] {
        QTest::mouseClick(window->PBExporter, Qt::LeftButton);
        EXPECT_TRUE(waitForTheEnd());
    });
    const QString txt = cvxTest::tempPath(QStringLiteral("log.txt"));
    ASSERT_TRUE(window->LBErreurs->DumpTo(cvxLogExport::Format::TXT, txt, QStringLiteral("Log")));
    // The text log ends its lines with CR LF, so the file is split there.
    const QStringList lines = QString::fromUtf8(cvxTest::readFile(txt)).split(QStringLiteral("\r\n"));
    const std::string shown = lines.join(u'\n').toStdString();
    const QStringList named = lines.filter(QStringLiteral("Poster "));
    // The title itself contains "Poster ", so a name broken over two lines could match twice.
    ASSERT_EQ(named.size(), 1) << shown;
    EXPECT_TRUE(named.first().contains(QStringLiteral("Two\\nPoster Forged_ no\\u202Eturned"))) << shown;
    EXPECT_TRUE(named.first().endsWith(QStringLiteral(".tbn: The file is empty"))) << shown;
}
