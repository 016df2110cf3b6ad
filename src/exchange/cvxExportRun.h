#pragma once

#include "cvxClock.h"
#include "cvxExportOptions.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// One export or full backup, from the connection to the last log line. It runs on the thread
// that calls Run, with a database connection of its own, and tells its owner what happens
// through the sink; the owner's stop request is read between films, so the film in progress is
// always finished. Output files are written under temporary names and take their final names
// only when complete: a failed or killed run leaves any older file of those names as it was.
class cvxExportRun
{
public:
    struct Sink
    {
        // A log line of a kind (0 plain, 1 milestone, 2 error), dated ones already stamped.
        std::function<void(qint64 kind, const QString& text)> ligne;
        // After each film: films done, films in all, its title and its poster at 40 x 50.
        std::function<void(qint64 fait, qint64 total, const QString& titre, const QImage& affiche)> film;
        // True once the owner asked the run to stop.
        std::function<bool()> arret;
    };

    explicit cvxExportRun(cvxExportOptions options);

    // Where "now" comes from, for the dated lines.
    cvxClock horloge;

    void Run(const Sink& sink);

    // Items written and kept: an item of an output that could not be saved is not counted.
    qint64 compteur_film = 0;
    qint64 compteur_emprunt = 0;
    qint64 compteur_affiche = 0;
    QList<qint64> listeID;
    qint64 nbFilms = 0;
    qint64 indiceTraitement = 0;
    bool stoppe = false;
    bool echec = false;

    [[nodiscard]] const cvxExportOptions& options() const { return mOptions; }

private:
    cvxExportOptions mOptions;
};
