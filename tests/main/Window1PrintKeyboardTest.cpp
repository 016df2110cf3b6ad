/*
 * Prints eight times from the main window by Ctrl+P, then tries Ctrl+F, checking after each print
 * that the keyboard is back where the next key needs it. The parameterised test at the end hands
 * the child test's name and its own parameter to runUnderWindowManager. In the child, one Answerer
 * lives through all the rounds, and its timer answers the modal dialogs while the test waits or
 * while a click has not yet returned. A KeyTrace made anew in each round records where the key
 * went, and keyboardState puts that into the failure message.
 */
#include "cvxDialogAnswer.h"
#include "cvxWindowManagerChild.h"

#include "MenuBar1.h"
#include "WImprimer.h"
#include "WSmartFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

using namespace cvxWindowManagerChild;

namespace {

// Ctrl and a letter, where the keyboard goes: to the window that has the focus.
bool pressCtrl(Qt::Key key)
{
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus)
        return false;
    // Given to the window and not to a chosen widget, the key goes through Qt's own delivery,
    // shortcuts included.
    QTest::keyClick(focus, key, Qt::ControlModifier);
    return true;
}

// Where each Ctrl+P went, for the message of a print window that did not come.
class KeyTrace : public QObject
{
public:
    KeyTrace() { qApp->installEventFilter(this); }
    ~KeyTrace() override { qApp->removeEventFilter(this); }
    QStringList seen;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // One key press can leave several entries, since the filter on the application sees the
        // event again for each object it is delivered to.
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_P)
            seen << QStringLiteral("%1 to %2")
                        .arg(type == QEvent::KeyPress ? "press" : "override",
                             QLatin1String(watched->metaObject()->className()));
        else if (type == QEvent::Shortcut)
            seen << QStringLiteral("shortcut to %1").arg(watched->objectName());
        // False lets the event go on; true would swallow the very Ctrl+P being traced.
        return false;
    }
};

// Who has the keyboard, as Qt and the window manager tell it.
std::string keyboardState(const QWidget* window, const KeyTrace& keys)
{
    const QAction* print = MenuBar1::instance()->Item(QStringLiteral("FichierImprimer"));
    return QStringLiteral("active %1, focus window %2, focus widget %3, modal %4, print item %5, on screen 0x%6 "
                          "(main window 0x%7); keys: %8")
        .arg(cvxTest::describe(QApplication::activeWindow()), cvxTest::describe(QGuiApplication::focusWindow()),
             cvxTest::describe(QApplication::focusWidget()), cvxTest::describe(QApplication::activeModalWidget()),
             print ? (print->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                   : QStringLiteral("missing"))
        .arg(activeOnScreen(), 0, 16)
        .arg(window->winId(), 0, 16)
        .arg(keys.seen.join(QStringLiteral(", ")))
        .toStdString();
}

// The dialogs of a print to a PDF file, answered as a user would; the search window is noted and closed.
class Answerer
{
public:
    Answerer(QString pdf)
        : m_pdf(std::move(pdf))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }
    bool searchShown = false;

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        // A dialog already answered is still the modal one until its queued answer runs, so
        // m_current keeps it from being answered twice. The print window and the progress window
        // are left to the test and the program.
        if (!w || w == m_current || qobject_cast<WImprimer*>(w) || qobject_cast<QProgressDialog*>(w))
            return;
        m_current = w;
        if (qobject_cast<QPrintDialog*>(w)) {
            auto* printers = w->findChild<QComboBox*>(QStringLiteral("printers"));
            // Without a break, the last printer with PDF in its name wins; with no such combo box
            // the loop does not run.
            for (int i = 0; printers && i < printers->count(); ++i)
                if (printers->itemText(i).contains(QLatin1String("PDF")))
                    printers->setCurrentIndex(i);
            // Set after the printer, so that nothing the change of printer writes in this field
            // outlasts it.
            if (auto* name = w->findChild<QLineEdit*>(QStringLiteral("filename")))
                name->setText(m_pdf);
            // Queued, so the dialog closes from the event loop after poll() has returned.
            QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
        } else if (qobject_cast<QPageSetupDialog*>(w)) {
            QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
        } else {
            searchShown = searchShown || qobject_cast<WSmartFolder*>(w) != nullptr;
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        }
    }

    QString m_pdf;
    QTimer m_timer;
    // Becomes null when the dialog is destroyed, so a later dialog at the same address is still
    // answered.
    QPointer<QWidget> m_current;
};

} // namespace

// The main window under a real window manager prints a short catalogue to a file through Ctrl+P,
// again and again; each time the keyboard must come back to it.
CVX_TEST_CHILD(PrintKeepsTheKeyboardChild)
{
    MainWindow main;
    main.show(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<41) "
                             "INSERT INTO films (TitreVF, Sortie, PretEnCours) "
                             "SELECT printf('Film%02d', i), 'NON', 'NON' FROM n;"));
    // A fatal failure inside show() only leaves show(), so it has to be looked for here before
    // main.window is used.
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;

    const QString pdf = cvxTest::tempPath(QStringLiteral("catalogue.pdf"));
    Answerer answerer(pdf);
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        KeyTrace keys;
        ASSERT_TRUE(pressCtrl(Qt::Key_P)) << "no window has the keyboard";
        QPointer<WImprimer> print;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (print = window->findChild<WImprimer*>()) && print->isVisible(); }, 20000))
            << keyboardState(window, keys);
        print->RBCatalogue->setChecked(true);
        bool finished = false;
        // Connected before the click, so that even a print that ends during the click is noted.
        QObject::connect(print, &WImprimer::printFinished, [&finished](bool) { finished = true; });
        // Without the removal, the file of round 1 would satisfy the size check of round 2.
        QFile::remove(pdf);
        QTest::mouseClick(print->PBImprimer, Qt::LeftButton);
        // Waiting for the window's destruction too keeps the next round's findChild from finding
        // the old one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished && print.isNull(); }, 60000));
        ASSERT_TRUE(QFileInfo(pdf).size() > 0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QApplication::activeWindow() == window &&
                       QGuiApplication::focusWindow() == window->windowHandle() && activeOnScreen() == window->winId();
            },
            10000))
            << "active: "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
            << ", on screen 0x" << std::hex << activeOnScreen() << " instead of 0x" << window->winId();
    }
    // Ctrl+F opens the search window over the main window.
    ASSERT_TRUE(pressCtrl(Qt::Key_F));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.searchShown; }, 20000));
}

class PrintKeyboard : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PrintKeyboard, TheMainWindowHasTheKeyboardBackAfterEachPrint)
{
    runUnderWindowManager("PrintKeepsTheKeyboardChild", QLatin1String(GetParam()));
}

CVX_UNDER_EACH_WINDOW_MANAGER(PrintKeyboard);
