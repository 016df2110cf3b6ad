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

QByteArray catalogue(std::initializer_list<std::pair<const char*, const char*>> scripts)
{
    QByteArray xml = "<?xml version=\"1.0\"?><scripts>";
    for (const auto& [name, version] : scripts) {
        xml += QByteArray("<script><nom>") + name + "</nom>";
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
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const QList<cvxScriptProposal>& proposals)
{
    std::vector<Row> out;
    for (const cvxScriptProposal& p : proposals)
        out.push_back({p.actionText(), p.name, p.installedColumn(), p.offeredColumn(), p.ticked});
    return out;
}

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
    cvxTest::writeFile(actifs + QStringLiteral("NoVersion.XML"), "<script/>");
    cvxTest::writeFile(actifs + QStringLiteral(".XML"), scriptFile("1.0.0"));
    cvxTest::writeFile(actifs + QStringLiteral("notes.txt"), "x");
    QDir().mkpath(actifs + QStringLiteral("Folder.XML"));
    cvxTest::writeFile(inactifs + QStringLiteral("Broken.XML"), "not xml");
    cvxTest::writeFile(inactifs + QStringLiteral("Cine.XML"), scriptFile("0.5.0"));
    const QString file = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    cvxTest::writeFile(file, catalogue({{"Alpha", "1.0.0"},
                                        {"Beta", nullptr},
                                        {"cine", "1.3.0"},
                                        {"Docu", "1.0.0"},
                                        {"Newest", "1.2.10"},
                                        {"NoVersion", "1.0.0"},
                                        {"../Escape", "1.0.0"},
                                        {"", "1.0.0"}}));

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

TEST(ScriptCatalogue, ProposesNothingWithoutAReadableCatalogue)
{
    const QString scripts = cvxTest::tempPath(QStringLiteral("scripts"));
    cvxTest::writeFile(scripts + QStringLiteral("/Actifs/Mine.XML"), scriptFile("1.0.0"));
    const QString broken = cvxTest::tempPath(QStringLiteral("broken.xml"));
    cvxTest::writeFile(broken, "<scripts><script><nom>Mine</nom>");
    for (const QString& file : {QString(), cvxTest::tempPath(QStringLiteral("missing.xml")), broken})
        EXPECT_TRUE(cvxScriptCatalogue::Compare(file, scripts).isEmpty()) << file.toStdString();
}
