#include "cvxPageDecoder.h"

#include <QFile>
#include <QTextCodec>

#include <utility>

namespace cvxPageDecoder {
namespace {

struct Pas
{
    const char16_t* remplace;
    const char16_t* par;
};

// Applied in this order: the numeric "&" references come before the references they may form,
// "&amp;" comes late so that "&amp;lt;" still gives "<".
constexpr Pas kEntites[] = {
    {u"&#224;", u"\u00E0"},
    {u"&#226;", u"\u00E2"},
    {u"&#231;", u"\u00E7"},
    {u"&#232;", u"\u00E8"},
    {u"&#233;", u"\u00E9"},
    {u"&#234;", u"\u00EA"},
    {u"&#235;", u"\u00EB"},
    {u"&#238;", u"\u00EE"},
    {u"&#239;", u"\u00EF"},
    {u"&#244;", u"\u00F4"},
    {u"&#246;", u"\u00F6"},
    {u"&#249;", u"\u00F9"},
    {u"&#034;", u"\""},
    {u"&#34;", u"\""},
    {u"&#038;", u"&"},
    {u"&#38;", u"&"},
    {u"&#039;", u"'"},
    {u"&#39;", u"'"},
    {u"&#128;", u"\u20AC"},
    {u"&#133;", u"..."},
    {u"&#145;", u"'"},
    {u"&#146;", u"'"},
    {u"&#147;", u"\""},
    {u"&#148;", u"\""},
    {u"&#150;", u"-"},
    {u"&#151;", u"-"},
    {u"&#156;", u"oe"},
    {u"&#160;", u" "},
    {u"&#169;", u"\u00A9"},
    {u"&#224;", u"\u00E0"},
    {u"&#225;", u"\u00E1"},
    {u"&#226;", u"\u00E2"},
    {u"&#227;", u"\u00E3"},
    {u"&#228;", u"\u00E4"},
    {u"&#230;", u"ae"},
    {u"&#231;", u"\u00E7"},
    {u"&#232;", u"\u00E8"},
    {u"&#233;", u"\u00E9"},
    {u"&#234;", u"\u00EA"},
    {u"&#235;", u"\u00EB"},
    {u"&#238;", u"\u00EE"},
    {u"&#239;", u"\u00EF"},
    {u"&#244;", u"\u00F4"},
    {u"&#246;", u"\u00F6"},
    {u"&#249;", u"\u00F9"},
    {u"&#251;", u"\u00FB"},
    {u"&agrave;", u"\u00E0"},
    {u"&acirc;", u"\u00E2"},
    {u"&ccedil;", u"\u00E7"},
    {u"&egrave;", u"\u00E8"},
    {u"&eacute;", u"\u00E9"},
    {u"&ecirc;", u"\u00EA"},
    {u"&euml;", u"\u00EB"},
    {u"&icirc;", u"\u00EE"},
    {u"&ocirc;", u"\u00F4"},
    {u"&ouml;", u"\u00F6"},
    {u"&#8211;", u"-"},
    {u"&#8212;", u"-"},
    {u"&#8216;", u"'"},
    {u"&#8217;", u"'"},
    {u"&#8218;", u","},
    {u"&#8220;", u"\""},
    {u"&#8221;", u"\""},
    {u"&#8222;", u" "},
    {u"&#8224;", u" "},
    {u"&#8225;", u" "},
    {u"&#8226;", u"."},
    {u"&#8230;", u"\u2026"},
    {u"&#8240;", u"\u00B0/\u00B0\u00B0"},
    {u"&#8364;", u"\u20AC"},
    {u"&#8482;", u"TM"},
    {u"&ugrave;", u"\u00F9"},
    {u"&ucirc;", u"\u00FB"},
    {u"&nbsp;", u" "},
    {u"&quot;", u"'"},
    {u"&amp;", u"&"},
    {u"&gt;", u">"},
    {u"&lt;", u"<"},
    {u"\n", u"\r"},
    {u"\f", u""},
    {u"&Eacute;", u"E"},
    {u">>", u""},
    {u"<<", u""},
};

constexpr Pas kAccents[] = {
    {u"\u0160", u"S"}, {u"\u0161", u"s"}, {u"\u00D0", u"Dj"}, {u"\u017D", u"Z"}, {u"\u017E", u"z"}, {u"\u00C0", u"A"},
    {u"\u00C1", u"A"}, {u"\u00C2", u"A"}, {u"\u00C3", u"A"},  {u"\u00C4", u"A"}, {u"\u00C5", u"A"}, {u"\u00C6", u"A"},
    {u"\u00C7", u"C"}, {u"\u00C8", u"E"}, {u"\u00C9", u"E"},  {u"\u00CA", u"E"}, {u"\u00CB", u"E"}, {u"\u00CC", u"I"},
    {u"\u00CD", u"I"}, {u"\u00CE", u"I"}, {u"\u00CF", u"I"},  {u"\u00D1", u"N"}, {u"\u0143", u"N"}, {u"\u00D2", u"O"},
    {u"\u00D3", u"O"}, {u"\u00D4", u"O"}, {u"\u00D5", u"O"},  {u"\u00D6", u"O"}, {u"\u00D8", u"O"}, {u"\u00D9", u"U"},
    {u"\u00DA", u"U"}, {u"\u00DB", u"U"}, {u"\u00DC", u"U"},  {u"\u00DD", u"Y"}, {u"\u00DE", u"B"}, {u"\u00DF", u"Ss"},
    {u"\u00E0", u"a"}, {u"\u00E1", u"a"}, {u"\u00E2", u"a"},  {u"\u00E3", u"a"}, {u"\u00E4", u"a"}, {u"\u00E5", u"a"},
    {u"\u00E6", u"a"}, {u"\u00E7", u"c"}, {u"\u00E8", u"e"},  {u"\u00E9", u"e"}, {u"\u00EA", u"e"}, {u"\u00EB", u"e"},
    {u"\u00EC", u"i"}, {u"\u00ED", u"i"}, {u"\u00EE", u"i"},  {u"\u00EF", u"i"}, {u"\u00F0", u"o"}, {u"\u00F1", u"n"},
    {u"\u0144", u"n"}, {u"\u00F2", u"o"}, {u"\u00F3", u"o"},  {u"\u00F4", u"o"}, {u"\u00F5", u"o"}, {u"\u00F6", u"o"},
    {u"\u00F8", u"o"}, {u"\u00F9", u"u"}, {u"\u00FA", u"u"},  {u"\u00FB", u"u"}, {u"\u00FC", u"u"}, {u"\u00FD", u"y"},
    {u"\u00FE", u"b"}, {u"\u00FF", u"y"}, {u"\u0192", u"f"},  {u"\u0103", u"a"}, {u"\u0219", u"s"}, {u"\u021B", u"t"},
    {u"\u0102", u"A"}, {u"\u0218", u"S"}, {u"\u021A", u"T"},
};

bool estBlanc(const QString& texte)
{
    for (const QChar c : texte) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString sansTabulations(QString texte)
{
    texte.remove(QLatin1Char('\t'));
    return texte.trimmed();
}

} // namespace

QTextCodec* LocateEncoding(const QString& name)
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    if (name.isEmpty() || name.compare(u"UTF-8", Qt::CaseInsensitive) == 0)
        return utf8;
    QTextCodec* codec = QTextCodec::codecForName(name.toLatin1());
    return codec ? codec : utf8;
}

QString TransformeAccents(const QString& text)
{
    QString result = text;
    for (const Pas& pas : kEntites)
        result.replace(QString::fromUtf16(pas.remplace), QString::fromUtf16(pas.par), Qt::CaseInsensitive);
    return result;
}

QString RemoveAccents(const QString& text)
{
    QString result = text;
    for (const Pas& pas : kAccents)
        result.replace(QString::fromUtf16(pas.remplace), QString::fromUtf16(pas.par), Qt::CaseSensitive);
    return result;
}

void DecodePageHTML(const QString& page, QList<Ligne>& rows)
{
    QString texte = page;
    texte.remove(QLatin1Char('\r'));
    const QStringList morceaux = texte.split(QLatin1Char('>'));
    for (const QString& morceau : morceaux) {
        if (morceau.isEmpty())
            break;
        const qsizetype premier = morceau.indexOf(QLatin1Char('<'));
        const QString partieTexte = premier < 0 ? morceau : morceau.left(premier);
        QString partieBalise;
        if (premier >= 0) {
            const qsizetype second = morceau.indexOf(QLatin1Char('<'), premier + 1);
            partieBalise = second < 0 ? morceau.mid(premier + 1) : morceau.mid(premier + 1, second - premier - 1);
        }
        if (!estBlanc(partieTexte) || partieTexte == u" ") {
            rows.append({partieTexte, QString::number(rows.size())});
            rows.append({QLatin1Char('<') + sansTabulations(partieBalise) + QLatin1Char('>'), {}});
        } else {
            rows.append({sansTabulations(morceau) + QLatin1Char('>'), {}});
        }
    }
}

cvxError ReadPage(const QString& file, const QString& encodingName, QString& page)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {f.error() != QFileDevice::NoError ? f.error() : QFileDevice::UnspecifiedError, {}, {}, f.errorString()};
    page = TransformeAccents(LocateEncoding(encodingName)->toUnicode(f.readAll()));
    return {};
}

} // namespace cvxPageDecoder
