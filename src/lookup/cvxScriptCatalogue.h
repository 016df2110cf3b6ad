#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// One script of the comparison between the installed search scripts and the maker's catalogue.
struct cvxScriptProposal
{
    enum class Action
    {
        UpToDate,
        Update,
        Add,
        Remove,
    };

    QString path; // the installed file; empty for a script only in the catalogue
    QString name;
    QString installedVersion;
    QString offeredVersion;
    Action action = Action::Remove;
    // Proposed for the scripts manager ticked, except removals: a script the catalogue does not
    // list may be the user's own.
    bool ticked = false;

    [[nodiscard]] QString actionText() const;
    // "-" stands for an empty version in the manager's list.
    [[nodiscard]] QString installedColumn() const;
    [[nodiscard]] QString offeredColumn() const;
};

// Compares the installed scripts (the "Actifs" then the "Inactifs" sub-folder of the script
// folder) with a downloaded copy of the catalogue.
namespace cvxScriptCatalogue {

inline constexpr char kActifs[] = "Actifs";
inline constexpr char kInactifs[] = "Inactifs";

// A file, not a folder, whose name is longer than ".xml" and ends in it, in any letter case.
[[nodiscard]] bool IsScriptFile(const QFileInfo& entry);

// The scripts to act on, in the order the scripts manager lists them: scripts to add (in the
// reverse of their catalogue order), then the active, then the inactive installed scripts. Up to
// date scripts are left out, and so are catalogue names that can't be file names of the script
// folder. Nothing when the catalogue can't be read.
[[nodiscard]] QList<cvxScriptProposal> Compare(const QString& catalogueFile, const QString& scriptFolder);

} // namespace cvxScriptCatalogue
