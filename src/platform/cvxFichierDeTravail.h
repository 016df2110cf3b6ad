#pragma once

#include "cvxError.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

// Why working files look the way they do: docs/decisions/working-files.md.
//
// The one writer for "write beside, then rename", and the working items other operations make
// beside their target. A working item is named ".~cvx-<target's name>.<random letters and
// digits>", a name no person gives a file, and its name is held (Tenue) from before the item exists
// until it has gone or taken its target's place, by a lock that ends with the process: a clean-up
// removes only such names, only those no running process holds, and only those the program's
// record of what it made names (a name alone is no proof in a folder others can write, see
// Registre). The holds are locks of a file beside that record, which only the person can open: no
// one else can take one, so no one else can keep the program waiting or a clean-up away. Where that
// file refuses locks, items are made and files written all the same, unheld, and the log says so; a
// clean-up then removes nothing, as it can't tell a killed run's item from a running one's.
class cvxFichierDeTravail
{
public:
    // A working name of a folder held against clean-ups: a lock of the holds file beside the
    // record (a byte drawn from the folder's device and inode and the name), which only the
    // person's own processes can open. Taken before the item of that name exists, let go once it
    // has gone or taken its target's place, or when this goes.
    class Tenue
    {
    public:
        enum class Issue
        {
            Tenue,
            Occupee,      // another holds it: a clean-up at work on that very name, or a maker
            SansRegistre, // no record is kept, so no clean-up removes anything: nothing to hold
            Refusee       // the holds file refuses locks (Refus says why): unheld
        };
        Tenue() = default;
        ~Tenue();
        Tenue(Tenue&& autre) noexcept;
        Tenue& operator=(Tenue&& autre) noexcept;
        Tenue(const Tenue&) = delete;
        Tenue& operator=(const Tenue&) = delete;

        // Holds nom in the folder of that device and inode: shared with other makers, or, for a
        // clean-up, alone and only if nobody holds it now. A maker waits within the bound where
        // attendre says so; a clean-up never waits.
        [[nodiscard]] Issue Prendre(quint64 device, quint64 inode, const QByteArray& nom, bool exclusive,
                                    bool attendre = false);
        void Relacher();
        // Why the holds file refused the lock.
        [[nodiscard]] int Refus() const { return m_refus; }

    private:
        int m_descripteur = -1;
        int m_refus = 0;
    };

    cvxFichierDeTravail() = default;
    // Removes a working file that Ouvrir made and that never took its target's place.
    ~cvxFichierDeTravail();
    cvxFichierDeTravail(const cvxFichierDeTravail&) = delete;
    cvxFichierDeTravail& operator=(const cvxFichierDeTravail&) = delete;

    enum class Mode
    {
        // A file on its own: what a killed write of it left goes first, and it takes its place once
        // the disk has it.
        Seul,
        // One of many files a run writes into a folder, which the run cleans up once, before them;
        // none waits for the disk (thousands of small files each waiting made the export of the
        // posters many times slower than copying them).
        EnSerie
    };

    // What a link in cible's place stands for.
    enum class Lien
    {
        // A person's file: the file it names is written, as QSaveFile does.
        Suivre,
        // A file of the program's own (its record of moves): a link planted there is replaced,
        // and what it names is never touched.
        Remplacer
    };

    // Opens a new, empty working file beside cible (through a link, beside the file it names,
    // unless lien says otherwise) for writing, held until it takes cible's place or this object
    // goes. An existing cible keeps its permissions.
    [[nodiscard]] cvxError Ouvrir(const QString& cible, Mode mode = Mode::Seul, Lien lien = Lien::Suivre);
    // The open working file, unbuffered: a write goes in whole or fails with the disk's reason. Its
    // path, empty when none is open.
    [[nodiscard]] QFile& Fichier() { return m_fichier; }
    [[nodiscard]] const QString& Chemin() const { return m_chemin; }
    // Puts the complete working file in its target's place in one step; a write that failed on the
    // way fails it, whatever came after. On failure the target is as it was and the working file
    // is gone.
    [[nodiscard]] cvxError Remplacer();
    // The same for a target that must not be there: a file that took its name meanwhile stays.
    [[nodiscard]] cvxError Placer();
    // Removes the working file; the target stays as it was.
    void Abandonner();

    // Writes octets in place of cible, all or nothing.
    [[nodiscard]] static cvxError Ecrire(const QString& cible, const QByteArray& octets, Mode mode = Mode::Seul,
                                         Lien lien = Lien::Suivre);

    // A working name, in the target's folder, for an item made by creer below.
    [[nodiscard]] static QString NomDeTravail(const QString& cible);
    // Whether nom is the name of a working item made for a target of that name.
    [[nodiscard]] static bool EstNomDeTravail(const QString& nom, const QString& nomCible);
    enum class SansVerrou
    {
        Continuer, // as the writer does: unheld, and said in the log
        Refuser    // for an item that must never stand unheld
    };
    // Makes the item at chemin (a working name, NomDeTravail) with creer, which answers whether it
    // made it (when not, its own error tells why), and holds it until this object goes. The item is
    // held and noted in the record before creer runs, so that no kill leaves it unproven and no
    // clean-up removes it in the making. Where the holds refuse locks, goes on unheld or answers
    // why, as sansVerrou says; creer is not called when the name could not be held and that is
    // refused.
    [[nodiscard]] cvxError Creer(const QString& chemin, const std::function<bool()>& creer,
                                 SansVerrou sansVerrou = SansVerrou::Continuer);
    enum class Place
    {
        Remplacer, // an older cible goes, in the same step
        Libre      // a cible already there stays: the answer is then EEXIST
    };
    // Puts the file that Creer made in cible's place in one step, once the disk has it unless mode
    // is EnSerie; cible is in the item's folder. It is then the item no more and is no longer held.
    // On failure cible is as it was, and the item too, still held: the caller may try another name.
    [[nodiscard]] cvxError Poser(const QString& cible, Place place, Mode mode = Mode::Seul);

    // Gives a file or folder of a person's (a template, a script) a new name in its folder, in one
    // step and never over an entry already there (EEXIST): a check, then QFile::rename, would copy
    // over a file that took the name in between, since Qt falls back to a copy when the rename
    // without replacing is refused.
    [[nodiscard]] static cvxError Renommer(const QString& de, const QString& vers);

    // Gives a person's folder and the file in it named after it (a site theme, "Bleu/Bleu.xml") new
    // names, so that at every moment, a kill included, the folder holds that file under the
    // folder's own name: the file takes its new name as a second link, the folder its new name,
    // then the old link goes. Where a kill came in between, RetirerSecondsNoms removes the other
    // link. Nothing is ever renamed over an entry already there.
    [[nodiscard]] static cvxError RenommerAvecSonFichier(const QString& dossier, const QString& fichier,
                                                         const QString& nouveauDossier, const QString& nouveauNom);
    // In each folder of dossier, removes a file ending in extension that is another link of the
    // one named after the folder: the same file on disk, which stays under the folder's name.
    static void RetirerSecondsNoms(const QString& dossier, const QString& extension);

    // Where the program notes each item it makes (a folder of the data folder, which only the user
    // can write): before it is known, or where that folder is not the user's alone, nothing is
    // noted and no clean-up removes anything.
    static void Registre(const QString& dossierDeDonnees);

    // Removes the working items of the folder made for the targets named by noms that no process
    // holds and that the record proves the program made: files, and folders with all they hold,
    // never another mount. A name may hold "*" for any run of characters; every other character
    // stands for itself. Nothing is removed while an item is being made there, nor anything that is
    // not a working item; an item of the pattern that nothing proves the program's stays, and the
    // log names it.
    static void RetirerRestes(const QString& dossier, const QStringList& noms);
    // The same for the working files of one target.
    static void RetirerRestes(const QString& cible);
    // Every working item of a folder the program writes (backups, exports) that no process holds,
    // whatever target it was made for: the marker is the program's alone.
    static void RetirerTousRestes(const QString& dossier);

    // Notes the file open as descripteur, one the program placed and judged its own, under the
    // working name chemin it is about to take in its folder (whose name the caller holds, Tenue,
    // until the item has gone): a kill after that step leaves an item the next clean-up proves.
    // Oublier says it went.
    static void NoterSousNom(int descripteur, const QString& chemin);
    static void Oublier(int descripteur);

    // Removes every leftover the record proves the program's, wherever it is, that no process holds
    // (the start does so), and writes the record again with what still needs cleaning.
    static void RetirerRestesDuRegistre();

    // Notes, before another part makes it, an entry that is whole only beside its companion (the
    // trash's record of an item, which the trash makes before it moves the item in), and holds its
    // name while this lives. Should the run be killed meanwhile, RetirerRestesDuRegistre removes
    // the entry where it stands without its companion (made by this user since, or the very file
    // that stood there when announced), and writes contenu into it where it stands empty beside
    // it: such an entry is whole or absent.
    class Annonce
    {
    public:
        // lienDe: the file the entry is to be a second link of, when it is no new file.
        Annonce(const QString& chemin, const QString& compagnon, const QByteArray& contenu, const QString& lienDe = {});
        ~Annonce();
        Annonce(const Annonce&) = delete;
        Annonce& operator=(const Annonce&) = delete;

    private:
        Tenue m_tenue;
        quint64 m_device = 0;
        quint64 m_inode = 0;
        QByteArray m_nom;
    };

    // While one lives on a thread, what that thread writes belongs to one run: where the file
    // system refuses locks, the log says so once for the run, not once for each folder it writes.
    class Serie
    {
    public:
        Serie();
        ~Serie();
        Serie(const Serie&) = delete;
        Serie& operator=(const Serie&) = delete;
    };

private:
    // QFile takes a write the disk cut short (a disk filling up) as done, without a reason, and a
    // writer that stops at a short write never learns one; QFile also forgets a failure at its
    // next write. This one writes the rest to learn the reason and keeps the first failure.
    class Sortie : public QFile
    {
    public:
        [[nodiscard]] const cvxError& Echec() const { return m_echec; }
        void Oublier() { m_echec = {}; }

    protected:
        qint64 writeData(const char* data, qint64 len) override;

    private:
        cvxError m_echec;
    };

    [[nodiscard]] cvxError mettreEnPlace(bool remplacer);

    int m_descripteur = -1;
    Tenue m_tenue; // the item's name, from its making on
    Sortie m_fichier;
    QString m_chemin;
    QString m_item; // the item Creer made
    QString m_cible;
    Mode m_mode = Mode::Seul;
};
