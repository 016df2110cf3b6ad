/*
 * Reads the listed films in blocks, with their loans and posters when asked, and queues the
 * posters for encoding. Lire must be called for an index before Film, Prets or Encodee is asked
 * for its ID, since each new block replaces what the previous one held.
 */
#include "cvxExportLots.h"

#include "cvxDatabase.h"
#include "cvxMemory.h"

#include <algorithm>

cvxExportLots::cvxExportLots(cvxDatabase& db, const QList<qint64>& ids, bool prets, bool affiches)
    : mDB(db)
    , mIDs(ids)
    , mPrets(prets)
    , mAffiches(affiches)
{
}

bool cvxExportLots::Lire(qsizetype indice, const cvxExportEncodage& encoder)
{
    // Indices must rise: for 1,200 films, blocks are read at 0, 500 and 1000, the last holding 200
    // and leaving mFin at 1200.
    if (indice < mFin)
        return true;
    mFilms.clear();
    mPris.clear();
    mListes.clear();
    mOctets.clear();
    mEncodage.drop();
    mEncodees.clear();
    mPrises.clear();
    const QList<qint64> bloc = mIDs.mid(indice, kBloc);
    mFin = indice + bloc.size();
    if (!mDB.ReadFilms(bloc, [this](cvxDBRecord& film) {
            mFilms[film.ID].append(std::move(film));
            return true;
        }))
        return false;
    if (mPrets) {
        std::optional<QHash<qint64, cvxDBBorrowerList>> listes = mDB.ReadBorrowLists(bloc);
        if (!listes)
            return false;
        mListes = std::move(*listes);
    }
    if (mAffiches && !mDB.ReadPosters(bloc, [this](cvxDatabase::PosterRow& affiche) {
            mOctets.insert(affiche.filmID, std::move(affiche.Affiche));
            return true;
        }))
        return false;
    // An ID repeated in the block is queued once, and the job holds its own copies of the options
    // and bytes.
    if (encoder.utile())
        for (const qint64 id : bloc)
            if (mOctets.contains(id) && !mEncodees.contains(id))
                mEncodees.insert(id, mEncodage.push([encoder, octets = mOctets.value(id)] {
                    cvxMemory::ThrowIfShort();
                    cvxAfficheEncodee encodee = encoder(octets);
                    cvxMemory::ThrowIfShort();
                    return encodee;
                }));
    return true;
}

cvxDBRecord* cvxExportLots::Film(qint64 id)
{
    const auto it = mFilms.find(id);
    if (it == mFilms.end())
        return nullptr;
    qsizetype& pris = mPris[id];
    // With two films under one ID, calls give the first, the second, then the second again.
    return &(*it)[std::min(pris++, it->size() - 1)];
}

cvxAfficheEncodee cvxExportLots::Encodee(qint64 id)
{
    if (const auto prise = mPrises.constFind(id); prise != mPrises.cend())
        return *prise;
    const auto it = mEncodees.constFind(id);
    if (it == mEncodees.cend())
        return {};
    const cvxAfficheEncodee encodee = mEncodage.take(*it);
    mEncodees.erase(it);
    // Kept because the ticket is now gone, and a repeated ID asks again.
    mPrises.insert(id, encodee);
    return encodee;
}
