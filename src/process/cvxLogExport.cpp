/*
 * Turns a list of log lines into clipboard text, UTF-8 text, an XHTML page or an RTF document, and
 * works out the name such an export carries. Each builder is a free function that reads its
 * arguments, keeps no state between calls and returns the whole result in memory; only the last
 * function touches the disk, with bytes already built. The page and the RTF document colour errors
 * red, steps blue and everything else black, while the two plain forms drop the kind.
 */
#include "cvxLogExport.h"

#include "cvxFichierDeTravail.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace cvxLogExport {

// The match is exact and case-sensitive; on false, the caller's format is left as it was.
bool FormatFromWord(const QString& word, Format* format)
{
    static const struct
    {
        const char* word;
        Format format;
    } words[] = {{"CLIPBOARD", Format::Clipboard}, {"HTML", Format::HTML}, {"RTF", Format::RTF}, {"TXT", Format::TXT}};
    for (const auto& w : words) {
        if (word == QLatin1String(w.word)) {
            *format = w.format;
            return true;
        }
    }
    return false;
}

// A title "My Films" gives "Log My Films - 2024-03-05 14-07-09", and for HTML
// "LogMy_Films-2024-03-05_14-07-09". An empty title drops out with its separator: "Log -
// 2024-03-05 14-07-09".
QString ExportName(Format format, const QString& title, const QDateTime& when)
{
    const QString sep = format == Format::HTML ? QString() : QStringLiteral(" ");
    // Windows allows no colon in a file name.
    const QString stamp =
        when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('-'));
    QString name = QStringLiteral("Log") + sep;
    if (!title.isEmpty())
        name += title + sep;
    name += QStringLiteral("-") + sep + stamp;
    // Comes last, so that blanks inside the title are replaced as well as the one in the stamp.
    if (format == Format::HTML)
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString ProgramTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().remove(QStringLiteral(".exe"));
}

QString ClipboardText(const QString& name, const QList<cvxLogLine>& lines)
{
    QString text = name + QStringLiteral("\r\n");
    for (const cvxLogLine& line : lines)
        text += line.text + QStringLiteral("\r\n");
    return text;
}

QByteArray Txt(const QList<cvxLogLine>& lines)
{
    QByteArray bytes;
    for (const cvxLogLine& line : lines)
        bytes += line.text.toUtf8() + "\r\n";
    return bytes;
}

namespace {

QString escaped(QString text)
{
    // The ampersand has to go first: replaced later, it would turn the "&lt;" just made into
    // "&amp;lt;". Quotes stay as they are, which suffices between tags but not inside an
    // attribute.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

struct Rgb
{
    int r, g, b;
    // Needed by contains() and indexOf() on the colour list in Rtf.
    bool operator==(const Rgb&) const = default;
};

Rgb exportColour(qint64 kind)
{
    if (kind == 2)
        return {255, 0, 0};
    if (kind == 1)
        return {0, 0, 255};
    return {0, 0, 0};
}

} // namespace

QByteArray Html(const QString& name, const QList<cvxLogLine>& lines)
{
    QStringList out;
    out << QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
        << QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">") << QStringLiteral("<head>")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />")
        << QStringLiteral("<title>") + escaped(name) + QStringLiteral("</title>") << QStringLiteral("</head>")
        << QStringLiteral("<body style=\"font-family:'Courier New', Courier, monospace\">")
        << QStringLiteral("<h1>") + escaped(name) + QStringLiteral("</h1>");
    for (const cvxLogLine& line : lines) {
        // The same three colours as exportColour; a change to one belongs in the other.
        const char* colour = line.kind == 2 ? "#FF0000" : line.kind == 1 ? "#0000FF" : "#000000";
        // The colour is filled in before the log text is joined on, so a "%1" in the text stays as
        // written.
        out << QStringLiteral("<span style=\"color:%1\">").arg(QLatin1String(colour)) + escaped(line.text) +
                   QStringLiteral("</span><br />");
    }
    out << QStringLiteral("</body>") << QStringLiteral("</html>");
    QByteArray bytes;
    for (const QString& line : out)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QByteArray Rtf(const QList<cvxLogLine>& lines)
{
    // One run per line: Courier 12 pt in the line's colour, its text and one line end.
    QList<Rgb> colours;
    // The colour table stands ahead of the text, so the colours are gathered in a first pass, in
    // order of appearance. A colour's place in this list is its \cf number.
    for (const cvxLogLine& line : lines) {
        if (!colours.contains(exportColour(line.kind)))
            colours << exportColour(line.kind);
    }
    QByteArray doc = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Courier;}}{\\colortbl";
    for (const Rgb& c : colours)
        doc += "\\red" + QByteArray::number(c.r) + "\\green" + QByteArray::number(c.g) + "\\blue" +
               QByteArray::number(c.b) + ";";
    doc += "}\\uc0 ";

    bool firstRun = true;
    Rgb colour{0, 0, 0};
    for (const cvxLogLine& line : lines) {
        QByteArray words;
        if (firstRun)
            words += "\\f0";
        const Rgb c = exportColour(line.kind);
        if (!(c == colour)) {
            words += "\\cf" + QByteArray::number(colours.indexOf(c));
            colour = c;
        }
        if (firstRun)
            words += "\\fs24 ";
        else if (!words.isEmpty())
            words += ' ';
        firstRun = false;
        doc += words;

        bool afterWord = false; // the last item was \par or a \u word
        const QString text = line.text + QLatin1Char('\n');
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == 13 || u == 10) {
                doc += "\\par";
                afterWord = true;
            } else if (u >= 1 && u <= 127) {
                if (afterWord)
                    doc += ' ';
                if (u == '\\' || u == '{' || u == '}')
                    doc += '\\';
                doc += static_cast<char>(u);
                afterWord = false;
            } else {
                doc += "\\u" + QByteArray::number(static_cast<qint16>(u));
                afterWord = true;
            }
        }
        // The line ends in \par, and the next one may open with plain text when the colour stays
        // the same.
        if (afterWord)
            doc += ' ';
    }
    doc += '}';
    return doc;
}

cvxError WriteFile(const QString& path, const QByteArray& bytes)
{
    return cvxFichierDeTravail::Ecrire(path, bytes);
}

} // namespace cvxLogExport
