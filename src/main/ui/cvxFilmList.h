#pragma once

#include "cvxListContextMenu.h"

#include <QHash>
#include <QItemSelection>
#include <QSet>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>

class cvxDBRecord;
class cvxDBSearch;
class cvxDatabase;
class cvxFilmListTable;
class cvxFilmsModel;
struct cvxListSettings;

// The film list: a table of its own model and painting delegate, rows picked whole. A right
// click asks for the menu; the menu, built from the state its owner gathers, hands out the
// entry chosen.
class cvxFilmList : public QTableView
{
    Q_OBJECT

public:
    explicit cvxFilmList(QWidget* parent = nullptr);

    [[nodiscard]] cvxFilmsModel* Model() const;
    // The films of the selected rows, top to bottom.
    [[nodiscard]] QList<qint64> SelectedIDs() const;
    // The selected rows, top to bottom.
    [[nodiscard]] QList<int> SelectedRows() const;
    [[nodiscard]] qint64 RowID(int row) const;
    // The title the list shows for each film of a row (its title column, else its title as
    // sorted), in one pass over the rows.
    [[nodiscard]] QHash<qint64, QString> TitresFilms() const;
    // Pops the context menu up at the mouse, with the list's own font in the state; the entry
    // chosen goes out as menuChosen.
    void ShowMenu(cvxListContextMenu::State state);

    // Empties the list and makes its columns (the state column first) from a list setting: field
    // keys, graphic rating, font name and size, and the stored widths as text.
    void InitialiseColonnes(const QStringList& keys, bool graphicRating, const QString& police, double taille,
                            const QString& largeurs);
    // Fills the list with the films of the search (every film without one) whose filterColumn
    // contains filterText, sorted on the first column. A read that fails or was stopped leaves the
    // rows as they were and answers false; the database keeps its error. One that meets a file held and
    // already told in this command (cvxDatabase::HeldAsBefore) leaves the rows as they were, and
    // answers true; one without room for the list (cvxDatabase::OutOfMemory) leaves them so, and
    // answers false; without room for the sort, the rows read stay in the order they came, and it
    // answers false.
    [[nodiscard]] bool Remplir(cvxDatabase* db, const cvxDBSearch* search, const cvxListSettings& reglages,
                               const QString& filterText, const QString& filterColumn);
    // What the rows were read from: the search (none, every film), whether the films taken out
    // were left aside after the read, and the quick filter (its text, none, and its column).
    // Remplir keeps its own.
    void RetenirRecherche(const cvxDBSearch* search, bool sansSortis, const QString& filterText = {},
                          const QString& filterColumn = {});
    // The quick filter the rows were read with: its text (none, every film of the search) and column.
    [[nodiscard]] const QString& FiltreTexte() const { return mFiltreTexte; }
    [[nodiscard]] const QString& FiltreColonne() const { return mFiltreColonne; }
    // Of these films, those the list's search or quick filter no longer holds (a run took them out
    // of it, or marked them out where the list leaves such films aside), their rows as rewritten;
    // nothing, with the database's error, when the search could not run.
    [[nodiscard]] std::optional<QSet<qint64>> HorsRecherche(cvxDatabase& db, const QSet<qint64>& ids) const;
    // Rewrites a row from a record, in the forms of the rows around it; -1 appends one.
    void MettreAJourFilm(const cvxDBRecord& record, qint64 row);
    // Writes the cells of a row from a record; its ID, state and sort key stay as they are.
    void FormatterChamps(const cvxDBRecord& record, qint64 row);
    // Puts a search's rows after those the list holds, the films taken out left aside when asked.
    // At once (the window hidden at start-up, whose read showed its progress), or by the smallest
    // step a progress shows: then count runs for each film, yield between films.
    void AjouterTable(cvxFilmListTable&& lues, bool sansSortis, bool enUneFois, const std::function<void()>& compter,
                      const std::function<void()>& ceder);
    // Selects the rows of these films, and them alone, the first of them made current.
    void SelectionnerFilms(const QSet<qint64>& ids);
    // Removes the rows of these films, bottom to top, by runs of neighbours; the rows selected that
    // stay keep their selection. step counts the rows looked at.
    void RetirerFilms(const QSet<qint64>& ids, const std::function<void(qint64)>& step = {});
    // Sorts on the first column, ascending, as a fill leaves the list. False when the sort found no
    // room: the rows stay in the order they were, no column marked as sorted.
    [[nodiscard]] bool TrierParDefaut();
    // Sorts again on the column the header shows, if any.
    void Retrier();

    // The list's font as the list settings keep it: the system font by its setting name, the size
    // in pixels when the font has a pixel size.
    [[nodiscard]] QString PoliceNom() const;
    [[nodiscard]] double PoliceTaille() const;
    void ChoisirPolice(const QString& nom);
    void ChoisirTaille(double taille);
    // The columns' widths as the list settings keep them.
    [[nodiscard]] QString LargeursColonnes() const;

    QStringList ChampsModeListe;  // field key of each column, the state column's empty
    QList<int> largeursMinimales; // minimum widths of the columns, which the header keeps

signals:
    // What the rows were read from changed (RetenirRecherche).
    void searchRetained();
    void menuAsked();
    void menuChosen(const cvxListContextMenu::Choice& choice);

protected:
    // Notes whether the menu asked for comes from the keyboard (the Menu key) or the mouse.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The rows, in ascending order, as one selection range per run of neighbours.
    [[nodiscard]] QItemSelection rangesOf(const QList<int>& rows) const;
    // The column of the current cell once a run moves it: the one the user left, where typing a
    // title's first letters searches; the first column shows only the film's state.
    [[nodiscard]] int currentColumn() const;
    // Where the menu opens: at the current row for the keyboard's, at the pointer for the mouse's.
    [[nodiscard]] QPoint menuPlace() const;

    bool mMenuDuClavier = false;

    std::shared_ptr<const cvxDBSearch> mRecherche;
    bool mSansSortis = false;
    QString mFiltreTexte;
    QString mFiltreColonne;
};
