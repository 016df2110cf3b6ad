#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QColor;
class QPrinter;
class QWidget;

// The web view of the detail pane. It lives in a module of its own, loaded when the pane opens, so
// that the web engine's libraries stay out of the program's start; this header names none of them.
// The module links Qt alone: everything else the pane does stays in the pane.
class cvxDetailWeb
{
public:
    virtual ~cvxDetailWeb() = default;

    // The view's widget; it owns this object and goes with the parent it was made for.
    virtual QWidget* widget() = 0;
    // What shows until the first page has loaded.
    virtual void setBackgroundColor(const QColor& color) = 0;
    // Asked before every load, with whether a click in the page asked for it: true drops the address.
    virtual void setCancelHandler(std::function<bool(const QUrl&, bool clicked)> cancel) = 0;
    virtual void setLoadFinishedHandler(std::function<void(bool)> finished) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void load(const QUrl& url) = 0;
    // finished is called once the printer is no longer in use.
    virtual void print(QPrinter* printer, std::function<void(bool)> finished) = 0;
};

// The module is a Qt plugin whose root object makes the views. Its metadata carries the build
// stamp ("stamp"), which the program reads from the file without loading it: a module of another
// build is never loaded, so none of its code runs.
class cvxDetailWebFactory
{
public:
    virtual ~cvxDetailWebFactory() = default;
    [[nodiscard]] virtual cvxDetailWeb* create(QWidget* parent) = 0;
};

#define cvxDetailWebFactory_iid "org.cinovaxel.DetailWebFactory"
Q_DECLARE_INTERFACE(cvxDetailWebFactory, cvxDetailWebFactory_iid)
