#include "cvxLookupUrls.h"

#include "cvxUrlJoin.h"

#include <QRegularExpression>
#include <QUrl>

namespace cvxLookupUrls {
namespace {

// The service's path after the base address's own, one slash between.
QString adresse(const QString& base, const QString& path, const QString& query = {})
{
    return cvxUrlJoin::Joined(base, path, query, cvxUrlJoin::Slash::One).toString(QUrl::FullyEncoded);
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
    return adresse(base, QStringLiteral("api/search.php"),
                   (ean ? QStringLiteral("title=EAN:") : QStringLiteral("title=")) + EncodeURL(motsCles));
}

QString MovieCoversDonnees(const QString& base)
{
    return adresse(base, QStringLiteral("DATA/movies.txt"));
}

QString TMDbListe(const QString& base, const QString& langue, const QString& cleApi, const QString& motsCles,
                  const QString& annee)
{
    QString query = QStringLiteral("language=") + EncodeURL(langue) + QStringLiteral("&api_key=") + EncodeURL(cleApi) +
                    QStringLiteral("&query=") + EncodeURL(motsCles);
    const QString an = AnneeTMDb(annee);
    if (!an.isEmpty())
        query += QStringLiteral("&year=") + an;
    return adresse(base, QStringLiteral("3/search/movie"), query);
}

QString DVDfrDetail(const QString& base, const QString& cle)
{
    return adresse(base, QStringLiteral("api/dvd.php"), QStringLiteral("id=") + EncodeURL(cle));
}

QString TMDbDetail(const QString& base, const QString& cle, const QString& cleApi, const QString& langue)
{
    return adresse(base, QStringLiteral("3/movie/") + EncodeURL(cle),
                   QStringLiteral("api_key=") + EncodeURL(cleApi) + QStringLiteral("&language=") + EncodeURL(langue) +
                       QStringLiteral("&append_to_response=credits,videos,images"));
}

QString MovieCoversDetail(const QString& base)
{
    return adresse(base, QStringLiteral("getfilm.html"));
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
