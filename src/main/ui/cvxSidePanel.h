#pragma once

#include <QTableWidget>

#include <memory>

class cvxDBSearch;
class cvxDatabase;
struct cvxSideSearches;

// The side panel: the collection's searches and the saved ones, each row a label, a count and
// its search, under two header rows. It is driven by the mouse alone: keys are swallowed, and a
// click goes out before the panel moves its selection, which a header row never takes.
class cvxSidePanel : public QTableWidget
{
    Q_OBJECT

public:
    explicit cvxSidePanel(QWidget* parent = nullptr);

    // The entries of the context menu.
    enum class MenuChoice
    {
        None,
        Nouvelle,
        Modifier,
        Supprimer
    };

    // A row at the end with its label and its search (none for a header); answers its index.
    int AddRow(const QString& label, std::shared_ptr<cvxDBSearch> search);
    // The search of a row, shared with whoever holds it; none for headers.
    [[nodiscard]] std::shared_ptr<cvxDBSearch> Search(int row) const;
    void SetSearch(int row, std::shared_ptr<cvxDBSearch> search);
    // The selected row, -1 for none.
    [[nodiscard]] int SelectedRow() const;
    // A header row, known by its label.
    [[nodiscard]] bool IsHeader(int row) const;
    // Told while searchChosen is handled: the search's read failed or was stopped, and the click
    // that chose it marks nothing.
    void RefuseChoice();

    // The built-in rows, "Last search" and the saved searches' header; lastID starts "Last added".
    void Initialise(qint64 lastID, bool showOut);
    // Appends a row for each saved-search file of the folder that can be read, by label.
    void InitialiseListeRecherche(const QString& folder);
    // The texts from "Last search" on: names a saved search may not take.
    [[nodiscard]] QStringList NomsRecherches() const;
    // The built-in rows, then the saved ones, as the print and export windows offer them.
    [[nodiscard]] cvxSideSearches SideSearches() const;

    // Writes each search's count of films, read through `counting`; empty where it can't be counted.
    // A file or server met before in this command keeps a count as it was, unless films changed
    // since it was read: that count is no longer known.
    void MaJCompteurs(cvxDatabase* counting, bool filmsChanged = false);

    // Pops the context menu up at a point of the rows; Modify and Remove need a saved search selected.
    [[nodiscard]] MenuChoice ShowMenu(int x, int y);
    // The smart-folder editor on a new search, or on the selected saved search's own object.
    void AjouterRecherche();
    void ModifierRecherche();
    // What follows the editor's answer (0 cancelled, 1 confirmed, 2 confirmed and saved): the search
    // goes into "Last search" and, once saved, a row of its own; then searchEdited.
    void RechercheEditee(const std::shared_ptr<cvxDBSearch>& search, qint64 answer, bool nouvelle);
    // Removes the selected saved search, its file from the folder, once the user agrees when
    // profiles publish it; then selects "All my films". Answers whether the row went.
    bool SupprimerRecherche(const QString& folder);

    qint64 indiceDerniereRecherche = 0; // "Last search"
    qint64 indiceRecherche = 0;         // the saved searches' header
    qint64 currentLibrairieIndex = 0;   // the row selected last

signals:
    // A left click on a row, before the selection moves.
    void rowClicked(int row);
    // Then, for a row that holds a search, that search.
    void searchChosen(const std::shared_ptr<cvxDBSearch>& search);
    // A search the editor confirmed, now selected.
    void searchEdited(const std::shared_ptr<cvxDBSearch>& search);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mChoiceRefused = false;
};
