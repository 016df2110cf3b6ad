/*
 * Checks which additions, updates and removals come out when a catalogue file is compared with the
 * scripts installed under Actifs and Inactifs. Each test writes small script files and a catalogue
 * to a temporary folder, calls Compare on the two paths and looks at the proposals in the order
 * they are returned. The helpers build the XML and flatten a proposal into the texts of its row,
 * so a whole result is compared at once. Order matters throughout: additions come first, then
 * updates, then removals.
 */
#include "cvxScriptCatalogue.h"
#include "cvxTestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QByteArray scriptFile(const char* version)
{
    return QByteArray("<?xml version=\"1.0\"?><script><informations_script><version_script>") + version +
           "</version_script></informations_script></script>";
}

// Builds the XML by plain joining with no escaping, so names and versions given here must not hold
// characters such as & or <.
QByteArray catalogue(std::initializer_list<std::pair<const char*, const char*>> scripts)
{
    QByteArray xml = "<?xml version=\"1.0\"?><scripts>";
    for (const auto& [name, version] : scripts) {
        xml += QByteArray("<script><nom>") + name + "</nom>";
        // A null version leaves the element out, while "" writes an empty one; the tests need both
        // forms.
        if (version)
            xml += QByteArray("<version>") + version + "</version>";
        xml += "</script>";
    }
    return xml + "</scripts>";
}

struct Row
{
    QString action;
    QString name;
    QString installed;
    QString offered;
    bool ticked;
    // The defaulted comparison takes in every member, so a field added to Row is compared without
    // further change, but PrintTo has to be extended by hand.
    bool operator==(const Row&) const = default;
};

// Keeps the order of the proposals, which makes the comparisons below check order as well as
// content.
std::vector<Row> rows(const QList<cvxScriptProposal>& proposals)
{
    std::vector<Row> out;
    for (const cvxScriptProposal& p : proposals)
        out.push_back({p.actionText(), p.name, p.installedColumn(), p.offeredColumn(), p.ticked});
    return out;
}

// GoogleTest finds this overload through the argument's type, so it must stay in the namespace of
// Row; without it a failed comparison would not print readable rows.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.action.toStdString() << '|' << r.name.toStdString() << '|' << r.installed.toStdString() << '|'
        << r.offered.toStdString() << '|' << r.ticked;
}

} // namespace

TEST(ScriptCatalogue, ProposesAdditionsUpdatesAndUntickedRemovals)
{
    const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
    const QString actifs = scripts + QStringLiteral("/Actifs/");
    const QString inactifs = scripts + QStringLiteral("/Inactifs/");
    cvxTest::writeFile(actifs + QStringLiteral("Cine.XML"), scriptFile("1.2.10"));
    cvxTest::writeFile(actifs + QStringLiteral("Docu.xml"), scriptFile("1.0.0"));
    cvxTest::writeFile(actifs + QStringLiteral("Newest.XML"), scriptFile("1.3.0"));
    cvxTest::writeFile(actifs + QStringLiteral("Mine.XML"), scriptFile("1.0.0"));
    // Well-formed XML without a version: although the catalogue offers 1.0.0, no row is expected.
    // A file that is not XML at all is treated differently and does get an update, as the version
    // table further down shows.
    cvxTest::writeFile(actifs + QStringLiteral("NoVersion.XML"), "<script/>");
    // Three entries that must not count as installed scripts: a file with nothing before its
    // extension, a file with another extension and a folder named like a script. Taken as scripts,
    // they would show up as removals.
    cvxTest::writeFile(actifs + QStringLiteral(".XML"), scriptFile("1.0.0"));
    cvxTest::writeFile(actifs + QStringLiteral("notes.txt"), "x");
    QDir().mkpath(actifs + QStringLiteral("Folder.XML"));
    cvxTest::writeFile(inactifs + QStringLiteral("Broken.XML"), "not xml");
    // A second copy of Cine. The catalogue's entry pairs with the one in Actifs, so this one is
    // left over and is proposed for removal with its own version, 0.5.0.
    cvxTest::writeFile(inactifs + QStringLiteral("Cine.XML"), scriptFile("0.5.0"));
    const QString file = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    // The entry "cine" meets the file Cine.XML, so names match whatever their case, and the row
    // shows the installed spelling. Docu is equal and Newest is older than the installed 1.3.0, so
    // neither gives a row. The escaping name and the empty one are dropped.
    cvxTest::writeFile(file, catalogue({{"Alpha", "1.0.0"},
                                        {"Beta", nullptr},
                                        {"cine", "1.3.0"},
                                        {"Docu", "1.0.0"},
                                        {"Newest", "1.2.10"},
                                        {"NoVersion", "1.0.0"},
                                        {"../Escape", "1.0.0"},
                                        {"", "1.0.0"}}));

    // Additions run against the catalogue's order, Beta before Alpha. Removals list Actifs before
    // Inactifs and are the only rows that start unticked, so nothing is deleted unless the user
    // asks for it. A version that is not known shows as "-".
    const std::vector<Row> expected = {
        {QStringLiteral("Add"), QStringLiteral("Beta"), QStringLiteral("-"), QStringLiteral("-"), true},
        {QStringLiteral("Add"), QStringLiteral("Alpha"), QStringLiteral("-"), QStringLiteral("1.0.0"), true},
        {QStringLiteral("Update"), QStringLiteral("Cine"), QStringLiteral("1.2.10"), QStringLiteral("1.3.0"), true},
        {QStringLiteral("Remove"), QStringLiteral("Mine"), QStringLiteral("1.0.0"), QStringLiteral("-"), false},
        {QStringLiteral("Remove"), QStringLiteral("Broken"), QStringLiteral("-"), QStringLiteral("-"), false},
        {QStringLiteral("Remove"), QStringLiteral("Cine"), QStringLiteral("0.5.0"), QStringLiteral("-"), false},
    };
    EXPECT_EQ(rows(cvxScriptCatalogue::Compare(file, scripts)), expected);
}

// An unreadable catalogue must not pass for an empty one: an empty one proposes to remove every
// installed script, as the "<scripts/>" case below shows, while here Mine has to stay without a
// row.
TEST(ScriptCatalogue, ProposesNothingWithoutAReadableCatalogue)
{
    const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
    cvxTest::writeFile(scripts + QStringLiteral("/Actifs/Mine.XML"), scriptFile("1.0.0"));
    const QString broken = cvxTest::tempPath(QStringLiteral("broken.xml"));
    // The text breaks off after a complete name, so entries read before the error must not be used
    // either.
    cvxTest::writeFile(broken, "<scripts><script><nom>Mine</nom>");
    for (const QString& file : {QString(), cvxTest::tempPath(QStringLiteral("missing.xml")), broken})
        EXPECT_TRUE(cvxScriptCatalogue::Compare(file, scripts).isEmpty()) << file.toStdString();
}

TEST(ScriptCatalogue, TheManagersExampleAddsUpdatesAndRemoves)
{
    const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
    cvxTest::writeFile(scripts + QStringLiteral("/Actifs/A.XML"), scriptFile("1.0.0"));
    cvxTest::writeFile(scripts + QStringLiteral("/Inactifs/C.XML"), scriptFile("2.0.0"));
    const QString file = cvxTest::tempPath(QStringLiteral("cinovaxel_scripts.xml"));
    cvxTest::writeFile(file, catalogue({{"A", "1.0.1"}, {"B", "1.0.0"}}));

    // B exists only in the catalogue, A is on both sides with 1.0.0 below 1.0.1, and C exists only
    // on disk. C lies in Inactifs, so inactive scripts are compared too.
    const std::vector<Row> expected = {
        {QStringLiteral("Add"), QStringLiteral("B"), QStringLiteral("-"), QStringLiteral("1.0.0"), true},
        {QStringLiteral("Update"), QStringLiteral("A"), QStringLiteral("1.0.0"), QStringLiteral("1.0.1"), true},
        {QStringLiteral("Remove"), QStringLiteral("C"), QStringLiteral("2.0.0"), QStringLiteral("-"), false},
    };
    EXPECT_EQ(rows(cvxScriptCatalogue::Compare(file, scripts)), expected);
}

// Versions compare field by field: 1.2.10 is below 1.3.0.
TEST(ScriptCatalogue, AnInstalledScriptIsOfferedOnlyAHigherVersion)
{
    // Compared as text, "3.10.0" would come before "3.9.9" and "10.0.0" before "2.0.0"; both must
    // count as higher. "1.0" and "1.0.0" are equal. An installed file that is not XML is below any
    // offered version, and an offer with an absent or empty version never updates.
    const struct
    {
        const char* installed; // nullptr: a file that is not XML
        const char* offered;   // nullptr: no version element
        bool update;
    } cases[] = {
        {"1.0.0", "1.0.1", true},   {"1.0.1", "1.0.1", false}, {"1.1.0", "1.0.9", false},     {"1.2.10", "1.3.0", true},
        {"1.3.0", "1.2.10", false}, {nullptr, "1.0.0", true},  {"1.0.0", nullptr, false},     {"1.0.0", "", false},
        {"3.9.9", "3.10.0", true},  {"1.0", "1.0.0", false},   {"1.0.0.9", "1.0.0.1", false}, {"2.0.0", "10.0.0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.installed ? c.installed : "(not XML)") << " -> "
                                        << (c.offered ? c.offered : "(none)"));
        const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
        // Every round uses the same folder name, so it is emptied first and no file of the round
        // before takes part.
        QDir(scripts).removeRecursively();
        cvxTest::writeFile(scripts + QStringLiteral("/Actifs/S.XML"),
                           c.installed ? scriptFile(c.installed) : QByteArray("not xml"));
        const QString file = cvxTest::tempPath(QStringLiteral("cinovaxel_scripts.xml"));
        cvxTest::writeFile(file, catalogue({{"S", c.offered}}));

        const QList<cvxScriptProposal> got = cvxScriptCatalogue::Compare(file, scripts);
        // An empty result also shows that the script is not proposed for removal: its name is in
        // the catalogue, even when no version is offered.
        if (!c.update) {
            EXPECT_TRUE(got.isEmpty()) << "up to date: no row";
            continue;
        }
        // Guards the got[0] accesses below; on failure it ends the whole test, so the remaining
        // cases do not run.
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].actionText(), QStringLiteral("Update"));
        EXPECT_EQ(got[0].installedColumn(), c.installed ? QString::fromLatin1(c.installed) : QStringLiteral("-"));
        EXPECT_EQ(got[0].offeredColumn(), QString::fromLatin1(c.offered));
        EXPECT_TRUE(got[0].ticked);
    }
}

TEST(ScriptCatalogue, CatalogueShapesAndOrder)
{
    const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
    cvxTest::writeFile(scripts + QStringLiteral("/Actifs/Kept.XML"), scriptFile("1.0.0"));
    // The single installed script, Kept 1.0.0, serves all the cases. It appears in each catalogue
    // except the last, where its absence must turn into a removal.
    const struct
    {
        const char* name;
        QByteArray xml;
        QStringList rows; // action|name
    } cases[] = {
        {"new scripts come in reverse order",
         catalogue({{"X", "1.0.0"}, {"Y", "1.0.0"}, {"Z", "1.0.0"}, {"Kept", "1.0.0"}}),
         {QStringLiteral("Add|Z"), QStringLiteral("Add|Y"), QStringLiteral("Add|X")}},
        {"everything up to date", catalogue({{"kept", "1.0.0"}}), {}},
        {"scripts at any depth, root ignored",
         "<script><nom>Root</nom><version>1.0.0</version>"
         "<group><script><nom>Deep</nom><version>1.0.0</version></script></group>"
         "<script><nom>Kept</nom><version>1.0.0</version></script></script>",
         {QStringLiteral("Add|Deep")}},
        {"other content ignored",
         "<cvx date=\"x\"><note>hello</note><script id=\"1\"><nom>Kept</nom><extra/><version>1.0.0</version>"
         "<version>9.0.0</version></script></cvx>",
         {}},
        {"no script in the catalogue", "<scripts/>", {QStringLiteral("Remove|Kept")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = cvxTest::tempPath(QStringLiteral("cinovaxel_scripts.xml"));
        cvxTest::writeFile(file, c.xml);
        QStringList got;
        // Only action and name are compared here. In the "other content" case, taking the second
        // version, 9.0.0, would add "Update|Kept", so the empty list shows that the first version
        // counts.
        for (const cvxScriptProposal& p : cvxScriptCatalogue::Compare(file, scripts))
            got << p.actionText() + QLatin1Char('|') + p.name;
        EXPECT_EQ(got, c.rows);
    }
}

TEST(ScriptCatalogue, NamesThatWouldLeaveTheScriptFolderAreNotProposed)
{
    const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
    // An existing but empty folder leaves nothing to remove, so the only possible rows are
    // additions.
    QDir().mkpath(scripts + QStringLiteral("/Actifs"));
    const QString file = cvxTest::tempPath(QStringLiteral("cinovaxel_scripts.xml"));
    cvxTest::writeFile(file, catalogue({{"..", "1.0.0"},
                                        {".", "1.0.0"},
                                        {"a/b", "1.0.0"},
                                        {"..\\up", "1.0.0"},
                                        {"/etc/passwd", "1.0.0"},
                                        {"With blank", "1.0.0"}}));
    QStringList names;
    for (const cvxScriptProposal& p : cvxScriptCatalogue::Compare(file, scripts))
        names << p.name;
    // Both kinds of slash and the bare dot names are refused, while a blank inside a name is
    // allowed. Of the six entries one remains.
    EXPECT_EQ(names, QStringList{QStringLiteral("With blank")});
}
