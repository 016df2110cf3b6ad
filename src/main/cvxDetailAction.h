#pragma once

#include <QString>
#include <QUrl>

// A command of the detail page, read from an address the detail view is about to load: a button
// of the page's form (host "actionbutton", the button's name as query key with the value "oui")
// or a person's link (hosts "voir_acteur" and "voir_realisateur" with the parameter "nom").
// Names and other parts of an address never select a command.
struct cvxDetailAction
{
    enum class Command
    {
        None,
        Imprimer,
        Affiche,
        Restituer,
        Preter,
        VoirBA,
        VoirMedia,
        MarquerNonVu,
        MarquerVu,
        VoirActeur,
        VoirRealisateur,
    };

    Command command = Command::None;
    QString nom; // the person, for VoirActeur and VoirRealisateur

    [[nodiscard]] static cvxDetailAction FromUrl(const QUrl& url);

    // What the trailer or media button may open: a web link only as an http or https address, a
    // file or folder only when it exists. An empty QUrl when the link is refused.
    [[nodiscard]] static QUrl LienOuvrable(const QString& type, const QString& chemin);
};
