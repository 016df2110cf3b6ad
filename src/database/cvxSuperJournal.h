#pragma once

#include <QString>

// What SQLite leaves beside a database file after a commit over several files was killed: its
// super-journal ("<file>-mj" and nine hexadecimal digits), which ties the files' journals. SQLite
// removes one only through a hot journal that names it; one that no journal names yet (the kill came
// before SQLite wrote its name into them) stays for good.
namespace cvxSuperJournal {

// Removes the super-journals of file that no journal still names by their full path, as SQLite looks
// for them: what its name beside file and its content (a list of journals) show to be one. Under a
// write lock on file, so that no commit over it is under way and its own hot journal has been rolled
// back first; a file another program holds is left for the next time.
void RemoveLeft(const QString& file);

} // namespace cvxSuperJournal
