/*
 * Builds the film list's popup menu as a tree of entries, and turns the tag of a chosen entry back
 * into an action and its value. FromRows and ReadFilms fill part of a State and the caller the
 * rest; Build then works from that State without touching the database. The tags link the two
 * halves: the building functions write the text that Dispatch compares, so a tag changed in one
 * place must be changed in the other.
 */
#include "cvxListContextMenu.h"

#include "CommunTextes.h"
#include "cvxDatabase.h"
#include "cvxPictures.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"

namespace cvxListContextMenu {
namespace {

cvxMenuEntry entry(const QString& caption, const QString& tag = {}, const QPixmap& icon = {})
{
    cvxMenuEntry e;
    e.caption = caption;
    e.tag = tag;
    e.icon = icon;
    return e;
}

cvxMenuEntry separator()
{
    return entry(QStringLiteral("-"));
}

cvxMenuEntry submenu(const QString& caption)
{
    cvxMenuEntry e = entry(caption);
    e.submenu = true;
    return e;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

cvxMenuEntry affichage(const State& state)
{
    // Submenu entries carry no tag of their own; only their children do.
    cvxMenuEntry menu = submenu(lsPrincipal::kAffichage());
    for (const QString& name : state.settings) {
        cvxMenuEntry e = entry(name, QStringLiteral("Reglage : ") + name, cvxPictures::M_Colonnes());
        e.checked = same(name, state.defaultSetting);
        menu.children << e;
    }
    menu.children << separator();
    menu.children << entry(lsPrincipal::kModifierLesColonnes() + QStringLiteral("..."),
                           QStringLiteral("Modifier les colonnes"));
    menu.children << separator();
    cvxMenuEntry polices = submenu(lsCommuns::kPolice());
    for (const QString& police : kPolices) {
        cvxMenuEntry e = entry(police, QStringLiteral("Police : ") + police);
        e.checked = same(police, state.listFont);
        polices.children << e;
    }
    cvxMenuEntry tailles = submenu(lsCommuns::kTaille());
    for (int size = kPremiereTaille; size <= kDerniereTaille; ++size) {
        cvxMenuEntry e = entry(QString::number(size), QStringLiteral("Taille : ") + QString::number(size));
        // The stored size is a double, so 10.5 checks no entry, nor does a size outside the range
        // offered.
        e.checked = state.listFontSize == size;
        tailles.children << e;
    }
    menu.children << polices << tailles;
    return menu;
}

void actions(const State& state, cvxMenuEntry& root)
{
    const qsizetype n = state.selected;
    root.children << separator();
    cvxMenuEntry edition = entry(lsPrincipal::kEditionMultiple(), QStringLiteral("EditionMultiple"));
    edition.enabled = n >= 2;
    root.children << edition << separator();

    QString heading;
    if (n == 0)
        heading = lsPrincipal::kPasDeSelection();
    else if (n == 1)
        heading = lsPrincipal::kPourLeFilmSelectionne();
    else
        heading = Commun::LibelleDynamique(lsPrincipal::kPourLesFilmsSelectionnes(), QString::number(n));
    // The heading is a disabled entry without a tag: it informs and can't be chosen.
    cvxMenuEntry title = entry(heading);
    title.enabled = false;
    root.children << title;
    // With nothing selected the menu ends at the heading; Build leaves out the lend, copy and move
    // submenus as well.
    if (n == 0)
        return;

    root.children << entry(lsMenus::kMenuSortir(), QStringLiteral("Sortir"), cvxPictures::M_Supprimer())
                  << entry(lsMenus::kMenuImpression(), QStringLiteral("Imprimer"), cvxPictures::M_Imprimer())
                  << entry(lsMenus::kMenuExporter(), QStringLiteral("Exporter"),
                           state.dark ? cvxPictures::M_Exporter_DM() : cvxPictures::M_Exporter())
                  << entry(lsMenus::kMenuInternet(), QStringLiteral("Recherche internet"), cvxPictures::M_Internet())
                  << entry(lsMenus::kMenuJaquette(), QStringLiteral("Jaquette"), cvxPictures::M_Jaquette());
    // The mark is offered only when the whole selection agrees. Of 3 films, notSeen 0 offers "VU
    // :NON" and 3 offers "VU :OUI"; with 1 or 2 neither entry appears.
    if (state.notSeen == 0)
        root.children << entry(lsPrincipal::kMarquerCommeNonVisionne(), QStringLiteral("VU :NON"));
    else if (state.notSeen == n)
        root.children << entry(lsPrincipal::kMarquerCommeVisionne(), QStringLiteral("VU :OUI"));

    cvxMenuEntry noter = submenu(lsCommuns::kNoterCesFilms());
    // Ratings run from 0 to 10, so a currentRating of -1 checks none of them, while 0 is a real
    // rating and gets its mark.
    for (int k = 0; k <= 10; ++k) {
        cvxMenuEntry e = entry(QString::number(k), QStringLiteral("Noter : ") + QString::number(k));
        e.checked = k == state.currentRating;
        noter.children << e;
    }
    root.children << noter;
}

void pretEtTransfert(const State& state, cvxMenuEntry& root)
{
    cvxMenuEntry preter = submenu(lsPrincipal::kPreterCeJourA());
    // One lent film is enough to disable the submenu, which then stays without children. This test
    // comes first because the borrowers are not read in that case, and their empty list would
    // otherwise pass for a database without any.
    if (state.anyLent) {
        preter.enabled = false;
    } else if (state.borrowers.isEmpty()) {
        cvxMenuEntry none = entry(lsPrincipal::kPasDEmprunteurDansLaBase(), QStringLiteral("emprunt"));
        // It has the same tag as a borrower's entry, so if it could be chosen Dispatch would
        // return its caption as a name.
        none.enabled = false;
        preter.children << none;
    } else {
        // All borrowers share one tag; the name travels in the caption.
        for (const QString& name : state.borrowers)
            preter.children << entry(name, QStringLiteral("emprunt"));
    }

    cvxMenuEntry copier = submenu(lsPrincipal::kCopierLesFilmsVers());
    cvxMenuEntry deplacer = submenu(lsPrincipal::kDeplacerLesFichesVers());
    for (const QString& profile : state.profiles) {
        cvxMenuEntry copy = entry(profile, QStringLiteral("Copier : ") + profile);
        cvxMenuEntry move = entry(profile, QStringLiteral("Deplacer : ") + profile);
        // A move is refused to a profile on the same database, whereas the copy entry stays
        // enabled.
        move.enabled = !containsName(state.sameDatabaseProfiles, profile);
        copy.checked = move.checked = same(profile, state.openProfile);
        copier.children << copy;
        deplacer.children << move;
    }
    root.children << preter << copier << deplacer;
}

// Tests for a prefix, ignoring letter case, and cuts out what follows it. On a mismatch value is
// left alone, so the caller can try one prefix after another with the same variable.
bool startsWith(const QString& tag, const char* prefix, QString& value)
{
    const QLatin1String p(prefix);
    if (!tag.startsWith(p, Qt::CaseInsensitive))
        return false;
    // The 1 skips the blank after the colon: "Copier : Films" has a prefix of 8 characters, so the
    // value starts at index 9 and is "Films". A colon inside the value is kept.
    value = tag.mid(p.size() + 1);
    return true;
}

} // namespace

cvxMenuEntry Build(const State& state)
{
    // The root is never shown as an entry itself; it only holds the top level.
    cvxMenuEntry root;
    root.submenu = true;
    root.children << affichage(state);
    actions(state, root);
    if (state.selected > 0)
        pretEtTransfert(state, root);
    return root;
}

Choice Dispatch(const QString& tag, const QString& caption)
{
    static const struct
    {
        const char* prefix;
        Action action;
    } prefixed[] = {
        {"Police :", Action::Police}, {"Taille :", Action::Taille},   {"Deplacer :", Action::Deplacer},
        {"Copier :", Action::Copier}, {"Reglage :", Action::Reglage},
    };
    static const struct
    {
        const char* word;
        Action action;
    } whole[] = {
        {"Modifier les colonnes", Action::ModifierColonnes},
        {"Sortir", Action::Sortir},
        {"Jaquette", Action::Jaquette},
        {"Exporter", Action::Exporter},
        {"Recherche internet", Action::RechercheInternet},
        {"Imprimer", Action::Imprimer},
        {"EditionMultiple", Action::EditionMultiple},
    };
    // The tags with a value are tried by prefix, those without by their whole text, so a longer
    // tag that merely begins with one of the whole words doesn't match it.
    QString value;
    for (const auto& p : prefixed)
        if (startsWith(tag, p.prefix, value))
            return {p.action, value};
    for (const auto& w : whole)
        if (same(tag, QLatin1String(w.word)))
            return {w.action, {}};
    // The entries are tagged "emprunt" in lower case; the match relies on letter case being
    // ignored.
    if (same(tag, QLatin1String("Emprunt")))
        return {Action::Emprunt, caption};
    // These tags have no blank after the colon, so the value startsWith cuts out of "VU :NON"
    // would be "ON". The text after the colon is taken instead, giving "NON".
    if (startsWith(tag, "VU :", value))
        return {Action::Vu, tag.section(QLatin1Char(':'), 1, 1)};
    if (startsWith(tag, "Noter :", value))
        return {Action::Noter, value};
    // Separators, headings and submenus have an empty tag and end up here, as Action::None.
    return {};
}

// Adds to what the state already holds and resets nothing, so it must be given a fresh State for
// each click. The selected count isn't set from the dots; it must equal their number for the seen
// and not seen entries to come out right.
void FromRows(const QList<cvxFilmListRow::State>& dots, State& state)
{
    using Dot = cvxFilmListRow::State;
    for (const Dot dot : dots) {
        if (dot == Dot::NotLentNotSeen || dot == Dot::LentNotSeen)
            ++state.notSeen;
        state.anyLent = state.anyLent || dot == Dot::LentSeen || dot == Dot::LentNotSeen;
    }
}

std::optional<cvxError> ReadFilms(cvxDatabase& db, const QList<qint64>& ids, const QString& borrowerTable, State& state)
{
    // A read of the user's command: it waits once, and its end is told once.
    const auto failed = [&db] {
        // Even an empty error is returned as a value, so the caller must test whether the optional
        // holds one, not whether the error has text.
        return db.HeldAsBefore() ? cvxError{} : db.SQLError();
    };
    // With several films, or none, currentRating is left as it was.
    if (ids.size() == 1) {
        const cvxDBRecord& rec = db.ReadID(ids.first(), false);
        if (db.errorCode() == 0)
            state.currentRating = int(rec.Note);
        else if (db.errorCode() != cvxDatabase::kCodeFilmNotFound)
            return failed();
    }
    // A lent film leaves the lend submenu shut: its names are not needed.
    if (!ids.isEmpty() && !state.anyLent) {
        const std::optional<QStringList> names = db.DistinctValues(QStringLiteral("Emprunteur"), borrowerTable);
        // No list means the read failed; an empty list is a good result, which the menu shows as a
        // disabled entry.
        if (!names)
            return failed();
        state.borrowers = *names;
    }
    return std::nullopt;
}

} // namespace cvxListContextMenu
