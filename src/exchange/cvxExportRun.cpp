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
#include <memory>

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

// What the writers need of a poster, made on a pool thread: its file's bytes and, when the owner
// shows the films as they pass, its thumbnail.
struct AfficheEncodee
{
    bool lue = false; // the stored bytes gave a picture
    QByteArray octets;
    QImage vignette;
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
    bool Lire(qsizetype indice, const std::function<AfficheEncodee(const QByteArray&)>& encoder)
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
        if (encoder)
            for (const qint64 id : bloc)
                if (mOctets.contains(id) && !mEncodees.contains(id))
                    mEncodees.insert(id,
                                     mEncodage.push([encoder, octets = mOctets.value(id)] { return encoder(octets); }));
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
    [[nodiscard]] QImage Affiche(qint64 id) const
    {
        const auto it = mOctets.constFind(id);
        return it == mOctets.cend() ? QImage() : QImage::fromData(*it);
    }
    [[nodiscard]] bool AUneAffiche(qint64 id) const { return mOctets.contains(id); }
    // A film listed twice under one ID gets the same encoding again.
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

} // namespace

cvxExportRun::cvxExportRun(cvxExportOptions options)
    : mOptions(std::move(options))
{
}

void cvxExportRun::Run(const Sink& sink)
{
    using Format = cvxExportOptions::Format;
    const cvxExportOptions& o = mOptions;
    const auto date = [this](const QString& texte) -> QString {
        return horloge.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1String(" : ") + texte;
    };
    const auto ligne = [&sink](qint64 kind, const QString& texte) {
        if (sink.ligne)
            sink.ligne(kind, texte);
    };
    const QDir dossier(o.repertoire);
    const bool xml = o.sauvegarde || o.format == Format::XML;
    const bool csv = !o.sauvegarde && o.format == Format::CSV;
    const bool nfo = !o.sauvegarde && o.format == Format::MediaCenter;
    const bool films = o.sauvegarde || o.films;
    const bool emprunts = o.sauvegarde || o.emprunts;
    const bool affiches = o.sauvegarde || o.affiches;

    std::unique_ptr<Sortie> sortieFilms;
    std::unique_ptr<Sortie> sortieEmprunts;
    const auto abandonner = [&] {
        if (sortieFilms)
            sortieFilms->Abandonner();
        if (sortieEmprunts)
            sortieEmprunts->Abandonner();
    };
    // aucunFilm: the films were read and there are none; a run that could not read them says only
    // what failed.
    const auto echouer = [&](const QString& detail, bool aucunFilm = false) {
        abandonner();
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

    // Outputs.
    const QString finLigne = QStringLiteral("\r\n");
    const auto ecrireCSV = [&](Sortie& s, const QString& texte) {
        if (!s.Ecrire(cvxExportText::Encode(texte + finLigne, o.encodageCSV)))
            throw EchecExport{impossible(s.chemin(), s.erreur())};
    };
    try {
        if (xml) {
            const QByteArray entete = cvxExportWriters::kEnteteXML;
            if (films) {
                sortieFilms = std::make_unique<Sortie>(dossier.filePath(o.nomFichierFilms));
                sortieFilms->Ecrire(entete + '<' + cvxExportWriters::kRacineFilms + '>');
            }
            if (emprunts) {
                sortieEmprunts = std::make_unique<Sortie>(dossier.filePath(o.nomFichierEmprunts));
                sortieEmprunts->Ecrire(entete + '<' + cvxExportWriters::kRacineEmprunts + '>');
            }
        } else if (csv) {
            if (films) {
                sortieFilms = std::make_unique<Sortie>(dossier.filePath(o.nomFichierFilms));
                if (!sortieFilms->ok())
                    throw EchecExport{impossible(sortieFilms->chemin(), sortieFilms->erreur())};
                if (o.libellesCSV)
                    ecrireCSV(*sortieFilms, cvxExportWriters::FilmsEnteteCSV(o.separateurCSV));
            }
            if (emprunts) {
                sortieEmprunts = std::make_unique<Sortie>(dossier.filePath(o.nomFichierEmprunts));
                if (!sortieEmprunts->ok())
                    throw EchecExport{impossible(sortieEmprunts->chemin(), sortieEmprunts->erreur())};
                if (o.libellesCSV)
                    ecrireCSV(*sortieEmprunts, cvxExportWriters::EmpruntsEnteteCSV(o.separateurCSV, o.inclureNomFilm));
            }
        }
        if (listeID.isEmpty()) {
            echouer({}, true);
            return;
        }

        const QDir dossierAffiches(dossier.filePath(o.sousDossierAffiches));
        // What an export killed before a poster's rename left there.
        if (affiches && !nfo)
            cvxFichierDeTravail::RetirerRestes(dossierAffiches.path(), {QStringLiteral("Cinovaxel_*.JPG")});
        // The same for the media-center files, once for each folder they go to.
        QSet<QString> dossiersNettoyes;
        const auto ecrireAffiche = [&](const QImage& affiche, const QString& id) {
            if (affiche.isNull())
                return;
            const QString chemin = dossierAffiches.filePath(cvxExportWriters::NomAffiche(id));
            const QImage image =
                cvxExportWriters::ImageAffiche(affiche, o.redimensionnerAffiches, o.largeurMax, o.hauteurMax);
            const QByteArray octets = image.isNull() ? QByteArray() : jpeg(image);
            if (octets.isEmpty())
                throw EchecExport{impossible(chemin, {})};
            if (const cvxError erreur = cvxFichierDeTravail::Ecrire(chemin, octets, cvxFichierDeTravail::Mode::EnSerie))
                throw EchecExport{impossible(chemin, erreur.detail)};
            ++compteur_affiche;
        };

        // The poster file of a film whose poster the pool encoded.
        const auto ecrireEncodee = [&](const AfficheEncodee& encodee, const QString& id) {
            if (!encodee.lue)
                return;
            const QString chemin = dossierAffiches.filePath(cvxExportWriters::NomAffiche(id));
            if (encodee.octets.isEmpty())
                throw EchecExport{impossible(chemin, {})};
            if (const cvxError erreur =
                    cvxFichierDeTravail::Ecrire(chemin, encodee.octets, cvxFichierDeTravail::Mode::EnSerie))
                throw EchecExport{impossible(chemin, erreur.detail)};
            ++compteur_affiche;
        };

        const bool lireAffiches = o.lireAffiches || o.sauvegarde;
        // The XML and CSV poster files are encoded on the pool threads, a block ahead.
        const bool encoder = affiches && !nfo;
        const bool vignettes = bool(sink.film);
        const auto encodage = [vignettes, redimensionner = o.redimensionnerAffiches, largeur = o.largeurMax,
                               hauteur = o.hauteurMax](const QByteArray& octets) {
            AfficheEncodee encodee;
            QImage affiche = QImage::fromData(octets);
            encodee.lue = !affiche.isNull();
            if (!encodee.lue)
                return encodee;
            const QImage image = cvxExportWriters::ImageAffiche(affiche, redimensionner, largeur, hauteur);
            if (!image.isNull())
                encodee.octets = jpeg(image);
            if (vignettes)
                encodee.vignette = Commun::ModifierEchelleImage(affiche, 40, 50);
            return encodee;
        };
        Lots lots(tempDB, listeID, emprunts && !nfo, lireAffiches);

        for (indiceTraitement = 0; indiceTraitement < listeID.size(); ++indiceTraitement) {
            const qint64 id = listeID.at(indiceTraitement);
            if (!lots.Lire(indiceTraitement, encoder ? std::function(encodage) : nullptr))
                throw EchecExport{erreurSQL(tempDB.LastError())};
            const cvxDBRecord* lu = lots.Film(id);
            // A film the block lacks is read alone, which tells why it is missing.
            const bool seul = lu == nullptr;
            if (seul) {
                lu = &tempDB.ReadID(id, lireAffiches);
                if (tempDB.errorCode() != 0)
                    throw EchecExport{erreurSQL(tempDB.LastError())};
            }
            const cvxDBRecord& film = *lu;
            const QString idTexte = QString::number(film.ID);
            const QString titre = film.TitreVF;
            QImage affiche = film.Affiche;
            AfficheEncodee encodee;
            if (!seul && encoder && lots.AUneAffiche(id))
                encodee = lots.Encodee(id);
            else if (!seul && lireAffiches && (nfo || vignettes))
                affiche = lots.Affiche(id);
            const auto ecrireAfficheDuFilm = [&] {
                if (!seul && encoder)
                    ecrireEncodee(encodee, idTexte);
                else
                    ecrireAffiche(affiche, idTexte);
            };

            if (xml) {
                if (films && sortieFilms) {
                    sortieFilms->Ecrire(cvxExportWriters::FilmXML(film).toUtf8());
                    ++sortieFilms->tenus;
                    ++compteur_film;
                }
                if (emprunts && sortieEmprunts) {
                    const cvxDBBorrowerList prets = seul ? tempDB.ReadAllBorrowID(id) : lots.Prets(id);
                    QString bloc;
                    for (qsizetype i = 0; i < prets.count(); ++i) {
                        bloc += cvxExportWriters::EmpruntXML(prets.keyAt(i), prets.at(i),
                                                             o.inclureNomFilm ? &titre : nullptr);
                        ++sortieEmprunts->tenus;
                        ++compteur_emprunt;
                    }
                    sortieEmprunts->Ecrire(bloc.toUtf8());
                }
                if (affiches)
                    ecrireAfficheDuFilm();
            } else if (csv) {
                if (films) {
                    ecrireCSV(*sortieFilms, cvxExportWriters::FilmCSV(film, o.separateurCSV, o.separateurDecimal));
                    ++compteur_film;
                }
                if (emprunts) {
                    const cvxDBBorrowerList prets = seul ? tempDB.ReadAllBorrowID(id) : lots.Prets(id);
                    for (qsizetype i = 0; i < prets.count(); ++i) {
                        ecrireCSV(*sortieEmprunts, cvxExportWriters::EmpruntCSV(prets.keyAt(i), prets.at(i), titre,
                                                                                o.separateurCSV, o.inclureNomFilm));
                        ++compteur_emprunt;
                    }
                }
                if (affiches)
                    ecrireAfficheDuFilm();
            } else if (nfo) {
                // Beside the media when asked and the link names something that exists.
                QString dossierNfo;
                QString nom;
                bool aCote = false;
                const QString base = cvxExportWriters::NomBase(film, o.xbmcTitreVO);
                if (o.xbmcUtiliserLien && !film.MediaChemin.isEmpty()) {
                    const QFileInfo media(film.MediaChemin);
                    if (film.MediaType.compare(QLatin1String("DOSSIER"), Qt::CaseInsensitive) == 0 && media.exists()) {
                        dossierNfo = media.absoluteFilePath();
                        nom = base;
                        aCote = true;
                    } else if (film.MediaType.compare(QLatin1String("FICHIER"), Qt::CaseInsensitive) == 0 &&
                               media.exists()) {
                        dossierNfo = media.absolutePath();
                        nom = Commun::NameWithoutExtension(media);
                        aCote = true;
                    }
                }
                if (!aCote) {
                    if (o.xbmcSousDossier) {
                        dossierNfo = cvxExportWriters::RechercheDossierDisponible(o.repertoire, base);
                        if (!QDir().mkpath(dossierNfo))
                            throw EchecExport{impossible(dossierNfo, {})};
                        nom = base;
                    } else {
                        dossierNfo = o.repertoire;
                        nom = cvxExportWriters::RechercheNFODisponible(o.repertoire, base);
                    }
                }
                const QDir ici(dossierNfo);
                if (const QString absolu = ici.absolutePath(); !dossiersNettoyes.contains(absolu)) {
                    dossiersNettoyes.insert(absolu);
                    cvxFichierDeTravail::RetirerRestes(absolu, {QStringLiteral("*.nfo"), QStringLiteral("*.tbn")});
                }
                // The NFO names only a side picture this run wrote: one already there may be anyone's.
                bool tbn = false;
                if (o.xbmcInclureAffiches && !affiche.isNull()) {
                    const QString chemin = ici.filePath(nom + QLatin1String(".tbn"));
                    const QByteArray octets = jpeg(cvxExportWriters::ImageAffiche(affiche, false, {}, {}));
                    if (octets.isEmpty())
                        throw EchecExport{impossible(chemin, {})};
                    QString copie;
                    cvxError erreur = cvxNfo::GarderTbnExistant(chemin, octets, &copie);
                    if (!erreur)
                        erreur = cvxFichierDeTravail::Ecrire(chemin, octets, cvxFichierDeTravail::Mode::EnSerie);
                    if (erreur)
                        throw EchecExport{impossible(chemin, erreur.detail)};
                    if (!copie.isEmpty())
                        ligne(1, date(Commun::LibelleDynamique(lsExporter::kNfoConserve(), nomAffiche(chemin),
                                                               nomAffiche(copie))));
                    ++compteur_affiche;
                    tbn = true;
                }
                if (o.xbmcCreerFichierISO && !aCote) {
                    const QString iso = ici.filePath(nom + QLatin1String(".iso"));
                    if (!QFileInfo::exists(iso)) {
                        QFile vide(iso);
                        if (!vide.open(QIODevice::WriteOnly))
                            throw EchecExport{impossible(iso, vide.errorString())};
                    }
                }
                const QString chemin = ici.filePath(nom + QLatin1String(".nfo"));
                const QByteArray doc = cvxExportWriters::NfoXML(film, nom, tbn, o.xbmcInclureTagsCommentaires).toUtf8();
                QString copie;
                cvxError erreur = cvxNfo::GarderNfoExistant(chemin, &copie);
                if (!erreur)
                    erreur = cvxFichierDeTravail::Ecrire(chemin, doc, cvxFichierDeTravail::Mode::EnSerie);
                if (!erreur) {
                    ++compteur_film;
                    if (!copie.isEmpty())
                        ligne(1, date(Commun::LibelleDynamique(lsExporter::kNfoConserve(), nomAffiche(chemin),
                                                               nomAffiche(copie))));
                } else {
                    cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + nom + QLatin1String(".nfo(") +
                                        erreur.detail + u')');
                    ligne(2, date(impossible(chemin, erreur.detail)));
                }
            }

            if (sink.film) {
                QImage vignette = encodee.vignette;
                if (!affiche.isNull())
                    vignette = Commun::ModifierEchelleImage(affiche, 40, 50);
                sink.film(indiceTraitement + 1, nbFilms, titre, vignette);
            }
            stoppe = sink.arret && sink.arret();
            if (stoppe)
                break;
        }
        if (indiceTraitement >= listeID.size())
            indiceTraitement = listeID.size() - 1;

        // End of the run: the files take their final names.
        if (xml) {
            const auto terminer = [&](std::unique_ptr<Sortie>& s, const char* racine, qint64& compteur) {
                if (!s)
                    return;
                s->Ecrire(QByteArray("</") + racine + ">\n");
                if (!s->Terminer()) {
                    compteur -= s->tenus;
                    cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + QFileInfo(s->chemin()).fileName() +
                                        u'(' + s->erreur() + u')');
                    ligne(2, date(impossible(s->chemin(), s->erreur())));
                }
            };
            terminer(sortieFilms, cvxExportWriters::kRacineFilms, compteur_film);
            terminer(sortieEmprunts, cvxExportWriters::kRacineEmprunts, compteur_emprunt);
        } else if (csv) {
            for (Sortie* s : {sortieFilms.get(), sortieEmprunts.get()})
                if (s && !s->Terminer())
                    throw EchecExport{impossible(s->chemin(), s->erreur())};
        }
    } catch (const EchecExport& e) {
        echouer(e.detail);
        return;
    }

    if (stoppe)
        ligne(1, date(Commun::LibelleDynamique(lsExporter::kInterruptionExportation(), QString())));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptFilmsExportes(), QString::number(compteur_film)));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptEmpruntsExportes(), QString::number(compteur_emprunt)));
    ligne(0, Commun::LibelleDynamique(lsExporter::kCptAffichesExportees(), QString::number(compteur_affiche)));
    ligne(1, date(lsExporter::kFinDExportation()));
}
