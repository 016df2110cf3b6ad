#pragma once

#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxFichierDeTravail.h"
#include "cvxPosterCodec.h"
#include "cvxProfileDatabase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class cvxDBSearch;

// The copy of chosen films of a profile into the mobile database "cinovaxel_mobile.data": a new
// SQLite file of the profile schema, films renumbered from 1, every loan, posters when asked.
// It reads through a connection of its own, never through the program-wide one.
class cvxMobileExport
{
public:
    static constexpr const char* kNomFichier = "cinovaxel_mobile.data";
    // How long one step copies films before it hands back to the event loop.
    static constexpr qint64 kDureeEtapeMs = 15;

    struct Options
    {
        bool inclureAffiches = true;
        bool reduireAffiches = true;
        qint64 largeurMax = 320;
        bool articlesALaFin = false;
        qint64 modeArticle = 1;
        bool supprimerXBMC = true;
    };

    // The comments without their first poster-link block and first fan-art-link block (tags in
    // any case), each with the one character that follows its closing tag.
    [[nodiscard]] static QString SupprimerBlocsXBMC(const QString& commentaires);

    // The changes the options ask of a film read from the profile. False when its poster could
    // not be reduced (a side below one pixel): it then goes without one. std::bad_alloc when the
    // reduced poster found no room.
    static bool PreparerFilm(cvxDBRecord& rec, const Options& options);

    // Connects to the profile and makes a new, empty mobile file beside the earlier one, which
    // stays as it was until the new one is complete. A failure stops the export.
    [[nodiscard]] cvxError Preparer(const cvxProfileDatabase& profil, const QString& fichierMobile,
                                    const QString& dossierTemp);

    // The films to copy: those found by a search of the profile, or those given.
    [[nodiscard]] cvxError ChoisirRecherche(const cvxDBSearch* recherche);
    void ChoisirFilms(const QList<qint64>& ids);

    enum class Etape
    {
        Suite,          // more films to copy
        Fini,           // every film copied, the file closed and in the earlier one's place
        ErreurLecture,  // a film could not be read
        ErreurEcriture, // a film could not be written: destination's error
    };
    // Copies films for about dureeMs in one transaction of the new file. After a failure the
    // earlier file stays as it was: only a complete export takes its place.
    [[nodiscard]] Etape CopierFilms(const Options& options, qint64 dureeMs = kDureeEtapeMs);

    [[nodiscard]] const QList<qint64>& listeID() const { return m_listeID; }
    [[nodiscard]] qint64 nbFilms() const { return m_listeID.size(); }
    // The position of the next film to copy (of the failing one after an error).
    [[nodiscard]] qint64 indiceTraitement() const { return m_indice; }
    // The lines that name the posters the file goes without, one for each.
    [[nodiscard]] const QStringList& affichesOmises() const { return m_affichesOmises; }
    // Why the last step stopped with ErreurEcriture.
    [[nodiscard]] const cvxError& erreur() const { return m_erreur; }

    // Both connections let go; a new file not yet complete goes, the earlier one stays.
    void Fermer();

private:
    // Reads the films from the current position on, as many as one bulk read takes.
    [[nodiscard]] bool LireLot();
    // The size a poster is written at for its own, its own kept in propre, sansHauteur set when it
    // reduces to less than a pixel.
    [[nodiscard]] static std::function<QSize(QSize)> TailleFaite(const Options& options, QSize& propre,
                                                                 bool& sansHauteur);
    // The film's stored poster where the read showed none, decoded at the size the file takes,
    // named among those left out when it gives no picture; the size it has as stored (propre, as
    // the read found it, for a poster it showed).
    QSize PrendreAffiche(cvxDBRecord& rec, const Options& options, const QString& titre, QSize propre);
    // The film's poster as the file's JPEG bytes, empty and named among those left out when the
    // encoder refuses it; std::bad_alloc for a shortage.
    [[nodiscard]] QByteArray EncoderAffiche(cvxDBRecord& rec, const QString& titre, QSize taille);
    static constexpr qsizetype kTailleLot = 500;
    // Reads the loans of the films from the current position on, as many as one block.
    [[nodiscard]] bool LirePrets();

    // The new file, until it takes the earlier one's place; let go after both connections.
    cvxFichierDeTravail m_travail;
    std::unique_ptr<cvxDatabase> m_tempDB;
    std::unique_ptr<cvxDatabase> m_destDB;
    QList<qint64> m_listeID;
    qint64 m_indice = 0;
    // The films read ahead without posters, from m_debutLot in the list; empty when taken.
    std::vector<std::optional<cvxDBRecord>> m_lot;
    qint64 m_debutLot = 0;
    // The loans of the films from m_debutPrets on, by film; none before the first read.
    std::optional<QHash<qint64, cvxDBBorrowerList>> m_prets;
    qint64 m_debutPrets = 0;
    cvxError m_erreur;
    QStringList m_affichesOmises;
    std::optional<cvxPosterCodec::JpegEncoder> m_jpeg;
};
