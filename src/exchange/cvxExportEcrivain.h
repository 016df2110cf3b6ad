#pragma once

#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxError.h"
#include "cvxExportEcrits.h"
#include "cvxExportEncodage.h"
#include "cvxExportOptions.h"

#include <QString>

#include <functional>

// What the writers of a run share: its options, its log, its counters and what it made.
struct cvxExportContexte
{
    const cvxExportOptions& o;
    // A dated line of a kind (0 plain, 1 milestone, 2 error).
    std::function<void(qint64, const QString&)> dire;
    // The outputs the run writes.
    bool films = false;
    bool emprunts = false;
    bool affiches = false;
    // Items written and kept: an item of an output that could not be saved is taken off again.
    qint64 compteurFilms = 0;
    qint64 compteurEmprunts = 0;
    qint64 compteurAffiches = 0;
    cvxExportEcrits ecrits;
};

// A film as the writers get it.
struct cvxFilmLu
{
    const cvxDBRecord& film;
    const cvxDBBorrowerList& prets;
    const cvxAfficheEncodee& affiche;
};

// The files of one format. A failure that ends the run is answered, its message the line that
// tells it; a failure that costs one file only is told by the writer itself, and the run goes on.
class cvxExportEcrivain
{
public:
    explicit cvxExportEcrivain(cvxExportContexte& contexte)
        : c(contexte)
    {
    }
    virtual ~cvxExportEcrivain() = default;
    cvxExportEcrivain(const cvxExportEcrivain&) = delete;
    cvxExportEcrivain& operator=(const cvxExportEcrivain&) = delete;

    // Before the films are read: the files that stand from the start.
    [[nodiscard]] virtual cvxError Ouvrir() { return {}; }
    // Once there are films: what killed runs left in the folders the format writes.
    virtual void Nettoyer() = 0;
    [[nodiscard]] virtual cvxError Film(const cvxFilmLu& lu) = 0;
    // The files take their final names.
    [[nodiscard]] virtual cvxError Terminer() { return {}; }
    // After a failure: no file of the run takes its name, and what it made goes again.
    virtual void Abandonner() { (void)c.ecrits.Retirer(); }
    // Whether the films are read with their loans.
    [[nodiscard]] virtual bool Prets() const { return c.emprunts; }
    // How the posters are encoded for the format.
    [[nodiscard]] virtual cvxExportEncodage encodage() const
    {
        return {c.affiches, c.o.redimensionnerAffiches, c.o.largeurMax, c.o.hauteurMax, false};
    }

protected:
    cvxExportContexte& c;
};
