#include "cvxExportRun.h"

#include "CommunFichiers.h"
#include "CommunImages.h"
#include "CommunTextes.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxExportText.h"
#include "cvxExportWriters.h"
#include "cvxFichierDeTravail.h"
#include "cvxNfo.h"
#include "cvxSystemLog.h"
#include "cvxThreads.h"
#include "lsCommuns.h"
#include "lsExporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failure that ends the run by its failure path, with the line that says what failed.
struct EchecExport
{
    QString detail;
};

QString nomAffiche(const QString& chemin)
{
    return QDir::toNativeSeparators(chemin);
}

QString impossible(const QString& chemin, const QString& raison)
{
    QString texte = Commun::LibelleDynamique(lsCommuns::kImpossibleDEnregistrer(), nomAffiche(chemin));
    if (!raison.isEmpty())
        texte += QLatin1String(" (") + raison + u')';
    return texte;
}

// An output file written under a working name and renamed into place by Terminer.
class Sortie
{
public:
    explicit Sortie(const QString& chemin)
        : mCible(chemin)
    {
        if (const cvxError erreur = mTravail.Ouvrir(chemin))
            echouer(erreur);
    }

    [[nodiscard]] bool ok() const { return mErreur.isEmpty(); }
    [[nodiscard]] QString erreur() const { return mErreur; }
    [[nodiscard]] QString chemin() const { return mCible; }

    bool Ecrire(const QByteArray& octets)
    {
        if (!ok())
            return false;
        mTampon += octets;
        return mTampon.size() < (1 << 20) || Vider();
    }

    bool Terminer()
    {
        if (!ok() || !Vider())
            return false;
        if (const cvxError erreur = mTravail.Remplacer()) {
            echouer(erreur);
            return false;
        }
        return true;
    }

    void Abandonner() { mTravail.Abandonner(); }

    qint64 tenus = 0; // the items this file holds

private:
    void echouer(const cvxError& erreur)
    {
        mErreur = erreur.detail.isEmpty() ? erreur.text() : erreur.detail;
        mTravail.Abandonner();
    }

    bool Vider()
    {
        // Unbuffered: a short write shows at once and never passes for a complete file.
        if (!mTampon.isEmpty() && mTravail.Fichier().write(mTampon) != mTampon.size()) {
            mErreur = mTravail.Fichier().errorString();
            mTravail.Abandonner();
            mTampon.clear();
            return false;
        }
        mTampon.clear();
        return true;
    }

    QString mCible;
    cvxFichierDeTravail mTravail;
    QByteArray mTampon;
    QString mErreur;
};

QByteArray jpeg(const QImage& image)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter writer(&tampon, "jpeg");
    if (!writer.write(image))
        return {};
    return octets;
}

// What the writers need of a poster: its file's bytes and, when the owner shows the films as they
// pass, its thumbnail.
struct AfficheEncodee
{
    bool lue = false; // the stored bytes gave a picture
    QByteArray octets;
    QImage vignette;
};

// The one poster encoding of every format, made on a pool thread for the films read by block.
struct Encodage
{
    bool fichier = false; // the format writes a picture file
    bool redimensionner = false;
    QString largeur;
    QString hauteur;
    bool vignette = false;

    [[nodiscard]] bool utile() const { return fichier || vignette; }

    [[nodiscard]] AfficheEncodee operator()(const QImage& affiche) const
    {
        AfficheEncodee encodee;
        encodee.lue = !affiche.isNull();
        if (!encodee.lue)
            return encodee;
        if (fichier) {
            const QImage image = cvxExportWriters::ImageAffiche(affiche, redimensionner, largeur, hauteur);
            if (!image.isNull())
                encodee.octets = jpeg(image);
        }
        if (vignette) {
            QImage copie = affiche;
            encodee.vignette = Commun::ModifierEchelleImage(copie, 40, 50);
        }
        return encodee;
    }
};

// The files and folders a run made where nothing stood, as they were once made. A failed run
// takes back those that are still what it made; a file it replaced stays, its older bytes being
// gone already.
class Ecrits
{
public:
    [[nodiscard]] cvxError Ecrire(const QString& chemin, const QByteArray& octets)
    {
        const bool nouveau = absent(chemin);
        if (cvxError erreur = cvxFichierDeTravail::Ecrire(chemin, octets, cvxFichierDeTravail::Mode::EnSerie))
            return erreur;
        // A film listed twice writes its poster twice: the second copy is as much the run's.
        if (nouveau || mIndices.contains(chemin))
            noter(chemin);
        return {};
    }

    // An empty file where none stands; true when there is one now.
    bool CreerVide(const QString& chemin, QString* raison)
    {
        if (QFileInfo::exists(chemin))
            return true;
        QFile vide(chemin);
        if (!vide.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *raison = vide.errorString();
            return false;
        }
        vide.close();
        noter(chemin);
        return true;
    }

    // The folder at chemin, made with the folders it needs.
    bool CreerDossier(const QString& chemin)
    {
        const bool nouveau = absent(chemin);
        if (!QDir().mkpath(chemin))
            return false;
        if (nouveau)
            mDossiers << chemin;
        return true;
    }

    // Takes back what the run made, in the reverse order; answers the files removed.
    QStringList Retirer()
    {
        QStringList retires;
        for (auto it = mFichiers.crbegin(); it != mFichiers.crend(); ++it) {
            struct stat actuel
            {
            };
            const QByteArray nom = QFile::encodeName(it->chemin);
            if (::lstat(nom.constData(), &actuel) == 0 && meme(actuel, it->etat) && ::unlink(nom.constData()) == 0)
                retires << it->chemin;
        }
        // A folder that holds anything else stays.
        for (auto it = mDossiers.crbegin(); it != mDossiers.crend(); ++it)
            (void)::rmdir(QFile::encodeName(*it).constData());
        mFichiers.clear();
        mIndices.clear();
        mDossiers.clear();
        return retires;
    }

private:
    struct Fait
    {
        QString chemin;
        struct stat etat;
    };

    static bool absent(const QString& chemin)
    {
        struct stat etat
        {
        };
        return ::lstat(QFile::encodeName(chemin).constData(), &etat) != 0 && errno == ENOENT;
    }

    static bool meme(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    void noter(const QString& chemin)
    {
        struct stat etat
        {
        };
        if (::lstat(QFile::encodeName(chemin).constData(), &etat) != 0)
            return;
        if (const auto it = mIndices.constFind(chemin); it != mIndices.cend()) {
            mFichiers[std::size_t(*it)].etat = etat;
            return;
        }
        mIndices.insert(chemin, qsizetype(mFichiers.size()));
        mFichiers.push_back({chemin, etat});
    }

    std::vector<Fait> mFichiers;
    QHash<QString, qsizetype> mIndices; // where each file stands in mFichiers
    QStringList mDossiers;
};

// The films of the run read ahead a block at a time, as the import reads them: a few statements
// per 500 films instead of a few per film. The posters of a block go to a few threads to be
// encoded while the films before them are written.
class Lots
{
public:
    Lots(cvxDatabase& db, const QList<qint64>& ids, bool prets, bool affiches)
        : mDB(db)
        , mIDs(ids)
        , mPrets(prets)
        , mAffiches(affiches)
    {
    }

    // Reads the block holding the film at that index of the list when it isn't read yet. False, with
    // the database's error, when a read failed.
    bool Lire(qsizetype indice, const Encodage& encoder)
    {
        if (indice < mFin)
            return true;
        mFilms.clear();
        mPris.clear();
        mListes.clear();
        mOctets.clear();
        mEncodage.drop();
        mEncodees.clear();
        mPrises.clear();
        const QList<qint64> bloc = mIDs.mid(indice, kBloc);
        mFin = indice + bloc.size();
        if (!mDB.ReadFilms(bloc, [this](cvxDBRecord& film) {
                mFilms[film.ID].append(std::move(film));
                return true;
            }))
            return false;
        if (mPrets) {
            std::optional<QHash<qint64, cvxDBBorrowerList>> listes = mDB.ReadBorrowLists(bloc);
            if (!listes)
                return false;
            mListes = std::move(*listes);
        }
        if (mAffiches && !mDB.ReadPosters(bloc, [this](cvxDatabase::PosterRow& affiche) {
                mOctets.insert(affiche.filmID, std::move(affiche.Affiche));
                return true;
            }))
            return false;
        if (encoder.utile())
            for (const qint64 id : bloc)
                if (mOctets.contains(id) && !mEncodees.contains(id))
                    mEncodees.insert(id, mEncodage.push([encoder, octets = mOctets.value(id)] {
                        return encoder(QImage::fromData(octets));
                    }));
        return true;
    }

    // The film as ReadID reads it; nullptr when the block lacks it. Another program's table may
    // hold several films under one ID, listed once each: each call hands out the next of them.
    cvxDBRecord* Film(qint64 id)
    {
        const auto it = mFilms.find(id);
        if (it == mFilms.end())
            return nullptr;
        qsizetype& pris = mPris[id];
        return &(*it)[std::min(pris++, it->size() - 1)];
    }
    [[nodiscard]] cvxDBBorrowerList Prets(qint64 id) const { return mListes.value(id); }
    // The encoding of a film's poster; none when it has none. A film listed twice under one ID
    // gets the same encoding again.
    [[nodiscard]] AfficheEncodee Encodee(qint64 id)
    {
        if (const auto prise = mPrises.constFind(id); prise != mPrises.cend())
            return *prise;
        const auto it = mEncodees.constFind(id);
        if (it == mEncodees.cend())
            return {};
        const AfficheEncodee encodee = mEncodage.take(*it);
        mEncodees.erase(it);
        mPrises.insert(id, encodee);
        return encodee;
    }

private:
    static constexpr qsizetype kBloc = 500;
    cvxDatabase& mDB;
    const QList<qint64>& mIDs;
    bool mPrets;
    bool mAffiches;
    qsizetype mFin = 0;
    QHash<qint64, QList<cvxDBRecord>> mFilms;
    QHash<qint64, qsizetype> mPris; // films of each ID handed out
    QHash<qint64, cvxDBBorrowerList> mListes;
    QHash<qint64, QByteArray> mOctets;
    QHash<qint64, cvxThreads::Queue<AfficheEncodee>::Ticket> mEncodees;
    QHash<qint64, AfficheEncodee> mPrises; // encodings taken from the queue
    // Last: the encodings under way end before the posters and options they use go. No thread
    // waits through a run that reads no posters.
    cvxThreads::Queue<AfficheEncodee> mEncodage{mAffiches ? cvxThreads::count(kBloc, 1) : 0};
};

// What the writers of a run share: its options, its counters, its log and what it made.
struct Contexte
{
    const cvxExportOptions& o;
    cvxExportRun& run;
    // A dated line of a kind.
    std::function<void(qint64, const QString&)> dire;
    bool films = false;
    bool emprunts = false;
    bool affiches = false;
    Ecrits ecrits;
};

// A film as the writers get it.
struct FilmLu
{
    const cvxDBRecord& film;
    const cvxDBBorrowerList& prets;
    const AfficheEncodee& affiche;
};

// The files of one format. A failure that ends the run is thrown as EchecExport.
class Ecrivain
{
public:
    explicit Ecrivain(Contexte& contexte)
        : c(contexte)
    {
    }
    virtual ~Ecrivain() = default;
    Ecrivain(const Ecrivain&) = delete;
    Ecrivain& operator=(const Ecrivain&) = delete;

    // Before the films are read: the files that stand from the start.
    virtual void Ouvrir() {}
    // Once there are films: what killed runs left in the folders the format writes.
    virtual void Nettoyer() = 0;
    virtual void Film(const FilmLu& lu) = 0;
    // The files take their final names.
    virtual void Terminer() {}
    // After a failure: no file of the run takes its name, and what it made goes again.
    virtual void Abandonner() { (void)c.ecrits.Retirer(); }
    // Whether the films are read with their loans.
    [[nodiscard]] virtual bool Prets() const { return c.emprunts; }
    // How the posters are encoded for the format.
    [[nodiscard]] virtual Encodage encodage() const
    {
        return {c.affiches, c.o.redimensionnerAffiches, c.o.largeurMax, c.o.hauteurMax, false};
    }

protected:
    Contexte& c;
};

// The poster files of the XML and CSV exports, named after the films' IDs.
class FichiersAffiches
{
public:
    explicit FichiersAffiches(Contexte& contexte)
        : c(contexte)
        , mDossier(QDir(contexte.o.repertoire).filePath(contexte.o.sousDossierAffiches))
    {
    }

    void Nettoyer()
    {
        if (c.affiches)
            cvxFichierDeTravail::RetirerTousRestes(mDossier.path());
    }

    void Ecrire(const AfficheEncodee& affiche, qint64 id)
    {
        if (!c.affiches || !affiche.lue)
            return;
        const QString chemin = mDossier.filePath(cvxExportWriters::NomAffiche(QString::number(id)));
        if (affiche.octets.isEmpty())
            throw EchecExport{impossible(chemin, {})};
        if (const cvxError erreur = c.ecrits.Ecrire(chemin, affiche.octets))
            throw EchecExport{impossible(chemin, erreur.detail)};
        ++c.run.compteur_affiche;
    }

private:
    Contexte& c;
    QDir mDossier;
};

// The formats that write the films and the loans to a file each, with the posters beside them.
class EcrivainFichiers : public Ecrivain
{
public:
    explicit EcrivainFichiers(Contexte& contexte)
        : Ecrivain(contexte)
        , mAffiches(contexte)
    {
    }

    void Nettoyer() override
    {
        cvxFichierDeTravail::RetirerTousRestes(c.o.repertoire);
        mAffiches.Nettoyer();
    }

    void Abandonner() override
    {
        for (Sortie* s : {mFilms.get(), mEmprunts.get()})
            if (s)
                s->Abandonner();
        Ecrivain::Abandonner();
    }

protected:
    FichiersAffiches mAffiches;
    std::unique_ptr<Sortie> mFilms;
    std::unique_ptr<Sortie> mEmprunts;
};

class EcrivainXML : public EcrivainFichiers
{
public:
    using EcrivainFichiers::EcrivainFichiers;

    void Ouvrir() override
    {
        const QDir dossier(c.o.repertoire);
        const QByteArray entete = cvxExportWriters::kEnteteXML;
        if (c.films) {
            mFilms = std::make_unique<Sortie>(dossier.filePath(c.o.nomFichierFilms));
            mFilms->Ecrire(entete + '<' + cvxExportWriters::kRacineFilms + '>');
        }
        if (c.emprunts) {
            mEmprunts = std::make_unique<Sortie>(dossier.filePath(c.o.nomFichierEmprunts));
            mEmprunts->Ecrire(entete + '<' + cvxExportWriters::kRacineEmprunts + '>');
        }
    }

    void Film(const FilmLu& lu) override
    {
        if (mFilms) {
            mFilms->Ecrire(cvxExportWriters::FilmXML(lu.film).toUtf8());
            ++mFilms->tenus;
            ++c.run.compteur_film;
        }
        if (mEmprunts) {
            QString bloc;
            for (qsizetype i = 0; i < lu.prets.count(); ++i) {
                bloc += cvxExportWriters::EmpruntXML(lu.prets.keyAt(i), lu.prets.at(i),
                                                     c.o.inclureNomFilm ? &lu.film.TitreVF : nullptr);
                ++mEmprunts->tenus;
                ++c.run.compteur_emprunt;
            }
            mEmprunts->Ecrire(bloc.toUtf8());
        }
        mAffiches.Ecrire(lu.affiche, lu.film.ID);
    }

    // A file that can't be saved is told and its items uncounted; the run goes on.
    void Terminer() override
    {
        terminer(mFilms, cvxExportWriters::kRacineFilms, c.run.compteur_film);
        terminer(mEmprunts, cvxExportWriters::kRacineEmprunts, c.run.compteur_emprunt);
    }

private:
    void terminer(std::unique_ptr<Sortie>& s, const char* racine, qint64& compteur)
    {
        if (!s)
            return;
        s->Ecrire(QByteArray("</") + racine + ">\n");
        if (!s->Terminer()) {
            compteur -= s->tenus;
            cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + QFileInfo(s->chemin()).fileName() + u'(' +
                                s->erreur() + u')');
            c.dire(2, impossible(s->chemin(), s->erreur()));
        }
    }
};

class EcrivainCSV : public EcrivainFichiers
{
public:
    using EcrivainFichiers::EcrivainFichiers;

    void Ouvrir() override
    {
        const QDir dossier(c.o.repertoire);
        if (c.films) {
            mFilms = ouvrir(dossier.filePath(c.o.nomFichierFilms));
            if (c.o.libellesCSV)
                ecrire(*mFilms, cvxExportWriters::FilmsEnteteCSV(c.o.separateurCSV));
        }
        if (c.emprunts) {
            mEmprunts = ouvrir(dossier.filePath(c.o.nomFichierEmprunts));
            if (c.o.libellesCSV)
                ecrire(*mEmprunts, cvxExportWriters::EmpruntsEnteteCSV(c.o.separateurCSV, c.o.inclureNomFilm));
        }
    }

    void Film(const FilmLu& lu) override
    {
        if (mFilms) {
            ecrire(*mFilms, cvxExportWriters::FilmCSV(lu.film, c.o.separateurCSV, c.o.separateurDecimal));
            ++c.run.compteur_film;
        }
        if (mEmprunts)
            for (qsizetype i = 0; i < lu.prets.count(); ++i) {
                ecrire(*mEmprunts, cvxExportWriters::EmpruntCSV(lu.prets.keyAt(i), lu.prets.at(i), lu.film.TitreVF,
                                                                c.o.separateurCSV, c.o.inclureNomFilm));
                ++c.run.compteur_emprunt;
            }
        mAffiches.Ecrire(lu.affiche, lu.film.ID);
    }

    void Terminer() override
    {
        for (Sortie* s : {mFilms.get(), mEmprunts.get()})
            if (s && !s->Terminer())
                throw EchecExport{impossible(s->chemin(), s->erreur())};
    }

private:
    static std::unique_ptr<Sortie> ouvrir(const QString& chemin)
    {
        auto s = std::make_unique<Sortie>(chemin);
        if (!s->ok())
            throw EchecExport{impossible(s->chemin(), s->erreur())};
        return s;
    }

    void ecrire(Sortie& s, const QString& texte)
    {
        if (!s.Ecrire(cvxExportText::Encode(texte + QLatin1String("\r\n"), c.o.encodageCSV)))
            throw EchecExport{impossible(s.chemin(), s.erreur())};
    }
};

// The media-center files: an NFO document for each film, with its side picture, beside its media,
// in the export folder or in a folder of its own.
class EcrivainNfo : public Ecrivain
{
public:
    explicit EcrivainNfo(Contexte& contexte)
        : Ecrivain(contexte)
        , mRegistre(contexte.o.registreImages)
    {
    }

    [[nodiscard]] bool Prets() const override { return false; }
    [[nodiscard]] Encodage encodage() const override { return {c.o.xbmcInclureAffiches, false, {}, {}, false}; }

    void Nettoyer() override
    {
        nettoyer(c.o.repertoire);
        // A killed run's own folder is never written into again: each is looked at once.
        if (c.o.xbmcSousDossier)
            for (const QFileInfo& sous :
                 QDir(c.o.repertoire).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
                nettoyer(sous.absoluteFilePath());
    }

    void Film(const FilmLu& lu) override
    {
        const cvxDBRecord& film = lu.film;
        // Beside the media when asked and the link names something that exists.
        QString dossierNfo;
        QString nom;
        bool aCote = false;
        const QString base = cvxExportWriters::NomBase(film, c.o.xbmcTitreVO);
        if (c.o.xbmcUtiliserLien && !film.MediaChemin.isEmpty()) {
            const QFileInfo media(film.MediaChemin);
            if (film.MediaType.compare(QLatin1String("DOSSIER"), Qt::CaseInsensitive) == 0 && media.exists()) {
                dossierNfo = media.absoluteFilePath();
                nom = base;
                aCote = true;
            } else if (film.MediaType.compare(QLatin1String("FICHIER"), Qt::CaseInsensitive) == 0 && media.exists()) {
                dossierNfo = media.absolutePath();
                nom = Commun::NameWithoutExtension(media);
                aCote = true;
            }
        }
        if (!aCote) {
            if (c.o.xbmcSousDossier) {
                dossierNfo = cvxExportWriters::RechercheDossierDisponible(c.o.repertoire, base);
                if (!c.ecrits.CreerDossier(dossierNfo))
                    throw EchecExport{impossible(dossierNfo, {})};
                nom = base;
            } else {
                dossierNfo = c.o.repertoire;
                nom = cvxExportWriters::RechercheNFODisponible(c.o.repertoire, base);
            }
        }
        const QDir ici(dossierNfo);
        nettoyer(ici.absolutePath());
        // The NFO names only a side picture this run wrote: one already there may be anyone's.
        bool tbn = false;
        if (c.o.xbmcInclureAffiches && lu.affiche.lue) {
            const QString chemin = ici.filePath(nom + QLatin1String(".tbn"));
            if (lu.affiche.octets.isEmpty())
                throw EchecExport{impossible(chemin, {})};
            QString copie;
            cvxError erreur = cvxNfo::GarderTbnExistant(chemin, lu.affiche.octets, mRegistre, &copie);
            if (!erreur)
                erreur = c.ecrits.Ecrire(chemin, lu.affiche.octets);
            if (erreur)
                throw EchecExport{impossible(chemin, erreur.detail)};
            mRegistre.Noter(chemin, lu.affiche.octets);
            conserve(chemin, copie);
            ++c.run.compteur_affiche;
            tbn = true;
        }
        if (c.o.xbmcCreerFichierISO && !aCote) {
            const QString iso = ici.filePath(nom + QLatin1String(".iso"));
            QString raison;
            if (!c.ecrits.CreerVide(iso, &raison))
                throw EchecExport{impossible(iso, raison)};
        }
        const QString chemin = ici.filePath(nom + QLatin1String(".nfo"));
        const QByteArray doc = cvxExportWriters::NfoXML(film, nom, tbn, c.o.xbmcInclureTagsCommentaires).toUtf8();
        QString copie;
        cvxError erreur = cvxNfo::GarderNfoExistant(chemin, &copie);
        if (!erreur)
            erreur = c.ecrits.Ecrire(chemin, doc);
        if (!erreur) {
            ++c.run.compteur_film;
            conserve(chemin, copie);
        } else {
            cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + nom + QLatin1String(".nfo(") +
                                erreur.detail + u')');
            c.dire(2, impossible(chemin, erreur.detail));
        }
    }

    void Terminer() override { enregistrer(); }

    void Abandonner() override
    {
        for (const QString& retire : c.ecrits.Retirer())
            mRegistre.Oublier(retire);
        enregistrer();
    }

private:
    // What killed runs left in a folder the run writes into, once for each.
    void nettoyer(const QString& dossier)
    {
        const QString absolu = QDir(dossier).absolutePath();
        if (mNettoyes.contains(absolu))
            return;
        mNettoyes.insert(absolu);
        cvxFichierDeTravail::RetirerTousRestes(absolu);
    }

    void conserve(const QString& chemin, const QString& copie)
    {
        if (!copie.isEmpty())
            c.dire(1, Commun::LibelleDynamique(lsExporter::kNfoConserve(), nomAffiche(chemin), nomAffiche(copie)));
    }

    // A record that can't be written costs only copies kept aside at the next run.
    void enregistrer()
    {
        if (const cvxError erreur = mRegistre.Enregistrer())
            c.dire(2, impossible(mRegistre.fichier(), erreur.detail));
    }

    cvxNfo::RegistreImages mRegistre;
    QSet<QString> mNettoyes;
};

} // namespace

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
    Contexte contexte{o, *this, dire, o.sauvegarde || o.films, o.sauvegarde || o.emprunts, o.sauvegarde || o.affiches,
                      {}};
    std::unique_ptr<Ecrivain> ecrivain;
    if (o.sauvegarde || o.format == Format::XML)
        ecrivain = std::make_unique<EcrivainXML>(contexte);
    else if (o.format == Format::CSV)
        ecrivain = std::make_unique<EcrivainCSV>(contexte);
    else
        ecrivain = std::make_unique<EcrivainNfo>(contexte);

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
    const auto erreurSQL = [](const cvxError& erreur) -> QString {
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
        ligne(2, date(erreurSQL(tempDB.LastError())));
        echouer({});
        return;
    }

    // Film IDs.
    if (o.sauvegarde || o.scope == cvxExportOptions::Scope::Recherche) {
        if (!tempDB.SelectID(o.sauvegarde ? nullptr : &o.search)) {
            echouer(erreurSQL(tempDB.LastError()));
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

    try {
        ecrivain->Ouvrir();
        if (listeID.isEmpty()) {
            echouer({}, true);
            return;
        }
        ecrivain->Nettoyer();

        const bool lireAffiches = o.lireAffiches || o.sauvegarde;
        Encodage encodage = ecrivain->encodage();
        encodage.vignette = bool(sink.film);
        const bool prets = ecrivain->Prets();
        // The posters of a block are encoded on the pool threads while the films before them are written.
        Lots lots(tempDB, listeID, prets, lireAffiches);

        for (indiceTraitement = 0; indiceTraitement < listeID.size(); ++indiceTraitement) {
            const qint64 id = listeID.at(indiceTraitement);
            if (!lots.Lire(indiceTraitement, encodage))
                throw EchecExport{erreurSQL(tempDB.LastError())};
            const cvxDBRecord* lu = lots.Film(id);
            AfficheEncodee affiche;
            cvxDBBorrowerList listePrets;
            if (lu) {
                affiche = lots.Encodee(id);
                if (prets)
                    listePrets = lots.Prets(id);
            } else {
                // A film the block lacks is read alone, which tells why it is missing.
                lu = &tempDB.ReadID(id, lireAffiches);
                if (tempDB.errorCode() != 0)
                    throw EchecExport{erreurSQL(tempDB.LastError())};
                if (lireAffiches && encodage.utile())
                    affiche = encodage(lu->Affiche);
                if (prets)
                    listePrets = tempDB.ReadAllBorrowID(id);
            }
            ecrivain->Film({*lu, listePrets, affiche});

            if (sink.film)
                sink.film(indiceTraitement + 1, nbFilms, lu->TitreVF, affiche.vignette);
            stoppe = sink.arret && sink.arret();
            if (stoppe)
                break;
        }
        if (indiceTraitement >= listeID.size())
            indiceTraitement = listeID.size() - 1;

        ecrivain->Terminer();
    } catch (const EchecExport& e) {
        echouer(e.detail);
        return;
    } catch (const std::bad_alloc&) {
        // What the run held is let go by now, so that its failure can be told and undone.
        echouer(lsCommuns::kPlusDeMemoire());
        return;
    }

    if (stoppe)
        ligne(1, date(Commun::LibelleDynamique(lsExporter::kInterruptionExportation(), QString())));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptFilmsExportes(), QString::number(compteur_film)));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptEmpruntsExportes(), QString::number(compteur_emprunt)));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptAffichesExportees(), QString::number(compteur_affiche)));
    ligne(1, date(lsExporter::kFinDExportation()));
}
