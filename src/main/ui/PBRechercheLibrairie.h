#pragma once

#include "cvxSearchButton.h"

// A push button that picks one of the main window's side-panel searches: a built-in one or a saved
// one. The host runs the search of side-panel row indiceLibrairie.
class PBRechercheLibrairie : public cvxSearchButton
{
    Q_OBJECT

public:
    explicit PBRechercheLibrairie(QWidget* parent = nullptr);

    // Takes the side panel's searches and its selected entry, then raises Open; once, at the
    // first showing.
    void open();

signals:
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mOpened = false;
};
