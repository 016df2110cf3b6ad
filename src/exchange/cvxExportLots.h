#pragma once

#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxExportEncodage.h"
#include "cvxThreads.h"

#include <QByteArray>
#include <QHash>
#include <QList>

class cvxDatabase;

// The films of the run read ahead a block at a time, as the import reads them: a few statements
// per 500 films instead of a few per film. The posters of a block go to a few threads to be
// encoded while the films before them are written.
class cvxExportLots
{
public:
    cvxExportLots(cvxDatabase& db, const QList<qint64>& ids, bool prets, bool affiches);

    // Reads the block holding the film at that index of the list when it isn't read yet. False, with
    // the database's error, when a read failed.
    [[nodiscard]] bool Lire(qsizetype indice, const cvxExportEncodage& encoder);

    // The film as ReadID reads it; nullptr when the block lacks it. Another program's table may
    // hold several films under one ID, listed once each: each call hands out the next of them.
    cvxDBRecord* Film(qint64 id);
    [[nodiscard]] cvxDBBorrowerList Prets(qint64 id) const { return mListes.value(id); }
    // The encoding of a film's poster; none when it has none. A film listed twice under one ID
    // gets the same encoding again.
    [[nodiscard]] cvxAfficheEncodee Encodee(qint64 id);

private:
    static constexpr qsizetype kBloc = 500;
    cvxDatabase& mDB;
    const QList<qint64>& mIDs;
    bool mPrets;
    bool mAffiches;
    qsizetype mFin = 0;
    QHash<qint64, QList<cvxDBRecord>> mFilms;
    QHash<qint64, qsizetype> mPris; // films of each ID handed out
    QHash<qint64, cvxDBBorrowerList> mListes;
    QHash<qint64, QByteArray> mOctets;
    QHash<qint64, cvxThreads::Queue<cvxAfficheEncodee>::Ticket> mEncodees;
    QHash<qint64, cvxAfficheEncodee> mPrises; // encodings taken from the queue
    // Last: the encodings under way end before the posters and options they use go. No thread
    // waits through a run that reads no posters.
    cvxThreads::Queue<cvxAfficheEncodee> mEncodage{mAffiches ? cvxThreads::count(kBloc, 1) : 0};
};
