#pragma once

#include <QString>
#include <QStringList>

class QMenu;

namespace Commun {

// Appends the active search sources ("label&&&site&&&key&&&code" entries, sorted) to the menu,
// grouped under a disabled heading per language label with separators between groups. Each
// source's action carries its whole entry as data; the one whose key is cleSelectionnee is
// checked. A menu left without any action gets the disabled "(aucun script actif)".
void ConstruitMenuScript(QMenu* menu, const QStringList& sources, const QString& cleSelectionnee);

} // namespace Commun
