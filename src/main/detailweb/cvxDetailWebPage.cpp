/*
 * Sets up a page without scripts and puts each navigation request to the handler first. When the
 * handler answers false, or none is set, the base class decides.
 */
#include "cvxDetailWebPage.h"

#include <QWebEngineSettings>

cvxDetailWebPage::cvxDetailWebPage(QObject* parent)
    : QWebEnginePage(parent)
{
    // These are the page's own settings; other pages keep theirs.
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

bool cvxDetailWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // The page's commands are its links and its form's buttons.
    const bool clicked = isMainFrame && (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted);
    if (mHandler && mHandler(url, clicked))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
