#pragma once

#include "cvxDetailAction.h"

#include <QImage>
#include <QWebEngineView>

class cvxDBBorrowerList;
class cvxDBRecord;

// The detail view: a film's page or a message page. The commands of the page's buttons and
// links never load; they come out as commandRequested once the view has dropped their address.
class cvxDetailView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit cvxDetailView(QWidget* parent = nullptr);

    // Puts in the page that catches the commands and shows the no-selection message; once, when
    // the window opens.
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
    bool cancelLoad(const QUrl& url);
};
