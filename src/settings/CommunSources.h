#pragma once

#include <QString>
#include <QStringList>

// The internet search sources currently offered: the built-in ones the global settings switch on
// and the scripts of the active scripts folder. A source is named by its key: "#DVDFR",
// "#MOVIECOVERS", "#TMDB_" with the upper-case language code, or a script's file name.
namespace Commun {

inline constexpr const char* kSeparateurSource = "&&&";

// One entry per active source, "language label&&&site name&&&key&&&language code", sorted so that
// the entries of one language label follow each other. Reads the settings and every script file
// of the folder at each call.
[[nodiscard]] QStringList ListeScriptsActifs();

// Whether the source of that key (letter case ignored) is offered.
[[nodiscard]] bool VerifieScriptActif(const QString& cle);

} // namespace Commun
