#include "cvxDetailWebView.h"

#include "cvxDetailWebPage.h"

#include <QPrinter>

namespace {

// The web engine sends a printer pictures of the pages at its resolution: at 1,200 dpi a page was
// a picture of 9,816 x 14,033 pixels, over half a gigabyte. A page of text needs no more than this.
constexpr int kPrintDpi = 300;

} // namespace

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

void cvxDetailWebView::setCancelHandler(std::function<bool(const QUrl&, bool clicked)> cancel)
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
    // To a file, the engine writes the PDF itself: the page's text and drawing as they are.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        connect(
            page(), &QWebEnginePage::pdfPrintingFinished, this,
            [finished = std::move(finished)](const QString&, bool ok) { finished(ok); }, Qt::SingleShotConnection);
        page()->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
        return;
    }
    if (printer->resolution() > kPrintDpi)
        printer->setResolution(kPrintDpi);
    connect(this, &QWebEngineView::printFinished, this, std::move(finished), Qt::SingleShotConnection);
    QWebEngineView::print(printer);
}
