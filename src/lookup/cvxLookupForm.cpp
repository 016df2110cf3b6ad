/*
 * Turns a film title into search keywords and tells a bar code from plain keywords, by string work
 * alone and with no shared state.
 */
#include "cvxLookupForm.h"

namespace {

// One left-to-right pass, letter case ignored, without overlaps: QString::replace scans on after
// each match, which is exactly that.
void remplace(QString& texte, const QString& cherche, const QString& par)
{
    texte.replace(cherche, par, Qt::CaseInsensitive);
}

} // namespace

namespace cvxLookupForm {

QString SuggestionMotCle(const QString& title)
{
    if (title.isEmpty())
        return {};
    // The added blank lets an edition word that opens the title match, since the words of kMots
    // carry a blank on both sides.
    QString texte = QLatin1Char(' ') + title;

    static const char16_t kBlancs[] = {u'(', u')',      u'"', u'#', u'@',      u'-', u'_',      u'!',
                                       u'&', u'\u00B0', u'?', u',', u';',      u'.', u':',      u'/',
                                       u'=', u'+',      u'$', u'*', u'\u20AC', u'%', u'\u00A7', u'\\'};
    // Must run before kMots: in "Alien (Collector Edition)" the brackets become blanks, both words
    // then match, and "Alien" is left after the trim.
    for (const char16_t c : kBlancs)
        texte.replace(QChar(c), QLatin1Char(' '));

    remplace(texte, QStringLiteral("œ"), QStringLiteral("oe"));
    remplace(texte, QStringLiteral("æ"), QStringLiteral("ae "));

    static const char* const kMots[] = {" collector ", " director s cut ", " collection ", " edition ", " speciale ",
                                        " coffret ",   " simple ",         " limite ",     " prestige "};
    for (const char* mot : kMots)
        remplace(texte, QString::fromLatin1(mot), QStringLiteral(" "));

    texte.replace(QStringLiteral("  "), QStringLiteral(" "));
    return texte.trimmed();
}

bool isEAN(const QString& text)
{
    // The length decides first: "1999" reads as a number but is no bar code.
    if (text.size() != 13)
        return false;
    bool nombre = false;
    (void)text.toDouble(&nombre);
    return nombre;
}

} // namespace cvxLookupForm
