/*
 * Drives the backup and migration windows as a user would, by clicking their real buttons over a
 * fresh store of profiles and real SQLite files. The folder and file dialogs are replaced through
 * the windows' chooseFolder and chooseFile callbacks, except in the last test, which opens the
 * real one. Backup runs end asynchronously, so the tests wait for ProcessFinished before they read
 * results. Outcomes are then checked in three places: the rows on screen, the stored settings and
 * the files on disk.
 */
#include "CCProcess.h"
#include "WBackup.h"
#include "WMigrationSandbox.h"
#include "cvxBackupTestSupport.h"
#include "cvxDarkGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

using namespace cvxBackupTest;

namespace {

// Reads a global setting as text, so a number such as 120 is compared with "120" however it was
// stored.
QString global(const char* key)
{
    return MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(key)));
}

// Reads the settings file itself instead of asking MPref2, so a value found here has really
// reached the disk.
QString settingsFileText()
{
    return QString::fromUtf8(cvxTest::readFile(MPref2::PreferencesGetPreferencesFolder() + QLatin1Char('/') +
                                               QLatin1String(MPref2::kNomFichierPreferences)));
}

// Pure red pixels inside a cell of a list, as the screen shows it.
int redPixels(QTreeWidget* list, int row, int column)
{
    const QImage shot = cvxTest::grab(list->window());
    QRect cell = list->visualRect(list->model()->index(row, column));
    // visualRect answers in viewport coordinates, but the picture is of the whole window, so the
    // cell is moved to where it lies in the window.
    cell.moveTopLeft(list->viewport()->mapTo(list->window(), cell.topLeft()));
    // Widget coordinates are logical and the picture's are device pixels: at a ratio of 2, a cell
    // that starts at y 40 starts at row 80 of the picture.
    const qreal scale = shot.devicePixelRatio();
    int red = 0;
    // Only exact FF0000 counts. The smoothed edges of letters are blends and are missed, so
    // callers ask for more than 20 pixels, not for an exact number.
    for (int y = int(cell.top() * scale); y < int(cell.bottom() * scale); ++y)
        for (int x = int(cell.left() * scale); x < int(cell.right() * scale); ++x)
            red += shot.pixel(x, y) == qRgb(0xFF, 0, 0);
    return red;
}

// Gives each test two external SQLite profiles: "Films/DVD", the default one, whose file exists,
// and "Gone", whose file does not. One run therefore shows a success in row 0 and a failure in row
// 1.
class BackupWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initStore();
        external = filmFile(QStringLiteral("ext/films.data"), 2);
        addProfile(QStringLiteral("Films/DVD"), QStringLiteral("RealSQL"), QDir::toNativeSeparators(external),
                   QStringLiteral("Externe"));
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Films/DVD"));
        // The day/month/year format of the default profile decides how the windows show dates: a
        // stored 2024-03-05 21:07:09 is read as 05/03/2024 21:07:09.
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                          QStringLiteral("JJ/MM/AAAA"), QStringLiteral("Films/DVD"));
        // Only the path is recorded; no file is made there, which is what makes this profile fail.
        addProfile(QStringLiteral("Gone"), QStringLiteral("RealSQL"),
                   cvxTest::tempPath(QStringLiteral("ext/gone.data")), QStringLiteral("Externe"));
        folder = QDir::cleanPath(cvxTest::tempPath(QStringLiteral("backups/")));
        QDir().mkpath(folder);
    }

    QString external;
    QString folder;
};

} // namespace

TEST_F(BackupWindows, BackupRunsOverEveryProfileAndRecordsTheRun)
{
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseLastBackup), QStringLiteral("2024-03-05 21:07:09"),
                                      QStringLiteral("Gone"));
    // The window is expected to show 7 for this stored 45, not the 45 itself.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_frequence"), qint64(45));
    WBackup w;
    w.chooseFolder = [this](QWidget*, const QString&) {
        return folder;
    };
    w.show();
    ASSERT_EQ(w.LBBackup->topLevelItemCount(), 2);
    EXPECT_EQ(w.LBBackup->topLevelItem(0)->text(1), QStringLiteral("Never"));
    EXPECT_EQ(w.LBBackup->topLevelItem(1)->text(1), QStringLiteral("05/03/2024 21:07:09"));
    EXPECT_EQ(w.STSauvegardeDate->text(), QStringLiteral("Never"));
    EXPECT_EQ(w.PMFrequenceSauvegarde->currentText(), QStringLiteral("7"));
    EXPECT_EQ(w.ProcessContainer()->PBOk()->text(), QStringLiteral("Backup"));

    // The recorded date has whole seconds. A click at 12:00:00.900 is stored as 12:00:00, which
    // would be earlier than a start taken at .900, so the start is put back by one second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w.ProcessContainer()->PBOk()->click();
    // The wait keeps the event loop turning, which the run needs in order to advance; a plain
    // sleep would block it.
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 10000));
    EXPECT_EQ(w.ProcessContainer()->PBOk()->text(), QStringLiteral("Close"));

    const QString made = w.LBBackup->topLevelItem(0)->text(2);
    // The slash of "Films/DVD" can't be part of a file name and becomes an underscore. The 16
    // digits vary from run to run, so the name is captured here and used to find the copy.
    const QRegularExpression name(QStringLiteral("^Backup -> (backup_Films_DVD_\\d{16}\\.data)$"));
    ASSERT_TRUE(name.match(made).hasMatch()) << made.toStdString();
    // The two files are compared by their SQL dumps, so schema and rows must agree, whatever the
    // layout of the bytes.
    EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(name.match(made).captured(1)), QStringLiteral(".dump")),
              cvxTest::sqliteShell(external, QStringLiteral(".dump")));
    EXPECT_EQ(w.LBBackup->topLevelItem(1)->text(2), QStringLiteral("Error: The source database was not found"));
    // A failed profile keeps the date of its last good backup; only profiles really copied get the
    // new one.
    EXPECT_EQ(w.LBBackup->topLevelItem(1)->text(1), QStringLiteral("05/03/2024 21:07:09"));

    // Every date is the moment the folder was chosen, in the default profile's format.
    const QDateTime recorded =
        QDateTime::fromString(global("derniere_sauvegarde"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_TRUE(recorded.isValid()) << global("derniere_sauvegarde").toStdString();
    EXPECT_GE(recorded, before);
    EXPECT_LE(recorded, QDateTime::currentDateTime());
    EXPECT_EQ(profileValue(MPref2::kDatabaseLastBackup, QStringLiteral("Films/DVD")), global("derniere_sauvegarde"));
    EXPECT_EQ(profileValue(MPref2::kDatabaseLastBackup, QStringLiteral("Gone")), QStringLiteral("2024-03-05 21:07:09"));
    const QString shown = recorded.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    EXPECT_EQ(w.STSauvegardeDate->text(), shown);
    EXPECT_EQ(w.LBBackup->topLevelItem(0)->text(1), shown);
    EXPECT_EQ(global("repertoire_sauvegarde"), QDir::toNativeSeparators(folder));
    EXPECT_TRUE(settingsFileText().contains(global("derniere_sauvegarde")));

    // The failed profile's Comment is red on screen, the backed-up one's is not.
    EXPECT_GT(redPixels(w.LBBackup, 1, 2), 20);
    EXPECT_EQ(redPixels(w.LBBackup, 0, 2), 0);
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WBackup-after-run")));

    // A frequency changed after the run is still saved, since the Close click stores it.
    w.PMFrequenceSauvegarde->setCurrentText(QStringLiteral("120"));
    w.ProcessContainer()->PBOk()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(global("sauvegarde_frequence"), QStringLiteral("120"));
}

// After a run the window offers Close alone: Escape closes it as Close does, keeping its settings.
TEST_F(BackupWindows, EscapeClosesTheWindowAfterARun)
{
    WBackup w;
    w.chooseFolder = [this](QWidget*, const QString&) {
        return folder;
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 10000));
    // With Cancel hidden, Escape has no Cancel button to stand for; the test expects it to act as
    // Close and save the 30.
    ASSERT_FALSE(w.ProcessContainer()->PBCancel()->isVisible());
    w.PMFrequenceSauvegarde->setCurrentText(QStringLiteral("30"));
    // The key goes to the widget that has the focus, as a real key press would, or to the window
    // when none has it.
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000));
    EXPECT_EQ(global("sauvegarde_frequence"), QStringLiteral("30"));
}

// The whole of a long row can be read, and the separator under a row never covers its text.
TEST_F(BackupWindows, ACutRowShowsWholeInItsTooltip)
{
    const QString longName = QStringLiteral("Films_de_la_mediatheque_du_quartier_nord_et_de_ses_annexes_2024");
    addProfile(longName, QStringLiteral("RealSQL"), QDir::toNativeSeparators(filmFile(QStringLiteral("ext/l.data"), 1)),
               QStringLiteral("Externe"));
    WBackup w;
    w.chooseFolder = [this](QWidget*, const QString&) {
        return folder;
    };
    w.show();
    w.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 10000));
    cvxTest::grabToPng(&w, QStringLiteral("WBackup-long-row"));

    const QFontMetrics metrics(w.LBBackup->font());
    QStringList cut;
    for (int row = 0; row < w.LBBackup->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = w.LBBackup->topLevelItem(row);
        // One pixel more than the text height is the room the separator needs to stay clear of the
        // letters.
        EXPECT_GE(w.LBBackup->visualItemRect(item).height(), metrics.height() + 1) << "row " << row;
        for (int column = 0; column < 3; ++column) {
            const QString text = item->text(column);
            const QRect cell = w.LBBackup->visualRect(w.LBBackup->model()->index(row, column));
            // A text counts as cut unless it is narrower than the cell less 12 pixels. In a cell
            // of 200, a text of 187 is skipped and one of 188 must have a tooltip.
            if (metrics.horizontalAdvance(text) < cell.width() - 12)
                continue;
            cut << text;
            QToolTip::hideText();
            // Sends the event Qt would send after a hover, so the test needs no mouse movement. It
            // carries the point twice, in viewport and in screen coordinates.
            QHelpEvent ask(QEvent::ToolTip, cell.center(), w.LBBackup->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(w.LBBackup->viewport(), &ask);
            ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); })) << text.toStdString();
            // The tooltip's text is HTML. Loading it in a document drops the tags and decodes
            // entities such as the one for ">", and simplified() removes line breaks, so it can be
            // compared with the cell.
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            EXPECT_EQ(shown.toPlainText().simplified().toStdString(), text.toStdString());
        }
    }
    // The long profile's name and its backup's line.
    EXPECT_EQ(cut.size(), 2) << cut.join(u'|').toStdString();
    QToolTip::hideText();
}

TEST_F(BackupWindows, BackupWithoutAFolderChangesNothing)
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("repertoire_sauvegarde"), QStringLiteral("/kept"));
    WBackup w;
    // An empty path is how the callback says that the user cancelled the dialog.
    w.chooseFolder = [](QWidget*, const QString&) {
        return QString();
    };
    w.show();
    w.ProcessContainer()->PBOk()->click();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 10000));
    for (int row = 0; row < 2; ++row) {
        // "Gone" is also told as cancelled, not as a missing source, so the cancel ends the run
        // before the sources are looked at.
        EXPECT_EQ(w.LBBackup->topLevelItem(row)->text(2), QStringLiteral("Process cancelled by user"));
        EXPECT_EQ(w.LBBackup->topLevelItem(row)->text(1), QStringLiteral("Never"));
    }
    EXPECT_EQ(global("derniere_sauvegarde"), QStringLiteral("0000-00-00 00:00:00"));
    EXPECT_EQ(global("repertoire_sauvegarde"), QStringLiteral("/kept"));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// Covers each kind of profile in one list: external files, a missing file, an internal file and a
// server. Only external files that exist get a tick box; the others stay plain and give their
// reason in the last column.
TEST_F(BackupWindows, MigrationCopiesTickedProfilesAndRecordsTheRun)
{
    addProfile(QStringLiteral("Internal"), QStringLiteral("RealSQL"), filmFile(QStringLiteral("in.data"), 0),
               QStringLiteral("Interne"));
    addProfile(QStringLiteral("Server"), QStringLiteral("MySQL"), {}, QStringLiteral("Externe"));
    addProfile(QStringLiteral("Untouched"), QStringLiteral("RealSQL"), filmFile(QStringLiteral("ext/other.data"), 1),
               QStringLiteral("Externe"));
    // A copy from before the run, to show later that the migration left the source as it was.
    const QString pristine = cvxTest::tempPath(QStringLiteral("pristine.data"));
    ASSERT_TRUE(QFile::copy(external, pristine));

    WMigrationSandbox w;
    QStringList prompts;
    // Stands in for the file dialog. It notes the start folder and the prompt, then picks the file
    // named by the prompt's last word: "Sélectionnez le fichier films.data" gives films.data in
    // the start folder.
    w.chooseFile = [&prompts](QWidget*, const QString& start, const QString& prompt) {
        prompts << QDir(start).dirName() + QLatin1Char('|') + prompt;
        return QDir(start).filePath(prompt.section(QLatin1Char(' '), -1));
    };
    w.show();
    const QStringList rows = {
        QStringLiteral("checked|Films/DVD|SQLite|External|"),
        QStringLiteral("plain|Gone|SQLite|External|Error: The source database was not found"),
        QStringLiteral("plain|Internal|SQLite|Internal|Internal database. No migration."),
        QStringLiteral("plain|Server|MySQL||MySQL database. No migration."),
        QStringLiteral("checked|Untouched|SQLite|External|"),
    };
    const auto rowText = [&w](int row) {
        const QTreeWidgetItem* item = w.LBMigration->topLevelItem(row);
        // A row without a box has no check state at all, which differs from an unticked one. That
        // is why validity is tested before the value.
        const QVariant box = item->data(0, Qt::CheckStateRole);
        QStringList cells{!box.isValid()               ? QStringLiteral("plain")
                          : box.toInt() == Qt::Checked ? QStringLiteral("checked")
                                                       : QStringLiteral("unchecked")};
        for (int c = 1; c < 5; ++c)
            cells << item->text(c);
        return cells.join(QLatin1Char('|'));
    };
    ASSERT_EQ(w.LBMigration->topLevelItemCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row)
        EXPECT_EQ(rowText(row), rows[row]);
    EXPECT_TRUE(w.PBMigrer->isDefault());
    // The missing source is an error and shown in red; the internal profile's "No migration." is
    // only information and is not.
    EXPECT_GT(redPixels(w.LBMigration, 1, 4), 20);
    EXPECT_EQ(redPixels(w.LBMigration, 2, 4), 0);
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WMigrationSandbox-before")));

    w.LBMigration->topLevelItem(4)->setCheckState(0, Qt::Unchecked);
    w.PBMigrer->click();
    // One prompt only: the unticked row and the three plain ones ask for nothing.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("ext|Sélectionnez le fichier films.data")});
    const QRegularExpression migrated(QStringLiteral("^plain\\|Films/DVD\\|SQLite\\|Internal\\|Migration -> "
                                                     "(cinovaxel_db_\\d{16}\\.data)$"));
    const auto match = migrated.match(rowText(0));
    ASSERT_TRUE(match.hasMatch()) << rowText(0).toStdString();
    // The box is gone after the run even from the row that was left out, so "plain" is expected
    // here and not "unchecked".
    EXPECT_EQ(rowText(4), QStringLiteral("plain|Untouched|SQLite|External|No action"));
    for (int row = 1; row < 4; ++row)
        EXPECT_EQ(rowText(row), rows[row]);
    // The buttons have moved to their second page, and PBFermer takes over from PBMigrer as the
    // default button.
    EXPECT_EQ(w.PPBoutons->currentIndex(), 1);
    EXPECT_TRUE(w.PBFermer->isDefault());

    const QString copy = QDir(MPref2::PreferencesGetDatabaseFolder()).filePath(match.captured(1));
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral(".dump")),
              cvxTest::sqliteShell(pristine, QStringLiteral(".dump")));
    // Starts at -1 so that a comparison that never ran can't pass; cmp answers 0 only for files
    // equal byte for byte.
    int same = -1;
    (void)cvxTest::runProgram(QStringLiteral("cmp"), {pristine, external}, &same);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(profileValue(MPref2::kDatabaseFilename, QStringLiteral("Films/DVD")), QDir::toNativeSeparators(copy));
    EXPECT_EQ(profileValue(MPref2::kDatabaseEmplacement, QStringLiteral("Untouched")), QStringLiteral("Externe"));
    // The flag is set although one profile was unticked and another had no source: finishing the
    // run is enough.
    EXPECT_TRUE(MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("migration_interne_ok"))));
    EXPECT_TRUE(settingsFileText().contains(QDir::toNativeSeparators(copy)));
    EXPECT_TRUE(cvxTest::grabLightAndDark(&w, QStringLiteral("WMigrationSandbox-after")));

    w.CBSauvegardeAuto->setChecked(false);
    EXPECT_FALSE(w.PMFrequenceSauvegarde->isEnabled());
    // The list is disabled by now, but code can still change it, and closing must save its value
    // even with the automatic backup off.
    w.PMFrequenceSauvegarde->setCurrentText(QStringLiteral("30"));
    w.PBFermer->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(global("sauvegarde_frequence"), QStringLiteral("30"));
    EXPECT_FALSE(MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("sauvegarde_auto"))));
}

// The folder dialog starts in the last run's folder while it exists, else in Documents; the list
// is locked and deselected while it is open.
TEST_F(BackupWindows, FolderDialogStartsInTheLastFolderElseDocuments)
{
    const QString documents = cvxTest::homeDir() + QStringLiteral("/Documents");
    // The fallback folder is made first, so that Documents exists under the test's home.
    QDir().mkpath(documents);
    const QString gone = cvxTest::tempPath(QStringLiteral("gone/"));
    // The folder is made and then removed, so the stored path is well formed but leads nowhere.
    QDir().mkpath(gone);
    QDir(gone).removeRecursively();
    struct Cas
    {
        QString stored;
        QString start;
    } const cas[] = {
        {QDir::toNativeSeparators(folder), folder},
        {QString(), documents},
        {QDir::toNativeSeparators(gone), documents},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.stored.toStdString());
        MPref2::PreferencesSetGlobalValue(QStringLiteral("repertoire_sauvegarde"), c.stored);
        WBackup w;
        QString start;
        bool locked = false;
        // The lock is only there while the dialog is open, so it has to be read inside this
        // callback, the one moment when the test has control during the choice.
        w.chooseFolder = [&](QWidget*, const QString& s) {
            start = s;
            locked = !w.LBBackup->isEnabled() && !w.CBSauvegardeAuto->isEnabled() &&
                     !w.PMFrequenceSauvegarde->isEnabled() && w.LBBackup->selectedItems().isEmpty();
            return QString();
        };
        w.show();
        // Selects a row first; otherwise an empty selection in the callback would prove nothing.
        w.LBBackup->setCurrentItem(w.LBBackup->topLevelItem(1));
        w.ProcessContainer()->PBOk()->click();
        ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 10000));
        EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(c.start));
        EXPECT_TRUE(locked);
        EXPECT_TRUE(w.LBBackup->isEnabled());
        // Cancelled: the setting stays as it was.
        EXPECT_EQ(global("repertoire_sauvegarde"), c.stored);
    }
}

// The platform dialog as the window builds it: its captions and its start folder.
TEST_F(BackupWindows, FolderDialogShowsItsCaptions)
{
    WBackup w;
    QString title, accept, prompt, start;
    // The real dialog blocks inside chooseFolder, so the check is queued beforehand and runs in
    // the dialog's own event loop. It must end with reject(), which lets the call below return,
    // with an empty path.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        accept = d->labelText(QFileDialog::Accept);
        prompt = d->labelText(QFileDialog::LookIn);
        start = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_TRUE(w.chooseFolder(&w, folder).isEmpty());
    EXPECT_EQ(title, u"Backup");
    EXPECT_EQ(accept, u"Backup");
    EXPECT_EQ(prompt, u"Select backup directory");
    EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(folder));
}
