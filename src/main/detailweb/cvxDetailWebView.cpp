#include "cvxDetailWebView.h"

#include "cvxDetailWebBuild.h"
#include "cvxDetailWebPage.h"

cvxDetailWebView::cvxDetailWebView(QWidget* parent)
    : QWebEngineView(parent)
{
    setPage(new cvxDetailWebPage(this));
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (mLoadFinished)
            mLoadFinished(ok);
    });
}

void cvxDetailWebView::setBackgroundColor(const QColor& color)
{
    page()->setBackgroundColor(color);
}

void cvxDetailWebView::setCancelHandler(std::function<bool(const QUrl&)> cancel)
{
    static_cast<cvxDetailWebPage*>(page())->setCancelLoadHandler(std::move(cancel));
}

void cvxDetailWebView::setLoadFinishedHandler(std::function<void(bool)> finished)
{
    mLoadFinished = std::move(finished);
}

void cvxDetailWebView::setHtml(const QString& html, const QUrl& baseUrl)
{
    QWebEngineView::setHtml(html, baseUrl);
}

void cvxDetailWebView::load(const QUrl& url)
{
    QWebEngineView::load(url);
}

void cvxDetailWebView::print(QPrinter* printer, std::function<void(bool)> finished)
{
    connect(this, &QWebEngineView::printFinished, this, std::move(finished), Qt::SingleShotConnection);
    QWebEngineView::print(printer);
}

extern "C" Q_DECL_EXPORT cvxDetailWeb* cvxDetailWebCreate(QWidget* parent)
{
    return new cvxDetailWebView(parent);
}

extern "C" Q_DECL_EXPORT const char* cvxDetailWebBuildStamp()
{
    return cvxDetailWebBuild::stamp();
}
