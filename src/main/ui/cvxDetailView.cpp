#include "cvxDetailView.h"

#include "CommunUI.h"
#include "MPref2.h"
#include "cvxAppearance.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDetailAction.h"
#include "cvxDetailPage.h"
#include "cvxDetailWebPage.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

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
    auto* detailPage = new cvxDetailWebPage(this);
    detailPage->setBackgroundColor(page()->backgroundColor());
    detailPage->setCancelLoadHandler([this](const QUrl& url) { return cancelLoad(url); });
    setPage(detailPage);
    ShowMessage(0);
}

void cvxDetailView::ShowMessage(qint64 message)
{
    setHtml(cvxDetailPage::MessagePage(message, cvxAppearance::isDarkMode()), pageLocation());
}

void cvxDetailView::ShowEmpty()
{
    setHtml(cvxDetailPage::EmptyPage(), pageLocation());
}

QImage cvxDetailView::ShowFilm(const cvxDBRecord& record, const cvxDBBorrowerList& loans)
{
    QImage poster;
    const QString html = cvxDetailPage::FilmPage(record, loans, cvxDetailPageSettings::fromProfile(),
                                                 cvxAppearance::isDarkMode(), &poster);
    const QString file = pageFile();
    if (!file.isEmpty() && cvxDetailPage::WritePage(file, html).isEmpty())
        load(QUrl::fromLocalFile(file));
    else
        setHtml(html, pageLocation()); // never the previous film's page
    return poster;
}

void cvxDetailView::Print()
{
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
