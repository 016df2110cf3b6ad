/*
 * Takes the selected films out of the collection, either by marking them with a type, recipient,
 * date and price or by deleting them for good. OK checks the fields, locks the window on its
 * progress page and starts one of two runs. Marking goes on in the GUI thread, one step of a
 * cvxFilmRun per timer tick; deletion goes on in a worker that shares a Suppression block with the
 * window, which the ticks poll. Both runs read the same stop flag and end alike: count, hide,
 * report, signal, release of the guard, accept.
 */
#include "WSortirFilm.h"

#include "CommunConversions.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WSuppDefinitive.h"
#include "cvxComboBox.h"
#include "cvxDatabase.h"
#include "cvxRunEnd.h"
#include "cvxRunGuard.h"
#include "cvxTextField.h"
#include "cvxThreads.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"
#include "lsSortieFilm.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <atomic>

// What the deletion worker shares with the window: its progress under a lock, the stop request,
// and its outcome once it has returned.
struct WSortirFilm::Suppression
{
    // Atomic, so the GUI thread can set it and the worker read it without taking the lock. The
    // marking run reads it too, through bStopper().
    std::atomic<bool> stop{false};
    // Guards the four fields below, which the worker writes and the deletion timer reads.
    mutable QMutex lock;
    QString etat;
    qint64 max = 0;
    qint64 valeur = 0;
    // Holds the real outcome only once the worker's function has returned; the timer reads it when
    // the group is no longer busy.
    cvxSortieFilm::BilanSuppression bilan;
};

namespace {

// Window coordinates of the group box and of the bottom pages. Child controls are laid out in
// window coordinates too, and these origins are subtracted to place them in their parent.
constexpr int kGroupLeft = 202;
constexpr int kGroupTop = 116;
constexpr int kPageTop = 296;

QString profil(const char* key)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key)));
}

QFrame* separator(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(left, top, width, height);
    return line;
}

// The rectangle is given in window coordinates and moved by minus the parent's origin. STEtat, at
// y 307 on a page whose top is 296, lands at y 11 of that page.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect windowRect, QPoint origin,
              Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setGeometry(windowRect.translated(-origin));
    return l;
}

void smaller(QWidget* w, bool bold)
{
    QFont font = w->font();
    // pointSizeF() is -1 for a font sized in pixels, so there is no point size to reduce and 9 is
    // used.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() - 1 : 9);
    font.setBold(bold);
    w->setFont(font);
}

} // namespace

// Builds the controls, then the timers and connections, and fills the fields last, since the three
// opening methods write into controls that must already exist. The Suppression block is created
// here, so bStopper() has a flag to read before any run starts.
WSortirFilm::WSortirFilm(const Contexte& contexte, QWidget* parent)
    : QDialog(parent)
    , mContexte(contexte)
    , mSuppression(std::make_shared<Suppression>())
{
    setObjectName(QStringLiteral("WSortirFilm"));
    setWindowTitle(lsMenus::kMenuSortir());
    // CustomizeWindowHint with only the title hint leaves out the close box, so the way out is by
    // the buttons or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(687, 344);
    const QPoint window(0, 0);
    const QPoint group(kGroupLeft, kGroupTop);
    const QPoint page(0, kPageTop);

    Separator2 = separator(this, "Separator2", 20, 281, 647, 11);
    STTitre = label(this, "STTitre", lsPrincipal::kSortieDe(), {20, 61, 647, 20}, window);
    STTitre->setTextFormat(Qt::PlainText); // holds the film's title
    QFont bold = STTitre->font();
    bold.setBold(true);
    STTitre->setFont(bold);
    Separator3 = separator(this, "Separator3", 20, 93, 647, 11);
    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setCaption(lsMenus::kMenuSortir());
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    cvxTopTitle1->setGeometry(0, 0, 687, 45);

    GBParametres = new QGroupBox(lsPrincipal::kAideSortie(), this);
    GBParametres->setObjectName(QStringLiteral("GBParametres"));
    GBParametres->setGeometry(kGroupLeft, kGroupTop, 465, 129);
    CBSortieType = new cvxComboBox(GBParametres);
    CBSortieType->setObjectName(QStringLiteral("CBSortieType"));
    // In the group box this becomes x 309 - 202 = 107 and y 143 - 116 = 27.
    CBSortieType->setGeometry(QRect(309, 143, 166, 19).translated(-group));
    CBLieuVente = new cvxComboBox(GBParametres);
    CBLieuVente->setObjectName(QStringLiteral("CBLieuVente"));
    CBLieuVente->setGeometry(QRect(309, 176, 166, 20).translated(-group));
    EFDateVente = new cvxTextField(GBParametres);
    EFDateVente->setObjectName(QStringLiteral("EFDateVente"));
    EFDateVente->setGeometry(QRect(554, 142, 93, 22).translated(-group));
    EFPrixVente = new cvxTextField(GBParametres);
    EFPrixVente->setObjectName(QStringLiteral("EFPrixVente"));
    EFPrixVente->setGeometry(QRect(554, 175, 70, 22).translated(-group));
    STSortieType1 = label(GBParametres, "STSortieType1", lsCommuns::kType(), {213, 143, 84, 20}, group, Qt::AlignRight);
    STDestinataire1 =
        label(GBParametres, "STDestinataire1", lsCommuns::kDestinataire(), {213, 178, 84, 20}, group, Qt::AlignRight);
    STSortieDate1 = label(GBParametres, "STSortieDate1", lsCommuns::kDate(), {487, 143, 55, 20}, group, Qt::AlignRight);
    STSortiePrix1 = label(GBParametres, "STSortiePrix1", lsCommuns::kPrix(), {487, 176, 55, 20}, group, Qt::AlignRight);
    STSortieEuro1 = label(GBParametres, "STSortieEuro1", QStringLiteral("€"), {636, 178, 22, 20}, group);
    smaller(STSortieEuro1, false);
    CBUtiliserParametres = new QCheckBox(lsPrincipal::kUtiliserCesValeursPourLesFilmsDejaMarques(), GBParametres);
    CBUtiliserParametres->setObjectName(QStringLiteral("CBUtiliserParametres"));
    CBUtiliserParametres->setGeometry(QRect(232, 217, 426, 20).translated(-group));

    RBMarquerCommeSorti = new QRadioButton(lsPrincipal::kMarquerCommeSorti(), this);
    RBMarquerCommeSorti->setObjectName(QStringLiteral("RBMarquerCommeSorti"));
    RBMarquerCommeSorti->setGeometry(20, 116, 170, 20);
    RBMarquerCommeSorti->setChecked(true);
    RBSupprimerDefinitivement = new QRadioButton(lsPrincipal::kSupprimerDefinitivement(), this);
    RBSupprimerDefinitivement->setObjectName(QStringLiteral("RBSupprimerDefinitivement"));
    RBSupprimerDefinitivement->setGeometry(20, 249, 263, 20);

    // Page 0 holds OK and Cancel, page 1 the progress bar and Stop. The current index also tells
    // keyPressEvent whether a run has begun.
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(0, kPageTop, 687, 48);
    auto* boutons = new QWidget(PagePanel1);
    auto* progression = new QWidget(PagePanel1);
    PagePanel1->addWidget(boutons);
    PagePanel1->addWidget(progression);
    PBOK = new QPushButton(lsCommuns::kOK(), boutons);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setGeometry(QRect(587, 306, 80, 20).translated(-page));
    PBOK->setDefault(true);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), boutons);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(QRect(495, 306, 80, 20).translated(-page));
    // Without autoDefault, this button does not become the default when it takes the focus, so
    // Enter stays with OK.
    PBAnnuler->setAutoDefault(false);
    PBArreter = new QPushButton(lsCommuns::kArreter(), progression);
    PBArreter->setObjectName(QStringLiteral("PBArreter"));
    PBArreter->setGeometry(QRect(587, 306, 80, 20).translated(-page));
    PBArreter->setAutoDefault(false);
    STEtat = label(progression, "STEtat", QStringLiteral("Sans_titre"), {220, 307, 336, 20}, page);
    smaller(STEtat, true);
    PBEtat = new QProgressBar(progression);
    PBEtat->setObjectName(QStringLiteral("PBEtat"));
    PBEtat->setGeometry(QRect(20, 307, 188, 20).translated(-page));
    PBEtat->setRange(0, 100);
    PBEtat->setValue(0);
    PBEtat->setTextVisible(false);
    PagePanel1->setCurrentIndex(0);

    TimerMarquerSorti = new QTimer(this);
    // Single-shot: each handler starts its timer again only while work remains, so ticks can't
    // pile up behind a slow film, and the event loop gets to handle a click on Stop between two of
    // them.
    TimerMarquerSorti->setSingleShot(true);
    TimerMarquerSorti->setInterval(10);
    TimerSuppressionDefinitive = new QTimer(this);
    TimerSuppressionDefinitive->setSingleShot(true);
    TimerSuppressionDefinitive->setInterval(10);

    setTabOrder(RBMarquerCommeSorti, GBParametres);
    setTabOrder(CBSortieType, EFDateVente);
    setTabOrder(EFDateVente, CBLieuVente);
    setTabOrder(CBLieuVente, EFPrixVente);
    setTabOrder(EFPrixVente, CBUtiliserParametres);
    setTabOrder(CBUtiliserParametres, RBSupprimerDefinitivement);
    setTabOrder(RBSupprimerDefinitivement, PBOK);
    setTabOrder(PBOK, PBAnnuler);

    connect(RBMarquerCommeSorti, &QRadioButton::clicked, this, &WSortirFilm::RBMarquerCommeSorti_Action);
    connect(RBSupprimerDefinitivement, &QRadioButton::clicked, this, &WSortirFilm::RBSupprimerDefinitivement_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WSortirFilm::PBAnnuler_Action);
    connect(PBOK, &QPushButton::clicked, this, &WSortirFilm::PBOK_Action);
    connect(PBArreter, &QPushButton::clicked, this, &WSortirFilm::PBArreter_Action);
    connect(TimerMarquerSorti, &QTimer::timeout, this, &WSortirFilm::TimerMarquerSorti_Action);
    connect(TimerSuppressionDefinitive, &QTimer::timeout, this, &WSortirFilm::TimerSuppressionDefinitive_Action);

    CBSortieType_Open();
    CBLieuVente_Open();
    Event_Open();
}

WSortirFilm::~WSortirFilm()
{
    // The worker reports to this window: it may not outlive it.
    if (ThreadSuppressionDefinitive) {
        // Set before the group is released, so that the worker's next call to the cancelled hook
        // asks it to give up instead of going on through the selection.
        mSuppression->stop = true;
        ThreadSuppressionDefinitive.reset();
    }
}

bool WSortirFilm::bStopper() const
{
    return mSuppression->stop;
}

// Fills an editable list with the distinct values already stored in one column of the films table.
// On a failed read the list keeps what it had, and the failure is remembered for the window.
void WSortirFilm::remplirListe(cvxComboBox* liste, const char* colonne)
{
    if (mContexte.db) {
        const std::optional<QStringList> valeurs =
            mContexte.db->DistinctValues(QLatin1String(colonne), MPref2::PreferencesGetTable(QStringLiteral("films")));
        // Accumulates over both lists: a good read of the second must not erase the failure of the
        // first.
        mLectureEchouee = mLectureEchouee || !valeurs;
        if (valeurs) {
            liste->clear();
            for (const QString& valeur : *valeurs)
                liste->addItem(valeur, valeur);
        } else if (!mListeSignalee && mContexte.db->errorCode() != 0) {
            // Once for the window: the other list fails alike, and a failure the command met
            // before was told then.
            if (!mContexte.db->HeldAsBefore())
                MErreurs::AfficherErreurSQL(mContexte.db->errorCode(), mContexte.db->errorMessage());
            mListeSignalee = true;
        }
    }
    // The list is given one blank entry when the column has no values, when the read failed or
    // when there is no database.
    if (liste->count() == 0)
        liste->addItem(QString());
    // Clears the text after filling, because adding items to an empty combo box selects the first
    // one and would propose a stored value nobody chose.
    liste->setEditText(QString());
    // The completer works on the list's own model, so it offers exactly the entries above, and it
    // belongs to the list, which deletes it.
    auto* completion = new QCompleter(liste->model(), liste);
    completion->setCaseSensitivity(Qt::CaseInsensitive);
    completion->setCompletionMode(QCompleter::InlineCompletion);
    liste->setCompleter(completion);
}

void WSortirFilm::CBSortieType_Open()
{
    remplirListe(CBSortieType, "SortieType");
}

void WSortirFilm::CBLieuVente_Open()
{
    remplirListe(CBLieuVente, "SortieDestinataire");
}

void WSortirFilm::Event_Open()
{
    // Read first: the date below is written in this format, and ControleFiche and the marking
    // later read the field back with the same one.
    mFormatDates = profil("preferences_generales/format_dates");
    EFDateVente->setText(Commun::ConversionDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                                QLatin1String(Commun::kSQL2LOC), mFormatDates));
    STSortieEuro1->setText(profil("preferences_generales/monnaie"));
    const qint64 n = mContexte.selectedID.size();
    // With a single film the choice about already marked films is not offered: the box is ticked,
    // then hidden, and the group shrinks from 129 to 99 in height. PBOK_Action still reads the
    // box, so the marking receives true.
    if (n == 1) {
        CBUtiliserParametres->setChecked(true);
        CBUtiliserParametres->hide();
        GBParametres->resize(GBParametres->width(), 99);
    }
    STTitre->setText(
        Commun::LibelleDynamique(lsPrincipal::kSortieDe(), WSuppDefinitive::TexteFilms(n, mContexte.titre)));
}

void WSortirFilm::RBMarquerCommeSorti_Action()
{
    GBParametres->setEnabled(true);
}

void WSortirFilm::RBSupprimerDefinitivement_Action()
{
    GBParametres->setEnabled(false);
}

void WSortirFilm::PBAnnuler_Action()
{
    reject();
}

void WSortirFilm::PBArreter_Action()
{
    // Only raises the flag. The marking timer reads it on its next tick and the worker through its
    // hook, so the run ends by its usual path and still reports what was done.
    mSuppression->stop = true;
}

void WSortirFilm::keyPressEvent(QKeyEvent* event)
{
    // Escape is Cancel on the buttons page; during a run the guard takes it as Stop.
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button, so Escape and a click on Cancel follow the same path.
        if (PagePanel1->currentIndex() == 0)
            PBAnnuler->click();
        // The key is swallowed on both pages: passed on to QDialog, Escape would reject the
        // dialog, even in the middle of a run.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns true when the fields can be used. Otherwise it shows the errors in one message and
// returns false, leaving the window open as it was, except for the price it may have filled in.
bool WSortirFilm::ControleFiche()
{
    // An empty price counts as zero. It is written into the field itself, so the check, the user
    // and the values read later by PBOK_Action all see the same text.
    if (EFPrixVente->text().isEmpty())
        EFPrixVente->setText(QStringLiteral("0,00"));
    const QString erreurs = cvxSortieFilm::ControleFiche(EFPrixVente->text(), EFDateVente->text(), mFormatDates);
    if (erreurs.isEmpty())
        return true;
    MErreurs::AfficherErreur(0, lsCommuns::kLesErreursSuivantesSeSontProduites(),
                             erreurs + QChar(13) + lsCommuns::kVousDevezCorrigerCesErreurs());
    return false;
}

// Locks the choices, shows the progress page and takes the run guard, which gets two callbacks:
// one to ask for a stop, one to learn whether a stop was asked. Every path that calls this must
// reach finDeRun(), which releases the guard.
void WSortirFilm::pageProgression()
{
    RBMarquerCommeSorti->setEnabled(false);
    RBSupprimerDefinitivement->setEnabled(false);
    GBParametres->setEnabled(false);
    PagePanel1->setCurrentIndex(1);
    mGarde = std::make_unique<cvxRunGuard>(
        this, [this] { PBArreter_Action(); }, [this] { return bStopper(); });
}

void WSortirFilm::finDeRun()
{
    mGarde.reset();
}

void WSortirFilm::PBOK_Action()
{
    if (!ControleFiche())
        return;
    if (RBMarquerCommeSorti->isChecked()) {
        pageProgression();
        indice = 0;
        compteur = 0;
        // The fields are read once here and the lambda keeps its own copy, so each film of the run
        // gets the same values. Disabling the group does not change what its controls return.
        const cvxSortieFilm::ValeursSortie valeurs{CBSortieType->currentText(),
                                                   CBLieuVente->currentText(),
                                                   EFDateVente->text(),
                                                   EFPrixVente->text(),
                                                   mFormatDates,
                                                   CBUtiliserParametres->isChecked()};
        mMarquage = std::make_unique<cvxFilmRun>(
            mContexte.selectedID,
            [this, valeurs](qint64 id, cvxFilmRun& run) {
                return mContexte.db ? cvxSortieFilm::MarquerFilm(*mContexte.db, id, valeurs, run)
                                    : cvxFilmRun::Outcome::NotDone;
            },
            cvxFilmRun::Telling{{}, mContexte.titreFilm});
        TimerMarquerSorti->start();
        return;
    }
    // Asked before pageProgression(), so that a refusal returns to a window whose buttons and
    // fields are still usable and with no guard taken.
    if (MPref2::AsBoolean(
            MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression")))) {
        WSuppDefinitive dialogue(mContexte.selectedID.size(), mContexte.titre, this);
        if (!dialogue.DemanderConfirmation())
            return;
    }
    pageProgression();
    // The first tick can't come before control is back in the event loop, by which time the group
    // below has been created and given its work.
    TimerSuppressionDefinitive->start();
    // The worker deletes through a connection of its own, on a copy of the selection.
    // Where no thread can start, the deletion runs here before the timer's first look.
    // The list's titles are read here: the worker can't ask the list.
    QHash<qint64, QString> titres;
    if (mContexte.titreFilm)
        for (const qint64 id : mContexte.selectedID)
            titres.insert(id, mContexte.titreFilm(id));
    ThreadSuppressionDefinitive = std::make_unique<cvxThreads::Group>();
    // The lambda takes everything by value and does not capture the window. Its copy of the shared
    // pointer keeps the Suppression block alive for as long as the worker needs it.
    ThreadSuppressionDefinitive->startOrRunHere(
        [etat = mSuppression, profil = mContexte.profil, ids = mContexte.selectedID, titres] {
            cvxSortieFilm::HooksSuppression hooks;
            hooks.titreFilm = [&titres](qint64 id) {
                return titres.value(id);
            };
            // Called by the deletion as it advances. The three fields change under one lock, so a
            // tick can't show the text of one step with the bar of another; i = 3 and n = 12 give
            // "3/12".
            hooks.progression = [&etat](qint64 i, qint64 n) {
                const QMutexLocker locker(&etat->lock);
                etat->valeur = i;
                etat->max = n;
                etat->etat = QString::number(i) + QLatin1Char('/') + QString::number(n);
            };
            hooks.cancelled = [&etat] {
                return etat->stop.load();
            };
            // Run without the lock: the progress hook takes the same mutex, which is not
            // recursive, and would block forever if it were already held here. It is locked only
            // to store the result.
            cvxSortieFilm::BilanSuppression bilan = cvxSortieFilm::SupprimerFilms(profil, ids, hooks);
            const QMutexLocker locker(&etat->lock);
            etat->bilan = std::move(bilan);
        });
}

// Says nothing when every film was done. The callers must set compteur first, because the message
// is built from it, and the parent window carries the report since this one is hidden by then.
void WSortirFilm::afficherBilan(const cvxRunTally& bilan, const QString& faits, const QString& nonFaits)
{
    if (bilan.AllDone())
        return;
    // Works on a copy, as the tally received is const and needs the title function to name its
    // films.
    cvxRunTally titre = bilan;
    titre.SetTitleOf(mContexte.titreFilm);
    cvxRunEnd::Afficher(titre, Commun::LibelleDynamique(faits, QString::number(compteur)), nonFaits, parentWidget());
}

// One tick of the marking: show the progress, take one step, then either start the timer again or
// close the run. The end is decided by the run's Over(), not by indice, which only feeds the
// display.
void WSortirFilm::TimerMarquerSorti_Action()
{
    const qint64 n = mContexte.selectedID.size();
    PBEtat->setMaximum(int(n));
    // Shows the steps finished before this tick: with three films the first tick shows 0/3 and the
    // third 2/3.
    PBEtat->setValue(int(indice));
    STEtat->setText(QString::number(indice) + QLatin1Char('/') + QString::number(n));
    if (mMarquage)
        (void)mMarquage->Next();
    ++indice;
    // Looked at after the step, so a Stop takes effect between two films and leaves none half
    // handled by this method. Cancel() comes before the Over() test, which decides whether to go
    // on.
    if (mMarquage && bStopper())
        mMarquage->Cancel();
    if (mMarquage && !mMarquage->Over()) {
        TimerMarquerSorti->start();
        return;
    }
    // The tally and the count are copied out before mMarquage is destroyed. With no run, the tally
    // is built from the selection and the count is 0.
    const cvxRunTally bilan = mMarquage ? mMarquage->Tally() : cvxRunTally(mContexte.selectedID);
    compteur = mMarquage ? mMarquage->DoneCount() : 0;
    mMarquage.reset();
    PBEtat->hide();
    STEtat->move(20, STEtat->y());
    const QString fin = Commun::LibelleDynamique(lsCommuns::kFilmsMisAJour(), QString::number(compteur));
    STEtat->setText(fin);
    hide();
    // Told before the main window reads the films again, which waits again on a held file.
    afficherBilan(bilan, lsCommuns::kFilmsMisAJour(), lsSortieFilm::kFilmsPasSortis());
    emit marquageTermine(compteur, bilan);
    finDeRun();
    accept();
}

// Polls the worker. While it is busy, its progress is copied and shown and the timer starts again;
// once it is done, the outcome is collected and the window closes.
void WSortirFilm::TimerSuppressionDefinitive_Action()
{
    if (ThreadSuppressionDefinitive && ThreadSuppressionDefinitive->busy()) {
        {
            // The lock covers only the copy to the globals, so the worker does not wait while the
            // widgets are updated.
            const QMutexLocker locker(&mSuppression->lock);
            gProgressionEtat = mSuppression->etat;
            gProgressionMax = mSuppression->max;
            gProgressionValeur = mSuppression->valeur;
        }
        // The text is empty until the first progress report, and the label then keeps what it
        // showed.
        if (!gProgressionEtat.isEmpty())
            STEtat->setText(gProgressionEtat);
        // Before the first report the maximum is 0, like the minimum, which QProgressBar shows as
        // a busy indicator.
        PBEtat->setMaximum(int(gProgressionMax));
        PBEtat->setValue(int(gProgressionValeur));
        TimerSuppressionDefinitive->start();
        return;
    }
    ThreadSuppressionDefinitive.reset();
    cvxSortieFilm::BilanSuppression bilan;
    {
        const QMutexLocker locker(&mSuppression->lock);
        bilan = mSuppression->bilan;
    }
    // Counts the films really deleted, not those selected: if a run over 10 is stopped after 4,
    // compteur is 4 and the program's film counter goes down by 4.
    compteur = bilan.supprimes.size();
    hide();
    // The counter belongs to the GUI thread: lowered here, once the worker is done.
    Commun::gNbDVDBase -= compteur;
    afficherBilan(bilan.bilan, lsSortieFilm::kFilmsSupprimes(), lsSortieFilm::kFilmsPasSupprimes());
    // Sent while the guard is still held, so slots connected directly finish their work before
    // finDeRun() gives the program back.
    emit suppressionTerminee(bilan.supprimes, compteur, bilan.bilan);
    finDeRun();
    accept();
}

// Deletes one film at once, in the calling thread and on the context's own database, without the
// worker, the guard or the progress page. Returns false with no database or on an SQL error, which
// it shows.
bool WSortirFilm::SupprimerFilm(const QString& id)
{
    if (!mContexte.db)
        return false;
    // toLongLong() gives 0 for text that is not a number, so the id must be a valid decimal one.
    mContexte.db->DeleteID(id.toLongLong());
    const bool ok = mContexte.db->errorCode() == 0;
    if (!ok)
        MErreurs::AfficherErreurSQL(mContexte.db->errorCode(), mContexte.db->errorMessage());
    else
        --Commun::gNbDVDBase;
    // Sent after a failure as well as a success; only the lack of a database returns before it.
    emit compteursAMettreAJour();
    return ok;
}
