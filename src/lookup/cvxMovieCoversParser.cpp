#include "cvxMovieCoversParser.h"

#include "CommunValeurs.h"

#include <QFile>
#include <QUrl>

namespace cvxMovieCoversParser {

namespace {

// One line without its line end.
QString lineText(QByteArray bytes)
{
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
        if (bytes.endsWith('\r')) {
            bytes.chop(1);
        }
    }
    return QString::fromLatin1(bytes);
}

} // namespace

QStringList Keywords(const QString& searchText, const std::function<QString(const QString&)>& removeAccents)
{
    QStringList keywords;
    for (const QString& piece : searchText.split(QLatin1Char(' '))) {
        if (piece.size() >= 2) {
            keywords << (removeAccents ? removeAccents(piece) : piece);
        }
    }
    return keywords;
}

cvxListReading ScanFile(const QString& path, const QStringList& keywords)
{
    cvxListReading reading;
    QStringList upperKeywords;
    upperKeywords.reserve(keywords.size());
    for (const QString& k : keywords) {
        upperKeywords << k.toUpper();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reading.failure = cvxReadFailure{0, true, file.errorString()};
        return reading;
    }
    const QString encodedAmpersand = QStringLiteral("%26");
    auto scanLine = [&](QString line) {
        if (line.contains(encodedAmpersand)) {
            line.replace(encodedAmpersand, QStringLiteral("&"));
        }
        ++reading.linesRead;
        const QString upper = line.toUpper();
        for (const QString& k : upperKeywords) {
            if (!upper.contains(k)) {
                return;
            }
        }
        reading.rows.append({QString(), line});
    };
    QByteArray buffer;
    while (!file.atEnd()) {
        buffer = file.readLine();
        if (buffer.isEmpty() && file.error() != QFileDevice::NoError) {
            reading.failure = cvxReadFailure{0, true, file.errorString()};
            return reading;
        }
        scanLine(lineText(buffer));
    }
    if (reading.linesRead == 0) {
        scanLine(QString());
    }
    return reading;
}

QString DecodeIDMC(const QString& title)
{
    if (!title.endsWith(QLatin1Char(')'))) {
        return title;
    }
    const qsizetype first = title.indexOf(QLatin1Char('('));
    if (first < 0) {
        return title;
    }
    const qsizetype second = title.indexOf(QLatin1Char('('), first + 1);
    const qsizetype chosen = second >= 0 ? second : first;
    const QString inner = title.mid(chosen + 1, title.size() - 1 - (chosen + 1));
    if (!(cvxLookupReading::NumericValue(inner) < 1900.0 && inner.size() <= 4)) {
        return title;
    }
    const QString head = chosen >= 1 ? title.left(chosen - 1) : QString();
    if (inner.endsWith(QLatin1Char('\''))) {
        return inner + head;
    }
    return inner + QLatin1Char(' ') + head;
}

QByteArray EncodedKey(const QString& siteKey)
{
    return QUrl::toPercentEncoding(siteKey);
}

qint64 DurationMinutes(const QString& line)
{
    const qsizetype h = line.indexOf(QLatin1Char('H'), 0, Qt::CaseInsensitive);
    if (h < 0) {
        return Commun::EntierBorne(cvxLookupReading::NumericValue(line));
    }
    const double hours = cvxLookupReading::NumericValue(line.left(h));
    const qsizetype h2 = line.indexOf(QLatin1Char('H'), h + 1, Qt::CaseInsensitive);
    const QString minutesText = h2 < 0 ? line.mid(h + 1) : line.mid(h + 1, h2 - h - 1);
    return Commun::EntierBorne(hours * 60.0 + cvxLookupReading::NumericValue(minutesText));
}

const QStringList& UnsuppliedFields()
{
    static const QStringList fields{QStringLiteral("Edition"),      QStringLiteral("Bonus"),
                                    QStringLiteral("Commentaires"), QStringLiteral("Langues"),
                                    QStringLiteral("SousTitres"),   QStringLiteral("Audio"),
                                    QStringLiteral("BAChemin")};
    return fields;
}

cvxDetailReading ReadDetail(const QByteArray& answer, const std::optional<QString>& selectedCandidate,
                            const QString& siteBase)
{
    cvxDetailReading reading;
    cvxDBRecord& r = reading.record;
    r.Clear();
    QList<QByteArray> lines = answer.split('\n');
    if (answer.endsWith('\n')) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        lines << QByteArray();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray bytes = lines[i];
        if (bytes.endsWith('\r')) {
            bytes.chop(1);
        }
        const QString line = QString::fromLatin1(bytes);
        switch (i + 1) {
        case 1:
            if (line.compare(QStringLiteral("<HTML>"), Qt::CaseInsensitive) == 0) {
                reading.webPage = true;
                return reading;
            }
            r.SetValue(QStringLiteral("TitreVF"), line);
            if (!selectedCandidate) {
                reading.failure = cvxReadFailure{0, false, QStringLiteral("No film is selected in the list.")};
                return reading;
            }
            reading.pictureRequests << siteBase + QStringLiteral("getjpg.html/") +
                                           QString::fromLatin1(EncodedKey(DecodeIDMC(*selectedCandidate))) +
                                           QStringLiteral(".jpg");
            break;
        case 2:
            r.SetValue(QStringLiteral("Realisateurs"), QString(line).replace(QLatin1Char('/'), QLatin1Char('\r')));
            break;
        case 3:
            r.SetValue(QStringLiteral("Annee"), line);
            break;
        case 4:
            r.SetValue(QStringLiteral("Pays"), line);
            break;
        case 5:
            r.SetValue(QStringLiteral("Genre"), QString(line).replace(QLatin1Char(','), QLatin1Char('/')));
            break;
        case 6:
            r.SetValue(QStringLiteral("Duree"), DurationMinutes(line));
            break;
        case 7:
            r.SetValue(QStringLiteral("Acteurs"), QString(line).replace(QLatin1Char(';'), QLatin1Char('\r')));
            break;
        case 8:
            r.SetValue(QStringLiteral("Synopsis"), line);
            break;
        case 10:
            r.SetValue(QStringLiteral("TitreVO"), line);
            break;
        default:
            break;
        }
    }
    for (const char* column : {"TitreVF", "TitreVO", "Realisateurs", "Acteurs"}) {
        const QString name = QLatin1String(column);
        r.SetValue(name, cvxLookupReading::TitleCase(r.GetValue(name).toString()));
    }
    reading.uncheckedFields = UnsuppliedFields();
    return reading;
}

cvxDetailReading ReadDetailFile(const QString& path, const std::optional<QString>& selectedCandidate,
                                const QString& siteBase)
{
    return cvxLookupReading::ReadDetailFile(
        path, [&](const QByteArray& answer) { return ReadDetail(answer, selectedCandidate, siteBase); });
}

} // namespace cvxMovieCoversParser
