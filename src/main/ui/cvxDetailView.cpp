#include "cvxDetailView.h"

#include "CommunUI.h"
#include "MPref2.h"
#include "cvxAppearance.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDetailAction.h"
#include "cvxDetailPage.h"
#include "cvxDetailWebPage.h"
#include "cvxMemory.h"

#include <QDir>
#include <QHideEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>

namespace {

// The page file; empty while the program has no temporary folder.
QString pageFile()
{
    const QString folder = MPref2::PreferencesGetTemporaryFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(cvxDetailPage::kPageFile));
}

QUrl pageLocation()
{
    const QString file = pageFile();
    return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
}

} // namespace

cvxDetailView::cvxDetailView(QWidget* parent)
    : QWebEngineView(parent)
{
}

void cvxDetailView::Open()
{
    if (mOpened)
        return;
    mOpened = true;
    auto* detailPage = new cvxDetailWebPage(this);
    // What shows until the first page has loaded.
    detailPage->setBackgroundColor(cvxAppearance::isDarkMode() ? QColor(0x22, 0x22, 0x22) : QColor(0xFF, 0xFF, 0xFF));
    detailPage->setCancelLoadHandler([this](const QUrl& url) { return cancelLoad(url); });
    setPage(detailPage);
    // A page shown leaves megabytes freed by the engine and the list that would otherwise stay resident.
    connect(this, &QWebEngineView::loadFinished, this, [] { cvxMemory::ReleaseFreed(); });
    if (isVisible()) {
        QShowEvent shown;
        QWebEngineView::showEvent(&shown);
    }
    if (const std::function<void()> pending = std::exchange(mPending, {}))
        pending();
    else
        ShowMessage(0);
}

void cvxDetailView::showEvent(QShowEvent* event)
{
    if (mOpened)
        QWebEngineView::showEvent(event);
    else
        QWidget::showEvent(event);
}

void cvxDetailView::hideEvent(QHideEvent* event)
{
    if (mOpened)
        QWebEngineView::hideEvent(event);
    else
        QWidget::hideEvent(event);
}

void cvxDetailView::showPage(std::function<void()> show)
{
    if (mOpened)
        show();
    else
        mPending = std::move(show);
}

void cvxDetailView::ShowMessage(qint64 message)
{
    const QString html = cvxDetailPage::MessagePage(message, cvxAppearance::isDarkMode());
    showPage([this, html] { setHtml(html, pageLocation()); });
}

void cvxDetailView::ShowEmpty()
{
    showPage([this] { setHtml(cvxDetailPage::EmptyPage(), pageLocation()); });
}

QImage cvxDetailView::ShowFilm(const cvxDBRecord& record, const cvxDBBorrowerList& loans)
{
    QImage poster;
    const QString html = cvxDetailPage::FilmPage(record, loans, cvxDetailPageSettings::fromProfile(),
                                                 cvxAppearance::isDarkMode(), &poster);
    showPage([this, html] {
        const QString file = pageFile();
        if (!file.isEmpty() && cvxDetailPage::WritePage(file, html).isEmpty())
            load(QUrl::fromLocalFile(file));
        else
            setHtml(html, pageLocation()); // never the previous film's page
    });
    return poster;
}

void cvxDetailView::Print()
{
    Open();
    auto* printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, window());
    if (Commun::ExecDialogue(dialog, this) != QDialog::Accepted) {
        delete printer;
        return;
    }
    // The printer must live until the view has finished with it.
    connect(this, &QWebEngineView::printFinished, this, [printer](bool) { delete printer; },
            Qt::SingleShotConnection);
    print(printer);
}

bool cvxDetailView::cancelLoad(const QUrl& url)
{
    const cvxDetailAction action = cvxDetailAction::FromUrl(url);
    if (action.command == cvxDetailAction::Command::None)
        return false;
    // The command may open modal windows: it goes out once the view has dropped the address.
    QMetaObject::invokeMethod(this, [this, action] { emit commandRequested(action); }, Qt::QueuedConnection);
    return true;
}
