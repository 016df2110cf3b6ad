/*
 * Checks the log exports from the encoders up to the widget, then the list's own stamps, signal
 * and column width. The encoders get plain lists of lines; their output is compared byte for byte
 * or given to outside readers, unrtf and xmllint, which the machine must have. The widget's dumps
 * open modal dialogs that block their caller, so those calls go through a helper whose timer
 * answers from inside the dialog's event loop. Names that hold the current time are matched by
 * pattern, since the moment of the export is not known in advance.
 */
#include "cvxLogExport.h"
#include "cvxLBTrace.h"
#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using cvxLogExport::Format;

namespace {

// A log with accents, markup characters, RTF specials, a replacement character and an emoji.
QList<cvxLogLine> fixtureLog()
{
    // Each line tries one difficulty: markup for HTML, braces and a backslash for RTF, and an
    // emoji that takes two UTF-16 units. Kinds 1 and 2 are the ones expected in blue and red.
    return {
        {QStringLiteral("Start"), 1},
        {QStringLiteral("Erreur"), 2},
        {QStringLiteral("Crédit à l'été <a & b>"), 0},
        {QStringLiteral("{brace} and \\back"), 3},
        {QStringLiteral("bad \uFFFD char"), 4},
        {QStringLiteral("smile \U0001F600 end"), 0},
    };
}

// A line holds its text first and its kind second, while AddLine takes the kind first; the swap is
// made here.
void fill(cvxLBTrace& list, const QList<cvxLogLine>& lines)
{
    for (const cvxLogLine& line : lines)
        list.AddLine(line.kind, line.text);
}

// Answers the next modal box or file dialog: a file dialog gets the path (cancelled when empty),
// a message box is noted and closed.
struct ModalAnswer
{
    QString path;
    QString boxText;
    bool sawDialog = false;
    // Counts the timer's ticks on a file dialog that has a path to enter. Past 200, about four
    // seconds, the dialog is rejected, so a test fails rather than hangs.
    int ticks = 0;
};

// The call blocks while its dialog is open, so the answers come from a timer that fires in the
// dialog's own event loop. Each tick takes one step and returns, which gives the dialog time to
// catch up. If no dialog opens, the call simply returns and sawDialog stays false.
void answerModals(ModalAnswer& answer, const std::function<void()>& call)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // With nothing modal open this is null, both casts give null, and the tick does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            answer.sawDialog = true;
            // The chosen file is typed as a user would: its folder first, then its name, and the
            // dialog accepted only once it shows that file.
            const QFileInfo chosen(answer.path);
            // An empty path rejects at once, without counting a tick.
            if (answer.path.isEmpty() || ++answer.ticks > 200) {
                dialog->reject();
            } else if (dialog->selectedFiles().value(0) == answer.path) {
                // Invoked by name because accept() is protected in QFileDialog.
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (dialog->directory().absolutePath() == chosen.absolutePath()) {
                // The name field keeps its text against selectFile while it has the focus.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(chosen.fileName());
            } else {
                // The first step when the dialog shows another folder. The name is typed on a
                // later tick, once the folder has changed.
                dialog->setDirectory(chosen.absolutePath());
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answer.boxText = box->text();
            box->accept();
        }
    });
    // Must start before the call, which does not return until its dialogs are closed.
    timer.start(20);
    call();
}

} // namespace

TEST(LogExport, NamesByTitleAndFormat)
{
    // A fixed moment with one-digit parts, so the names also show the zero padding: 14:07:09
    // becomes 14-07-09.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    // HTML names hold no blank: date and time are joined by an underscore, and "My Films" becomes
    // My_Films. An empty title leaves just "Log" and the separator.
    const struct
    {
        Format format;
        const char* title;
        const char* name;
    } cases[] = {
        {Format::TXT, "Catalog", "Log Catalog - 2024-03-05 14-07-09"},
        {Format::RTF, "Catalog", "Log Catalog - 2024-03-05 14-07-09"},
        {Format::Clipboard, "Catalog", "Log Catalog - 2024-03-05 14-07-09"},
        {Format::HTML, "Catalog", "LogCatalog-2024-03-05_14-07-09"},
        {Format::TXT, "", "Log - 2024-03-05 14-07-09"},
        {Format::HTML, "", "Log-2024-03-05_14-07-09"},
        {Format::HTML, "My Films", "LogMy_Films-2024-03-05_14-07-09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxLogExport::ExportName(c.format, QString::fromUtf8(c.title), when), QString::fromUtf8(c.name))
            << c.title;
}

// The colour table lists colours in order of first use, and a line writes \cf only when the colour
// changes. Blue then red gives \cf0 and \cf1, while a log that starts in black writes none before
// its first line. Kind 7, which has no colour of its own, comes out black.
TEST(LogExport, RtfEncodesLinesAsWrittenByHand)
{
    const struct
    {
        QList<cvxLogLine> lines;
        const char* rtf;
    } cases[] = {
        {{{QStringLiteral("Start"), 1}, {QStringLiteral("Erreur"), 2}},
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Courier;}}{\\colortbl\\red0\\green0\\blue255;"
         "\\red255\\green0\\blue0;}\\uc0 \\f0\\cf0\\fs24 Start\\par \\cf1 Erreur\\par }"},
        {{{QStringLiteral("Crédit"), 0}},
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Courier;}}{\\colortbl\\red0\\green0\\blue0;}\\uc0 "
         "\\f0\\fs24 Cr\\u233 dit\\par }"},
        {{{QStringLiteral("Café au lait"), 7}},
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Courier;}}{\\colortbl\\red0\\green0\\blue0;}\\uc0 "
         "\\f0\\fs24 Caf\\u233  au lait\\par }"},
        {{{QStringLiteral("a{b}c\\"), 0}, {QStringLiteral("\uFFFD"), 2}, {QStringLiteral("x\U0001F600"), 0}},
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Courier;}}{\\colortbl\\red0\\green0\\blue0;"
         "\\red255\\green0\\blue0;}\\uc0 \\f0\\fs24 a\\{b\\}c\\\\\\par \\cf1 \\u-3\\par \\cf0 x\\u-10179\\u-8704\\par "
         "}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxLogExport::Rtf(c.lines), QByteArray(c.rtf));
}

TEST(LogExport, ReadersGetTheLinesBack)
{
    const QList<cvxLogLine> log = fixtureLog();
    const QString rtfPath = cvxTest::tempPath(QStringLiteral("out/log.rtf"));
    const QString htmlPath = cvxTest::tempPath(QStringLiteral("out/log.html"));
    const QString txtPath = cvxTest::tempPath(QStringLiteral("out/log.txt"));
    // WriteFile returns a text, and an empty one stands for success.
    ASSERT_TRUE(cvxLogExport::WriteFile(rtfPath, cvxLogExport::Rtf(log)).isEmpty());
    // The title carries markup too, so the escaping is checked in the head and the heading as well
    // as in the lines.
    ASSERT_TRUE(cvxLogExport::WriteFile(htmlPath, cvxLogExport::Html(QStringLiteral("Log <&> é"), log)).isEmpty());
    ASSERT_TRUE(cvxLogExport::WriteFile(txtPath, cvxLogExport::Txt(log)).isEmpty());

    const QByteArray rtf = cvxTest::readFile(rtfPath);
    // The cast matters: where char is signed, a byte above 127 would be negative and pass the
    // comparison.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 128u) << "the document is 7-bit";

    // unrtf's text mode drops the characters it cannot show, and the blank that ends each \u word.
    int code = -1;
    const QString unrtf =
        QString::fromUtf8(cvxTest::runProgram(QStringLiteral("unrtf"), {QStringLiteral("--text"), rtfPath}, &code));
    ASSERT_EQ(code, 0);
    // unrtf prints a header of its own closed by a dashed rule; only what follows the rule is the
    // log.
    const QString body = unrtf.section(QStringLiteral("-----------------\n"), 1);
    EXPECT_EQ(body, QStringLiteral("Start\nErreur\nCrdit  l't <a & b>\n{brace} and \\back\nbad  char\nsmile  end\n"))
        << unrtf.toStdString();

    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), htmlPath}, &code);
    // Only the exit code counts here; what xmllint prints is ignored.
    EXPECT_EQ(code, 0) << "well-formed XHTML";
    const QString page = QString::fromUtf8(cvxTest::readFile(htmlPath));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<html "
                                               "xmlns=\"http://www.w3.org/1999/xhtml\">\r\n")));
    // The three markup characters are escaped, while the accent stays as plain UTF-8.
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Log &lt;&amp;&gt; é</title>\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Log &lt;&amp;&gt; é</h1>\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span style=\"color:#0000FF\">Start</span><br />\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span style=\"color:#FF0000\">Erreur</span><br />\r\n")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("<span style=\"color:#000000\">Crédit à l'été &lt;a &amp; b&gt;</span><br />\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span style=\"color:#000000\">smile \U0001F600 end</span><br />\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body>\r\n</html>\r\n")));

    // Plain text escapes nothing and drops the kinds. The whole file is compared, so a byte order
    // mark or a missing final line end would fail.
    EXPECT_EQ(cvxTest::readFile(txtPath),
              QStringLiteral("Start\r\nErreur\r\nCrédit à l'été <a & b>\r\n{brace} and \\back\r\nbad \uFFFD char\r\n"
                             "smile \U0001F600 end\r\n")
                  .toUtf8());
}

TEST(LogExport, ClipboardHoldsTheNameLineThenTheLines)
{
    cvxLBTrace list;
    // A known text on the clipboard, so that an untouched clipboard can be told from an emptied
    // one.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    list.DumpClipboard(QStringLiteral("Catalog"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "an empty log leaves it alone";

    fill(list, {{QStringLiteral("Start"), 1}, {QStringLiteral("<&>"), 2}});
    list.DumpClipboard(QStringLiteral("Catalog"));
    const QString text = QGuiApplication::clipboard()->text();
    // The first line is the name in its form with blanks, and the markup characters come through
    // as they are.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Log Catalog - \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\r\nStart\r\n<&>\r\n$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST(LogExport, SaveDialogWritesTheChosenFileOrNothing)
{
    cvxLBTrace list;
    fill(list, fixtureLog());
    // Set up before the dumps so that the last check sees the errors logged by either of them.
    const cvxSystemLog::Capture syslog;

    // Its path stays empty, which makes the helper reject the dialog.
    ModalAnswer cancelled;
    answerModals(cancelled, [&] { list.DumpTXT(QStringLiteral("Catalog")); });
    EXPECT_TRUE(cancelled.sawDialog);
    EXPECT_TRUE(QDir(cvxTest::homeDir()).entryList(QDir::Files).isEmpty()) << "a cancel writes nothing";

    ModalAnswer chosen;
    chosen.path = cvxTest::tempPath(QStringLiteral("out/chosen.html"));
    answerModals(chosen, [&] { list.DumpHTML(QStringLiteral("Catalog")); });
    const QString page = QString::fromUtf8(cvxTest::readFile(chosen.path));
    // The page's title is built from the caption and the time, not from the file name that was
    // chosen.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("<title>LogCatalog-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d</title>"))
            .match(page)
            .hasMatch())
        << page.toStdString();
    EXPECT_TRUE(chosen.boxText.isEmpty()) << "success is not announced";
    EXPECT_TRUE(syslog.errors().isEmpty());
}

TEST(LogExport, AnUnwritableDestinationIsReportedAndKeepsTheOldFile)
{
    // Text and HTML share one log message, while RTF has its own.
    const struct
    {
        Format format;
        const char* logLine;
    } cases[] = {
        {Format::TXT, "Erreur à l'écriture du fichier dump"},
        {Format::HTML, "Erreur à l'écriture du fichier dump"},
        {Format::RTF, "Erreur à l'écriture du fichier RTF"},
    };
    cvxLBTrace list;
    // Two hundred lines of at least 45 characters make over 9000 bytes, far beyond the limit of
    // 1000 set below, so the write must fail in each format. The remainder by 3 mixes the kinds.
    for (int i = 0; i < 200; ++i)
        list.AddLine(i % 3, QStringLiteral("line %1 of a log long enough to pass the limit").arg(i));
    for (const auto& c : cases) {
        const QString path = cvxTest::tempPath(QStringLiteral("out/old.log"));
        // Written again for each case, before the limit applies, so that each format meets an
        // existing file.
        ASSERT_TRUE(cvxTest::writeFile(path, "old content"));
        const cvxSystemLog::Capture syslog;
        ModalAnswer answer;
        {
            // Its scope ends before the file is read back and before the next case prepares its
            // own, so only the dump runs under the limit.
            const cvxTest::FileSizeLimit limit(1000);
            answerModals(answer, [&] { EXPECT_FALSE(list.DumpTo(c.format, path, QStringLiteral("Log"))); });
        }
        // The old text survives only if the failed export did not overwrite the file in place.
        EXPECT_EQ(cvxTest::readFile(path), QByteArray("old content"));
        // Exactly one error is expected, and the capture is new for each case, so earlier ones do
        // not count.
        EXPECT_EQ(syslog.errors(), QStringList{QString::fromUtf8(c.logLine)});
        EXPECT_TRUE(answer.boxText.contains(QStringLiteral("old.log"))) << answer.boxText.toStdString();
    }
}

TEST(LogExport, MenuOffersTheAllowedExportsInOrder)
{
    const struct
    {
        bool rtf, txt, html, clipboard;
        // A log without lines offers no export, even with all four flags set.
        bool withLines;
        const char* menu;
    } cases[] = {
        {true, false, false, false, true, "Export to RTF"},
        {false, false, true, true, true, "Export to HTML | Export to clipboard"},
        {true, true, true, true, true, "Export to RTF | Export to TXT | Export to HTML | Export to clipboard"},
        {false, false, false, false, true, ""},
        {true, true, true, true, false, ""},
    };
    for (const auto& c : cases) {
        cvxLBTrace list;
        list.ExportAsRTF = c.rtf;
        list.ExportAsTXT = c.txt;
        list.ExportAsHTML = c.html;
        list.ExportAsClipboard = c.clipboard;
        if (c.withLines)
            list.AddLine(0, QStringLiteral("x"));
        QMenu menu;
        list.ConstructContextualMenu(menu);
        QStringList captions;
        for (QAction* a : menu.actions())
            captions << a->text();
        // Joining the captions checks their order and number together; an empty menu gives an
        // empty text.
        EXPECT_EQ(captions.join(QStringLiteral(" | ")), QString::fromUtf8(c.menu));
    }
}

TEST(LogList, LinesStampsAndTheSignal)
{
    cvxLBTrace list;
    int countsSeen = 0;
    // Adds up the row count seen at each signal: 1 and then 2 make 3. A signal raised before its
    // line was in would give 0 + 1 = 1.
    QObject::connect(&list, &cvxLBTrace::LinesAdded, [&](cvxLBTrace* l) { countsSeen += l->count(); });
    list.AddLine(1, QStringLiteral("one"));
    list.AddLineDate(2, QStringLiteral("No movie to export!"));
    EXPECT_EQ(countsSeen, 1 + 2) << "raised once per line, after it is in";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d : No movie to export!$"))
                    .match(list.item(1)->text())
                    .hasMatch());
    // The stamp is the first 19 characters, ten for the date, a blank and eight for the time.
    const QDateTime stamp = QDateTime::fromString(list.item(1)->text().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Five seconds leave room for a slow machine between the stamp and this check.
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 5);
}

// The list must be painted before its column can be expected to widen, hence the grabs. Another
// line is added after each grab and before the width is read, so a width that is updated only at
// the next line also passes.
TEST(LogList, ColumnWidensForPaintedLinesAndNeverNarrows)
{
    cvxLBTrace list;
    list.resize(300, 200);
    list.show();
    const int opened = list.ColumnWidth();
    EXPECT_EQ(opened, list.viewport()->width());
    list.AddLine(0, QStringLiteral("short"));
    (void)cvxTest::grab(&list);
    list.AddLine(0, QStringLiteral("x"));
    EXPECT_EQ(list.ColumnWidth(), opened);

    const QString wide = QString(80, QLatin1Char('W'));
    list.AddLine(0, wide);
    (void)cvxTest::grab(&list);
    list.AddLine(0, QStringLiteral("y"));
    const int widened = list.ColumnWidth();
    // One pixel less is accepted, for rounding in the text's measured width.
    EXPECT_GE(widened, list.fontMetrics().horizontalAdvance(wide) - 1);
    EXPECT_GT(widened, opened);
    // Makes the list narrower than at the start; the column must keep the width that its longest
    // painted line gave it.
    list.resize(200, 200);
    list.AddLine(0, QStringLiteral("z"));
    EXPECT_EQ(list.ColumnWidth(), widened);
}
