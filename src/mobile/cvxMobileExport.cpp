#include "cvxMobileExport.h"

#include "CommunImages.h"
#include "cvxDBRecord.h"
#include "cvxMemory.h"
#include "cvxPosterCodec.h"
#include "lsCommuns.h"

#include <QBuffer>
#include <QHash>

#include <cmath>
#include <new>

namespace {

const cvxDBBorrowerList kSansPrets;

cvxError plusDeMemoire()
{
    return {0, {}, lsCommuns::kPlusDeMemoire(), {}};
}

// Removes the first block opened by `ouvre` and closed by `ferme` at or after it.
QString retirerBloc(const QString& texte, const QString& ouvre, const QString& ferme)
{
    const qsizetype debut = texte.indexOf(ouvre, 0, Qt::CaseInsensitive);
    if (debut < 0)
        return texte;
    const qsizetype fin = texte.indexOf(ferme, debut, Qt::CaseInsensitive);
    if (fin < 0)
        return texte;
    // The one character after the closing tag goes with the block.
    const qsizetype suite = qMin(texte.size(), fin + ferme.size() + 1);
    return texte.left(debut) + texte.mid(suite);
}

} // namespace

QString cvxMobileExport::SupprimerBlocsXBMC(const QString& commentaires)
{
    const QString sansAffiches =
        retirerBloc(commentaires, QStringLiteral("[XBMC-POSTERS]"), QStringLiteral("[/XBMC-POSTERS]"));
    return retirerBloc(sansAffiches, QStringLiteral("[XBMC-FANARTS]"), QStringLiteral("[/XBMC-FANARTS]"));
}

bool cvxMobileExport::PreparerFilm(cvxDBRecord& rec, const Options& options)
{
    bool ok = true;
    if (options.inclureAffiches && options.reduireAffiches && !rec.Affiche.isNull()) {
        // Only reduced: a poster no wider than the chosen width keeps its size.
        if (rec.Affiche.width() > options.largeurMax) {
            const double hauteur =
                std::trunc(rec.Affiche.height() / (double(rec.Affiche.width()) / options.largeurMax));
            const QImage reduite = Commun::ModifierEchelleImage(rec.Affiche, options.largeurMax, 0);
            // A reduction with pixels to it lacked only room: a shortage, not this poster's failure.
            if (reduite.isNull() && hauteur >= 1)
                throw std::bad_alloc();
            ok = !reduite.isNull();
            rec.Affiche = reduite;
        }
    }
    if (options.articlesALaFin)
        rec.TitreVF = rec.GetDisplayValue(QStringLiteral("TitreVF"), true, options.modeArticle).toString();
    if (options.supprimerXBMC)
        rec.Commentaires = SupprimerBlocsXBMC(rec.Commentaires);
    return ok;
}

std::function<QSize(QSize)> cvxMobileExport::TailleFaite(const Options& options, QSize& propre, bool& sansHauteur)
{
    return [&options, &propre, &sansHauteur](QSize taille) {
        propre = taille;
        const QSize faite = options.reduireAffiches && taille.width() > options.largeurMax
                                ? Commun::TailleEchelle(taille, options.largeurMax, 0)
                                : taille;
        sansHauteur = faite.isEmpty();
        return faite;
    };
}

QSize cvxMobileExport::PrendreAffiche(cvxDBRecord& rec, const Options& options, const QString& titre, QSize propre)
{
    const QByteArray stockee = rec.asRead ? rec.asRead->poster : QByteArray();
    if (!rec.Affiche.isNull())
        return propre.isValid() ? propre : rec.Affiche.size();
    if (stockee.isEmpty()) {
        // A poster row whose bytes are empty is a stored poster left out, as the other exports name it.
        if (rec.asRead && rec.asRead->withPoster && rec.IDAffiche != -1)
            m_affichesOmises << Commun::AfficheOmise(titre, {}, lsCommuns::kAfficheVide());
        return {};
    }
    // The read shows a poster past the readers' bound, or without room, as none: decoded again, for
    // why, a shortage throwing.
    propre = {};
    bool sansHauteur = false;
    QBuffer tampon;
    tampon.setData(stockee);
    tampon.open(QIODevice::ReadOnly);
    QString refus;
    rec.Affiche = cvxPosterCodec::DecodeWithinBudget(tampon, TailleFaite(options, propre, sansHauteur), &refus);
    if (rec.Affiche.isNull()) {
        const Commun::AfficheRefusee pourquoi = sansHauteur
                                                    ? Commun::AfficheRefusee{propre, lsCommuns::kAfficheSansHauteur()}
                                                    : Commun::PourquoiRefusee(stockee, refus);
        m_affichesOmises << Commun::AfficheOmise(titre, pourquoi.taille, pourquoi.raison);
    }
    return propre;
}

QByteArray cvxMobileExport::EncoderAffiche(cvxDBRecord& rec, const QString& titre, QSize taille)
{
    // The picture the read decoded whole from a JPEG keeps its bytes: encoded again it would lose more.
    const cvxDBRecord::AsRead* lu = rec.asRead.get();
    if (lu && lu->withPoster && rec.Affiche.cacheKey() == lu->film.Affiche.cacheKey() && rec.Affiche.size() == taille &&
        cvxPosterCodec::FormatOf(lu->poster) == "jpeg")
        return lu->poster;
    // Whatever the encoder's reason, a picture it refuses costs that poster alone; a shortage throws.
    if (!m_jpeg)
        throw std::bad_alloc(); // the export was never prepared with room for it
    QString echec;
    QByteArray jpeg = m_jpeg->Encode(rec.Affiche, echec);
    if (jpeg.isEmpty()) {
        m_affichesOmises << Commun::AfficheOmise(titre, taille, echec);
        rec.Affiche = QImage();
    }
    return jpeg;
}

cvxError cvxMobileExport::Preparer(const cvxProfileDatabase& profil, const QString& fichierMobile,
                                   const QString& dossierTemp)
{
    Fermer();
    m_tempDB = std::make_unique<cvxDatabase>();
    m_destDB = std::make_unique<cvxDatabase>();
    m_listeID.clear();
    m_indice = 0;
    m_erreur = {};
    m_affichesOmises.clear();

    // Held for the whole export; without it whole, the export doesn't start.
    try {
        cvxMemory::HoldReserve();
        // Its plugin looked up once, for every poster.
        m_jpeg.emplace();
    } catch (const std::bad_alloc&) {
        return plusDeMemoire();
    }
    m_tempDB->SetTempFolder(dossierTemp);
    if (profil.Connect(*m_tempDB, cvxDatabase::kLongRun) == cvxDatabase::DBOpenError)
        return {m_tempDB->errorCode(), lsCommuns::kErreurSQL(), m_tempDB->errorMessage(), {}};

    // The new file is built beside the earlier one, which the phone keeps until it is complete.
    if (const cvxError travail = m_travail.Ouvrir(fichierMobile))
        return {cvxDatabase::kCodeNoNativeCode, lsCommuns::kErreurSQL(), travail.text(), {}};
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(m_travail.Chemin());
    if (dbError.code != 0) {
        m_travail.Abandonner();
        return {dbError.code, lsCommuns::kErreurSQL(), dbError.message, {}};
    }
    m_destDB->SetTempFolder(dossierTemp);
    if (m_destDB->ConnectDatabase(QStringLiteral("RealSQL"), m_travail.Chemin(), {}, 0, {}, {}, {}, {}) ==
        cvxDatabase::DBOk)
        // A working file, offered only once complete and on disk: a kill leaves the earlier file.
        m_destDB->WriteWithoutWaiting();
    return {};
}

cvxError cvxMobileExport::ChoisirRecherche(const cvxDBSearch* recherche)
{
    if (!m_tempDB || !m_tempDB->SelectID(recherche))
        return {m_tempDB ? m_tempDB->errorCode() : 0,
                lsCommuns::kErreurSQL(),
                m_tempDB ? m_tempDB->errorMessage() : QString(),
                {}};
    m_listeID = m_tempDB->IDList();
    m_lot.clear();
    m_prets.reset();
    return {};
}

void cvxMobileExport::ChoisirFilms(const QList<qint64>& ids)
{
    m_listeID = ids;
    m_lot.clear();
    m_prets.reset();
}

cvxMobileExport::Etape cvxMobileExport::CopierFilms(const Options& options, qint64 dureeMs)
{
    if (!m_tempDB || !m_destDB)
        return Etape::ErreurLecture;
    // The database library's own lack of memory is told as any shortage.
    const auto erreurEcriture = [this] {
        m_erreur = m_tempDB->OutOfMemory() || m_destDB->OutOfMemory() ? plusDeMemoire() : m_destDB->SQLError();
        return Etape::ErreurEcriture;
    };
    if (!m_destDB->StartTransaction())
        return erreurEcriture();
    QElapsedTimer chrono;
    chrono.start();
    Etape etape = Etape::Suite;
    // Runs on the window's thread: the reserve's mark is looked at between films, never thrown.
    const auto sansMemoire = [&] {
        m_erreur = plusDeMemoire();
        etape = Etape::ErreurEcriture;
    };
    try {
        while (m_indice < m_listeID.size()) {
            if (cvxMemory::Short()) {
                sansMemoire();
                break;
            }
            const qint64 id = m_listeID.at(m_indice);
            cvxDBRecord* lu = nullptr;
            // The poster decoded at the size it is written at.
            QSize propre;
            bool sansHauteur = false;
            if (options.inclureAffiches) {
                lu = &m_tempDB->ReadIDPosterSized(id, TailleFaite(options, propre, sansHauteur));
                if (m_tempDB->errorCode() != 0) {
                    etape = Etape::ErreurLecture;
                    break;
                }
            } else {
                // Without posters the films come a block at a time; the block outlives the tick.
                if (m_indice < m_debutLot || m_indice >= m_debutLot + qint64(m_lot.size())) {
                    if (!LireLot()) {
                        etape = Etape::ErreurLecture;
                        break;
                    }
                }
                std::optional<cvxDBRecord>& suivant = m_lot[m_indice - m_debutLot];
                if (!suivant) {
                    // Gone since it was chosen: the same stop as a film read one by one.
                    etape = Etape::ErreurLecture;
                    break;
                }
                lu = &*suivant;
                lu->Affiche = QImage();
            }
            // The loans come a block at a time too.
            if (m_indice < m_debutPrets || m_indice >= m_debutPrets + kTailleLot || !m_prets) {
                if (!LirePrets()) {
                    etape = Etape::ErreurLecture;
                    break;
                }
            }
            cvxDBRecord& rec = *lu;
            const QString titre = rec.TitreVF;
            const QSize taille = options.inclureAffiches ? PrendreAffiche(rec, options, titre, propre) : QSize();
            QByteArray jpeg;
            if (!PreparerFilm(rec, options)) {
                m_affichesOmises << Commun::AfficheOmise(titre, taille, lsCommuns::kAfficheSansHauteur());
            } else if (!rec.Affiche.isNull()) {
                jpeg = EncoderAffiche(rec, titre, taille);
                if (!jpeg.isEmpty() && rec.asRead && cvxPosterCodec::JpegCutShort(rec.asRead->poster))
                    // Kept as Qt shows it, and named.
                    m_affichesOmises << Commun::AfficheOmise(titre, taille, lsCommuns::kAfficheTronquee());
            }
            const auto prets = m_prets->constFind(id);
            (void)m_destDB->AddRecordWithJpeg(rec, prets == m_prets->cend() ? &kSansPrets : &*prets, jpeg);
            if (m_destDB->errorCode() != 0) {
                etape = erreurEcriture();
                break;
            }
            if (!options.inclureAffiches)
                m_lot[m_indice - m_debutLot].reset();
            ++m_indice;
            if (chrono.elapsed() >= dureeMs)
                break;
        }
    } catch (const std::bad_alloc&) {
        sansMemoire();
    }
    if (etape == Etape::Suite ? cvxMemory::Short() : m_tempDB->OutOfMemory())
        sansMemoire();
    // The films before a failure stay in the file.
    if (!m_destDB->CommitTransaction())
        return erreurEcriture();
    if (etape == Etape::Suite && m_indice >= m_listeID.size()) {
        // Closed and on disk, so the file is complete before it takes the earlier one's place.
        m_destDB.reset();
        if (const cvxError place = m_travail.Remplacer()) {
            m_erreur = {cvxDatabase::kCodeNoNativeCode, lsCommuns::kErreurSQL(),
                        lsCommuns::kMessageSQL() + QLatin1String(" : "), place.text()};
            return Etape::ErreurEcriture;
        }
        return Etape::Fini;
    }
    return etape;
}

bool cvxMobileExport::LireLot()
{
    m_debutLot = m_indice;
    const QList<qint64> ids = m_listeID.mid(m_indice, kTailleLot);
    QHash<qint64, cvxDBRecord> lus;
    lus.reserve(ids.size());
    const bool ok = m_tempDB->ReadFilms(ids, [&lus](cvxDBRecord& film) {
        lus.insert(film.ID, std::move(film));
        return true;
    });
    m_lot.clear();
    if (!ok)
        return false;
    // In the order chosen, which the renumbering follows; an ID chosen twice is copied, the
    // last use takes the film read.
    QHash<qint64, int> restants;
    for (const qint64 id : ids)
        ++restants[id];
    m_lot.reserve(ids.size());
    for (const qint64 id : ids) {
        const auto it = lus.find(id);
        if (it == lus.end())
            m_lot.emplace_back(std::nullopt);
        else if (--restants[id] > 0)
            m_lot.emplace_back(*it);
        else
            m_lot.emplace_back(std::move(*it));
    }
    return true;
}

bool cvxMobileExport::LirePrets()
{
    m_debutPrets = m_indice;
    m_prets = m_tempDB->ReadBorrowLists(m_listeID.mid(m_indice, kTailleLot));
    return m_prets.has_value();
}

void cvxMobileExport::Fermer()
{
    m_lot.clear();
    m_debutLot = 0;
    m_prets.reset();
    m_debutPrets = 0;
    m_destDB.reset();
    m_tempDB.reset();
    m_travail.Abandonner();
}
