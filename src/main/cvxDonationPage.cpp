/*
 * Chooses the donation address by comparing the whole language name, so an empty or longer name
 * gets kPageOther.
 */
#include "cvxDonationPage.h"

#include <QString>

namespace cvxDonationPage {

QUrl ForLanguage(const QString& languageName)
{
    const bool english = languageName.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
    return QUrl(QString::fromLatin1(english ? kPageEnglish : kPageOther));
}

} // namespace cvxDonationPage
