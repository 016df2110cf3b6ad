#pragma once

#include "cvxDetailAction.h"
#include "cvxDetailWebModule.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class cvxDBBorrowerList;
class cvxDBRecord;
class cvxDetailWeb;

// The detail view: a film's page or a message page. The commands of the page's buttons and
// links never load; they come out as commandRequested once the view has dropped their address.
// The page is drawn by a web view from a module loaded when the view opens (cvxDetailWeb.h).
class cvxDetailView : public QWidget
{
    Q_OBJECT

public:
    // The web view's module is looked for in moduleFolders, in their order.
    explicit cvxDetailView(QWidget* parent = nullptr, QStringList moduleFolders = cvxDetailWebModule::DefaultFolders());
    ~cvxDetailView() override;

    // Loads the web view, with what was asked to show before, else the no-selection message. The
    // web engine starts with the first page, which takes a while: the main window opens the view
    // once it is on screen, and what it shows earlier waits for it. Without a web view the pane
    // says what is missing.
    void Open();
    // A message page: 0 no selection, any other value a multiple selection.
    void ShowMessage(qint64 message);
    // The film's page with its loans, written to the page file and loaded from it; from memory
    // when the file can't be written. Answers the film's poster, a null image for none.
    QImage ShowFilm(const cvxDBRecord& record, const cvxDBBorrowerList& loans);
    // A page without a film.
    void ShowEmpty();
    // The print dialog, then the page to the chosen printer.
    void Print();

signals:
    void commandRequested(const cvxDetailAction& action);

private:
    bool cancelLoad(const QUrl& url, bool clicked);
    // Shows at once in an opened view; else the last of these shows when the view opens. Without
    // a web view, nothing shows.
    void showPage(std::function<void(cvxDetailWeb&)> show);
    void showFailure(const cvxError& error);

    QStringList mModuleFolders;
    bool mOpened = false;
    cvxDetailWeb* mWeb = nullptr;
    // Holds the window ready for the web view until the view is in.
    QPointer<QWidget> mGpuStandIn;
    std::function<void(cvxDetailWeb&)> mPending;
};
