/*
 * Wraps the session readers in closures that the lookup requests call with an answer. Installer
 * builds each one through liste or detail, which announce the analysis, run the reading on the
 * session and turn its outcome into signals and calls to the window's functions. Those functions
 * are called when an answer arrives, so they give the settings and selection of that moment. The
 * closures keep a plain pointer to the requests object, which therefore has to outlive them.
 */
#include "cvxSourceReadersHook.h"

#include "CommunTextes.h"
#include "cvxMovieCoversParser.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"

#include <QFile>
#include <QTemporaryFile>

namespace cvxSourceReaders {

QString EtatListe(const ListOutcome& outcome)
{
    QString texte = Commun::LibelleDynamique(lsRechercheInternet::kTitresTrouves(), QString::number(outcome.titres));
    // Zero lines read is still shown; only the -1 of the other sources drops this part.
    if (outcome.lignesLues >= 0) {
        texte += QStringLiteral(" - ") +
                 Commun::LibelleDynamique(lsCommuns::kLignesLues(), QString::number(outcome.lignesLues));
    }
    return texte;
}

cvxError Erreur(Source source, bool detail, const cvxReadFailure& failure)
{
    if (source == Source::MovieCovers && detail) {
        // Passed to the caller, which shows the message as the title.
        return {0, failure.message, {}, {}};
    }
    QString titre = lsCommuns::kErreur();
    if (source == Source::DVDfr) {
        titre = lsRechercheInternet::kErreurDVDfr();
    } else if (source == Source::MovieCovers) {
        titre = lsRechercheInternet::kErreurMovieCovers();
    }
    QString texte = lsCommuns::kFichierVideOuIllisible();
    // Only a TMDb detail answer that was read but not understood adds the parser's message, for
    // example (missing key "title") behind the general text.
    if (source == Source::TMDb && detail && !failure.ioFailure) {
        texte += QLatin1Char('(') + failure.message + QLatin1Char(')');
    }
    return {source == Source::MovieCovers ? 0 : failure.code, titre, {}, texte};
}

namespace {

using Reader = cvxLookupReaders::Reader;

Reader liste(cvxLookupRequests* requetes, Source source,
             std::function<ListOutcome(cvxLookupSession&, const QByteArray&)> lire)
{
    return [requetes, source, lire](const QByteArray& reponse, cvxLookupSession& session) -> cvxError {
        emit requetes->etatListe(lsRechercheInternet::kAnalyseEnCours());
        const ListOutcome outcome = lire(session, reponse);
        if (outcome.failure) {
            // Rows read before the failure are already in the session, so the list is announced as
            // changed before the error is. The empty cvxError returned below means that the
            // failure has been reported here.
            emit requetes->candidatsChanges();
            emit requetes->echec(Erreur(source, false, *outcome.failure));
            emit requetes->etatListe(lsRechercheInternet::kFinAnalyse());
            emit requetes->rechercheListeEnCours(false);
            return cvxError{};
        }
        emit requetes->etatListe(EtatListe(outcome));
        return cvxError{};
    };
}

Reader detail(cvxLookupRequests* requetes, Source source, Window fenetre,
              std::function<DetailOutcome(cvxLookupSession&, const QByteArray&)> lire)
{
    return [requetes, source, fenetre, lire](const QByteArray& reponse, cvxLookupSession& session) -> cvxError {
        emit requetes->etat(lsRechercheInternet::kAnalyseEnCours());
        const DetailOutcome outcome = lire(session, reponse);
        // Pictures are requested before the failure is looked at, so those listed by a reading
        // that then failed are still fetched.
        for (const QString& image : outcome.images) {
            emit requetes->progressionImage(0, 0);
            requetes->SocketOrCache(QStringLiteral("GET"), image, ScriptRecherche::SocketType::Image);
        }
        if (outcome.failure) {
            if (source == Source::MovieCovers) {
                // Returned and not emitted, because the caller shows this one; emitting echec as
                // well would report it twice. The end status is not emitted on this path either.
                return Erreur(source, true, *outcome.failure);
            }
            emit requetes->echec(Erreur(source, true, *outcome.failure));
            emit requetes->etat(lsRechercheInternet::kFinAnalyse());
            return cvxError{};
        }
        if (source == Source::TMDb && outcome.affiches > 0 && fenetre.montrerAffiches) {
            fenetre.montrerAffiches(outcome.affiches);
        }
        // The session's check boxes were already cleared during the reading; this makes the window
        // follow. A window function that is not set is skipped.
        if (fenetre.decocher) {
            for (const QString& champ : outcome.decoches) {
                fenetre.decocher(champ);
            }
        }
        if (!outcome.erreursService.isEmpty()) {
            emit requetes->echec({0, lsRechercheInternet::kErreurDVDfr(), {}, outcome.erreursService});
        }
        if (outcome.finAnalyse) {
            emit requetes->etat(lsRechercheInternet::kFinAnalyse());
        }
        return cvxError{};
    };
}

} // namespace

void Installer(cvxLookupRequests& requetes, cvxLookupReaders& lecteurs, const Window& fenetre)
{
    // The pointer and the Window are copied into the closures, so the Window passed in may be a
    // temporary.
    cvxLookupRequests* r = &requetes;
    lecteurs.dvdfrListe = liste(r, Source::DVDfr, &AnalyseDVDfrList);
    lecteurs.tmdbListe = liste(r, Source::TMDb, &AnalyseTMdbList);
    lecteurs.movieCoversListe =
        liste(r, Source::MovieCovers, [fenetre](cvxLookupSession& session, const QByteArray& reponse) {
            // The requests hand over the data file's bytes; the scan reads lines from a file.
            QTemporaryFile copie;
            // The scan opens the file by name, so all bytes have to be written and flushed first.
            // A short write counts as an I/O failure and leaves the session's candidates
            // untouched. The file is deleted when copie goes out of scope, after the scan has
            // returned.
            if (!copie.open() || copie.write(reponse) != reponse.size() || !copie.flush()) {
                ListOutcome outcome;
                outcome.failure = cvxReadFailure{0, true, copie.errorString()};
                return outcome;
            }
            return AnalyseMovieCoversList(session, copie.fileName(), fenetre.motsCles ? fenetre.motsCles() : QString());
        });
    lecteurs.dvdfrDetail = detail(r, Source::DVDfr, fenetre, &AnalyseDVDfrDetail);
    lecteurs.tmdbDetail =
        detail(r, Source::TMDb, fenetre, [fenetre](cvxLookupSession& session, const QByteArray& reponse) {
            return AnalyseTMdbDetail(session, reponse, fenetre.reglages ? fenetre.reglages() : DetailSettings{});
        });
    lecteurs.movieCoversDetail =
        detail(r, Source::MovieCovers, fenetre, [fenetre](cvxLookupSession& session, const QByteArray& reponse) {
            // Without a selection function the reader gets no candidate, the same as when no row
            // is selected.
            return AnalyseMovieCoversDetail(session, reponse,
                                            fenetre.candidatChoisi ? fenetre.candidatChoisi() : std::nullopt,
                                            fenetre.reglages ? fenetre.reglages() : DetailSettings{});
        });
    lecteurs.decodeIDMC = &cvxMovieCoversParser::DecodeIDMC;
}

} // namespace cvxSourceReaders
