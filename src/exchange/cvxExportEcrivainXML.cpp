/*
 * Streams the run's films and loans into up to two XML files: opening writes each header and root
 * tag, Film appends elements, and closing adds the end tag and saves. An output that isn't wanted
 * stays a null pointer, which the later steps skip. The counters in the shared context rise as
 * items are appended, before it is known whether the file can be saved.
 */
#include "cvxExportEcrivainXML.h"

#include "cvxExportWriters.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QFileInfo>

cvxError cvxExportEcrivainXML::Ouvrir()
{
    // A file that can't be opened keeps its failure and tells it at Terminer.
    const QDir dossier(c.o.repertoire);
    const QByteArray entete = cvxExportWriters::kEnteteXML;
    if (c.films) {
        mFilms = std::make_unique<cvxExportSortie>(dossier.filePath(c.o.nomFichierFilms));
        mFilms->Ecrire(entete + '<' + cvxExportWriters::kRacineFilms + '>');
    }
    if (c.emprunts) {
        mEmprunts = std::make_unique<cvxExportSortie>(dossier.filePath(c.o.nomFichierEmprunts));
        mEmprunts->Ecrire(entete + '<' + cvxExportWriters::kRacineEmprunts + '>');
    }
    return {};
}

cvxError cvxExportEcrivainXML::Film(const cvxFilmLu& lu)
{
    if (mFilms) {
        mFilms->Ajouter([&lu](QByteArray& out) { cvxExportWriters::FilmXML(out, lu.film); });
        // Counted per file as well as in the context, so that a failed save takes back just what
        // this file held.
        ++mFilms->tenus;
        ++c.compteurFilms;
    }
    if (mEmprunts) {
        const QString* titre = c.o.inclureNomFilm ? &lu.film.TitreVF : nullptr;
        mEmprunts->Ajouter([&](QByteArray& out) {
            for (qsizetype i = 0; i < lu.prets.count(); ++i)
                cvxExportWriters::EmpruntXML(out, lu.prets.keyAt(i), lu.prets.at(i), titre);
        });
        mEmprunts->tenus += lu.prets.count();
        c.compteurEmprunts += lu.prets.count();
    }
    return mAffiches.Ecrire(lu.affiche, lu.film.ID);
}

cvxError cvxExportEcrivainXML::Terminer()
{
    terminer(mFilms, cvxExportWriters::kRacineFilms, c.compteurFilms);
    terminer(mEmprunts, cvxExportWriters::kRacineEmprunts, c.compteurEmprunts);
    return {};
}

void cvxExportEcrivainXML::terminer(std::unique_ptr<cvxExportSortie>& s, const char* racine, qint64& compteur)
{
    if (!s)
        return;
    s->Ecrire(QByteArray("</") + racine + ">\n");
    if (const cvxError erreur = s->Terminer()) {
        // The counter is the context's own, passed by reference: 120 films appended and a failed
        // save bring it from 120 back to 0.
        compteur -= s->tenus;
        cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + QFileInfo(s->chemin()).fileName() + u'(' +
                            erreur.detail + u')');
        c.dire(2, erreur.message);
    }
}
