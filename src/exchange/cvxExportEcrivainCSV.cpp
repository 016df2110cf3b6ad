/*
 * Writes the films and the loans as lines of CSV, and each film's poster through mAffiches. Ouvrir
 * makes an output only for what the run writes, and Film takes the presence of that output as the
 * sign to add rows, so Ouvrir has to come first. Each line passes through ecrire, which ends and
 * encodes it.
 */
#include "cvxExportEcrivainCSV.h"

#include "cvxExportText.h"
#include "cvxExportWriters.h"

#include <QDir>

cvxError cvxExportEcrivainCSV::Ouvrir()
{
    if (c.films)
        if (cvxError erreur = ouvrir(mFilms, c.o.nomFichierFilms, cvxExportWriters::FilmsEnteteCSV(c.o.separateurCSV)))
            return erreur;
    if (c.emprunts)
        if (cvxError erreur = ouvrir(mEmprunts, c.o.nomFichierEmprunts,
                                     cvxExportWriters::EmpruntsEnteteCSV(c.o.separateurCSV, c.o.inclureNomFilm)))
            return erreur;
    return {};
}

cvxError cvxExportEcrivainCSV::Film(const cvxFilmLu& lu)
{
    if (mFilms) {
        if (cvxError erreur =
                ecrire(*mFilms, cvxExportWriters::FilmCSV(lu.film, c.o.separateurCSV, c.o.separateurDecimal)))
            return erreur;
        ++c.compteurFilms;
    }
    // A film with three loans adds three rows here, one without loans adds none. Each row is
    // counted only once it is written.
    if (mEmprunts)
        for (qsizetype i = 0; i < lu.prets.count(); ++i) {
            if (cvxError erreur =
                    ecrire(*mEmprunts, cvxExportWriters::EmpruntCSV(lu.prets.keyAt(i), lu.prets.at(i), lu.film.TitreVF,
                                                                    c.o.separateurCSV, c.o.inclureNomFilm)))
                return erreur;
            ++c.compteurEmprunts;
        }
    return mAffiches.Ecrire(lu.affiche, lu.film.ID);
}

cvxError cvxExportEcrivainCSV::Terminer()
{
    for (cvxExportSortie* s : {mFilms.get(), mEmprunts.get()})
        if (s)
            if (cvxError erreur = s->Terminer())
                return erreur;
    return {};
}

cvxError cvxExportEcrivainCSV::ouvrir(std::unique_ptr<cvxExportSortie>& s, const QString& nom, const QString& entete)
{
    s = std::make_unique<cvxExportSortie>(QDir(c.o.repertoire).filePath(nom));
    if (!s->ok())
        return s->erreur();
    // Without labels the file starts with its first film or loan.
    return c.o.libellesCSV ? ecrire(*s, entete) : cvxError{};
}

cvxError cvxExportEcrivainCSV::ecrire(cvxExportSortie& s, QString ligne)
{
    // The line is taken by value, so the ending goes on a copy of the caller's text; it is added
    // before the encoding so that it gets the file's encoding too.
    ligne += QLatin1String("\r\n");
    if (!s.Ecrire(cvxExportText::Encode(ligne, c.o.encodageCSV)))
        return s.erreur();
    return {};
}
