#pragma once

#include "cvxDBRecord.h"
#include "cvxError.h"
#include "cvxPrintJob.h"
#include "cvxPrintSortList.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class cvxDatabase;

// The print run: composes the printout a job describes on the paged device it is given (a
// printer, a PDF writer). It reads no widget and opens its own database connection, so it may run
// on a worker thread; cancel and the progress counters may be touched from another thread.
class cvxPrintEngine
{
public:
    enum class Outcome
    {
        Done,
        Cancelled,
        Failed
    };

    explicit cvxPrintEngine(cvxPrintJob job);
    cvxPrintEngine(const cvxPrintEngine&) = delete;
    cvxPrintEngine& operator=(const cvxPrintEngine&) = delete;

    // Every copy of the job on the device, each later copy on a new sheet. Failed when the device
    // can't be painted on; the errors of a run go to onError.
    Outcome Imprimer(QPagedPaintDevice* device);

    // One copy on the painter the run is drawing with.
    void Impression();

    // etatFilm false leaves out the styling by the state of the film being printed (the footer's
    // cells belong to no film).
    qint64 EcritTexte(qint64 x, qint64 y, QPainter& surface, QString texte, qint64 pourcentage, qint64 base,
                      qint64 alignement, bool entete, bool etatFilm = true);
    qint64 EcritBloc(qint64 x, qint64 y, QPainter& surface, QString texte, qint64 pourcentage, qint64 base,
                     qint64 alignement, qint64 hauteurMax);
    // The fitting loops: a line cut by 4 characters, a block by 8, with "..." until it fits;
    // dessine false when even "..." does not.
    [[nodiscard]] static QString AjusteLigne(QString texte, double limite, const QFontMetricsF& fm, bool& dessine);
    [[nodiscard]] static QString AjusteBloc(QString texte, double largeur, double hauteurMax, const QFontMetricsF& fm,
                                            bool& dessine);
    [[nodiscard]] static double HauteurBloc(const QString& texte, double largeur, const QFontMetricsF& fm);
    void ImprimeEntete();
    void ImprimeLigne(const cvxDBRecord& film, qint64 ligne);
    // The page footer: the footerHook when one is set, else the profile's name, the page number,
    // the program and the maker's address, under a rule.
    void ImprimePiedDePage();

    [[nodiscard]] const cvxPrintJob& Job() const { return mJob; }
    // The bottom limit of the kind of printout, for a page of the current metrics.
    [[nodiscard]] qint64 LimiteBasse() const;
    // Whether the page being composed is drawn (it is not before the range's first page).
    [[nodiscard]] bool PageImprimee() const { return num_page >= mJob.fromPage; }
    // The maker's address printed in the footer: one for the English interface, one for the others.
    [[nodiscard]] static QString AdresseSite(const QString& langueInterface);
    // The line height of the surface's font at that size in points.
    [[nodiscard]] qint64 HauteurLigne(double points) const;
    // Sets the surface's font ("Arial") to that size in points.
    void TailleTexte(double points);
    void Couleur(const QColor& color);

    // Print state, as the header, entries and footer share it.
    double echelle = 0;
    qint64 imprimante_hauteur = 0;
    qint64 imprimante_largeur = 0;
    QPainter* page_virtuelle = nullptr;
    qint64 num_page = 0;
    qint64 IndiceX = 0;
    qint64 IndiceY = 0;
    qint64 num_colonne = 0;
    QString CleRupture;
    bool PretEnCours = false;
    bool FilmSorti = false;
    QImage affiche;
    cvxPrintSortList LBTri;

    // Hooks: the page footer drawer, failures, and the cancel flag and counters read by the window.
    std::function<void(cvxPrintEngine&)> footerHook;
    // A failure to tell the user: the error window when it has a title, else an alert.
    std::function<void(const cvxError&)> onError;
    // Called on the run's thread, before the device is closed, when the run was cancelled.
    std::function<void()> abortHook;
    std::atomic<bool> cancelRequested{false};
    std::atomic<qint64> progressPage{0};
    std::atomic<qint64> progressEntry{0};
    std::atomic<qint64> progressEntries{0};

private:
    void Rapporte(const cvxError& error);
    void ErreurSQL(const cvxDatabase& db);
    [[nodiscard]] bool TrouveFilms(cvxDatabase& db, QList<qint64>& ids);
    [[nodiscard]] bool RemplitTri(cvxDatabase& db, const QList<qint64>& ids);
    void LigneSautee(const cvxDBRecord& film);
    void LignePret(const cvxDBRecord& film, qint64 ligne);
    void LigneTheme(const cvxDBRecord& film);
    void LigneModele(const cvxDBRecord& film);
    void ImprimeCatalogue(const cvxDBRecord& film);
    void ImprimePlanche(const cvxDBRecord& film, bool dessine);
    void Cadre(const cvxDBRecord& film);
    [[nodiscard]] QString TitreAffiche(const cvxDBRecord& film) const;
    [[nodiscard]] QString TitreTri(const cvxDBRecord& film) const;
    [[nodiscard]] QString DateAffichee(const QString& stored) const;
    void Dessine() { mSheetUsed = true; }
    [[nodiscard]] bool AvecAffiche() const;
    // The film's poster scaled into the box, in grey for a grey printout.
    [[nodiscard]] QImage Affiche(qint64 largeur, qint64 hauteur);
    const QFontMetricsF& Metriques(const QPainter& surface);

    cvxPrintJob mJob;
    QFont mFont;
    bool mSheetUsed = false;
    bool mStopped = false;
    QPagedPaintDevice* mDevice = nullptr;
    QFont mFmFont;
    const QPaintDevice* mFmDevice = nullptr;
    std::optional<QFontMetricsF> mFm;
    // The films of the first pass, when the printout draws no poster.
    std::vector<cvxDBRecord> mFilms;
    QHash<qint64, qsizetype> mFilmIndex;
};
