#pragma once

#include "cvxError.h"

#include <QString>

#include <functional>

struct cvxProfileDatabase;

// The bulk update of the film and trailer links: the replace rule and the run over every film.
namespace cvxUpdatePath {

// Where the search text must stand, as the window hands it over whatever the language.
inline const QString kContient = QStringLiteral("Contient");
inline const QString kCommencePar = QStringLiteral("Commence par");
inline const QString kFiniPar = QStringLiteral("Fini par");

struct Parametres
{
    QString searchString;
    QString searchOperator;
    QString replaceString;
    bool searchMedia = false;
    bool searchTrailer = false;
};

// The replace rule on one link, letter case ignored in the search; true when it applies (even if
// the new link equals the old one), with the new link in nouveau.
[[nodiscard]] bool Remplacer(const QString& lien, const Parametres& p, QString& nouveau);

// True for the link kinds the run treats: "Fichier" and "Dossier", in any letter case.
[[nodiscard]] bool TypeTraite(const QString& type);

// What the run reports, from the worker's thread; the icons are those of Process::Icons.
struct Hooks
{
    std::function<void(qint64 value, qint64 max, const QString& text)> progression;
    std::function<void(const QString& text, qint64 icon)> message;
    std::function<bool()> cancelled;
};

struct Bilan
{
    bool ok = false;     // the films changed are stored (all of them, Stop included)
    qint64 filmsVus = 0; // films whose turn came
    qint64 liensModifies = 0;
    cvxError erreur; // the database's code and message when ok is false
};

// Goes through every film of the profile's database on a connection of its own, in one
// transaction: a failure undoes the whole run, Stop keeps what was done before the next film.
[[nodiscard]] Bilan Run(const cvxProfileDatabase& profil, const Parametres& p, const Hooks& hooks);

} // namespace cvxUpdatePath
