/*
 * Each function tests the language name against one fixed name, and any other name, even an empty
 * one, gets the other page.
 */
#include "cvxHelpPages.h"

namespace cvxHelpPages {

namespace {

bool named(const QString& languageName, const char* name)
{
    // UTF-8, since "Français" holds a non-ASCII letter.
    return languageName.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QUrl SiteWeb(const QString& languageName)
{
    return QUrl(QString::fromLatin1(named(languageName, "English") ? kSiteWebEnglish : kSiteWebFrench));
}

QUrl Forum(const QString& languageName)
{
    return QUrl(QString::fromLatin1(named(languageName, "Français") ? kForumFrench : kForumEnglish));
}

} // namespace cvxHelpPages
