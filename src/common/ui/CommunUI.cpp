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

namespace Commun {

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
