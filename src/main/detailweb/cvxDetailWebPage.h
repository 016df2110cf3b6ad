#pragma once

#include <QWebEnginePage>

#include <functional>

// The detail view's page: before every load it asks its handler, which answers whether the view
// must drop the address (a page command) or go on loading it. The page shows a film's texts and
// needs no script: scripts, and a local page's reach into other local files, are off.
class cvxDetailWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // The address, and whether a click in the page itself asked for it (a link or a form's button
    // in the main frame, never a frame, a refresh or a load from the program).
    using Handler = std::function<bool(const QUrl&, bool clicked)>;

    explicit cvxDetailWebPage(QObject* parent = nullptr);
    void setCancelLoadHandler(Handler handler) { mHandler = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Handler mHandler;
};
