/*
 * Turns a flat list of search sources into a grouped, checkable menu in a single pass. It compares
 * each entry's label with the previous one to decide where a heading goes, so entries of one group
 * must be adjacent in the list. The chosen source is found again through the whole entry stored as
 * the action's data.
 */
#include "CommunMenuScript.h"

#include <QMenu>

namespace Commun {

void ConstruitMenuScript(QMenu* menu, const QStringList& sources, const QString& cleSelectionnee)
{
    // Label of the group being filled. It starts empty, which is how the first heading is added
    // without a separator above it.
    QString groupe;
    for (const QString& source : sources) {
        const QStringList champs = source.split(QStringLiteral("&&&"));
        const QString libelle = champs.value(0);
        // Case is ignored, so "FR" then "fr" share the heading "FR". With labels FR, fr, US the
        // menu gets FR, two sites, a separator, US, one site. In an unsorted list a label that
        // comes back would get a second heading.
        if (libelle.compare(groupe, Qt::CaseInsensitive) != 0) {
            if (!groupe.isEmpty())
                menu->addSeparator();
            menu->addAction(libelle)->setEnabled(false);
            groupe = libelle;
        }
        QAction* site = menu->addAction(champs.value(1));
        site->setData(source);
        site->setCheckable(true);
        // value() gives an empty string for a field the entry lacks, where an index would be out
        // of range. The comparison ignores case, and every entry that carries the selected key is
        // checked, since the actions are not put in an exclusive group.
        site->setChecked(champs.value(2).compare(cleSelectionnee, Qt::CaseInsensitive) == 0);
    }
    if (menu->actions().isEmpty())
        menu->addAction(QStringLiteral("(aucun script actif)"))->setEnabled(false);
}

} // namespace Commun
