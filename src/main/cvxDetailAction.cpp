#include "cvxDetailAction.h"

#include "CommunMedia.h"
#include "cvxDetailPage.h"

#include <QUrlQuery>

#include <array>
#include <utility>

cvxDetailAction cvxDetailAction::FromUrl(const QUrl& url)
{
    cvxDetailAction action;
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return action;
    const QString host = url.host(); // QUrl gives hosts in lower case
    // "+" is a plus sign here, not a blank: the page percent-encodes the names.
    const QUrlQuery query(url.query(QUrl::FullyEncoded));

    if (host == QLatin1String(cvxDetailPage::kActionHost)) {
        // The order in which buttons win when an address names several.
        static const std::array<std::pair<const char*, Command>, 8> buttons{{
            {"imprimer", Command::Imprimer},
            {"affiche", Command::Affiche},
            {"restituer", Command::Restituer},
            {"preter", Command::Preter},
            {"voir_ba", Command::VoirBA},
            {"voir_media", Command::VoirMedia},
            {"marquernonvu", Command::MarquerNonVu},
            {"marquervu", Command::MarquerVu},
        }};
        for (const auto& [name, command] : buttons) {
            const QString key = QLatin1String(name);
            if (query.hasQueryItem(key) && query.queryItemValue(key, QUrl::FullyDecoded) == QLatin1String("oui")) {
                action.command = command;
                return action;
            }
        }
        return action;
    }

    if (host == QLatin1String(cvxDetailPage::kActeurHost))
        action.command = Command::VoirActeur;
    else if (host == QLatin1String(cvxDetailPage::kRealisateurHost))
        action.command = Command::VoirRealisateur;
    else
        return action;
    // A link without a name searches with the empty name.
    action.nom = query.queryItemValue(QStringLiteral("nom"), QUrl::FullyDecoded);
    return action;
}

QUrl cvxDetailAction::LienOuvrable(const QString& type, const QString& chemin)
{
    const QUrl url = Commun::MediaFileUrl(type, chemin);
    if (type.compare(QLatin1String("URL"), Qt::CaseInsensitive) != 0)
        return url;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}
