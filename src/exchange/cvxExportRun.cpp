#include "cvxExportRun.h"

#include "CommunTextes.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxExportEcrivainCSV.h"
#include "cvxExportEcrivainNfo.h"
#include "cvxExportEcrivainXML.h"
#include "cvxExportLots.h"
#include "cvxFichierDeTravail.h"
#include "cvxMemory.h"
#include "cvxNfo.h"
#include "lsCommuns.h"
#include "lsExporter.h"

#include <QScopeGuard>

#include <memory>
#include <new>

cvxExportRun::cvxExportRun(cvxExportOptions options)
    : mOptions(std::move(options))
{
}

void cvxExportRun::Run(const Sink& sink)
{
    using Format = cvxExportOptions::Format;
    const cvxExportOptions& o = mOptions;
    // One run however many folders it writes into.
    const cvxFichierDeTravail::Serie serie;
    const auto date = [this](const QString& texte) -> QString {
        return horloge.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1String(" : ") + texte;
    };
    const auto ligne = [&sink](qint64 kind, const QString& texte) {
        if (sink.ligne)
            sink.ligne(kind, texte);
    };
    const auto dire = [&](qint64 kind, const QString& texte) {
        ligne(kind, date(texte));
    };
    cvxExportContexte contexte{
        o, dire, o.sauvegarde || o.films, o.sauvegarde || o.emprunts, o.sauvegarde || o.affiches, 0, 0, 0, {}};
    // The counts as the writers leave them, however the run ends.
    const auto compter = qScopeGuard([&] {
        compteur_film = contexte.compteurFilms;
        compteur_emprunt = contexte.compteurEmprunts;
        compteur_affiche = contexte.compteurAffiches;
    });
    std::unique_ptr<cvxExportEcrivain> ecrivain;
    if (o.sauvegarde || o.format == Format::XML)
        ecrivain = std::make_unique<cvxExportEcrivainXML>(contexte);
    else if (o.format == Format::CSV)
        ecrivain = std::make_unique<cvxExportEcrivainCSV>(contexte);
    else
        ecrivain = std::make_unique<cvxExportEcrivainNfo>(
            contexte, o.registreImages.isEmpty() ? cvxNfo::RegistreImages::FichierPreferences() : o.registreImages);

    // aucunFilm: the films were read and there are none; a run that could not read them says only
    // what failed.
    const auto echouer = [&](const QString& detail, bool aucunFilm = false) {
        ecrivain->Abandonner();
        echec = true;
        if (!detail.isEmpty())
            ligne(2, date(detail));
        ligne(2, date(lsExporter::kErreurExportation()));
        if (aucunFilm)
            ligne(2, date(lsExporter::kAucunFilmAExporter()));
        ligne(1, date(lsExporter::kFinDExportation()));
    };
    // The database library's own lack of memory is a shortage, told as every other.
    const auto erreurSQL = [](const cvxDatabase& db) -> QString {
        if (db.OutOfMemory())
            return lsCommuns::kPlusDeMemoire();
        const cvxError erreur = db.LastError();
        return lsCommuns::kErreurSQL() + u' ' + erreur.message + QLatin1String(" (") + QString::number(erreur.code) +
               u')';
    };

    // The selection is known before any query.
    if (!o.sauvegarde && o.scope == cvxExportOptions::Scope::Selection)
        listeID = o.selectedID;
    nbFilms = listeID.size();

    // Connection: a run that can't reach the database writes nothing.
    cvxDatabase tempDB;
    tempDB.SetTempFolder(o.tempFolder);
    if (o.database.Connect(tempDB, cvxDatabase::kLongRun) == cvxDatabase::DBOpenError) {
        ligne(2, date(erreurSQL(tempDB)));
        echouer({});
        return;
    }

    // Film IDs.
    if (o.sauvegarde || o.scope == cvxExportOptions::Scope::Recherche) {
        if (!tempDB.SelectID(o.sauvegarde ? nullptr : &o.search)) {
            echouer(erreurSQL(tempDB));
            return;
        }
        listeID = tempDB.IDList();
    }
    nbFilms = listeID.size();
    indiceTraitement = 0;

    // One read transaction for the whole run: one state of the collection, locks taken once.
    const bool lecture = tempDB.BeginRead();
    const auto finLecture = qScopeGuard([&] {
        if (lecture)
            tempDB.EndRead();
    });

    // The files and the films one by one; what they hold is let go before a failure is told and
    // undone.
    bool aucunFilm = false;
    const auto ecrire = [&]() -> cvxError {
        // Held from the first file to the last: without it whole, the run doesn't start.
        cvxMemory::HoldReserve();
        if (cvxError erreur = ecrivain->Ouvrir())
            return erreur;
        if (listeID.isEmpty()) {
            aucunFilm = true;
            return {};
        }
        ecrivain->Nettoyer();

        const bool lireAffiches = o.lireAffiches || o.sauvegarde;
        cvxExportEncodage encodage = ecrivain->encodage();
        encodage.vignette = bool(sink.film);
        const bool prets = ecrivain->Prets();
        // The posters of a block are encoded on the pool threads while the films before them are written.
        cvxExportLots lots(tempDB, listeID, prets, lireAffiches);
        const auto echecSQL = [&] {
            return cvxError{0, {}, erreurSQL(tempDB), {}};
        };

        for (indiceTraitement = 0; indiceTraitement < listeID.size(); ++indiceTraitement) {
            const qint64 id = listeID.at(indiceTraitement);
            if (!lots.Lire(indiceTraitement, encodage))
                return echecSQL();
            cvxMemory::ThrowIfShort();
            const cvxDBRecord* lu = lots.Film(id);
            cvxAfficheEncodee affiche;
            cvxDBBorrowerList listePrets;
            if (lu) {
                affiche = lots.Encodee(id);
                if (prets)
                    listePrets = lots.Prets(id);
            } else {
                // A film the block lacks is read alone, which tells why it is missing.
                lu = &tempDB.ReadID(id, lireAffiches);
                if (tempDB.errorCode() != 0)
                    return echecSQL();
                // The read shows a poster without room to decode as none: decoded again, a
                // shortage throws. A poster row found is a stored poster, its bytes empty or not,
                // as the block's read takes it.
                if (lireAffiches && encodage.utile()) {
                    affiche = !lu->Affiche.isNull() || !lu->asRead ? encodage(lu->Affiche)
                              : lu->IDAffiche == -1                ? cvxAfficheEncodee()
                                                                   : encodage(lu->asRead->poster);
                    if (lu->asRead)
                        encodage.Remarquer(affiche, lu->asRead->poster);
                }
                if (prets)
                    listePrets = tempDB.ReadAllBorrowID(id);
            }
            if (cvxError erreur = ecrivain->Film({*lu, listePrets, affiche}))
                return erreur;
            cvxMemory::ThrowIfShort();

            if (sink.film)
                sink.film(indiceTraitement + 1, nbFilms, lu->TitreVF, affiche.vignette);
            stoppe = sink.arret && sink.arret();
            if (stoppe)
                break;
        }
        if (indiceTraitement >= listeID.size())
            indiceTraitement = listeID.size() - 1;
        cvxMemory::ThrowIfShort();
        return ecrivain->Terminer();
    };
    cvxError erreur;
    try {
        erreur = ecrire();
    } catch (const std::bad_alloc&) {
        // What the run held is let go by now, so that its failure can be told and undone.
        erreur = {0, {}, lsCommuns::kPlusDeMemoire(), {}};
    }
    if (erreur || aucunFilm) {
        echouer(erreur.message, aucunFilm);
        return;
    }

    // Stopped at the film shown last: the films handled of those to export, as the counter read.
    if (stoppe)
        ligne(1, date(Commun::LibelleDynamique(lsExporter::kInterruptionExportation(),
                                               QString::number(indiceTraitement + 1) + QLatin1Char('/') +
                                                   QString::number(nbFilms))));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptFilmsExportes(), QString::number(contexte.compteurFilms)));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptEmpruntsExportes(), QString::number(contexte.compteurEmprunts)));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptAffichesExportees(), QString::number(contexte.compteurAffiches)));
    ligne(1, date(lsExporter::kFinDExportation()));
}
