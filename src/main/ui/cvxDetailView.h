#pragma once

#include "cvxDetailAction.h"

#include <QImage>
#include <QWebEngineView>

#include <functional>

class cvxDBBorrowerList;
class cvxDBRecord;

// The detail view: a film's page or a message page. The commands of the page's buttons and
// links never load; they come out as commandRequested once the view has dropped their address.
class cvxDetailView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit cvxDetailView(QWidget* parent = nullptr);

    // Puts in the page that catches the commands, with what was asked to show before, else the
    // no-selection message. The web engine starts with the first page, which takes a while: the
    // main window opens the view once it is on screen, and what it shows earlier waits for it.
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

protected:
    // Before it opens, the view has no page to show or hide: the base class would make one.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool cancelLoad(const QUrl& url);
    // Shows at once in an opened view; else the last of these shows when the view opens.
    void showPage(std::function<void()> show);

    bool mOpened = false;
    std::function<void()> mPending;
};
