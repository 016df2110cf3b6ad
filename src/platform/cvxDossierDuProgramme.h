#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include <sys/stat.h>

// Why the program's folders are handled so: docs/decisions/working-files.md.
//
// The program's own folders are its own only while they are folders. What is removed from them
// goes by the descriptors opened on the way down (a link met there is removed itself, never
// followed, and no name is resolved again from the top), and a folder of the program's tree
// found as a link is left as it is: what it names is neither emptied nor written, the program
// works in a folder of its own made inside it.
namespace cvxDossierDuProgramme {

// What a start does with what a folder of the tree already holds.
enum class Debut
{
    Garder,
    // Its files and links go; its sub-folders and what they hold stay.
    ViderFichiers
};

// The folder nom of parent, made when missing. A real folder is used as it is, emptied as debut
// says. Where a link stands, the link stays: the folder used is one made for this run inside what
// it names (a working item, held while the process lives), and those that ended runs made there
// go. Empty when no folder can be had.
[[nodiscard]] QString Preparer(const QString& parent, const QString& nom, Debut debut);

// The folder at chemin, made where it is missing, with the parents it lacks, each for the person
// alone (0700), whatever the umask: the program's own folder of settings and keys, where the locks
// that keep its processes apart live. Found open to others and the person's, it is closed to them,
// its owner's bits as they were. False when no folder can be had there.
[[nodiscard]] bool PreparerPrive(const QString& chemin);

// What tells an entry on disk from any other, read through a descriptor open on it: its device and
// inode, when it was made (where the file system tells it) and the mount it is on (a bind mount
// has its source's device: only the mount's own number tells it apart).
struct Identite
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 naissance = -1; // ns since the epoch; -1 where the file system does not tell it
    quint64 montage = 0;   // 0 where the system does not tell it
    mode_t mode = 0;
};
[[nodiscard]] bool Identifier(int descripteur, Identite& identite);
// Whether the two are on one mount: by the mount's number where the system tells it, else by device.
[[nodiscard]] bool MemeMontage(const Identite& a, const Identite& b);

// The names the folder open as dossier holds now, read through its descriptor, all collected
// before any goes: a folder's reading is not told what is removed meanwhile.
[[nodiscard]] bool Lister(int dossier, std::vector<QByteArray>& noms);
// Removes the files and links of the folder open as dossier; its sub-folders stay. Empty when all
// went, else why the first that stayed did (errno, and the entry's name).
cvxError ViderFichiers(int dossier);
// Removes everything the folder open as dossier holds, going down by the descriptors it opens,
// one folder after the other without recursion: a link is removed itself, never followed, and
// another mount (a bind mount, a tmpfs) is never entered. Empty when all went; else why the first
// that stayed did, named from dossier: what could not be removed stays whole.
cvxError Vider(int dossier);
// Removes the entry nom of the folder open as dossier: a file or a link itself, a folder with all
// it holds, as Vider does, unless it is another mount. Empty when it is gone.
cvxError Retirer(int dossier, const QByteArray& nom);
// The same for a path: its folder is the one its path names now, the entry itself is never followed.
cvxError Retirer(const QString& chemin);
// Removes the file at chemin only while sien says the entry found there is still the one it made:
// the entry is judged through a descriptor of its own, moved aside under a hidden name, and what
// is removed is that very entry; one that took its place meanwhile is put back and stays.
cvxError RetirerSiSien(const QString& chemin, const std::function<bool(const struct stat&)>& sien);

} // namespace cvxDossierDuProgramme
