#pragma once

#include <QPushButton>

// A push button that picks one of the main window's side-panel searches: a built-in one or a saved
// one. The host runs the search of side-panel row indiceLibrairie.
class PBRechercheLibrairie : public QPushButton
{
    Q_OBJECT

public:
    explicit PBRechercheLibrairie(QWidget* parent = nullptr);

    // The side-panel row of the chosen search; row 1 is every film.
    qint64 indiceLibrairie = 0;

    // Takes the side panel's selected entry, then raises Open; once, at the first showing.
    void open();

signals:
    void Open();
    // A search was chosen in the menu.
    void Popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSearches();

    bool mOpened = false;
};
