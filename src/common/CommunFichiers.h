#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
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

// Where a copy of a file, kept before the file is replaced, lies, to be taken back should the
// replacement fail; and, when none could be kept, each place tried and why.
struct CopieGardee
{
    QString chemin;           // the copy; empty when none was kept
    bool enCorbeille = false; // a trash's item, its record in the "info" folder beside "files"
    struct Refus
    {
        QString ou; // a trash, or the folder beside the file
        bool corbeille = true;
        cvxError pourquoi; // the system's words; kCorbeilleEchec alone: the trash would not take it
    };
    QList<Refus> refus;
};

// Keeps a copy of the file item, about to be replaced, whole, wherever it lives: in the trash of
// its disk when that disk has one the user may use, else in the user's trash (a copy recorded with
// the file's own place, as the trash keeps an item of another disk), else beside the file under a
// name that says what it is ("films (before restore 2026-01-02 10-11-12).data"), unless aCote is
// false. copy makes the copy as a new file at the path it is given (a database's through SQLite,
// never by its bytes) and says why it could not. False when no place could keep it: then nothing of
// a copy is left, and refus names each place and why.
[[nodiscard]] bool GarderCopie(const QFileInfo& item, const std::function<cvxError(const QString&)>& copy,
                               CopieGardee& gardee, bool aCote = true);

// Takes a kept copy back for good (the replacement failed after it was made): the file first, then
// its record, announced, so that a kill between leaves a record the next start's clean-up removes,
// never a copy that no trash lists.
void RetirerCopie(const CopieGardee& gardee);

// A new random UUID, 36 characters in upper case without braces.
[[nodiscard]] QString GenerateUUID();

} // namespace Commun
