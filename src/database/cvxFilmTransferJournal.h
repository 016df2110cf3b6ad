#pragma once

#include "cvxError.h"
#include "cvxProfileDatabase.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The moves to another profile in progress. A film's entry is written before the target's commit
// and goes once the open database no longer holds the film, so that a move cut between the two (a
// kill, a crash) is known afterwards: the next copy or move out of that profile, and the next
// start, finish it (cvxFilmTransfer::FinishCutMoves). The entry holds what tells, without a guess,
// that the film in each database is the one moved: its ID there and its change stamp. One file of
// the program's, in the preferences folder, read and written whole under a lock of its own each time
// (cvxFichierDeTravail).
// What it may prove and what it never does: docs/decisions/film-run.md.
class cvxFilmTransferJournal
{
public:
    struct Entry
    {
        // Where the film was and where it went, without the passwords.
        cvxProfileDatabase source;
        cvxProfileDatabase target;
        qint64 film = -1;
        QString title;
        // The film's change stamp in the source, as it was read for the move.
        QString stamp;
        qint64 newFilm = -1;
        QString newStamp;
    };

    // The program's file; empty while the preferences folder is not known.
    [[nodiscard]] static QString ProgramFile();
    explicit cvxFilmTransferJournal(QString file = ProgramFile());

    // Without a file nothing is recorded.
    [[nodiscard]] bool Active() const { return !mFile.isEmpty(); }
    [[nodiscard]] const QString& File() const { return mFile; }
    // Reads the entries; a missing file holds none. A file that can't be read is the reason.
    [[nodiscard]] cvxError Read();
    // The entries of films moved out of that database.
    [[nodiscard]] QList<Entry> Of(const cvxProfileDatabase& source) const;
    // The entries of films out of that database whose target is that database itself (under
    // another name of its file): no move makes one, and the film is in it once. Apart from the
    // others, which they neither hold back nor put in doubt.
    [[nodiscard]] QList<Entry> IntoItself(const cvxProfileDatabase& source) const;
    // Writes the file without them; the reason when it could not.
    [[nodiscard]] cvxError DropIntoItself(const cvxProfileDatabase& source);
    [[nodiscard]] bool Holds(const cvxProfileDatabase& source, qint64 film) const;
    // The moves between two SQLite files, each as the files it left and went to: one cut in its one
    // commit left SQLite's super-journal of that commit beside its target (cvxSuperJournal), and
    // nothing else of SQLite's is the program's.
    [[nodiscard]] QList<std::pair<QString, QString>> FilesMovedBetween() const;
    // Each writes the file whole; the reason when it could not.
    [[nodiscard]] cvxError Add(const Entry& entry);
    [[nodiscard]] cvxError Remove(const cvxProfileDatabase& source, qint64 film);
    // A profile's database about to be reached through other settings (its file brought into the
    // data folder): the entries that name it, on either side, name it so from the first read that
    // finds a profile's settings naming it so, and until then as before, so that the record and the
    // settings agree whenever the program stops. Reads the file first.
    [[nodiscard]] cvxError Rename(const cvxProfileDatabase& was, const cvxProfileDatabase& now);
    // Reads the file and writes it back with the renames the settings now show made.
    [[nodiscard]] cvxError Settle();

    // A file the program makes in the data folder for a profile that will name it (a bring-in's
    // copy), noted before it takes its name there, with the copy's device and inode: what a kill
    // leaves before the settings name it is proven the program's. Read the file first.
    [[nodiscard]] cvxError NoteMade(const QString& file, const QString& copy);
    // Once the settings name it.
    [[nodiscard]] cvxError DropMade(const QString& file);
    // At the start and before a bring-in: removes each file noted made that no profile names while
    // it is still the copy noted, and the working files that killed copies left in the data folder.
    void RemoveLeftByKilledBringIns();

private:
    // Reads the record, makes the change and writes it back when change says it changed anything,
    // all under the record's lock.
    [[nodiscard]] cvxError Change(const std::function<bool()>& change);
    [[nodiscard]] cvxError Write() const;

    struct Made
    {
        QString name; // in the data folder's databases folder
        quint64 device = 0;
        quint64 inode = 0;
    };

    QString mFile;
    QList<Entry> mEntries;
    QList<Entry> mIntoItself;
    QList<Made> mMade;
    // The renames the settings don't show yet: what an entry names, and what it is to name.
    QList<std::pair<cvxProfileDatabase, cvxProfileDatabase>> mRenames;
};
