#include "cvxDetailView.h"

#include "CommunUI.h"
#include "MPref2.h"
#include "cvxAppearance.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDetailAction.h"
#include "cvxDetailPage.h"
#include "cvxDetailWeb.h"
#include "cvxMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcDetail, "cvx.main.detail", QtInfoMsg)

// The web view's module stands beside the program; CVX_MODULE_DIR names another folder (the
// build's tests, whose programs stand elsewhere).
QString moduleFolder()
{
    const QString folder = qEnvironmentVariable("CVX_MODULE_DIR");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

// The web view from its module; null, with the reason, when it can't be had. The module stays
// loaded for the life of the process: the web engine can't be unloaded.
cvxDetailWeb* createWeb(QWidget* parent, QString* reason)
{
    QLibrary module(QDir(moduleFolder()).filePath(QLatin1String(kDetailWebModule)));
    if (!module.load()) {
        *reason = module.errorString();
        return nullptr;
    }
    const auto create = reinterpret_cast<decltype(&cvxDetailWebCreate)>(module.resolve("cvxDetailWebCreate"));
    if (!create) {
        *reason = module.errorString();
        return nullptr;
    }
    return create(parent);
}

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
    : QWidget(parent)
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
    QString reason;
    mWeb = createWeb(this, &reason);
    if (!mWeb) {
        mPending = {};
        showFailure(reason);
        return;
    }
    // What shows until the first page has loaded.
    mWeb->setBackgroundColor(cvxAppearance::isDarkMode() ? QColor(0x22, 0x22, 0x22) : QColor(0xFF, 0xFF, 0xFF));
    mWeb->setCancelHandler([this](const QUrl& url) { return cancelLoad(url); });
    // A page shown leaves megabytes freed by the engine and the list that would otherwise stay resident.
    mWeb->setLoadFinishedHandler([](bool) { cvxMemory::ReleaseFreed(); });
    QWidget* web = mWeb->widget();
    layout()->addWidget(web);
    web->show();
    setFocusProxy(web);
    if (const std::function<void(cvxDetailWeb&)> pending = std::exchange(mPending, {}))
        pending(*mWeb);
    else
        ShowMessage(0);
}

void cvxDetailView::showFailure(const QString& reason)
{
    qCWarning(lcDetail).noquote() << "no detail page:" << reason;
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(reason);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(8);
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
    if (Commun::ExecDialogue(dialog, this) != QDialog::Accepted) {
        delete printer;
        return;
    }
    // The printer must live until the view has finished with it.
    mWeb->print(printer, [printer](bool) { delete printer; });
}

bool cvxDetailView::cancelLoad(const QUrl& url)
{
    const cvxDetailAction action = cvxDetailAction::FromUrl(url);
    if (action.command == cvxDetailAction::Command::None)
        return false;
    // The command may open modal windows: it goes out once the view has dropped the address.
    QMetaObject::invokeMethod(
        this, [this, action] { emit commandRequested(action); }, Qt::QueuedConnection);
    return true;
}
