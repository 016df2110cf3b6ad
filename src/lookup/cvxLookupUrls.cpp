#include "cvxLookupUrls.h"

#include <QRegularExpression>
#include <QUrl>

namespace cvxLookupUrls {
namespace {

QString racine(const QString& base)
{
    const QString b = base.trimmed();
    return b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
}

} // namespace

QString EncodeURL(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool isEAN(const QString& text)
{
    if (text.size() != 13)
        return false;
    bool ok = false;
    (void)text.toDouble(&ok);
    return ok;
}

QString AnneeTMDb(const QString& text)
{
    static const QRegularExpression nombre(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = nombre.match(text);
    if (!m.hasMatch())
        return {};
    const double annee = m.captured(0).trimmed().toDouble();
    if (annee <= 1850 || annee >= 2100)
        return {};
    return QString::number(qint64(annee));
}

QString DVDfrListe(const QString& base, const QString& motsCles, bool ean)
{
    return racine(base) +
           (ean ? QStringLiteral("api/search.php?title=EAN:") : QStringLiteral("api/search.php?title=")) +
           EncodeURL(motsCles);
}

QString MovieCoversDonnees(const QString& base)
{
    return racine(base) + QStringLiteral("DATA/movies.txt");
}

QString TMDbListe(const QString& base, const QString& langue, const QString& cleApi, const QString& motsCles,
                  const QString& annee)
{
    QString url = racine(base) + QStringLiteral("3/search/movie?language=") + EncodeURL(langue) +
                  QStringLiteral("&api_key=") + EncodeURL(cleApi) + QStringLiteral("&query=") + EncodeURL(motsCles);
    const QString an = AnneeTMDb(annee);
    if (!an.isEmpty())
        url += QStringLiteral("&year=") + an;
    return url;
}

QString DVDfrDetail(const QString& base, const QString& cle)
{
    return racine(base) + QStringLiteral("api/dvd.php?id=") + EncodeURL(cle);
}

QString TMDbDetail(const QString& base, const QString& cle, const QString& cleApi, const QString& langue)
{
    return racine(base) + QStringLiteral("3/movie/") + EncodeURL(cle) + QStringLiteral("?api_key=") +
           EncodeURL(cleApi) + QStringLiteral("&language=") + EncodeURL(langue) +
           QStringLiteral("&append_to_response=credits,videos,images");
}

QString MovieCoversDetail(const QString& base)
{
    return racine(base) + QStringLiteral("getfilm.html");
}

QByteArray MovieCoversFormulaire(const QString& cle)
{
    return QByteArrayLiteral("idmc=") + QUrl::toPercentEncoding(cle);
}

QString LangueTMDb(const QString& site)
{
    return site.right(2).toLower();
}

} // namespace cvxLookupUrls
