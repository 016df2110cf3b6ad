#pragma once

#include "cvxError.h"
#include "cvxFilmRun.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class cvxDatabase;
struct cvxProfileDatabase;

// Taking films out of the collection: the take-out window's input check, marking films as out and
// deleting them for good. Each film is whole in its own transaction, so a cut run is finished by
// running the same command again.
namespace cvxSortieFilm {

// A price as the user typed it, with "," or "." before the decimals; the empty text is 0.
// Nothing when it does not read as a finite number.
[[nodiscard]] std::optional<double> Prix(const QString& texte);

// The input check: one line per fault, price first, each ended by a carriage return; empty when
// the input may go on.
[[nodiscard]] QString ControleFiche(const QString& prix, const QString& date, const QString& formatDates);

// The exit values as the window's fields hold them.
struct ValeursSortie
{
    QString type;
    QString destinataire;
    QString date; // display form, in formatDates
    QString prix; // as typed
    QString formatDates;
    bool utiliserPourDejaSortis = false; // also rewrite films already marked out
};

enum class Resultat
{
    Marque,
    Ignore, // already out, and the values are not for such films
    Echec,  // not read or not written; the database's code and message are in erreur
};

// Reads the film, marks it out with the values and writes it back with its poster and loan as
// stored.
[[nodiscard]] Resultat MarquerFilm(cvxDatabase& db, qint64 id, const ValeursSortie& v, cvxError& erreur);
// The same as a cvxFilmRun's step.
[[nodiscard]] cvxFilmRun::Outcome MarquerFilm(cvxDatabase& db, qint64 id, const ValeursSortie& v, cvxFilmRun& run);

struct BilanSuppression
{
    // Done: deleted; not done, tried or left by a stop; the lasting failure that stopped it.
    cvxRunTally bilan;
    QList<qint64> supprimes; // the films deleted, in the order of the selection
    qint64 echecs = 0;       // the films not deleted
    cvxError premiereErreur; // the database's code and message
};

struct HooksSuppression
{
    // Before each film: its 0-based position and the number of films.
    std::function<void(qint64 position, qint64 total)> progression;
    // Read after each film: true ends the run there.
    std::function<bool()> cancelled;
    // The title the window shows of a film, which a delete doesn't read, for what is told of it;
    // called on the run's thread.
    std::function<QString(qint64 film)> titreFilm;
};

// Deletes the films one by one through a cvxFilmRun, each with its loans and posters in its own
// transaction; a failure that lasts ends the run.
[[nodiscard]] BilanSuppression SupprimerFilms(cvxDatabase& db, const QList<qint64>& ids, const HooksSuppression& hooks);
// The same on a connection of its own, for a worker thread; a failed connection fails every film.
[[nodiscard]] BilanSuppression SupprimerFilms(const cvxProfileDatabase& profil, const QList<qint64>& ids,
                                              const HooksSuppression& hooks);

} // namespace cvxSortieFilm
