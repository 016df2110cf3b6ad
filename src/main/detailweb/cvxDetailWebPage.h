#pragma once

#include <QWebEnginePage>

#include <functional>

// The detail view's page: before every load it asks its handler, which answers whether the view
// must drop the address (a page command) or go on loading it.
class cvxDetailWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    using Handler = std::function<bool(const QUrl&)>;

    explicit cvxDetailWebPage(QObject* parent = nullptr);
    void setCancelLoadHandler(Handler handler) { mHandler = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Handler mHandler;
};
