/*
 * Drives the import window the way a user does and checks what it shows and stores. A test writes
 * source files to a temporary path, picks a tab, queues answers for the file dialogs, clicks, and
 * polls until the background process has ended. It then reads the labels, the review table and the
 * message lines, and after an import it queries the SQLite database itself. Two orders matter: a
 * dialog's answer is queued before the click that opens it, and the default profile is set up
 * before the window that imports into it is built. The helpers assert too, and a failed assertion
 * leaves only the helper, so callers that must stop with it wrap the call in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "WImporter.h"
#include "cvxStartPreferences.h"

#include "CCProcess.h"
#include "cvxPictureFaults.h"
#include "cvxShownToolTip.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxSettingsTable.h"
#include "cvxWaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

// Answers the next file or folder dialog as a user would: the full path typed into the name
// field, then accepted; typed again on the next tick while the dialog is still open.
void answerDialog(const QString& path)
{
    // Polling is needed because the click that opens a dialog does not return until the dialog
    // closes. The answer has to come from the event loop running meanwhile, so the timer is
    // started first and owns itself until its answer is given.
    auto* timer = new QTimer;
    timer->setInterval(50);
    // Both values change from tick to tick while the lambda's own captures are const copies, hence
    // the shared pointers. The QPointer turns null when the dialog is destroyed, so a late tick
    // does not touch a dead object.
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    auto typed = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, path, answered, typed] {
        if (*typed) {
            // Gone, or closed: this answer is given; another dialog is another answer's.
            if (*answered && (*answered)->isVisible()) {
                // accept() is protected in QFileDialog but public in QDialog. The cast gets past
                // the access check, and the virtual call still runs the file dialog's own version.
                static_cast<QDialog*>(answered->data())->accept();
            } else {
                // The timer is stopped at once but deleted later, because this code runs inside
                // its timeout signal and deleting it here would destroy the lambda being executed.
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // fileNameEdit is the object name of the name field in Qt's own widget dialog. As long as
        // no visible dialog with that field is the active modal widget, the tick does nothing and
        // the next one looks again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!dialog || !dialog->isVisible() || !name)
            return;
        *answered = dialog;
        *typed = true;
        // The dialog is remembered before it is accepted, so later ticks judge this same dialog
        // and cannot type the path into one opened afterwards.
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start();
}

using cvxTest::waitFor;

// Writes twelve films, nine loans and five posters, spread unevenly on purpose: films 1 to 3 have
// both a poster and loans, 4 and 5 a poster only, 6 loans only, and 7 to 12 neither. The totals
// expected in the tests below rest on this spread, so a change here changes them too.
void writeCsvSource(const QString& folder)
{
    QByteArray films;
    for (int id = 1; id <= 12; ++id)
        films += QByteArray::number(id) + ",2024-01-01 10:00:00,Film " + QByteArray::number(id) + "\n";
    ASSERT_TRUE(cvxTest::writeFile(folder + "films.csv", films));
    QByteArray loans;
    int n = 0;
    // Each pair is a film and its number of loans, 3 + 2 + 2 + 2 = 9. Only the first names its
    // type and the others take it over. The loan number n runs on across films: film 1 gets loans
    // 1 to 3, film 2 gets 4 and 5, film 3 gets 6 and 7, film 6 gets 8 and 9. The film's ID is the
    // last field of the line.
    for (const auto& [id, count] : {std::pair{1, 3}, {2, 2}, {3, 2}, {6, 2}})
        for (int i = 0; i < count; ++i)
            loans += QByteArray::number(++n) + ",2024-01-01,Ann,2024-01-02,0000-00-00," + QByteArray::number(id) + "\n";
    ASSERT_TRUE(cvxTest::writeFile(folder + "loans.csv", loans));
    // The folder must exist before the loop, since QImage::save does not create missing
    // directories.
    QDir().mkpath(folder + "posters");
    for (int id = 1; id <= 5; ++id) {
        QImage p(60, 90, QImage::Format_RGB32);
        // The hues run from 60 to 300, so the thumbnails can be told apart in the screenshots. A
        // sixth poster would ask for hue 360, which is outside Qt's range of 0 to 359.
        p.fill(QColor::fromHsv(id * 60, 200, 220));
        // The film's ID is padded to five digits, so film 3 gets Cinovaxel_00003.JPG. That number
        // is what ties a poster to its film.
        ASSERT_TRUE(p.save(folder + QStringLiteral("posters/Cinovaxel_%1.JPG").arg(id, 5, 10, QLatin1Char('0'))));
    }
}

// A new SQLite profile file, the default profile of fresh preferences.
void defaultProfileOn(const QString& db)
{
    // The database file is created first, so that the profile added below points at a file that
    // already has its tables.
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(db);
    ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
    // Preferences are started before the profile is added and made the default, so both settings
    // land in the fresh ones. An empty result is the success case here.
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    profile.insert(QStringLiteral("database/filename"), db);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
    // The default is chosen by name, so this must be the same name the profile was added under.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
}

// The CSV source of writeCsvSource chosen in the window's tab and read, up to its review.
void reviewCsvSource(WImporter& window)
{
    const QString folder = cvxTest::tempPath("source/");
    ASSERT_NO_FATAL_FAILURE(writeCsvSource(folder));
    window.show();
    // The tab is chosen before any file, because changing tabs resets the choices made so far.
    window.TabPanelImport->setCurrentIndex(1);
    // Each answer is queued just before its own click. Two queued together would both look for the
    // next dialog, and either path could end up in it.
    answerDialog(folder + "films.csv");
    window.PBCSVImporterFilms->click();
    answerDialog(folder + "loans.csv");
    window.PBCSVImporterEmprunts->click();
    answerDialog(folder + "posters");
    window.PBCSVImporterAffiches->click();
    window.ProcessContainer()->PBOk()->click();
    // Both conditions are needed: page 1 is the review, and a read that fails ends with the window
    // still on page 0. Such a read therefore shows up here as a wait that runs out.
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.PPImport->currentIndex() == 1; }));
}

} // namespace

// Checks the state of a new window, then that each change of tab sets the matching step, puts the
// chosen file back to "(no selection)" and leaves the start button disabled.
TEST(WImporter, TabsSetTheStepAndResetTheChoices)
{
    WImporter window;
    window.show();
    EXPECT_EQ(window.ImportStep, cvxImport::XMLSource);
    EXPECT_FALSE(window.ProcessStartButtonEnabled());
    EXPECT_EQ(window.STXMLImporterFilms->text(), "(no selection)");
    EXPECT_EQ(window.PMCSVEncodage->currentText(), "UTF8");
    EXPECT_EQ(window.PMListeTitresEncodage->currentText(), "WindowsANSI");
    cvxTest::grabToPng(&window, "WImporter-tab0-XML");

    // Tab 0 comes last because the window opens on it. Selecting the current index again emits no
    // change signal, so as the first case it would test nothing.
    const struct
    {
        int tab;
        cvxImport::ImportSteps step;
        const char* shot;
    } cases[] = {{1, cvxImport::CSVSource, "CSV"},
                 {2, cvxImport::TitleListRead, "TitleList"},
                 {3, cvxImport::ScanDiskSource, "DiskScan"},
                 {4, cvxImport::AMCSource, "AMC"},
                 {0, cvxImport::XMLSource, "XML"}};
    // Set once before the loop and checked after it, so the text has to survive all five tab
    // changes that clear the chosen files.
    window.EFScanDisqueExtension->setText("mkv;avi");
    for (const auto& c : cases) {
        // A choice made on the tab left is forgotten.
        window.STAMCImporterFilms->setText("/somewhere/export.csv");
        // The label was filled directly, without a dialog, so it holds a stale choice whichever
        // tab is being left. The reset must therefore reach the labels of the other tabs as well.
        window.TabPanelImport->setCurrentIndex(c.tab);
        EXPECT_EQ(window.ImportStep, c.step) << c.shot;
        EXPECT_EQ(window.STAMCImporterFilms->text(), "(no selection)") << c.shot;
        EXPECT_FALSE(window.ProcessStartButtonEnabled()) << c.shot;
        cvxTest::grabToPng(&window, QStringLiteral("WImporter-tab%1-%2").arg(c.tab).arg(c.shot));
    }
    EXPECT_EQ(window.EFScanDisqueExtension->text(), "mkv;avi") << "an edited extension list survives";
}

// Follows a CSV source from the file choice to the review and checks that ticking and unticking
// rows keeps the totals of films, loans and posters right.
TEST(WImporter, CsvReadToReviewAndTickArithmetic)
{
    const QString folder = cvxTest::tempPath("source/");
    writeCsvSource(folder);
    WImporter window;
    window.show();
    window.TabPanelImport->setCurrentIndex(1);

    answerDialog(folder + "films.csv");
    window.PBCSVImporterFilms->click();
    // No wait is needed here: click() returns only after the dialog has been accepted, and the
    // label is filled by then.
    EXPECT_EQ(window.STCSVImporterFilms->text(), folder + "films.csv");
    // The films file alone is enough to start. Loans and posters are optional additions to it.
    EXPECT_TRUE(window.ProcessStartButtonEnabled());
    answerDialog(folder + "loans.csv");
    window.PBCSVImporterEmprunts->click();
    answerDialog(folder + "posters");
    window.PBCSVImporterAffiches->click();
    EXPECT_EQ(window.STCSVImporterAffiches->text(), folder + "posters");

    window.ProcessContainer()->PBOk()->click();
    // This waits only for the process to end and leaves the page to the next line, so a read that
    // fails is reported as a wrong page instead of a timeout.
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning(); }));
    ASSERT_EQ(window.PPImport->currentIndex(), 1);
    EXPECT_EQ(window.ImportStep, cvxImport::ReviewReady);
    EXPECT_EQ(window.ProcessContainer()->PBOk()->text(), "Import");
    // Five poster files, 3 + 2 + 2 + 2 loans and twelve films, with every row ticked after the
    // read.
    EXPECT_EQ(window.STStatistiques->text().toStdString(),
              "12 line(s) | Selection : 5 poster(s) - 9 loan(s) - 12 movie(s).");
    // With 39 columns, 38 is the index of the last one, whose heading is checked next.
    EXPECT_EQ(window.LBImport->model()->columnCount(), 39);
    EXPECT_EQ(window.LBImport->model()->headerData(38, Qt::Horizontal).toString(), "MediaChemin");
    // Rows follow the order of the file from 0, so row 3 is film 4. Column 4 holds the title.
    EXPECT_EQ(window.LBImport->model()->index(3, 4).data().toString(), "Film 4");
    EXPECT_EQ(window.LBImport->rowHeight(0), 50);

    // Untick film 5 (a poster, no loan) and film 6 (two loans, no poster).
    auto* model = window.LBImport->model();
    // Column 1 carries the tick. Row 4 is film 5, which takes one poster away (5 to 4) and no
    // loan. Row 5 is film 6, which takes two loans away (9 to 7) and no poster. Together they
    // bring the films from 12 to 10.
    ASSERT_TRUE(model->setData(model->index(4, 1), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(model->index(5, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(window.STStatistiques->text().toStdString(),
              "12 line(s) | Selection : 4 poster(s) - 7 loan(s) - 10 movie(s).");
    // The edit made through the model has to reach the window's own import data, at the same index
    // as the row.
    EXPECT_FALSE(window.ImportData().FilmsImport[5].Importer);
    window.LBImport->selectRow(2);
    cvxTest::grabToPng(&window, "WImporter-review");
    // A click on a heading never reorders the rows.
    window.LBImport->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(model->index(0, 4).data().toString(), "Film 1");
    // Ticking film 6 again brings back its two loans and the film, 7 to 9 and 10 to 11, while the
    // posters stay at 4 because film 5 is still unticked.
    ASSERT_TRUE(model->setData(model->index(5, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(window.STStatistiques->text().toStdString(),
              "12 line(s) | Selection : 4 poster(s) - 9 loan(s) - 11 movie(s).");
}

// A file that vanishes between its choice and its read must end in a reported error, with the
// window back in a state where another source can be chosen.
TEST(WImporter, AnUnreadableCsvIsAFailedRead)
{
    WImporter window;
    window.show();
    window.TabPanelImport->setCurrentIndex(1);
    const QString gone = cvxTest::tempPath("gone.csv");
    // The file has to exist while the dialog is open, or the choice itself could be turned down
    // and the read never reached.
    ASSERT_TRUE(cvxTest::writeFile(gone, "1,x,y\n"));
    answerDialog(gone);
    window.PBCSVImporterFilms->click();
    // Removed after the choice and before the start, so that it is the opening of the file that
    // fails.
    QFile::remove(gone);
    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning(); }));
    EXPECT_EQ(window.PPImport->currentIndex(), 0);
    // The tabs must be usable again after the failure, otherwise the user could not pick another
    // file.
    EXPECT_TRUE(window.TabPanelImport->isEnabled());
    EXPECT_TRUE(window.ImportData().PreProcessError);
    QStringList rows;
    for (int i = 0; i < window.LBMessages->count(); ++i)
        rows << window.LBMessages->item(i)->text();
    // A failed read must not also report a number of films read, and its error must appear as a
    // single line.
    EXPECT_EQ(rows.filter("movie(s) read").size(), 0) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter("Erreur à l'ouverture").size(), 1) << rows.join('\n').toStdString();
}

// A title list is read as soon as it is chosen, without the start button, and read again when the
// encoding changes. The start button then only leads on to the review.
TEST(WImporter, TitleListIsReadOnChoiceAndAgainOnEncoding)
{
    const QString file = cvxTest::tempPath("titles.txt");
    // The byte E9 is é in the Windows encoding this tab starts with. The blank middle line must
    // not become a film, so three lines give two titles.
    ASSERT_TRUE(cvxTest::writeFile(file, "Alien\r\n\r\nBr\xe9sil\r\n"));
    WImporter window;
    window.show();
    window.TabPanelImport->setCurrentIndex(2);
    answerDialog(file);
    window.PBListeTitresImporter->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.LBListeTitres->count() == 2; }));
    EXPECT_EQ(window.LBListeTitres->item(1)->text(), QString::fromUtf8("Brésil"));
    EXPECT_TRUE(window.ProcessStartButtonEnabled());
    // The same byte E9 is È in MacRoman, so the changed letter proves that the file's bytes were
    // decoded anew and not merely redrawn.
    window.PMListeTitresEncodage->setCurrentText("MacRoman");
    // The row may be missing while the list is being refilled, and item() returns null then, so
    // the pointer is tested before its text is read.
    ASSERT_TRUE(waitFor([&] {
        return !window.ProcessRunning() && window.LBListeTitres->item(1) &&
               window.LBListeTitres->item(1)->text() == QString::fromUtf8("BrÈsil");
    }));
    cvxTest::grabToPng(&window, "WImporter-titlelist");
    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.PPImport->currentIndex() == 1; }));
    EXPECT_EQ(window.STStatistiques->text().toStdString(),
              "2 line(s) | Selection : 0 poster(s) - 0 loan(s) - 2 movie(s).");
}

// An imported title is text in the review's tooltip too: markup in it shows as it stands, no
// picture is read from the disk and no text grows.
TEST(WImporter, ReviewToolTipShowsAnImportedTitleAsItStands)
{
    // The picture really exists and can be read. If the tooltip took the title for rich text, the
    // image would load and be seen, so the test cannot pass because of a broken path.
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString picturePath = cvxTest::tempPath("picture.png");
    ASSERT_TRUE(picture.save(picturePath));
    // Single quotes: a title list's line is read as a field of comma-separated values.
    const QString title = QStringLiteral("<b>Big</b> <img src='%1' width=200> <font size=7 color=red>Red</font>")
                              .arg(QUrl::fromLocalFile(picturePath).toString());
    const QString file = cvxTest::tempPath("markup-titles.txt");
    ASSERT_TRUE(cvxTest::writeFile(file, title.toUtf8() + "\r\n"));
    WImporter window;
    window.show();
    window.TabPanelImport->setCurrentIndex(2);
    answerDialog(file);
    window.PBListeTitresImporter->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.LBListeTitres->count() == 1; }));
    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.PPImport->currentIndex() == 1; }));
    QAbstractItemModel* model = window.LBImport->model();
    QModelIndex cell;
    // The column is found by its heading, so the test does not depend on the order of the columns.
    // The loop stops at the first match.
    for (int column = 0; column < model->columnCount() && !cell.isValid(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == QLatin1String("TitreVF"))
            cell = model->index(0, column);
    ASSERT_TRUE(cell.isValid());
    // The cell must hold the title unchanged first. A difference in the tooltip below then comes
    // from the tooltip and not from the read.
    ASSERT_EQ(cell.data().toString(), title);
    // The cell is scrolled into view before its rectangle is taken, since the hover needs a point
    // inside the visible area. visualRect() answers in viewport coordinates, which is why the
    // viewport is the widget passed to toolTipAt().
    window.LBImport->scrollTo(cell);
    const QRect shown = window.LBImport->visualRect(cell);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(cvxTest::toolTipAt(window.LBImport->viewport(), shown.center()), title);
}

// A click on the help icon opens the page shipped as a local file, unless a preference names
// another address. Both cases are checked in the same window.
TEST(WImporter, HelpIconOpensTheCatalogueHelpPage)
{
    // A stand-in for the desktop's opener and for the browser, recording the address they get.
    const QString bin = cvxTest::tempPath("bin/");
    const QString log = cvxTest::tempPath("opened.txt");
    // The script appends its first argument as one line for each call, so the number of lines in
    // the log is the number of openings.
    ASSERT_TRUE(cvxTest::writeFile(bin + "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log.toUtf8() + "'\n"));
    // Without the execute permission the script would be passed over and the desktop's real opener
    // could be started.
    QFile::setPermissions(bin + "xdg-open", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front so that this xdg-open is found first, and the rest of the path
    // stays so that other programs can still be found.
    qputenv("PATH", bin.toUtf8() + ':' + path);
    qputenv("BROWSER", (bin + "xdg-open").toUtf8());
    // The old path is captured by value because the lambda may run after this function's locals
    // are gone.
    cvxTest::atTestEnd([path] {
        qputenv("PATH", path);
        qunsetenv("BROWSER");
    });

    WImporter window;
    window.show();
    window.TabPanelImport->setCurrentIndex(4);
    QTest::mouseClick(window.CAMCHelp, Qt::LeftButton);
    // The opener runs as a process of its own, so its line can appear some time after the click
    // and has to be waited for.
    ASSERT_TRUE(waitFor([&] { return !cvxTest::readFile(log).isEmpty(); }));
    const QString first = QString::fromUtf8(cvxTest::readFile(log)).trimmed();
    EXPECT_TRUE(first.startsWith("file://") && first.endsWith("/amc-help-en.html")) << first.toStdString();
    const QString page = QUrl(first).toLocalFile();
    // Reading the page back shows that the address leads to an existing file with the right
    // content, not just to a well-formed name.
    EXPECT_TRUE(QString::fromUtf8(cvxTest::readFile(page)).contains("Ant Movie Catalog"));

    // The preference changes while the window is open, so the second click passes only if the
    // address is looked up at the click and not kept from construction.
    MPref2::PreferencesSetGlobalValue(WImporter::kAMCHelpEnglishKey, "http://127.0.0.1:9/faq-en");
    QTest::mouseClick(window.CAMCHelp, Qt::LeftButton);
    // echo ends each line with a newline, so two newlines mean that the second address has been
    // written whole.
    ASSERT_TRUE(waitFor([&] { return cvxTest::readFile(log).count('\n') == 2; }));
    EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(log)).split('\n').value(1), "http://127.0.0.1:9/faq-en");
}

// Takes an XML export, a disk scan and a catalogue export to the same review page. In all three
// the first film has a poster and the others have none.
TEST(WImporter, EverySourceReachesTheReviewWithItsThumbnails)
{
    const QString folder = cvxTest::tempPath("sources/");
    QImage poster(60, 90, QImage::Format_RGB32);
    poster.fill(QColor(200, 40, 40));
    // Own XML with a posters folder.
    ASSERT_TRUE(cvxTest::writeFile(folder + "films.xml",
                                   "<Cinovaxel_Films><Film><ID>1</ID><TitreVF>Alien</TitreVF></Film>"
                                   "<Film><ID>2</ID><TitreVF>Brazil</TitreVF></Film></Cinovaxel_Films>"));
    ASSERT_TRUE(QDir().mkpath(folder + "posters"));
    ASSERT_TRUE(poster.save(folder + "posters/Cinovaxel_00001.JPG"));
    // A media tree with a side picture.
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Alien.mkv", "x"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Brazil.avi", "x"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Brazil.nfo", "<movie><title>Brazil (1985)</title></movie>"));
    // The picture has the same base name as Alien.mkv, which makes it that film's poster. Brazil
    // has only a text file beside it and stays without one.
    ASSERT_TRUE(poster.save(folder + "media/Alien.jpg", "JPG"));
    // A catalogue export with its picture.
    ASSERT_TRUE(
        cvxTest::writeFile(folder + "amc/export.csv",
                           "Number;TranslatedTitle;Picture\r\n1;Alien;alien.png\r\n2;Br\xe9sil;\r\n3;Zardoz;\r\n"));
    ASSERT_TRUE(poster.save(folder + "amc/alien.png"));

    // The sources differ in how their read is started, so each case carries its own steps. The
    // statistics give the expected counts, for instance three catalogue lines of which one names a
    // picture.
    const struct
    {
        const char* name;
        int tab;
        std::function<void(WImporter&)> choose;
        const char* statistics;
    } cases[] = {
        {"XML", 0,
         [&](WImporter& w) {
             answerDialog(folder + "films.xml");
             w.PBXMLImporterFilms->click();
             answerDialog(folder + "posters");
             w.PBXMLImporterAffiches->click();
             w.ProcessContainer()->PBOk()->click();
         },
         "2 line(s) | Selection : 1 poster(s) - 0 loan(s) - 2 movie(s)."},
        {"DiskScan", 3,
         [&](WImporter& w) {
             // Choosing the folder starts the scan by itself, so this case has no click on the
             // start button.
             answerDialog(folder + "media");
             w.PBScanDiskImporterFilms->click();
         },
         "2 line(s) | Selection : 1 poster(s) - 0 loan(s) - 2 movie(s)."},
        {"AMC", 4,
         [&](WImporter& w) {
             answerDialog(folder + "amc/export.csv");
             w.PBAMCImporterFilms->click();
             w.ProcessContainer()->PBOk()->click();
         },
         "3 line(s) | Selection : 1 poster(s) - 0 loan(s) - 3 movie(s)."},
    };
    for (const auto& c : cases) {
        // A new window for each case, so that no choice, step or review is carried over from the
        // source before.
        WImporter window;
        window.show();
        window.TabPanelImport->setCurrentIndex(c.tab);
        c.choose(window);
        ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.PPImport->currentIndex() == 1; }))
            << c.name;
        EXPECT_EQ(window.STStatistiques->text().toStdString(), c.statistics) << c.name;
        EXPECT_EQ(window.LBImport->rowHeight(0), 50) << c.name;
        // Row 0 is Alien in each case, the film with the poster, so its first column must hold a
        // picture.
        EXPECT_FALSE(window.LBImport->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>().isNull()) << c.name;
        cvxTest::grabToPng(&window, QStringLiteral("WImporter-review-%1").arg(c.name));
    }
}

// The ticked films of a CSV review go into the profile's database with their posters and loans;
// the end lines count them and Close hands over to the main window.
TEST(WImporter, ImportWritesTheTickedFilmsThenCloses)
{
    // The profile must be the default before the window is built, as this is the database the
    // import writes to.
    const QString db = cvxTest::tempPath("profile.data");
    ASSERT_NO_FATAL_FAILURE(defaultProfileOn(db));
    WImporter window;
    ASSERT_NO_FATAL_FAILURE(reviewCsvSource(window));
    auto* model = window.LBImport->model();
    // Films 5 and 6 are unticked, leaving 12 - 2 = 10 films, 9 - 2 = 7 loans and 5 - 1 = 4
    // posters. The end lines and the tables are checked against these numbers.
    ASSERT_TRUE(model->setData(model->index(4, 1), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(model->index(5, 1), Qt::Unchecked, Qt::CheckStateRole));

    QSignalSpy closed(&window, &WImporter::ImportClosed);
    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning(); }));
    EXPECT_EQ(window.ProcessContainer()->PBOk()->text(), "Close");
    QStringList rows;
    for (int i = 0; i < window.LBMessages->count(); ++i)
        rows << window.LBMessages->item(i)->text();
    // Only the last four lines are compared, so that lines of the read or of the import's progress
    // do not matter.
    EXPECT_EQ(rows.mid(rows.size() - 4),
              (QStringList({"End of import", "10 movie(s) imported", "7 lent(s) imported", "4 cover(s) imported"})))
        << rows.join('\n').toStdString();
    cvxTest::grabToPng(&window, "WImporter-import-ended");
    // The inner query sorts by ID before the titles are joined, so the result also shows that the
    // films were stored in the order of the source, without 5 and 6.
    EXPECT_EQ(
        cvxTest::sqliteShell(db, "SELECT group_concat(TitreVF, ',') FROM (SELECT TitreVF FROM films ORDER BY ID);")
            .trimmed(),
        "Film 1,Film 2,Film 3,Film 4,Film 7,Film 8,Film 9,Film 10,Film 11,Film 12");
    // Two separate counts are used because a join of posters and loans would multiply their rows.
    EXPECT_EQ(cvxTest::sqliteShell(db, "SELECT (SELECT count(*) FROM affiches) || ' ' || (SELECT count(*) FROM "
                                       "emprunteurs);")
                  .trimmed(),
              "4 7");
    // The button that started the import now closes it, and the signal must be sent exactly once,
    // before click() returns.
    window.ProcessContainer()->PBOk()->click();
    EXPECT_EQ(closed.count(), 1);
}

// The profile refuses two of the twelve films: after the import exactly those stay ticked and the
// button imports again, which brings those two alone; every film is then stored once.
TEST(WImporter, AnImportThatLeavesFilmsKeepsThemTickedForTheNextImport)
{
    const QString db = cvxTest::tempPath("profile.data");
    ASSERT_NO_FATAL_FAILURE(defaultProfileOn(db));
    (void)cvxTest::sqliteShell(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON films WHEN NEW.TitreVF IN ('Film 5', 'Film 9') "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The trigger is already in place at this point. It aborts the insert of films 5 and 9 alone,
    // so the other ten can still be stored in the same run.
    WImporter window;
    ASSERT_NO_FATAL_FAILURE(reviewCsvSource(window));
    // The button's text is kept from the review and compared after the partial import, which must
    // offer another import instead of "Close".
    const QString import = window.ProcessContainer()->PBOk()->text();
    const auto ticked = [&] {
        QList<int> rows;
        auto* model = window.LBImport->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                rows << r;
        return rows;
    };
    ASSERT_EQ(ticked().size(), 12);

    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning(); }));
    // Rows count from 0, so rows 4 and 8 are the refused films 5 and 9. The ten stored films must
    // have lost their ticks, or the next import would store them twice.
    EXPECT_EQ(ticked(), QList<int>({4, 8}));
    EXPECT_EQ(window.ProcessContainer()->PBOk()->text(), import);
    EXPECT_EQ(cvxTest::sqliteShell(db, "SELECT count(*) FROM films;").trimmed(), "10");

    (void)cvxTest::sqliteShell(db, "DROP TRIGGER refuse;");
    // With the trigger gone, the second run takes just the two rows still ticked, 10 + 2 = 12.
    // Equal totals of films and of distinct titles show that none was stored twice.
    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning(); }));
    EXPECT_EQ(window.ProcessContainer()->PBOk()->text(), "Close");
    EXPECT_EQ(cvxTest::sqliteShell(db, "SELECT count(*) || ' ' || count(DISTINCT TitreVF) FROM films;").trimmed(),
              "12 12");
    // The poster of film 5 arrives with its film in the second run. Five posters and nine loans in
    // the end mean that nothing was lost or doubled over the two runs.
    EXPECT_EQ(cvxTest::sqliteShell(db, "SELECT (SELECT count(*) FROM affiches) || ' ' || (SELECT count(*) FROM "
                                       "emprunteurs);")
                  .trimmed(),
              "5 9");
}

namespace {

// A BMP file of 1 bit whose header, well formed, tells that size; one byte of pixels follows.
QByteArray bmpTelling(int width, int height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while the numbers in a BMP file are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData() puts down the two letters alone. The stream operator would put a length in
    // front of them and shift the whole header.
    out.writeRawData("BM", 2);
    // The file header takes 14 bytes, the picture header 40 and the palette 8, so the pixels start
    // at 62. With the last four bytes the file is 66 bytes long, and that is the size it states.
    out << quint32(14 + 40 + 8 + 4) << quint32(0) << quint32(14 + 40 + 8);
    // The order and widths of these fields are fixed by the format and must add up to 40 bytes.
    // One plane and one bit per pixel go with the two palette entries announced near the end.
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(1) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(2) << quint32(0);
    // Two palette entries, black and white, then a four-byte word of pixel data. A picture of
    // 20000 x 20000 at one bit would need 2500 bytes a row, 50,000,000 in all, so the stated size
    // is far from what the file holds.
    out << quint32(0) << quint32(0x00ffffff) << quint32(0x5a);
    return bytes;
}

QStringList messages(const WImporter& window)
{
    QStringList rows;
    for (int i = 0; i < window.LBMessages->count(); ++i)
        rows << window.LBMessages->item(i)->text();
    return rows;
}

// The lines of the read started in the window, then of the import of what it read.
void readThenImport(WImporter& window, QStringList& rows)
{
    // The read must have been started by the caller. A read that fails never reaches the review
    // page, so it stops the test here and nothing is imported.
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning() && window.PPImport->currentIndex() == 1; }));
    // The lines are copied before the click, so the read's messages are kept whatever the import
    // does to the list.
    rows = messages(window);
    window.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !window.ProcessRunning(); }));
    rows += messages(window);
    // If the read gave A and B and the import adds C, the two copies make A, B, A, B, C and this
    // leaves A, B, C. Counts taken from these rows are therefore counts of different lines.
    rows.removeDuplicates(); // the read's lines stay in the list
}

// Starts the read of the window's tab from the source in folder: the XML export's films.xml and
// posters folder (tab 0), a disk scan's media folder (3), a catalogue's amc/export.csv (4).
void startRead(WImporter& window, int tab, const QString& folder)
{
    window.show();
    window.TabPanelImport->setCurrentIndex(tab);
    // Tabs 0 and 4 need the start button after the choice. Any other number is treated as a disk
    // scan, which starts when its folder is chosen.
    if (tab == 0) {
        answerDialog(folder + "xml/films.xml");
        window.PBXMLImporterFilms->click();
        answerDialog(folder + "xml/posters");
        window.PBXMLImporterAffiches->click();
        window.ProcessContainer()->PBOk()->click();
    } else if (tab == 4) {
        answerDialog(folder + "amc/export.csv");
        window.PBAMCImporterFilms->click();
        window.ProcessContainer()->PBOk()->click();
    } else {
        answerDialog(folder + "media");
        window.PBScanDiskImporterFilms->click();
    }
}

} // namespace

// The posters an import goes without, or keeps damaged, each named once in the run's lines with
// why, through the window's read and import: the XML export's poster folder (a file of no bytes, a
// PNG cut in its header, a web page named .JPG, a BMP past the readers' bound, a JPEG cut in half,
// which is kept as Qt shows it) and a catalogue's pictures (a missing file, one above its folder, an
// absolute path). They went without a word, "1 cover(s) imported" the only sign.
TEST(WImporter, EveryPosterLeftOutOrCutIsNamed)
{
    const QString db = cvxTest::tempPath("profile.data");
    ASSERT_NO_FATAL_FAILURE(defaultProfileOn(db));
    const QString folder = cvxTest::tempPath("named/");
    const QString posters = folder + "posters/";
    ASSERT_TRUE(QDir().mkpath(posters));
    // Film 6 gets the one intact poster. The same file is the source of the halved JPEG of film 5,
    // so that one still has a valid header telling 400 x 600.
    const QString good = posters + "Cinovaxel_00006.JPG";
    ASSERT_EQ(cvxTest::runProgram("convert", {"-size", "400x600", "plasma:", good}), QByteArray());
    const QByteArray jpeg = cvxTest::readFile(good);
    // The PNG is kept in memory because it is used twice: its first bytes as a damaged poster, and
    // whole as the catalogue's pictures further down.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImage(30, 40, QImage::Format_RGB32).save(&buffer, "PNG"));
    // Each entry is a file, its bytes and the exact end of its message. The size in pixels is part
    // of the message only where the header could be read. Twenty bytes of a PNG are its signature
    // (8), the length and name of the first chunk (8) and the width (4), so the height is missing.
    const struct
    {
        const char* file;
        QByteArray bytes;
        const char* told; // after "Poster <file>"
    } cases[] = {
        {"Cinovaxel_00001.JPG", "", ": The file is empty"},
        {"Cinovaxel_00002.PNG", png.left(20), ": The picture's header is damaged"},
        {"Cinovaxel_00003.JPG", "<!DOCTYPE html><html><body>Not found</body></html>",
         ": The file is not a JPEG, PNG, GIF or BMP picture"},
        {"Cinovaxel_00004.PNG", bmpTelling(20000, 20000), " (20000 x 20000): The picture is too large to open"},
        {"Cinovaxel_00005.JPG", jpeg.left(jpeg.size() / 2),
         " (400 x 600): The file is cut short: the picture is kept, its missing part grey"},
    };
    // Six films, one for each poster file. Posters 1 to 4 cannot be used, 5 is kept although cut
    // and 6 is whole, which gives six films and two covers.
    QByteArray xml = "<Cinovaxel_Films>";
    for (int id = 1; id <= 6; ++id)
        xml += "<Film><ID>" + QByteArray::number(id) + "</ID><TitreVF>Film " + QByteArray::number(id) +
               "</TitreVF></Film>";
    ASSERT_TRUE(cvxTest::writeFile(folder + "films.xml", xml + "</Cinovaxel_Films>"));
    // The bytes decide what a file is, not its name: poster 3 is text named .JPG and poster 4 is a
    // BMP named .PNG.
    for (const auto& c : cases)
        ASSERT_TRUE(cvxTest::writeFile(posters + c.file, c.bytes));

    WImporter window;
    window.show();
    window.TabPanelImport->setCurrentIndex(0);
    answerDialog(folder + "films.xml");
    window.PBXMLImporterFilms->click();
    answerDialog(folder + "posters");
    window.PBXMLImporterAffiches->click();
    window.ProcessContainer()->PBOk()->click();
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(readThenImport(window, rows));
    const std::string shown = rows.join('\n').toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString line = "Poster " + QDir::toNativeSeparators(posters + c.file);
        // filter() finds the path anywhere in a line, so a second message about the same file in
        // other words would be noticed. The next check then compares the whole line.
        EXPECT_EQ(rows.filter(line).size(), 1) << shown;
        EXPECT_TRUE(rows.contains(line + c.told)) << shown;
    }
    EXPECT_TRUE(rows.contains("6 movie(s) imported")) << shown;
    EXPECT_TRUE(rows.contains("2 cover(s) imported")) << shown;
    // The join names the films the two stored posters belong to, which the count alone would not
    // show.
    EXPECT_EQ(cvxTest::sqliteShell(db, "SELECT group_concat(f.TitreVF, ',') FROM affiches a JOIN films f ON f.ID = "
                                       "a.IDFilm;")
                  .trimmed(),
              "Film 5,Film 6");

    // A catalogue's pictures: paths from the file stay within its folder.
    ASSERT_TRUE(cvxTest::writeFile(folder + "outside.png", png));
    // The same valid picture lies inside and outside the catalogue's folder, so if the outer one
    // is refused, the reason is its place and not its content.
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc/inside.png", png));
    // Films 2 and 3 point to the same outer file, one by a relative path and one by an absolute
    // path. The absolute one is encoded as the file system expects it. Film 4 is the one whose
    // picture may be used.
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc/export.csv",
                                   "Number;TranslatedTitle;Picture\r\n1;Alien;gone.png\r\n2;Brazil;../outside.png\r\n"
                                   "3;Zardoz;" +
                                       QFile::encodeName(folder) + "outside.png\r\n4;Heat;inside.png\r\n"));
    WImporter catalogue;
    catalogue.show();
    catalogue.TabPanelImport->setCurrentIndex(4);
    answerDialog(folder + "amc/export.csv");
    catalogue.PBAMCImporterFilms->click();
    catalogue.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(waitFor([&] { return !catalogue.ProcessRunning() && catalogue.PPImport->currentIndex() == 1; }));
    const QStringList read = messages(catalogue);
    // One missing file and two references to the outer file make three lines. The list is taken
    // without removing duplicates, because the two refusals read the same.
    EXPECT_EQ(read.filter("Poster ").size(), 3) << read.join('\n').toStdString();
    for (const QString& line : QStringList{"Poster " + folder + "amc/gone.png: File not found",
                                           "Poster " + folder +
                                               "outside.png: The file is outside the folder of "
                                               "the file that names it"})
        EXPECT_TRUE(read.contains(line)) << line.toStdString() << '\n' << read.join('\n').toStdString();
    EXPECT_EQ(catalogue.STStatistiques->text().toStdString(),
              "4 line(s) | Selection : 1 poster(s) - 0 loan(s) - 4 movie(s).");
}

// Fifty baseline JPEG files of 172 bytes, each telling 45,000 x 45,000 pixels, through the window's
// read and import: a catalogue's pictures (its CSV naming them) and an XML export's posters. Each is
// refused at its header as too large, named, and its film imported without it. Decoded at an eighth
// of its sides, each passed the bound on the picture it gives, every block of it decoded: the
// catalogue's import took 3 min and kept all fifty as posters.
TEST(WImporter, BaselineJpegsTellingHugePicturesAreRefusedAtTheirHeaders)
{
    constexpr int kFiles = 50;
    const QString folder = cvxTest::tempPath("baseline/");
    // The same 172 bytes serve as every picture in both source trees. Only the header matters,
    // since the files must be turned down before any pixel is decoded.
    const QByteArray huge = cvxTest::baselineJpegClaiming("4:2:0", 45000, 45000);
    ASSERT_EQ(huge.size(), 172);
    QByteArray csv = "Number;TranslatedTitle;Picture\r\n";
    QByteArray xml = "<Cinovaxel_Films>";
    for (int i = 1; i <= kFiles; ++i) {
        const QByteArray n = QByteArray::number(i);
        ASSERT_TRUE(cvxTest::writeFile(folder + "amc/huge" + n + ".jpg", huge));
        ASSERT_TRUE(cvxTest::writeFile(
            folder + QStringLiteral("xml/posters/Cinovaxel_%1.JPG").arg(i, 5, 10, QLatin1Char('0')), huge));
        csv += n + ";Film " + n + ";huge" + n + ".jpg\r\n";
        xml += "<Film><ID>" + n + "</ID><TitreVF>Film " + n + "</TitreVF></Film>";
    }
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc/export.csv", csv));
    ASSERT_TRUE(cvxTest::writeFile(folder + "xml/films.xml", xml + "</Cinovaxel_Films>"));
    // The same films go through both sources. The tab number also names the database, so each
    // round starts from an empty one and its counts do not add up with the other's.
    for (const auto& [name, tab] : {std::pair("poster folder", 0), std::pair("catalogue", 4)}) {
        SCOPED_TRACE(name);
        const QString db = cvxTest::tempPath(QStringLiteral("baseline-%1.data").arg(tab));
        ASSERT_NO_FATAL_FAILURE(defaultProfileOn(db));
        // The time is printed and shown with a failure but not checked, so a slow machine does not
        // fail the test.
        QElapsedTimer clock;
        clock.start();
        WImporter window;
        startRead(window, tab, folder);
        QStringList rows;
        ASSERT_NO_FATAL_FAILURE(readThenImport(window, rows));
        const std::string shown = rows.join('\n').toStdString() + "\n(" + std::to_string(clock.elapsed()) + " ms)";
        std::printf("%s: read and imported in %lld ms\n", name, qlonglong(clock.elapsed()));
        // Each file has its own path and so its own line, and fifty of them survive the removal of
        // duplicates. The closing anchor makes sure that nothing follows the reason.
        EXPECT_EQ(rows.filter(QRegularExpression(" \\(45000 x 45000\\): The picture is too large to open$")).size(),
                  kFiles)
            << shown;
        EXPECT_TRUE(rows.contains(QStringLiteral("%1 movie(s) imported").arg(kFiles))) << shown;
        // Fifty films and no poster: a refused picture must not hold back its film.
        EXPECT_EQ(
            cvxTest::sqliteShell(db, "SELECT count(*) || ' ' || (SELECT count(*) FROM affiches) FROM films;").trimmed(),
            QStringLiteral("%1 0").arg(kFiles));
    }
}

// A JPEG cut in half as a catalogue's picture and as a disk scan's side picture, through the
// window's read and import: kept as Qt shows it and named once with why, as from a poster folder.
// Both were stored half grey without a line.
TEST(WImporter, AJpegCutShortIsNamedWhateverTheSource)
{
    const QString folder = cvxTest::tempPath("cut/");
    const QString whole = folder + "whole.jpg";
    // The folder is made here because convert writes straight into it before any other helper has
    // created it.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(cvxTest::runProgram("convert", {"-size", "400x600", "plasma:", whole}), QByteArray());
    const QByteArray jpeg = cvxTest::readFile(whole);
    // The first half of the file keeps the header, so the picture's size is still known and can be
    // named, and the missing part is pixel data.
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc/cut.jpg", jpeg.left(jpeg.size() / 2)));
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc/export.csv", "Number;TranslatedTitle;Picture\r\n1;Alien;cut.jpg\r\n"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Alien.mkv", "x"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Alien.jpg", jpeg.left(jpeg.size() / 2)));
    // The disk scan finds its picture by the name it shares with the media file, while the
    // catalogue names its picture in the export. Both must end in the same message.
    const struct
    {
        const char* name;
        int tab;
        QString picture;
    } cases[] = {{"catalogue", 4, folder + "amc/cut.jpg"}, {"disk scan", 3, folder + "media/Alien.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString db = cvxTest::tempPath(QStringLiteral("cut-%1.data").arg(c.tab));
        ASSERT_NO_FATAL_FAILURE(defaultProfileOn(db));
        WImporter window;
        startRead(window, c.tab, folder);
        QStringList rows;
        ASSERT_NO_FATAL_FAILURE(readThenImport(window, rows));
        const std::string shown = rows.join('\n').toStdString();
        const QString line = "Poster " + QDir::toNativeSeparators(c.picture);
        EXPECT_EQ(rows.filter(line).size(), 1) << shown;
        EXPECT_TRUE(
            rows.contains(line + " (400 x 600): The file is cut short: the picture is kept, its missing part grey"))
            << shown;
        EXPECT_TRUE(rows.contains("1 cover(s) imported")) << shown;
        // The cut picture is stored as the film's poster. The warning comes with it and does not
        // replace it.
        EXPECT_EQ(cvxTest::sqliteShell(db, "SELECT count(*) FROM affiches;").trimmed(), "1");
    }
}

// Progressive JPEG files of 521 bytes whose headers tell 23,000 and 16,000 pixels a side, through the
// window's read and import: an XML export's poster, a catalogue's picture and a disk scan's side
// picture. Each is refused at its header as too large, named once, its film imported without it,
// and the run holds no more than a few hundred MB. libjpeg holds the coefficients of such a file
// whole, whatever the scale it is decoded at: the XML import held 3 GB for 29 s and stored the
// file as the film's poster.
TEST(WImporter, AProgressiveJpegTellingAHugePictureIsRefusedAtItsHeader)
{
    const QString folder = cvxTest::tempPath("progressive/");
    const QByteArray huge = cvxTest::pictureClaiming("progressive jpeg", 23000, 23000);
    const QByteArray large = cvxTest::pictureClaiming("progressive jpeg", 16000, 16000);
    // The files themselves are tiny, so any large growth in memory measured below comes from the
    // size their headers state.
    ASSERT_LT(huge.size(), 1000);
    ASSERT_TRUE(cvxTest::writeFile(folder + "xml/posters/Cinovaxel_00001.JPG", huge));
    ASSERT_TRUE(
        cvxTest::writeFile(folder + "xml/films.xml",
                           "<Cinovaxel_Films><Film><ID>1</ID><TitreVF>Alien</TitreVF></Film></Cinovaxel_Films>"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc/large.jpg", large));
    ASSERT_TRUE(
        cvxTest::writeFile(folder + "amc/export.csv", "Number;TranslatedTitle;Picture\r\n1;Alien;large.jpg\r\n"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Alien.mkv", "x"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "media/Alien.jpg", large));
    const struct
    {
        const char* name;
        int tab;
        QString picture;
        const char* size;
    } cases[] = {{"poster folder", 0, folder + "xml/posters/Cinovaxel_00001.JPG", " (23000 x 23000)"},
                 {"catalogue", 4, folder + "amc/large.jpg", " (16000 x 16000)"},
                 {"disk scan", 3, folder + "media/Alien.jpg", " (16000 x 16000)"}};
    // On Linux ru_maxrss is the highest memory use of the process so far, in kilobytes, so
    // dividing by 1024 gives megabytes. The value never goes down, which is why the test works
    // with the difference of two readings.
    const auto peakMb = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString db = cvxTest::tempPath(QStringLiteral("progressive-%1.data").arg(c.tab));
        ASSERT_NO_FATAL_FAILURE(defaultProfileOn(db));
        // Read after the database has been created, so that this work is not counted as growth
        // caused by the import.
        const long before = peakMb();
        QElapsedTimer clock;
        clock.start();
        WImporter window;
        startRead(window, c.tab, folder);
        QStringList rows;
        ASSERT_NO_FATAL_FAILURE(readThenImport(window, rows));
        // Read after both the read and the import, so a picture decoded in either step raises the
        // difference.
        const long grown = peakMb() - before;
        const std::string shown = rows.join('\n').toStdString() + "\n(" + std::to_string(clock.elapsed()) + " ms, " +
                                  std::to_string(grown) + " MB more at the peak)";
        const QString line = "Poster " + QDir::toNativeSeparators(c.picture);
        EXPECT_EQ(rows.filter(line).size(), 1) << shown;
        EXPECT_TRUE(rows.contains(line + c.size + ": The picture is too large to open")) << shown;
        EXPECT_TRUE(rows.contains("1 movie(s) imported")) << shown;
        // The bound lies well below what decoding would take. At 16-bit coefficients, a single
        // component of 16000 x 16000 needs 512,000,000 bytes, about 488 MB, and 23000 x 23000
        // about 1009 MB, so a file that got past its header would exceed 300.
        EXPECT_LT(grown, 300) << shown;
        EXPECT_EQ(
            cvxTest::sqliteShell(db, "SELECT count(*) || ' ' || (SELECT count(*) FROM affiches) FROM films;").trimmed(),
            "1 0");
    }
}
