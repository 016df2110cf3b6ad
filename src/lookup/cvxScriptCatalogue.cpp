/*
 * Works out what to do with each search script by matching the installed files against a
 * downloaded XML catalogue. Compare runs in three passes over one table: installed scripts enter
 * it first with the default action Remove, the catalogue then turns matched rows into UpToDate or
 * Update and adds rows of its own, and the last pass drops the up to date ones. A row still marked
 * Remove at the end is therefore an installed script that no catalogue entry matched. The column
 * and action texts are derived from a finished row and change nothing in it.
 */
#include "cvxScriptCatalogue.h"

#include "Commun.h"
#include "ScriptRecherche.h"
#include "cvxTexts.h"
#include "cvxVersionCompare.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QDir>

QString cvxScriptProposal::actionText() const
{
    switch (action) {
    case Action::UpToDate:
        return cvxTexts::lookup("lscvxDB.kAJour", "Up to date");
    case Action::Update:
        return cvxTexts::lookup("lscvxDB.kMettreAJour", "Update");
    case Action::Add:
        return cvxTexts::lookup("lsSiteWeb.kAjouter", "Add");
    case Action::Remove:
        break;
    }
    // Remove leaves the switch by break, so the function returns a text on every path. Without a
    // default label the compiler can still warn when an enumerator is added and not handled.
    return lsCommuns::kSupprimer();
}

QString cvxScriptProposal::installedColumn() const
{
    return installedVersion.isEmpty() ? QStringLiteral("-") : installedVersion;
}

QString cvxScriptProposal::offeredColumn() const
{
    return offeredVersion.isEmpty() ? QStringLiteral("-") : offeredVersion;
}

namespace cvxScriptCatalogue {

bool IsScriptFile(const QFileInfo& entry)
{
    const QString name = entry.fileName();
    // The four characters of ".xml" alone are refused because no script name would be left;
    // "a.xml" has five and passes.
    return !entry.isDir() && name.size() > 4 && name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

QList<cvxScriptProposal> Compare(const QString& catalogueFile, const QString& scriptFolder)
{
    cvxXML catalogue;
    if (catalogueFile.isEmpty() || !QFileInfo::exists(catalogueFile) || !catalogue.OpenXML(catalogueFile))
        return {};

    QList<cvxScriptProposal> table;
    // Active scripts are entered before inactive ones, and the search below stops at its first
    // match. When both folders hold the same name, the active copy is compared and the inactive
    // one stays at Remove, unticked.
    for (const char* sub : {kActifs, kInactifs}) {
        const QDir folder(scriptFolder + QLatin1Char('/') + QLatin1String(sub));
        const QFileInfoList entries =
            folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (!IsScriptFile(entry))
                continue;
            cvxScriptProposal script;
            script.path = entry.absoluteFilePath();
            script.name = Commun::NameWithoutExtension(entry);
            ScriptRecherche file;
            file.LireScript(script.path);
            script.installedVersion = file.Version;
            table.append(script);
        }
    }

    const qint64 count = catalogue.CountSubnode(QStringLiteral("script"), QStringLiteral("*"));
    for (qint64 i = 0; i < count; ++i) {
        const QString name = catalogue.GetSubnodeStringValue(i, QStringLiteral("script"), QStringLiteral("nom"), {});
        const QString version =
            catalogue.GetSubnodeStringValue(i, QStringLiteral("script"), QStringLiteral("version"), {});
        // A damaged catalogue offers nothing more.
        if (catalogue.readError())
            break;
        // The name becomes a file name when the script is fetched: nothing that leaves the folder.
        if (name.isEmpty() || name == u"." || name == u".." || !Commun::NomFichierAutorise(name))
            continue;
        // Script names are file names, which the program has always matched regardless of case.
        const auto found = std::find_if(table.begin(), table.end(), [&name](const cvxScriptProposal& s) {
            return s.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A name listed twice in the catalogue but not installed is added once: the second time it
        // finds the added row, whose path is empty, and neither branch applies.
        if (found == table.end()) {
            cvxScriptProposal script;
            script.name = name;
            script.offeredVersion = version;
            script.action = cvxScriptProposal::Action::Add;
            table.prepend(script);
        } else if (!found->path.isEmpty()) {
            found->offeredVersion = version;
            // The offered version goes first: offered 1.10.0 against installed 1.9.0 gives Update,
            // since 10 and 9 compare as numbers. An equal or older offer gives UpToDate.
            found->action = cvxVersionCompare::IsNewer(version, found->installedVersion)
                                ? cvxScriptProposal::Action::Update
                                : cvxScriptProposal::Action::UpToDate;
        }
    }

    QList<cvxScriptProposal> proposals;
    for (cvxScriptProposal& script : table) {
        if (script.action == cvxScriptProposal::Action::UpToDate)
            continue;
        script.ticked = script.action != cvxScriptProposal::Action::Remove;
        proposals.append(script);
    }
    return proposals;
}

} // namespace cvxScriptCatalogue
