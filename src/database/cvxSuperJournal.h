#pragma once

#include <QString>

// What SQLite leaves beside a database file after a commit over several files was killed: its
// super-journal ("<file>-mj" and nine hexadecimal digits), which ties the files' journals. SQLite
// removes one only through a hot journal that names it; one that no journal names yet (the kill came
// before SQLite wrote its name into them) stays for good.
namespace cvxSuperJournal {

// A commit over several files killed before it was made, then found with its folder at another
// path: each journal names the super-journal by its old full path, where SQLite finds none, takes
// the commit as made and deletes the journal unplayed, leaving the file's pages half-written.
// Where file's journal names one so and the super-journal is beside file under its name (SQLite
// deletes it as the commit is made), each journal of that commit that still names it is cut back to
// its pages: the state SQLite leaves journals in before it names the super-journal, in which each
// file rolls back on its own, as the commit would have at its old path. Only a commit of the
// program's (a move between two files the record of the moves still holds, the super-journal
// listing those two files' journals); another program's is SQLite's to end. Under SQLite's
// exclusive lock on each of those files; one another program holds is left. Asked before any
// connection opens file (cvxDBConnection::setExistingSQLiteFile, cvxDatabase::AttachFile).
void FreeFoundElsewhere(const QString& file);

// Removes the super-journals of file that a commit of the program's made (as above, or one a kill
// at its first write left empty, or during its writes with the start of its list, beside the target
// of a move still recorded) and that no journal still names by their full path, as SQLite looks for
// them. Asked while the record holds the move, before the entry goes. Under a write lock on file, so that no
// commit over it is under way and its own hot journal has been rolled back first; a file another
// program holds is left for the next time. One that a journal beside it names at its old path (its
// file held when it was to be freed) is kept; another program's, its commit under way or not, stays.
void RemoveLeft(const QString& file);

} // namespace cvxSuperJournal
