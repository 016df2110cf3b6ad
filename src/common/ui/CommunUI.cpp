/*
 * Provides message boxes, window display, file choice, media opening and cut-line tooltips to the
 * rest of the program. The alert functions first pass a worker thread's call to the GUI thread,
 * then give up if a quit is pending, and only then build a widget. Both box variants share one
 * setup helper, and the list variant falls back on the plain one for short lists. MontrerPeinte
 * runs a local event loop whose end is triggered by an event filter or by a timer. The remaining
 * functions are thin layers over Qt or over the module's own link handling.
 */
#include "CommunUI.h"

#include "CommunMedia.h"
#include "cvxBrowser.h"
#include "cvxGuiThread.h"
#include "cvxPlainText.h"
#include "cvxQuitAsked.h"
#include "lsCommuns.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

namespace Commun {

namespace {

// The alert box's text, plain, and its one OK.
void preparerBoite(QMessageBox& boite, const QString& message, QWidget* parent)
{
    // The default format lets Qt guess, and a message that holds something like "<b>" could then
    // be rendered as markup.
    boite.setTextFormat(Qt::PlainText);
    boite.setText(message);
    // The buttons have to be set first: button(Ok) returns null until the box has an OK button.
    boite.setStandardButtons(QMessageBox::Ok);
    boite.button(QMessageBox::Ok)->setText(lsCommuns::kOK());
    boite.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
}

} // namespace

void AlertBox(const QString& message, QWidget* parent)
{
    // The queued call runs later, when the parent may be gone. The QPointer then reads as null and
    // the box becomes modal to the application instead of using a dead pointer. The message is
    // captured by value for the same reason.
    if (cvxGuiThread::queueFromWorker([message, fenetre = QPointer<QWidget>(parent)] { AlertBox(message, fenetre); }))
        return;
    // What a read that a quit stopped would tell: the program is going (MErreurs::AfficherErreur).
    if (cvxQuitAsked::Pending())
        return;
    // Reached on the GUI thread only, after the quit test, so a queued box is judged by the state
    // at the time it would show.
    QMessageBox boite(parent);
    preparerBoite(boite, message, parent);
    boite.exec();
}

void AlertBox(const QString& message, const QStringList& lignes, QWidget* parent)
{
    constexpr int kLignesSansDefilement = 10;
    constexpr int kLignesVisibles = 12;
    // Up to 10 lines, the lines themselves are the whole text of the box and the message is not
    // shown; from 11 on, the message heads a list. The list has room for 12 rows, so 11 or 12
    // lines that don't wrap fit without scrolling, and a 13th makes it scroll.
    if (lignes.size() <= kLignesSansDefilement) {
        AlertBox(lignes.join(u'\r'), parent);
        return;
    }
    // Comes after the short case, since the plain overload does its own hand-over. The queued call
    // enters this function again on the GUI thread and goes on past this test.
    if (cvxGuiThread::queueFromWorker(
            [message, lignes, fenetre = QPointer<QWidget>(parent)] { AlertBox(message, lignes, fenetre); }))
        return;
    if (cvxQuitAsked::Pending())
        return;
    QMessageBox boite(parent);
    preparerBoite(boite, message, parent);
    // Owned by the box, which lives on the stack, so the list is destroyed with it.
    auto* liste = new QPlainTextEdit(&boite);
    liste->setObjectName(QStringLiteral("EFListe"));
    liste->setReadOnly(true);
    liste->setPlainText(lignes.join(u'\n'));
    const QFontMetrics metriques(liste->font());
    // The height adds the frame and the document margin, top and bottom, to the text rows, or the
    // last row would be cut. With a line spacing of 16, a frame of 1 and a margin of 4 it is 12 *
    // 16 + 2 + 8 = 202 pixels.
    liste->setFixedSize(metriques.averageCharWidth() * 80, metriques.lineSpacing() * kLignesVisibles +
                                                               2 * liste->frameWidth() +
                                                               int(liste->document()->documentMargin() * 2));
    // Between the message and the buttons.
    auto* grille = qobject_cast<QGridLayout*>(boite.layout());
    auto* boutons = boite.findChild<QDialogButtonBox*>();
    // This relies on QMessageBox laying itself out in a grid, which Qt does internally; the test
    // keeps a different layout from causing a null dereference.
    if (grille != nullptr && boutons != nullptr) {
        grille->removeWidget(boutons);
        // Removing a widget doesn't shrink the grid, so rowCount() is still the first row below
        // everything. With 3 rows, the list goes to row 3 and the buttons to row 4, both across
        // the full width.
        const int rang = grille->rowCount();
        grille->addWidget(liste, rang, 0, 1, grille->columnCount());
        grille->addWidget(boutons, rang + 1, 0, 1, grille->columnCount());
    }
    boite.exec();
}

void ShowAsSheet(QWidget* window, QWidget* parent)
{
    // setParent() without flags would clear the window flag and embed the window inside the
    // parent. It also hides the window, which is why show() has to come later.
    if (parent && window->parentWidget() != parent)
        window->setParent(parent, window->windowFlags());
    // A change of modality takes effect when the window is next shown, so it is set before show().
    window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The parent's top-level geometry is in screen coordinates, while the window's rect starts at
    // 0,0. A parent of 800x600 at (100,100) has its centre at (499,399); a 400x200 window, centred
    // on (199,99), moves to (300,300).
    if (parent)
        window->move(parent->window()->geometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// Ends the loop at the window's exposure, which Qt answers by painting the window at once. Input
// that comes meanwhile, posted rather than from the display, is held and posted again after.
class ExposureWait : public QObject
{
public:
    // Installed on the application rather than on the window, because held input may be addressed
    // to any object. The filter is active for exactly the lifetime of this object.
    ExposureWait(QWindow* window, QEventLoop& loop)
        : m_window(window)
        , m_loop(loop)
    {
        qApp->installEventFilter(this);
    }
    // The filter goes first, so that it can't catch the input again. Events are posted back in the
    // order they came; postEvent() takes ownership of each, and those whose receiver has since
    // been destroyed are simply freed.
    ~ExposureWait() override
    {
        qApp->removeEventFilter(this);
        for (auto& [receiver, event] : m_held)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends Expose when a window stops being exposed, hence the isExposed() test. The
        // event is not swallowed: quit() only marks the loop, which ends after the window has
        // handled the event and painted.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            m_loop.quit();
        if (!event->isInputEvent())
            return false;
        // The original belongs to whoever delivers it and doesn't outlive the delivery, so a clone
        // is kept.
        m_held.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        // True stops the delivery; the receiver gets the clone once the wait is over.
        return true;
    }

private:
    // Becomes null if the window is destroyed during the wait; no exposure can match then, and the
    // timer ends the loop.
    QPointer<QWindow> m_window;
    // A reference, so the loop must outlive this object.
    QEventLoop& m_loop;
    // Receivers are tracked by QPointer, since the loop keeps running other events that may delete
    // them.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace

void MontrerPeinte(QWidget* window)
{
    // A display that never exposes the window is not waited for longer than this.
    constexpr int maxWaitMs = 500;
    // Must come before windowHandle(), which can be null until the native window has been created.
    window->show();
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed())
        return;
    // Declared before the filter that refers to it, and so destroyed after it.
    QEventLoop loop;
    const ExposureWait exposure(handle, loop);
    // With the loop as context, the timer is dropped if the loop is destroyed first, so an early
    // exposure leaves no late call to a dead object.
    QTimer::singleShot(maxWaitMs, &loop, &QEventLoop::quit);
    // The flag leaves the display's own mouse and keyboard input queued. It doesn't cover input
    // posted by the program, which is what the filter holds back.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString SelectFile(const QString& titre, const QString& filtre, QWidget* parent)
{
    QFileDialog dialogue(parent, titre, QString(), filtre);
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    dialogue.setFileMode(QFileDialog::ExistingFile);
    // Without a parent nothing is set here, and exec() makes the dialog modal to the application.
    if (parent != nullptr)
        dialogue.setWindowModality(Qt::WindowModal);
    if (dialogue.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string if the list is empty, the same result as a cancel.
    return dialogue.selectedFiles().value(0);
}

void OpenMediaFile(const QString& type, const QString& chemin)
{
    const QUrl cible = MediaFileUrl(type, chemin);
    // An invalid URL is how MediaFileUrl refuses a type or path, so the rules for what may be
    // opened stay there.
    if (cible.isValid())
        cvxBrowser::openLink(cible);
}

// The font must be the one the cell is drawn with, or the measured width won't match what the user
// sees. The room is in viewport coordinates and also bounds the tooltip, which Qt hides once the
// mouse leaves that rectangle.
bool MontrerLigneCoupee(const QHelpEvent* event, QWidget* viewport, const QString& ligne, const QRect& room,
                        const QFont& font)
{
    // A line that fits exactly is not cut: 120 pixels in a room of 120 gives false, 121 shows the
    // tooltip.
    if (ligne.isEmpty() || QFontMetrics(font).horizontalAdvance(ligne) <= room.width())
        return false;
    // A line from outside (a title, a file name) is never read as markup.
    QToolTip::showText(event->globalPos(), cvxPlainText::toolTip(ligne), viewport, room);
    return true;
}

} // namespace Commun
