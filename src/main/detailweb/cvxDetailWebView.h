/*
 * Joins Qt's web view to the cvxDetailWeb interface, so that callers can work through the
 * interface alone. The cancel handler is passed on to the page, while the load handler is kept
 * here.
 */
#pragma once

#include "cvxDetailWeb.h"

#include <QWebEngineView>

// The detail pane's web view, with the page that asks before every load.
class cvxDetailWebView : public QWebEngineView, public cvxDetailWeb
{
    Q_OBJECT

public:
    explicit cvxDetailWebView(QWidget* parent);

    QWidget* widget() override { return this; }
    void setBackgroundColor(const QColor& color) override;
    void setCancelHandler(std::function<bool(const QUrl&, bool clicked)> cancel) override;
    void setLoadFinishedHandler(std::function<void(bool)> finished) override;
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    void load(const QUrl& url) override;
    // Returns before the printing is over, so the printer must live until finished is called.
    void print(QPrinter* printer, std::function<void(bool)> finished) override;

private:
    std::function<void(bool)> mLoadFinished;
};
