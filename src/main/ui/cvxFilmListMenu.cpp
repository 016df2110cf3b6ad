#include "cvxFilmListMenu.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Profils.h"
#include "MPrefsListe.h"
#include "WEditionMultiple.h"
#include "WImprimer.h"
#include "WWaitUpdate.h"
#include "cvxAppServices.h"
#include "cvxAppearance.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxFilmList.h"
#include "cvxFilmTransfer.h"
#include "cvxFilmsModel.h"
#include "cvxListContextMenu.h"
#include "cvxProfileDatabase.h"
#include "cvxRunEnd.h"
#include "cvxRunGuard.h"
#include "cvxSelectionOperations.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace {

// The refresh of the rows after a run shows its wait window beyond this many rows; a run shows
// its own whatever its count.
constexpr qint64 kSeuilAttente = 500;
// The rows looked at between two yields of the row pass after a move.
constexpr qint64 kPasCession = 500;

QString openProfile()
{
    return MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")));
}

void showFailure(const cvxError& failure)
{
    MErreurs::Afficher(failure);
}

// The films of the open database towards another profile, its database open; none, once the
// refusal is told, when it won't open.
std::unique_ptr<cvxFilmTransfer> openTransfer(const QString& profil, bool sameDatabase)
{
    auto transfer = std::make_unique<cvxFilmTransfer>(*Commun::currentDB, cvxProfileDatabase::FromPreferences(profil),
                                                      sameDatabase, MPref2::PreferencesGetTemporaryFolder());
    if (transfer->OpenTarget())
        return transfer;
    showFailure(transfer->Refusal());
    return nullptr;
}

} // namespace

cvxFilmListMenu::cvxFilmListMenu(cvxFilmList* list, cvxStatusBar* status, QWidget* window)
    : QObject(list)
    , mList(list)
    , mStatus(status)
    , mWindow(window)
{
    connect(mList, &cvxFilmList::menuAsked, this, &cvxFilmListMenu::MontrerMenu);
    connect(mList, &cvxFilmList::menuChosen, this, &cvxFilmListMenu::MenuAction);
}

void cvxFilmListMenu::MontrerMenu()
{
    // A run going owns the window: its end comes first.
    if (cvxRunGuard::Going())
        return;
    // The actions work on selectedID: make it the rows this menu counts.
    MemoriseSelection();
    const QList<qint64> ids = Commun::currentDB ? Commun::currentDB->selectedID : QList<qint64>();

    cvxListContextMenu::State state;
    state.selected = ids.size();
    state.dark = cvxAppearance::isDarkMode();
    state.settings = MPrefsListe::PrefsListeGetSettingList();
    state.defaultSetting = MPrefsListe::PrefsListeGetDefautSettingName();
    // The dots come from the rows as the list shows them; only what it doesn't show is read.
    QList<cvxFilmListRow::State> dots;
    for (const int row : mList->SelectedRows())
        dots << mList->Model()->RowState(row);
    cvxListContextMenu::FromRows(dots, state);
    // What the rows don't show is read as any command reads: once, in the one wait window with Stop;
    // a menu that could not read it opens nothing on what it would have shown wrong.
    if (Commun::currentDB) {
        if (const std::optional<cvxError> failure = cvxListContextMenu::ReadFilms(
                *Commun::currentDB, ids, MPref2::PreferencesGetTable(QStringLiteral("emprunteurs")), state)) {
            showFailure(*failure);
            Commun::LeftButtonUp();
            return;
        }
    }
    state.profiles = MPref2::PreferencesGetProfilList();
    state.openProfile = openProfile();
    for (const QString& profile : state.profiles)
        if (MPref2::PreferencesCompareDBProfil(profile, state.openProfile))
            state.sameDatabaseProfiles << profile;

    mList->ShowMenu(state);
    Commun::LeftButtonUp();
}

void cvxFilmListMenu::MenuAction(const cvxListContextMenu::Choice& choice)
{
    if (cvxRunGuard::Going())
        return;
    using Action = cvxListContextMenu::Action;
    switch (choice.action) {
    case Action::Police:
        mList->ChoisirPolice(choice.value);
        break;
    case Action::Taille: {
        bool ok = false;
        const double size = choice.value.toDouble(&ok);
        if (ok && size > 0)
            mList->ChoisirTaille(size);
        break;
    }
    case Action::Deplacer:
        DeplacerSelection(choice.value);
        break;
    case Action::Copier:
        CopierSelection(choice.value);
        break;
    case Action::Reglage:
        ChoisirReglage(choice.value);
        break;
    case Action::Imprimer:
        EcrireLargeurs();
        WImprimer::instance()->ImprimerSelection(mWindow);
        break;
    case Action::Emprunt:
        MettreAJourFilms(PreterSelection(choice.value));
        break;
    case Action::Vu:
        MettreAJourFilms(MarquerSelection(choice.value));
        break;
    case Action::Noter:
        MettreAJourFilms(NoterSelection(choice.value));
        break;
    case Action::EditionMultiple:
        EditionMultiple();
        break;
    case Action::ModifierColonnes:
        Services().OpenPreferences(mWindow, cvxAppServices::PreferencesPage::ListSettings);
        break;
    case Action::RechercheInternet:
    case Action::Jaquette:
    case Action::Exporter:
    case Action::Sortir:
        emit toolAsked(choice.action);
        break;
    case Action::None:
        break;
    }
}

void cvxFilmListMenu::EcrireReglages()
{
    cvxError error;
    if (!MPrefsListe::PrefsListeWrite(&error))
        Commun::AlertBox(error.message, mWindow);
}

void cvxFilmListMenu::EcrireLargeurs()
{
    // The print window reads the list's column widths from the setting.
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, mList->LargeursColonnes());
    EcrireReglages();
}

void cvxFilmListMenu::ChoisirReglage(const QString& nom)
{
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kPolice, mList->PoliceNom());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kTaille, mList->PoliceTaille());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, mList->LargeursColonnes());
    EcrireReglages();
    MPrefsListe::PrefsListeSetDefautSettingName(nom);
    EcrireReglages();
    emit settingChosen();
}

void cvxFilmListMenu::EditionMultiple()
{
    MemoriseSelection();
    if (!Commun::currentDB || Commun::currentDB->selectedID.size() < 2)
        return;
    const std::optional<WEditionMultiple::Fin> fin = WEditionMultiple::Afficher(mWindow, Titres().titleOf);
    if (!fin) {
        MettreAJourSelection();
        return;
    }
    // Stopped or run to the end: the rows of the films written show what the database holds now,
    // and only the films not written stay selected.
    MettreAJourFilms(fin->bilan.MayHaveChanged());
    SelectionnerNonFaits(fin->bilan);
}

void cvxFilmListMenu::MemoriseSelection()
{
    if (!Commun::currentDB)
        return;
    Commun::currentDB->selectedID = mList->SelectedIDs();
}

cvxFilmRun::Telling cvxFilmListMenu::BoiteParFilm(const WWaitUpdate* wait) const
{
    // A copy that goes on tells each film that failed as it comes.
    cvxFilmRun::Telling telling = Titres(wait);
    telling.onError = showFailure;
    return telling;
}

cvxFilmRun::Telling cvxFilmListMenu::Titres(const WWaitUpdate* wait) const
{
    // The titles are read from the rows once, on the first title asked: a run that names every
    // film (a delete for good hands its worker all of them) would otherwise go over the rows once
    // per film.
    auto titres = std::make_shared<std::optional<QHash<qint64, QString>>>();
    cvxFilmRun::Telling telling{{},
                                [this, titres](qint64 id) {
                                    if (!*titres)
                                        *titres = mList->TitresFilms();
                                    return (*titres)->value(id);
                                },
                                {}};
    // Stop in the run's wait window ends it.
    if (wait)
        telling.stopAsked = [wait = QPointer<const WWaitUpdate>(wait)] {
            return wait && wait->Arrete();
        };
    return telling;
}

QList<qint64> cvxFilmListMenu::BilanEcriture(const cvxSelectionOperations::Result& result)
{
    // Nothing to tell of a run that wrote every film.
    if (!result.tally.AllDone())
        AfficherBilan(result.tally,
                      Commun::LibelleDynamique(lsCommuns::kFilmsMisAJour(), QString::number(result.written)),
                      lsCommuns::kFilmsNonMisAJour());
    return result.tally.MayHaveChanged();
}

QList<qint64> cvxFilmListMenu::EcrireSelection(
    const QString& titre,
    const std::function<cvxSelectionOperations::Result(const QList<qint64>&, const cvxFilmRun::Telling&,
                                                       const cvxFilmRun::Progress&)>& ecrire)
{
    if (!Commun::currentDB)
        return {};
    const QList<qint64> ids = Commun::currentDB->selectedID;
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(ids.size(), {}, 0, titre);
    wait->ProposerArret();
    const cvxSelectionOperations::Result result =
        ecrire(ids, Titres(wait), [wait](qint64 handled) { wait->Display(handled, 50); });
    wait->Release();
    return BilanEcriture(result);
}

QList<qint64> cvxFilmListMenu::MarquerSelection(const QString& vu)
{
    return EcrireSelection(
        vu.compare(QLatin1String("NON"), Qt::CaseInsensitive) == 0 ? lsPrincipal::kMarquerCommeNonVisionne()
                                                                   : lsPrincipal::kMarquerCommeVisionne(),
        [&vu](const QList<qint64>& ids, const cvxFilmRun::Telling& t, const cvxFilmRun::Progress& p) {
            return cvxSelectionOperations::MarquerSelection(*Commun::currentDB, ids, vu, t, p);
        });
}

QList<qint64> cvxFilmListMenu::NoterSelection(const QString& note)
{
    return EcrireSelection(
        lsCommuns::kNoterCesFilms() + QLatin1Char(' ') + note,
        [&note](const QList<qint64>& ids, const cvxFilmRun::Telling& t, const cvxFilmRun::Progress& p) {
            return cvxSelectionOperations::NoterSelection(*Commun::currentDB, ids, note, t, p);
        });
}

QList<qint64> cvxFilmListMenu::PreterSelection(const QString& emprunteur)
{
    return EcrireSelection(
        lsPrincipal::kPreterCeJourA() + QLatin1Char(' ') + emprunteur,
        [&emprunteur](const QList<qint64>& ids, const cvxFilmRun::Telling& t, const cvxFilmRun::Progress& p) {
            return cvxSelectionOperations::PreterSelection(*Commun::currentDB, ids, emprunteur, QDate::currentDate(), t,
                                                           p);
        });
}

void cvxFilmListMenu::MettreAJourSelection()
{
    MettreAJourFilms(mList->SelectedIDs());
}

bool cvxFilmListMenu::MettreAJourFilms(const QList<qint64>& ids)
{
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    QHash<qint64, int> rowOf;
    for (int row = 0, rows = mList->model()->rowCount(); row < rows; ++row)
        if (const qint64 id = mList->RowID(row); wanted.contains(id))
            rowOf.insert(id, row);
    // No row to read: nothing the window shows has changed, and a held file is not waited on again.
    if (rowOf.isEmpty())
        return false;
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(rowOf.size(), {}, kSeuilAttente);
    qint64 count = 0;
    QSet<qint64> gone(rowOf.keyBegin(), rowOf.keyEnd());
    // One read for them all: a file another program holds makes it wait once, not once a row.
    const bool read = Commun::currentDB && Commun::currentDB->ReadFilms(rowOf.keys(), [&](cvxDBRecord& rec) {
        mList->MettreAJourFilm(rec, rowOf.value(rec.ID));
        gone.remove(rec.ID);
        wait->Display(++count, 50);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    // A film the database no longer holds leaves the list (a delete whose answer was lost, another
    // client's), and so does one the run took out of the list's search (taken out, marked seen in
    // the films not seen) or of its quick filter (the column it matches edited); after a read that
    // failed, nothing is known of them.
    if (read) {
        QSet<qint64> lus(rowOf.keyBegin(), rowOf.keyEnd());
        lus.subtract(gone);
        if (const std::optional<QSet<qint64>> hors = mList->HorsRecherche(*Commun::currentDB, lus))
            gone.unite(*hors);
    }
    if (read && !gone.isEmpty()) {
        mList->RetirerFilms(gone);
        MemoriseSelection();
    }
    mList->Retrier();
    // The keyboard stays where the user left it: the quick search a take-out was started from.
    wait->Release();
    emit selectionRewritten();
    emit countersChanged(true);
    return true;
}

void cvxFilmListMenu::CopierSelection(const QString& profil)
{
    if (!Commun::currentDB)
        return;
    const bool same = MPref2::PreferencesCompareDBProfil(openProfile(), profil);
    const QList<qint64> ids = Commun::currentDB->selectedID;
    // Shown before the target is opened, which waits as long as another program holds it.
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(ids.size() - 1, lsPrincipal::kCopieEnCours(), 0,
               lsPrincipal::kCopierLesFilmsVers() + QLatin1Char(' ') + profil);
    wait->ProposerArret();
    const std::unique_ptr<cvxFilmTransfer> transfer = openTransfer(profil, same);
    if (!transfer) {
        wait->Release();
        return;
    }
    const cvxFilmTransfer::Result result =
        transfer->Copy(ids, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), BoiteParFilm(wait),
                       [wait](qint64 handled) { wait->Display(handled - 1, 10); });
    wait->Release();
    Commun::gNbDVDBase += result.addedToOpenDatabase - result.deletedFromOpenDatabase;
    // The films of moves cut short earlier that the copy finished have left the open database.
    if (!result.finishedMoves.isEmpty())
        mList->RetirerFilms(QSet<qint64>(result.finishedMoves.cbegin(), result.finishedMoves.cend()));
    emit filmsCopied(same);
    const QString report = Commun::LibelleDynamique(lsCommuns::kFilmsCopies(),
                                                    QString::number(result.tally.DoneCount() - result.skipped), profil);
    AfficherBilan(result.tally, report, lsCommuns::kFilmsNonCopies());
}

void cvxFilmListMenu::DeplacerSelection(const QString& profil)
{
    if (!Commun::currentDB)
        return;
    const QList<qint64> ids = Commun::currentDB->selectedID;
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(ids.size() - 1, lsPrincipal::kDeplacementEnCours(), 0,
               lsPrincipal::kDeplacerLesFichesVers() + QLatin1Char(' ') + profil);
    wait->ProposerArret();
    const std::unique_ptr<cvxFilmTransfer> transfer = openTransfer(profil, false);
    if (!transfer) {
        wait->Release();
        return;
    }
    const cvxFilmTransfer::Result result =
        transfer->Move(ids, BoiteParFilm(wait), [wait](qint64 handled) { wait->Display(handled, 10); });
    wait->Release();
    Commun::gNbDVDBase -= result.deletedFromOpenDatabase;

    // Only the rows of the films that left the open database go.
    const QList<qint64> movedIDs = result.tally.Done() + result.finishedMoves;
    const QSet<qint64> moved(movedIDs.cbegin(), movedIDs.cend());
    wait = WWaitUpdate::instance();
    wait->Init(mList->model()->rowCount(), {}, 0);
    // The rows are only looked at one by one now: a yield now and then lets the window paint.
    mList->RetirerFilms(moved, [wait](qint64 done) {
        wait->Display(done, 10);
        if (done % kPasCession == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    wait->Release();
    // A film kept apart may have left too: its row shows what the open database holds.
    MettreAJourFilms(result.tally.MayHaveChanged());
    MemoriseSelection();
    emit filmsMoved();
    const QString report = Commun::LibelleDynamique(lsCommuns::kFilmsDeplaces(),
                                                    QString::number(result.tally.DoneCount() - result.skipped), profil);
    AfficherBilan(result.tally, report, lsCommuns::kFilmsNonDeplaces());
    emit countersChanged(!moved.isEmpty() || !result.tally.MayHaveChanged().isEmpty());
}

void cvxFilmListMenu::AfficherBilan(cvxRunTally bilan, const QString& rapport, const QString& nonFaits)
{
    if (mStatus)
        mStatus->setLeftMessage(rapport);
    bilan.SetTitleOf(Titres().titleOf);
    // Told before the selection moves: the detail pane reads the film selected, which waits
    // again on a file that another program holds.
    cvxRunEnd::Afficher(bilan, rapport, nonFaits, mWindow);
    // The selection again would do again what the run did, and a film kept apart could end up
    // twice in the target: only the films not done stay selected. The status bar, which follows
    // the selection, keeps the report.
    SelectionnerNonFaits(bilan);
    if (mStatus)
        mStatus->setLeftMessage(rapport);
}

void cvxFilmListMenu::SelectionnerNonFaits(const cvxRunTally& bilan)
{
    if (bilan.AllDone())
        return;
    const QList<qint64> notDone = bilan.NotDone();
    mList->SelectionnerFilms(QSet<qint64>(notDone.cbegin(), notDone.cend()));
    MemoriseSelection();
}
