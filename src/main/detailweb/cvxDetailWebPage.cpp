#include "cvxDetailWebPage.h"

cvxDetailWebPage::cvxDetailWebPage(QObject* parent)
    : QWebEnginePage(parent)
{
}

bool cvxDetailWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (mHandler && mHandler(url))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
