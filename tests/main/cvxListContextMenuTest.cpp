/*
 * Checks the film list's context menu as a tree of entries made from a plain State, with no menu
 * opened. Build turns a State into a root entry, and outline and topLevel flatten that tree into
 * strings that are compared with literal ones. Dispatch is tested in the other direction, from an
 * entry's tag and caption to an action and its value. The last two tests fill a State through
 * FromRows and ReadFilms, the second one from a real film database whose answers are checked
 * against the sqlite3 shell.
 */
#include "cvxListContextMenu.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxPictures.h"
#include "cvxStartPreferences.h"
#include "cvxTexts.h"

#include <gtest/gtest.h>

using namespace cvxListContextMenu;

namespace {

// An entry as "caption|tag" with "!" before a disabled one, "*" before a checked one, and its
// children in brackets.
QString outline(const cvxMenuEntry& e)
{
    // The marks come in a fixed order, disabled before checked, so the open profile that cannot be
    // moved to reads "!*Films|Deplacer : Films".
    QString text =
        (e.enabled ? QString() : QStringLiteral("!")) + (e.checked ? QStringLiteral("*") : QString()) + e.caption;
    // Headings, separators and the submenus seen here have no tag and so show no bar, as in "-" or
    // "!(no selection)".
    if (!e.tag.isEmpty())
        text += QLatin1Char('|') + e.tag;
    // The submenu flag decides, not the number of children: a submenu without entries still gets
    // its brackets, as in "!Lend today to[]".
    if (e.submenu) {
        QStringList children;
        for (const cvxMenuEntry& child : e.children)
            children << outline(child);
        text += QLatin1Char('[') + children.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return text;
}

// Outlines the root's children in menu order. Unless withChildren is set, a submenu shrinks to its
// caption and "[...]", which keeps the top-level expectations free of submenu contents; a check
// mark on such a submenu would not show.
QStringList topLevel(const cvxMenuEntry& root, bool withChildren = false)
{
    QStringList entries;
    for (const cvxMenuEntry& e : root.children) {
        if (withChildren || !e.submenu)
            entries << outline(e);
        else
            entries << (e.enabled ? QString() : QStringLiteral("!")) + e.caption + QStringLiteral("[...]");
    }
    return entries;
}

// Looks only at the root's direct children and takes the first whose caption is exactly equal, or
// null when there is none. The pointer points into root, so the caller has to keep the tree in a
// variable for as long as it uses the entry.
const cvxMenuEntry* find(const cvxMenuEntry& root, const QString& caption)
{
    for (const cvxMenuEntry& e : root.children)
        if (e.caption == caption)
            return &e;
    return nullptr;
}

class ListContextMenu : public ::testing::Test
{
protected:
    // The captions follow the interface language, and both the expected strings and the captions
    // given to find are English, so the language is set before each test that builds a menu.
    void SetUp() override { cvxTexts::setInterfaceLanguage(QStringLiteral("en")); }
};

// The whole rating submenu with nothing checked: eleven entries, 0 to 10, whose caption is the
// bare number.
const QString kRating = QStringLiteral(
    "Rate movie(s)[0|Noter : 0, 1|Noter : 1, 2|Noter : 2, 3|Noter : 3, 4|Noter : 4, 5|Noter : 5, 6|Noter : 6, "
    "7|Noter : 7, 8|Noter : 8, 9|Noter : 9, 10|Noter : 10]");

} // namespace

// "Multiple edit" is disabled for zero and one film and enabled for three, while the entries that
// act on films appear as soon as one is selected. Only selected is set here, so the seen entry is
// the one that State's initial notSeen value gives.
TEST_F(ListContextMenu, TopLevelFollowsTheNumberOfSelectedFilms)
{
    const struct
    {
        qsizetype selected;
        QStringList expected;
    } cases[] = {
        {0, {"Display[...]", "-", "!Multiple edit|EditionMultiple", "-", "!(no selection)"}},
        {1,
         {"Display[...]", "-", "!Multiple edit|EditionMultiple", "-", "!With the selected movie:", "Remove|Sortir",
          "Print|Imprimer", "Export|Exporter", "Internet|Recherche internet", "Cover|Jaquette",
          "Mark as not seen|VU :NON", "Rate movie(s)[...]", "Lend today to[...]", "Copy movie(s) to[...]",
          "Move movie(s) to[...]"}},
        {3,
         {"Display[...]", "-", "Multiple edit|EditionMultiple", "-", "!With the 3 movie(s) selected:", "Remove|Sortir",
          "Print|Imprimer", "Export|Exporter", "Internet|Recherche internet", "Cover|Jaquette",
          "Mark as not seen|VU :NON", "Rate movie(s)[...]", "Lend today to[...]", "Copy movie(s) to[...]",
          "Move movie(s) to[...]"}},
    };
    for (const auto& c : cases) {
        State state;
        state.selected = c.selected;
        EXPECT_EQ(topLevel(Build(state)), c.expected) << c.selected;
    }
}

// The entry offers the change that applies to the whole selection: 3 of 3 not seen gives "Mark as
// seen", 0 of 3 gives "Mark as not seen", and a mixed 1 of 3 gives neither.
TEST_F(ListContextMenu, SeenEntryFollowsTheSelectedFilmsDots)
{
    const struct
    {
        qsizetype selected;
        qsizetype notSeen;
        const char* entry; // null: neither
    } cases[] = {
        {3, 3, "Mark as seen|VU :OUI"},
        {3, 0, "Mark as not seen|VU :NON"},
        {3, 1, nullptr},
        {1, 1, "Mark as seen|VU :OUI"},
    };
    for (const auto& c : cases) {
        State state;
        state.selected = c.selected;
        state.notSeen = c.notSeen;
        const QStringList entries = topLevel(Build(state));
        const bool seen = entries.contains(QStringLiteral("Mark as seen|VU :OUI"));
        const bool notSeen = entries.contains(QStringLiteral("Mark as not seen|VU :NON"));
        // Index 10 also pins the entry's place: Display, separator, Multiple edit, separator and
        // heading take 0 to 4, Remove to Cover take 5 to 9, and the seen entry follows.
        if (!c.entry)
            EXPECT_FALSE(seen || notSeen) << c.notSeen;
        else
            EXPECT_EQ(entries.at(10), QLatin1String(c.entry)) << c.notSeen;
    }
}

// A rating of 0 is a real rating and checks its entry, whereas -1 stands for no single rating and
// checks nothing.
TEST_F(ListContextMenu, RatingOfTheOneSelectedFilmIsChecked)
{
    const struct
    {
        int rating;
        const char* checked; // null: none
    } cases[] = {{0, "*0|Noter : 0"}, {10, "*10|Noter : 10"}, {-1, nullptr}};
    for (const auto& c : cases) {
        State state;
        state.selected = 1;
        state.currentRating = c.rating;
        const cvxMenuEntry root = Build(state);
        const cvxMenuEntry* rate = find(root, QStringLiteral("Rate movie(s)"));
        // A fatal check, because the loop below dereferences the pointer.
        ASSERT_TRUE(rate);
        QStringList checked;
        for (const cvxMenuEntry& e : rate->children)
            if (e.checked)
                checked << outline(e);
        EXPECT_EQ(checked, c.checked ? QStringList{QLatin1String(c.checked)} : QStringList()) << c.rating;
    }
    State state;
    state.selected = 1;
    state.currentRating = 4;
    QString expected = kRating;
    // replace changes every match, but "4|Noter : 4" occurs once in kRating, so exactly one entry
    // gains the star.
    expected.replace(QStringLiteral("4|Noter : 4"), QStringLiteral("*4|Noter : 4"));
    const cvxMenuEntry root = Build(state);
    EXPECT_EQ(outline(*find(root, QStringLiteral("Rate movie(s)"))), expected);
}

// One lent film in the selection disables the whole submenu and leaves it empty, even with a
// borrower known. Without borrowers a disabled placeholder takes their place. Names keep their
// spaces and "&" unchanged, because all borrowers share the tag "emprunt" and the caption alone
// tells Dispatch which one was chosen.
TEST_F(ListContextMenu, LendSubmenu)
{
    const struct
    {
        const char* what;
        bool anyLent;
        QStringList borrowers;
        QString expected;
    } cases[] = {
        {"a selected film is lent", true, {"Ann"}, "!Lend today to[]"},
        {"no borrower", false, {}, "Lend today to[!(No borrowers in database)|emprunt]"},
        {"borrowers as read", false, {" Ann ", "Bob & Co"}, "Lend today to[ Ann |emprunt, Bob & Co|emprunt]"},
    };
    for (const auto& c : cases) {
        State state;
        state.selected = 2;
        state.anyLent = c.anyLent;
        state.borrowers = c.borrowers;
        const cvxMenuEntry root = Build(state);
        const cvxMenuEntry* lend = find(root, QStringLiteral("Lend today to"));
        ASSERT_TRUE(lend);
        EXPECT_EQ(outline(*lend), c.expected) << c.what;
    }
}

// Profile names are matched without regard to case: "FILMS" checks "Films", and "films" disables
// it for moving. "Copie" shares the database without being the open profile, so it is disabled for
// moving but not checked. Copying stays enabled for all three.
TEST_F(ListContextMenu, TransferSubmenusCheckTheOpenProfileAndRefuseMovesIntoItsDatabase)
{
    State state;
    state.selected = 1;
    state.profiles = {"Films", "Copie", "Serveur : B"};
    state.openProfile = QStringLiteral("FILMS");
    state.sameDatabaseProfiles = {"films", "Copie"};
    const cvxMenuEntry root = Build(state);
    EXPECT_EQ(outline(*find(root, QStringLiteral("Copy movie(s) to"))),
              QStringLiteral("Copy movie(s) to[*Films|Copier : Films, Copie|Copier : Copie, "
                             "Serveur : B|Copier : Serveur : B]"));
    EXPECT_EQ(outline(*find(root, QStringLiteral("Move movie(s) to"))),
              QStringLiteral("Move movie(s) to[!*Films|Deplacer : Films, !Copie|Deplacer : Copie, "
                             "Serveur : B|Deplacer : Serveur : B]"));
}

// The setting and the font are matched without regard to case, so "default" checks "Default" and
// "arial" checks "Arial". A value that is not on offer checks nothing and adds no entry: 12.5 is
// rounded neither to 12 nor to 13. Without settings the submenu starts with the separator.
TEST_F(ListContextMenu, DisplaySubmenuChecksDefaultSettingFontAndSize)
{
    const struct
    {
        const char* what;
        QStringList settings;
        QString font;
        double size;
        QString expected;
    } cases[] = {
        {"two settings, lower-case font",
         {"Default", "Large"},
         "arial",
         13,
         "Display[*Default|Reglage : Default, Large|Reglage : Large, -, Modify columns...|Modifier les colonnes, -, "
         "Font[*Arial|Police : Arial, Geneva|Police : Geneva, Helvetica|Police : Helvetica, Verdana|Police : Verdana, "
         "System|Police : System], Size[9|Taille : 9, 10|Taille : 10, 11|Taille : 11, 12|Taille : 12, "
         "*13|Taille : 13, 14|Taille : 14]]"},
        {"no setting, font and size not offered",
         {},
         "Courier",
         12.5,
         "Display[-, Modify columns...|Modifier les colonnes, -, Font[Arial|Police : Arial, Geneva|Police : Geneva, "
         "Helvetica|Police : Helvetica, Verdana|Police : Verdana, System|Police : System], Size[9|Taille : 9, "
         "10|Taille : 10, 11|Taille : 11, 12|Taille : 12, 13|Taille : 13, 14|Taille : 14]]"},
    };
    for (const auto& c : cases) {
        State state;
        state.settings = c.settings;
        state.defaultSetting = QStringLiteral("default");
        state.listFont = c.font;
        state.listFontSize = c.size;
        const cvxMenuEntry root = Build(state);
        EXPECT_EQ(outline(root.children.first()), c.expected) << c.what;
    }
}

// Equal cache keys mean that both pixmaps share the same data, which is stricter than looking
// alike. Of the pictures compared here only Export changes with the dark flag.
TEST_F(ListContextMenu, IconsAreTheMenuPictures)
{
    for (const bool dark : {false, true}) {
        State state;
        // Remove, Print and the other entries looked up below exist only when a film is selected.
        state.selected = 1;
        state.dark = dark;
        state.settings = {"Default"};
        const cvxMenuEntry root = Build(state);
        const struct
        {
            const char* caption;
            QPixmap picture;
        } icons[] = {
            {"Remove", cvxPictures::M_Supprimer()},
            {"Print", cvxPictures::M_Imprimer()},
            {"Export", dark ? cvxPictures::M_Exporter_DM() : cvxPictures::M_Exporter()},
            {"Internet", cvxPictures::M_Internet()},
            {"Cover", cvxPictures::M_Jaquette()},
        };
        for (const auto& icon : icons) {
            const cvxMenuEntry* e = find(root, QLatin1String(icon.caption));
            ASSERT_TRUE(e) << icon.caption;
            EXPECT_EQ(e->icon.cacheKey(), icon.picture.cacheKey()) << icon.caption << dark;
        }
        // The first child of the first entry is the "Default" setting given above; with no setting
        // it would be a separator.
        EXPECT_EQ(root.children.first().children.first().icon.cacheKey(), cvxPictures::M_Colonnes().cacheKey());
        EXPECT_TRUE(find(root, QStringLiteral("Multiple edit"))->icon.isNull());
    }
    // If both Export pictures were the same pixmap, the comparison in the loop could not tell
    // whether the dark flag is followed.
    EXPECT_NE(cvxPictures::M_Exporter().cacheKey(), cvxPictures::M_Exporter_DM().cacheKey());
}

// Prefixes are matched without regard to case ("COPIER : films"), but a tag without a value must
// match whole, so "Sortir2" gives None. The value of "emprunt" can only come from the caption, and
// that of "VU :OUI" only from the tag, as its caption is "Mark as seen". A value may itself
// contain " : ", as "Serveur : B" does.
TEST_F(ListContextMenu, DispatchReadsTheTagInItsOrder)
{
    const struct
    {
        const char* tag;
        const char* caption;
        Action action;
        const char* value;
    } cases[] = {
        {"Police : Verdana", "Verdana", Action::Police, "Verdana"},
        {"Taille : 13", "13", Action::Taille, "13"},
        {"Deplacer : Serveur : B", "Serveur : B", Action::Deplacer, "Serveur : B"},
        {"Copier : Films", "Films", Action::Copier, "Films"},
        {"COPIER : films", "films", Action::Copier, "films"},
        {"Reglage : Large", "Large", Action::Reglage, "Large"},
        {"Modifier les colonnes", "Modify columns...", Action::ModifierColonnes, ""},
        {"Sortir", "Remove", Action::Sortir, ""},
        {"Jaquette", "Cover", Action::Jaquette, ""},
        {"Exporter", "Export", Action::Exporter, ""},
        {"Recherche internet", "Internet", Action::RechercheInternet, ""},
        {"Imprimer", "Print", Action::Imprimer, ""},
        {"EditionMultiple", "Multiple edit", Action::EditionMultiple, ""},
        {"emprunt", " Ann ", Action::Emprunt, " Ann "},
        {"VU :OUI", "Mark as seen", Action::Vu, "OUI"},
        {"VU :NON", "Mark as not seen", Action::Vu, "NON"},
        {"Noter : 0", "0", Action::Noter, "0"},
        {"Noter : 10", "10", Action::Noter, "10"},
        {"", "Rate movie(s)", Action::None, ""},
        {"Sortir2", "x", Action::None, ""},
        // The tests' order decides: a profile named like a tag is still a profile.
        {"Copier : Police : x", "Police : x", Action::Copier, "Police : x"},
    };
    for (const auto& c : cases) {
        const Choice choice = Dispatch(QLatin1String(c.tag), QString::fromUtf8(c.caption));
        // Compared as integers, so that a failure prints plain numbers.
        EXPECT_EQ(int(choice.action), int(c.action)) << c.tag;
        EXPECT_EQ(choice.value, QString::fromUtf8(c.value)) << c.tag;
    }
}

// notSeen counts rows, while one lent row is enough to set anyLent: in the last case the first and
// fourth dots are not seen, giving 2, and the second and fourth are lent.
TEST(ListContextMenuFilms, TheSelectedRowsDotsDecideSeenAndLent)
{
    using Dot = cvxFilmListRow::State;
    const struct
    {
        QList<Dot> dots;
        qsizetype notSeen;
        bool lent;
    } cases[] = {
        {{Dot::NotLentNotSeen}, 1, false},
        {{Dot::LentNotSeen}, 1, true},
        {{Dot::LentSeen}, 0, true},
        // Taken out: seen and not lent, whatever its flags.
        {{Dot::Out}, 0, false},
        {{Dot::None}, 0, false},
        {{Dot::NotLentNotSeen, Dot::LentSeen, Dot::Out, Dot::LentNotSeen}, 2, true},
    };
    for (const auto& c : cases) {
        cvxListContextMenu::State state;
        cvxListContextMenu::FromRows(c.dots, state);
        EXPECT_EQ(state.notSeen, c.notSeen) << c.dots.size();
        EXPECT_EQ(state.anyLent, c.lent) << c.dots.size();
    }
}

// For film 1 both sides give "7|Max,Zoe", and for films 1 and 4 "-1|Max,Zoe", since two films have
// no single rating. The borrowers do not depend on the selection: film 1 has none, yet both names
// are listed.
TEST(ListContextMenuFilms, TheRatingOfOneFilmAndTheBorrowersComeFromTheDatabase)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString path = cvxDatabaseTest::newFilmDatabase();
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, path), cvxDatabase::DBOk);
    cvxTest::sqliteShell(
        path, QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Note) VALUES "
                             "(1, 'A', 'NON', 'NON', 7), (2, 'B', 'OUI', 'OUI', 3), (4, 'D', 'OUI', 'NON', 5);"
                             "INSERT INTO emprunteurs (IDFilm, Emprunteur) VALUES (2, 'Zoe'), (2, 'Max');"));
    // What the sqlite3 shell says of a selection: the rating of one film, the borrowers.
    const auto cli = [&](const QString& ids) {
        // The shell separates columns with "|" by default, which is why the state is formatted as
        // "%1|%2" below; trimming drops the newline after the row.
        return cvxTest::sqliteShell(path, QStringLiteral("SELECT CASE count(*) WHEN 1 THEN max(Note) ELSE -1 END, "
                                                         "(SELECT group_concat(Emprunteur) FROM (SELECT DISTINCT "
                                                         "Emprunteur FROM emprunteurs ORDER BY 1)) "
                                                         "FROM films WHERE ID IN (%1);")
                                              .arg(ids))
            .trimmed()
            .toStdString();
    };
    for (const QList<qint64>& ids : {QList<qint64>{1}, {2}, {4}, {1, 4}}) {
        QStringList text;
        for (const qint64 id : ids)
            text << QString::number(id);
        SCOPED_TRACE(text.join(u',').toStdString());
        cvxListContextMenu::State state;
        // A false result goes with a filled state, as the comparison that follows shows.
        EXPECT_FALSE(cvxListContextMenu::ReadFilms(db, ids, QStringLiteral("emprunteurs"), state));
        EXPECT_EQ(QStringLiteral("%1|%2").arg(state.currentRating).arg(state.borrowers.join(u',')).toStdString(),
                  cli(text.join(u',')));
    }
}
