/*
 * Keeps one state per film for a run over many films and turns the outcome into lists and texts
 * for its end. The marking methods go through Mark, which keeps two running counts in step with
 * the state table. A failure on the database goes through Failed, which either ends the run or
 * hands it to the caller. At the end the lists follow the run's own film order, and the counts
 * text built from them goes into the closing message.
 */
#include "cvxRunTally.h"

#include "CommunTextes.h"
#include "cvxDatabase.h"
#include "lsCommuns.h"

cvxRunTally::cvxRunTally(QList<qint64> films)
    : mFilms(std::move(films))
    , mTotal(mFilms.size())
{
}

// A film marked twice counts once: its former state is taken off its count before the new one is
// added. A film marked Done, then KeptApart, moves mDone from 1 to 0 and mKept from 0 to 1.
void cvxRunTally::Mark(qint64 film, State state)
{
    // Any state but Done lands on mKept, so both uses below must rule out NotDone first.
    const auto count = [this](State s) -> qint64& {
        return s == State::Done ? mDone : mKept;
    };
    const auto was = mStates.constFind(film);
    if (was != mStates.cend() && *was != State::NotDone)
        --count(*was);
    if (state != State::NotDone)
        ++count(state);
    mStates.insert(film, state);
}

void cvxRunTally::MarkDone(qint64 film)
{
    Mark(film, State::Done);
}

void cvxRunTally::MarkDone(const QList<qint64>& films)
{
    for (const qint64 film : films)
        Mark(film, State::Done);
}

// An empty title leaves one given earlier in place.
void cvxRunTally::MarkNotDone(qint64 film, const QString& title)
{
    Mark(film, State::NotDone);
    if (!title.isEmpty())
        mTitles.insert(film, title);
}

void cvxRunTally::MarkKeptApart(qint64 film, const QString& title)
{
    Mark(film, State::KeptApart);
    if (!title.isEmpty())
        mTitles.insert(film, title);
}

void cvxRunTally::Stop(const cvxError& failure)
{
    if (mStopped)
        return;
    mStopped = true;
    mFailure = failure;
}

void cvxRunTally::Failed(cvxDatabase& db, const cvxError& failure, const Tell& tell)
{
    if (db.FailureLasts())
        Stop(failure);
    else
        tell(failure);
}

cvxRunTally::Lost cvxRunTally::LookAfterLostAnswer(cvxDatabase& db, qint64 added, const QList<qint64>& films,
                                                   const cvxError& failure, const Tell& notKept, const cvxError& unseen,
                                                   const Tell& tellUnseen)
{
    // An empty optional equals neither true nor false, so it passes both tests and ends in the
    // unseen case.
    const std::optional<bool> there = db.HoldsFilm(added);
    if (there == true)
        return Lost::Kept;
    if (there == false) {
        Failed(db, failure, notKept);
        return Lost::NotKept;
    }
    // Taken again, they could be made twice.
    for (const qint64 film : films)
        MarkKeptApart(film, {});
    Failed(db, unseen, tellUnseen);
    return Lost::Unseen;
}

// Walks mFilms because the hash has no order. A run that only counts has no mFilms, so its lists
// are empty.
QList<qint64> cvxRunTally::InState(State state) const
{
    QList<qint64> films;
    for (const qint64 film : mFilms)
        if (mStates.value(film, State::NotDone) == state)
            films << film;
    return films;
}

QList<qint64> cvxRunTally::MayHaveChanged() const
{
    QList<qint64> films;
    for (const qint64 film : mFilms)
        if (const State state = mStates.value(film, State::NotDone); state == State::Done || state == State::KeptApart)
            films << film;
    return films;
}

QString cvxRunTally::Titles(const QList<qint64>& films, int most) const
{
    QStringList titles;
    for (const qint64 film : films) {
        // The limit counts titles found, not films looked at: a film without a title takes no
        // place.
        if (titles.size() == most)
            break;
        QString title = mTitles.value(film);
        if (title.isEmpty() && mTitleOf)
            title = mTitleOf(film);
        if (!title.isEmpty())
            titles << QLatin1Char('"') + title + QLatin1Char('"');
    }
    // Seven titled films with a limit of 5 give five titles and the ellipsis; with no title at all
    // the text stays empty.
    if (films.size() > titles.size() && !titles.isEmpty())
        titles << QStringLiteral("\u2026");
    return titles.join(QLatin1String(", "));
}

cvxError cvxRunTally::StopMessage(const QString& counts) const
{
    cvxError message = mStopped ? mFailure : mFirstFailure;
    // Below what the server, the disk or the site said, where the error window puts the detail.
    message.detail = message.detail.isEmpty() ? counts : message.detail + QLatin1String("\r\r") + counts;
    return message;
}

QString cvxRunTally::Counts(const QString& report, const QString& notDone, const QString& left, QChar line,
                            const QString& keptApart) const
{
    QString counts = report;
    // Read before each append, so an empty report gets no separator in front.
    const auto next = [&counts, line] {
        return counts.isEmpty() ? QString() : QString(line);
    };
    if (const QList<qint64> films = NotDone(); !films.isEmpty()) {
        const QString titles = Titles(films);
        counts += next() + Commun::LibelleDynamique(notDone, QString::number(films.size())) +
                  (titles.isEmpty() ? QString() : QLatin1String(": ") + titles) + line + left;
    }
    if (const QList<qint64> kept = KeptApart(); !kept.isEmpty())
        counts += next() + Commun::LibelleDynamique(keptApart.isEmpty() ? lsCommuns::kFilmsAVerifier() : keptApart,
                                                    QString::number(kept.size()), Titles(kept));
    return counts;
}
