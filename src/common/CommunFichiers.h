#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <functional>

// File names, the trash and identifiers.
namespace Commun {

// A name typed by the user holds no control character and nothing a settings file can't keep.
[[nodiscard]] bool NomSansControle(const QString& nom);
// False for "-", for a name holding \ / : * ? " < > or |, and for one NomSansControle refuses; the
// empty name passes.
[[nodiscard]] bool NomFichierAutorise(const QString& nom);
// Replaces each of those characters (control characters too) by "_".
[[nodiscard]] QString CreerNomFichierAutorise(const QString& texte);

// The item's name cut at its last ".": what follows it, and what precedes it. A name without a
// dot gives the whole name to both.
[[nodiscard]] QString Extension(const QFileInfo& item);
[[nodiscard]] QString NameWithoutExtension(const QFileInfo& item);

// Writes the bytes in place of the file, all or nothing: on failure the old file stays, and the
// answer holds the file system's error number and words.
[[nodiscard]] cvxError EcrireFichier(const QString& chemin, const QByteArray& octets);

// Paths read from the settings file are used as they are.
[[nodiscard]] QString ConvertPath(const QString& chemin, bool dossier);

// Result codes of MoveToTrash.
inline constexpr qint64 kCorbeilleOK = 0;
inline constexpr qint64 kCorbeilleAbsente = 1000;
inline constexpr qint64 kCorbeilleEchec = 1001;

// Moves a file or folder to the user's trash. 0 when it is there, or when there was nothing to
// move (an empty QFileInfo or a missing item); 1000 when there is no usable trash; 1001 when the
// item is still in its place. A name already in the trash gives "name - n.ext" ("name - n" for
// a folder). Callers delete the item for good on any other code than 0. place, when given,
// receives where the item now lies in the trash.
[[nodiscard]] qint64 MoveToTrash(const QFileInfo& item, QString* place = nullptr);

// Puts a copy of a file into the trash, under the file's own name and recorded as coming from its
// place, and leaves the file where it is. copy makes the copy as a new file at the path it is given
// (a database's through SQLite, never by its bytes) and answers whether it did. The codes of
// MoveToTrash; 1001 also when the item is no file or no copy was made.
[[nodiscard]] qint64 CopyToTrash(const QFileInfo& item, const std::function<bool(const QString&)>& copy,
                                 QString* place = nullptr);

// Takes an item CopyToTrash put into the trash out of it for good, its record first: the copy of a
// file whose replacement then failed. place is where CopyToTrash said the item lies; empty, nothing.
void RetirerDeLaCorbeille(const QString& place);

// A new random UUID, 36 characters in upper case without braces.
[[nodiscard]] QString GenerateUUID();

} // namespace Commun
