#include "cvxNfo.h"

#include "CommunFichiers.h"
#include "cvxXML.h"

#include <QStringView>

#include <cmath>

namespace cvxImport {

namespace {

// The length of the number text starts with: blanks, a sign, digits with a decimal point, an
// exponent when it has digits. Blanks and digits are those of ASCII only.
qsizetype numberLength(QStringView t)
{
    const auto at = [&t](qsizetype k) -> char16_t {
        return k < t.size() ? t[k].unicode() : u'\0';
    };
    const auto digit = [&at](qsizetype k) {
        return at(k) >= u'0' && at(k) <= u'9';
    };
    qsizetype i = 0;
    while (at(i) == u' ' || (at(i) >= u'\t' && at(i) <= u'\r'))
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    qsizetype end = i;
    if (digit(i)) {
        while (digit(end))
            ++end;
        if (at(end) == u'.')
            for (++end; digit(end);)
                ++end;
    } else if (at(i) == u'.' && digit(i + 1)) {
        for (end = i + 1; digit(end);)
            ++end;
    } else {
        return 0;
    }
    if (at(end) == u'e' || at(end) == u'E') {
        qsizetype k = end + 1;
        if (at(k) == u'+' || at(k) == u'-')
            ++k;
        if (digit(k)) {
            while (digit(k))
                ++k;
            end = k;
        }
    }
    return end;
}

} // namespace

double LeadingNumber(const QString& text)
{
    // By hand: an expression matched for each of 50,000 films' numbers was a tenth of a write-out.
    const qsizetype length = numberLength(text);
    if (length == 0)
        return 0;
    bool ok = false;
    const double v = text.left(length).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString NumberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

namespace {

const QString kCR = QStringLiteral("\r");

QString node(const cvxXML& xml, const char* name, const QString& defaultValue = {})
{
    return xml.GetNodeStringValue(QLatin1String(name), defaultValue);
}

} // namespace

void ReadNFO(Film& film, const cvxXML& xml, const QFileInfo& media)
{
    film.insert(QStringLiteral("TitreVF"), node(xml, "title", Commun::NameWithoutExtension(media)));
    film.insert(QStringLiteral("TitreVO"), node(xml, "originaltitle"));
    film.insert(QStringLiteral("Realisateurs"), node(xml, "director").replace(QStringLiteral(", "), kCR));
    film.insert(QStringLiteral("Annee"), NumberText(LeadingNumber(node(xml, "year"))));

    const QString runtime = node(xml, "runtime").toUpper();
    double minutes = 0;
    if (runtime.contains(QLatin1Char('H'))) {
        const QStringList parts = runtime.split(QLatin1Char('H'));
        minutes = LeadingNumber(parts.value(0)) * 60 + LeadingNumber(parts.value(1));
    } else {
        minutes = LeadingNumber(runtime);
    }
    film.insert(QStringLiteral("Duree"), NumberText(minutes));

    film.insert(QStringLiteral("Pays"), node(xml, "country"));
    const double note = std::clamp(std::round(LeadingNumber(node(xml, "rating"))), 0.0, 10.0);
    film.insert(QStringLiteral("Note"), NumberText(note));
    film.insert(QStringLiteral("Genre"), node(xml, "genre"));

    QStringList actors;
    const qint64 actorCount = xml.CountSubnode(QStringLiteral("actor"), QStringLiteral("*"));
    for (qint64 i = 0; i < actorCount; ++i)
        actors << xml.GetSubnodeStringValue(i, QStringLiteral("actor"), QStringLiteral("name"), QString());
    film.insert(QStringLiteral("Acteurs"), actors.join(kCR));

    QString synopsis = node(xml, "plot");
    if (synopsis.isEmpty())
        synopsis = node(xml, "outline");
    film.insert(QStringLiteral("Synopsis"), synopsis);

    const QString audioPath = QStringLiteral("fileinfo/streamdetails/audio");
    QStringList audio;
    QStringList languages;
    const qint64 audioCount = xml.CountSubnode(audioPath, QStringLiteral("*"));
    for (qint64 i = 0; i < audioCount; ++i) {
        const QString language = xml.GetSubnodeStringValue(i, audioPath, QStringLiteral("language"), QString());
        const QString codec = xml.GetSubnodeStringValue(i, audioPath, QStringLiteral("codec"), QString());
        const QString channels = xml.GetSubnodeStringValue(i, audioPath, QStringLiteral("channels"), QString());
        languages << language;
        QString entry = language;
        if (!codec.isEmpty()) {
            entry += QLatin1Char(' ') + codec;
            if (!channels.isEmpty())
                entry += QLatin1Char(' ') + channels + QStringLiteral("ch");
        }
        audio << entry;
    }
    film.insert(QStringLiteral("Audio"), audio.join(QStringLiteral(", ")));
    film.insert(QStringLiteral("Langues"), languages.join(QStringLiteral(", ")));

    const QString subtitlePath = QStringLiteral("fileinfo/streamdetails/subtitle");
    QStringList subtitles;
    const qint64 subtitleCount = xml.CountSubnode(subtitlePath, QStringLiteral("*"));
    for (qint64 i = 0; i < subtitleCount; ++i)
        subtitles << xml.GetSubnodeStringValue(i, subtitlePath, QStringLiteral("language"), QString());
    film.insert(QStringLiteral("SousTitres"), subtitles.join(QStringLiteral(", ")));

    QStringList fanarts;
    const qint64 fanartCount = xml.CountSubnode(QStringLiteral("fanart/thumb"), QStringLiteral("*"));
    for (qint64 i = 0; i < fanartCount; ++i)
        fanarts << xml.GetSubnodeBlocStringValue(i, QStringLiteral("fanart"), QStringLiteral("thumb"), QString());

    QStringList posters;
    const qint64 posterCount = xml.CountSubnode(QStringLiteral("thumb"), QStringLiteral("movie"));
    for (qint64 i = 1; i <= posterCount; ++i)
        posters << xml.GetNodeStringValueIndexed(QStringLiteral("thumb"), i, QString(), QStringLiteral("movie"));

    // A single address is the exporter's own side picture: only lists of two or more are kept.
    QString comments;
    bool hasComments = false;
    if (posters.size() >= 2) {
        comments = QStringLiteral("[XBMC-POSTERS]") + kCR + posters.join(kCR) + kCR + QStringLiteral("[/XBMC-POSTERS]");
        hasComments = true;
    }
    if (fanarts.size() >= 2) {
        comments +=
            kCR + QStringLiteral("[XBMC-FANARTS]") + kCR + fanarts.join(kCR) + kCR + QStringLiteral("[/XBMC-FANARTS]");
        hasComments = true;
    }
    if (hasComments)
        film.insert(QStringLiteral("Commentaires"), comments);
}

} // namespace cvxImport
