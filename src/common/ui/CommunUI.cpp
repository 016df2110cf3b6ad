#include "CommunUI.h"

#include "CommunMedia.h"
#include "cvxBrowser.h"
#include "cvxGuiThread.h"
#include "cvxKeyboardFocus.h"
#include "cvxPlainText.h"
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

namespace {

// Hands the keyboard of a window that goes (hidden by the program, not minimised) to the window
// under it: the window that opened it, or its parent's. It asks the display itself, before the
// going window is unmapped (its QWindow tells that it goes first), so the keyboard is never no
// window's, as it is for a moment while the window manager hands it on, and keys typed then are
// not lost. The keys the display sent the going window before it gave the keyboard on come after
// it has gone: they are the window under's too. The window manager is asked as well, once the
// events queued by then have run, for the window it shows active.
class KeyboardHandOver : public QObject
{
public:
    static constexpr const char* kName = "cvxKeyboardHandOver";

    // opener: the window under, or null for the window of the going window's parent.
    KeyboardHandOver(QWidget* window, QWidget* opener)
        : QObject(window)
        , m_window(window)
        , m_opener(opener ? opener->window() : nullptr)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        watch(window->windowHandle());
        // Once a window has the keyboard, the display sends the going one no more keys.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now != nullptr)
                m_handOver.reset();
        });
    }

    [[nodiscard]] static KeyboardHandOver* of(QWidget* window)
    {
        return window->findChild<KeyboardHandOver*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }

    // Once the going window's own loop has returned: the keys sent to it before the hand-over come
    // before the display tells the window under that it has the keyboard; until Qt has heard that,
    // or at most a second, they are still on their way.
    void waitForArrival()
    {
        if (!m_handOver)
            return;
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, [&loop](QWindow* now) {
            if (now != nullptr)
                loop.quit();
        });
        bound.start(1000);
        loop.exec();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window made again has a QWindow of its own.
        if (watched == m_window && event->type() == QEvent::Show)
            watch(m_window->windowHandle());
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (!key || watched != m_watched || !m_gone)
            return false;
        if (m_under && m_under->isVisible() && m_under->windowHandle()) {
            const std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(m_under->windowHandle(), copy.get());
        }
        return true;
    }

private:
    void watch(QWindow* window)
    {
        if (window == nullptr || window == m_watched)
            return;
        m_watched = window;
        window->installEventFilter(this);
        QObject::connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            m_gone = !visible;
            m_handOver.reset();
            if (visible)
                return;
            m_under = m_opener;
            if (!m_under && m_window && m_window->parentWidget())
                m_under = m_window->parentWidget()->window();
            if (!m_under)
                return;
            m_handOver = cvxKeyboardFocus::GiveNow(m_watched, m_under->windowHandle());
            QTimer::singleShot(0, m_under, [under = m_under] {
                if (under && under->isVisible())
                    under->activateWindow();
            });
        });
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_under;
    QPointer<QWindow> m_watched;
    bool m_gone = false;
    std::unique_ptr<cvxKeyboardFocus::HandOver> m_handOver;
};

} // namespace

namespace Commun {

void HandBackKeyboardWhenGone(QWidget* window)
{
    if (window && !KeyboardHandOver::of(window))
        new KeyboardHandOver(window, nullptr);
}

namespace {

// The alert box's text, plain, and its one OK.
void preparerBoite(QMessageBox& boite, const QString& message, QWidget* parent)
{
    boite.setTextFormat(Qt::PlainText);
    boite.setText(message);
    boite.setStandardButtons(QMessageBox::Ok);
    boite.button(QMessageBox::Ok)->setText(lsCommuns::kOK());
    boite.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
}

} // namespace

void AlertBox(const QString& message, QWidget* parent)
{
    if (cvxGuiThread::queueFromWorker([message, fenetre = QPointer<QWidget>(parent)] { AlertBox(message, fenetre); }))
        return;
    QMessageBox boite(parent);
    preparerBoite(boite, message, parent);
    (void)ExecDialogue(boite, parent ? parent : QApplication::activeWindow());
}

void AlertBox(const QString& message, const QStringList& lignes, QWidget* parent)
{
    constexpr int kLignesSansDefilement = 10;
    constexpr int kLignesVisibles = 12;
    if (lignes.size() <= kLignesSansDefilement) {
        AlertBox(lignes.join(u'\r'), parent);
        return;
    }
    if (cvxGuiThread::queueFromWorker(
            [message, lignes, fenetre = QPointer<QWidget>(parent)] { AlertBox(message, lignes, fenetre); }))
        return;
    QMessageBox boite(parent);
    preparerBoite(boite, message, parent);
    auto* liste = new QPlainTextEdit(&boite);
    liste->setObjectName(QStringLiteral("EFListe"));
    liste->setReadOnly(true);
    liste->setPlainText(lignes.join(u'\n'));
    const QFontMetrics metriques(liste->font());
    liste->setFixedSize(metriques.averageCharWidth() * 80, metriques.lineSpacing() * kLignesVisibles +
                                                               2 * liste->frameWidth() +
                                                               int(liste->document()->documentMargin() * 2));
    // Between the message and the buttons.
    auto* grille = qobject_cast<QGridLayout*>(boite.layout());
    auto* boutons = boite.findChild<QDialogButtonBox*>();
    if (grille != nullptr && boutons != nullptr) {
        grille->removeWidget(boutons);
        const int rang = grille->rowCount();
        grille->addWidget(liste, rang, 0, 1, grille->columnCount());
        grille->addWidget(boutons, rang + 1, 0, 1, grille->columnCount());
    }
    (void)ExecDialogue(boite, parent ? parent : QApplication::activeWindow());
}

void ShowAsSheet(QWidget* window, QWidget* parent)
{
    if (parent && window->parentWidget() != parent)
        window->setParent(parent, window->windowFlags());
    window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (parent)
        window->move(parent->window()->geometry().center() - window->rect().center());
    HandBackKeyboardWhenGone(window);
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
    ExposureWait(QWindow* window, QEventLoop& loop)
        : m_window(window)
        , m_loop(loop)
    {
        qApp->installEventFilter(this);
    }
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
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            m_loop.quit();
        if (!event->isInputEvent())
            return false;
        m_held.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    QPointer<QWindow> m_window;
    QEventLoop& m_loop;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace

void MontrerPeinte(QWidget* window)
{
    // A display that never exposes the window is not waited for longer than this.
    constexpr int maxWaitMs = 500;
    window->show();
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed())
        return;
    QEventLoop loop;
    const ExposureWait exposure(handle, loop);
    QTimer::singleShot(maxWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int ExecDialogue(QDialog& dialog, QWidget* ouvrant)
{
    // A window that hands the keyboard back on its own keeps its way; the others give it to the
    // window that opened them, for this run only.
    const QPointer<QWidget> fenetre = ouvrant ? ouvrant->window() : nullptr;
    // Watched: a dialog that deletes itself when it closes takes it with it.
    const QPointer<KeyboardHandOver> own = KeyboardHandOver::of(&dialog);
    const QPointer<KeyboardHandOver> once = own ? nullptr : new KeyboardHandOver(&dialog, fenetre);
    const int reponse = dialog.exec();
    if (KeyboardHandOver* handOver = own ? own.data() : once.data())
        handOver->waitForArrival();
    delete once.data();
    if (fenetre && fenetre->isVisible())
        fenetre->activateWindow();
    return reponse;
}

QString SelectFile(const QString& titre, const QString& filtre, QWidget* parent)
{
    QFileDialog dialogue(parent, titre, QString(), filtre);
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    dialogue.setFileMode(QFileDialog::ExistingFile);
    if (parent != nullptr)
        dialogue.setWindowModality(Qt::WindowModal);
    if (dialogue.exec() != QDialog::Accepted)
        return {};
    return dialogue.selectedFiles().value(0);
}

void OpenMediaFile(const QString& type, const QString& chemin)
{
    const QUrl cible = MediaFileUrl(type, chemin);
    if (cible.isValid())
        cvxBrowser::openLink(cible);
}

bool MontrerLigneCoupee(const QHelpEvent* event, QWidget* viewport, const QString& ligne, const QRect& room,
                        const QFont& font)
{
    if (ligne.isEmpty() || QFontMetrics(font).horizontalAdvance(ligne) <= room.width())
        return false;
    // A line from outside (a title, a file name) is never read as markup.
    QToolTip::showText(event->globalPos(), cvxPlainText::toolTip(ligne), viewport, room);
    return true;
}

} // namespace Commun
