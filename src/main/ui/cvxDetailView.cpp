#include "cvxDetailView.h"

#include "CommunUI.h"
#include "MPref2.h"
#include "cvxAppearance.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDetailAction.h"
#include "cvxDetailPage.h"
#include "cvxDetailWeb.h"
#include "cvxGpuWindow.h"
#include "cvxMemory.h"
#include "lsPrincipal.h"

#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcDetail, "cvx.main.detail", QtInfoMsg)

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

cvxDetailView::cvxDetailView(QWidget* parent, QStringList moduleFolders)
    : QWidget(parent)
    , mModuleFolders(std::move(moduleFolders))
    , mGpuStandIn(cvxGpuWindow::Reserve(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

cvxDetailView::~cvxDetailView()
{
    // The web view calls back into this object: it goes first.
    if (mWeb)
        delete mWeb->widget();
}

void cvxDetailView::Open()
{
    if (mOpened)
        return;
    mOpened = true;
    const cvxDetailWebModule::Loaded module = cvxDetailWebModule::Load(mModuleFolders);
    if (!module.factory) {
        mPending = {};
        showFailure(module.error);
        return;
    }
    qCDebug(lcDetail).noquote() << "web view module:" << module.file;
    mWeb = module.factory->create(this);
    // What shows until the first page has loaded.
    mWeb->setBackgroundColor(cvxAppearance::isDarkMode() ? QColor(0x22, 0x22, 0x22) : QColor(0xFF, 0xFF, 0xFF));
    mWeb->setCancelHandler([this](const QUrl& url, bool clicked) { return cancelLoad(url, clicked); });
    // A page shown leaves megabytes freed by the engine and the list that would otherwise stay resident.
    mWeb->setLoadFinishedHandler([](bool) { cvxMemory::ReleaseFreed(); });
    QWidget* web = mWeb->widget();
    layout()->addWidget(web);
    web->show();
    setFocusProxy(web);
    delete mGpuStandIn;
    if (const std::function<void(cvxDetailWeb&)> pending = std::exchange(mPending, {}))
        pending(*mWeb);
    else
        ShowMessage(0);
}

void cvxDetailView::showFailure(const cvxError& error)
{
    qCWarning(lcDetail).noquote() << "no detail page:" << error.detail;
    // Worded as the message pages are: a heading, and a smaller line under it.
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("STModuleAbsent"));
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<div align=\"center\"><h2>%1</h2><p>%2</p></div>")
                       .arg(lsPrincipal::kAucunDetailAAfficher().toHtmlEscaped(), error.message.toHtmlEscaped()));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(16);
    layout()->addWidget(label);
    label->show();
}

void cvxDetailView::showPage(std::function<void(cvxDetailWeb&)> show)
{
    if (mWeb)
        show(*mWeb);
    else if (!mOpened)
        mPending = std::move(show);
}

void cvxDetailView::ShowMessage(qint64 message)
{
    const QString html = cvxDetailPage::MessagePage(message, cvxAppearance::isDarkMode());
    showPage([html](cvxDetailWeb& web) { web.setHtml(html, pageLocation()); });
}

void cvxDetailView::ShowEmpty()
{
    showPage([](cvxDetailWeb& web) { web.setHtml(cvxDetailPage::EmptyPage(), pageLocation()); });
}

QImage cvxDetailView::ShowFilm(const cvxDBRecord& record, const cvxDBBorrowerList& loans)
{
    QImage poster;
    const QString html = cvxDetailPage::FilmPage(record, loans, cvxDetailPageSettings::fromProfile(),
                                                 cvxAppearance::isDarkMode(), &poster);
    showPage([html](cvxDetailWeb& web) {
        const QString file = pageFile();
        if (!file.isEmpty() && cvxDetailPage::WritePage(file, html).isEmpty())
            web.load(QUrl::fromLocalFile(file));
        else
            web.setHtml(html, pageLocation()); // never the previous film's page
    });
    return poster;
}

void cvxDetailView::Print()
{
    Open();
    if (!mWeb)
        return;
    auto* printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, window());
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return;
    }
    // The printer must live until the view has finished with it.
    mWeb->print(printer, [printer](bool) { delete printer; });
}

bool cvxDetailView::cancelLoad(const QUrl& url, bool clicked)
{
    const cvxDetailAction action = cvxDetailAction::FromUrl(url);
    if (action.command == cvxDetailAction::Command::None)
        return false;
    // Only the user's click on the page is a command: a frame, a refresh or a load naming one is dropped.
    if (!clicked) {
        qCInfo(lcDetail).noquote() << "a command not clicked, dropped:" << url.host();
        return true;
    }
    // The command may open modal windows: it goes out once the view has dropped the address.
    QMetaObject::invokeMethod(
        this, [this, action] { emit commandRequested(action); }, Qt::QueuedConnection);
    return true;
}
