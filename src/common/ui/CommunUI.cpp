#include "CommunUI.h"

#include "CommunMedia.h"
#include "cvxGuiThread.h"
#include "lsCommuns.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Watches a window that runs a job, and hands the keyboard to the window under it as it goes.
class KeyboardHandBack : public QObject
{
public:
    static constexpr const char* kName = "cvxKeyboardHandBack";

    explicit KeyboardHandBack(QWidget* window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window minimised with its parent hides too: that one is the window manager's.
        if (event->type() != QEvent::Hide || event->spontaneous() || watched != parent())
            return false;
        const QWidget* window = static_cast<QWidget*>(watched);
        if (QWidget* p = window->parentWidget()) {
            const QPointer<QWidget> under = p->window();
            QTimer::singleShot(0, under, [under] {
                if (under && under->isVisible())
                    under->activateWindow();
            });
        }
        return false;
    }
};

} // namespace

namespace Commun {

void HandBackKeyboardWhenGone(QWidget* window)
{
    if (window &&
        !window->findChild<KeyboardHandBack*>(QLatin1String(KeyboardHandBack::kName), Qt::FindDirectChildrenOnly))
        new KeyboardHandBack(window);
}

void AlertBox(const QString& message, QWidget* parent)
{
    if (cvxGuiThread::queueFromWorker([message, fenetre = QPointer<QWidget>(parent)] { AlertBox(message, fenetre); }))
        return;
    QMessageBox boite(parent);
    boite.setTextFormat(Qt::PlainText);
    boite.setText(message);
    boite.setStandardButtons(QMessageBox::Ok);
    boite.button(QMessageBox::Ok)->setText(lsCommuns::kOK());
    boite.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    boite.exec();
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

int ExecDialogue(QDialog& dialog, QWidget* ouvrant)
{
    const QPointer<QWidget> fenetre = ouvrant ? ouvrant->window() : nullptr;
    const int reponse = dialog.exec();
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
        QDesktopServices::openUrl(cible);
}

} // namespace Commun
