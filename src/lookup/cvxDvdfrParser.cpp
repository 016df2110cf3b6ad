#include "cvxDvdfrParser.h"

#include <pugixml.hpp>

namespace cvxDvdfrParser {

namespace {

// A failure of the reading itself (as opposed to an error the service sends).
struct ReadingError
{
    QString message;
};

QString nameOf(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.name());
}

bool named(const pugi::xml_node& node, QLatin1StringView name)
{
    return node.type() == pugi::node_element && nameOf(node).compare(name, Qt::CaseInsensitive) == 0;
}

// The value of the element's first child node; nothing when the element has no child.
std::optional<QString> textOf(const pugi::xml_node& node)
{
    const pugi::xml_node first = node.first_child();
    if (!first) {
        return std::nullopt;
    }
    return QString::fromUtf8(first.value());
}

QString requiredText(const pugi::xml_node& node)
{
    std::optional<QString> text = textOf(node);
    if (!text) {
        throw ReadingError{QStringLiteral("element <%1> without content").arg(nameOf(node))};
    }
    return *text;
}

QString attributeOf(const pugi::xml_node& node, QLatin1StringView name)
{
    for (const pugi::xml_attribute& a : node.attributes()) {
        if (QString::fromUtf8(a.name()).compare(name, Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(a.value());
        }
    }
    return {};
}

// Whitespace that only separates elements is dropped; line ends are kept as sent, so a synopsis
// written with CR LF keeps its CR.
pugi::xml_node parseRoot(pugi::xml_document& doc, const QByteArray& answer)
{
    const pugi::xml_parse_result parsed = doc.load_buffer(answer.constData(), static_cast<size_t>(answer.size()),
                                                          pugi::parse_default & ~pugi::parse_eol, pugi::encoding_utf8);
    if (!parsed) {
        throw ReadingError{QStringLiteral("not an XML document: %1 at offset %2")
                               .arg(QString::fromUtf8(parsed.description()))
                               .arg(parsed.offset)};
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        throw ReadingError{QStringLiteral("no root element")};
    }
    return root;
}

void appendWith(cvxDBRecord& record, const QString& column, const QString& separator, const QString& value)
{
    QString text = record.GetValue(column).toString();
    if (!text.isEmpty()) {
        text += separator;
    }
    record.SetValue(column, QString(text + value));
}

} // namespace

cvxListReading ReadList(const QByteArray& answer)
{
    cvxListReading reading;
    try {
        pugi::xml_document doc;
        const pugi::xml_node root = parseRoot(doc, answer);
        for (const pugi::xml_node& entry : root.children()) {
            std::optional<QString> key;
            QString title;
            QString edition;
            QString media;
            QString year;
            QStringList stars;
            for (const pugi::xml_node& child : entry.children()) {
                if (named(child, QLatin1StringView("id"))) {
                    key = requiredText(child);
                } else if (named(child, QLatin1StringView("titres"))) {
                    for (const pugi::xml_node& t : child.children()) {
                        if (named(t, QLatin1StringView("fr"))) {
                            title = requiredText(t);
                        }
                    }
                } else if (named(child, QLatin1StringView("edition"))) {
                    edition = textOf(child).value_or(edition);
                } else if (named(child, QLatin1StringView("media"))) {
                    media = textOf(child).value_or(media);
                } else if (named(child, QLatin1StringView("annee"))) {
                    year = textOf(child).value_or(year);
                } else if (named(child, QLatin1StringView("stars"))) {
                    for (const pugi::xml_node& s : child.children()) {
                        if (named(s, QLatin1StringView("star"))) {
                            stars << requiredText(s);
                        }
                    }
                }
            }
            if (!key) {
                continue;
            }
            QString text = title;
            if (!edition.isEmpty()) {
                text += QStringLiteral(" (") + edition + QLatin1Char(')');
            }
            if (!media.isEmpty()) {
                text += QStringLiteral(" (") + media + QLatin1Char(')');
            }
            const QString names = stars.join(QStringLiteral(", "));
            if (!year.isEmpty() && !names.isEmpty()) {
                text += QStringLiteral(" (") + year + QStringLiteral(", ") + names + QLatin1Char(')');
            } else if (!year.isEmpty()) {
                text += QStringLiteral(" (") + year + QLatin1Char(')');
            } else if (!names.isEmpty()) {
                text += QStringLiteral(" (") + names + QLatin1Char(')');
            }
            reading.rows.append({*key, text});
        }
    } catch (const ReadingError& e) {
        reading.failure = cvxReadFailure{0, false, e.message};
    }
    return reading;
}

cvxListReading ReadListFile(const QString& path)
{
    return cvxLookupReading::ReadListFile(path, [](const QByteArray& answer) { return ReadList(answer); });
}

cvxDetailReading ReadDetail(const QByteArray& answer, const DetailTexts& texts)
{
    cvxDetailReading reading;
    cvxDBRecord& r = reading.record;
    r.Clear();
    const QString cr(QLatin1Char('\r'));
    QStringList codes;
    QStringList messages;
    try {
        pugi::xml_document doc;
        const pugi::xml_node root = parseRoot(doc, answer);
        QString langue; // the last language read, kept from one track to the next
        for (const pugi::xml_node& child : root.children()) {
            if (named(child, QLatin1StringView("error"))) {
                for (const pugi::xml_node& e : child.children()) {
                    const std::optional<QString> text = textOf(e);
                    if (text && named(e, QLatin1StringView("code"))) {
                        codes << *text;
                    } else if (text && named(e, QLatin1StringView("message"))) {
                        messages << *text;
                    }
                }
            } else if (named(child, QLatin1StringView("cover"))) {
                if (const std::optional<QString> text = textOf(child)) {
                    reading.pictureRequests << *text;
                }
            } else if (named(child, QLatin1StringView("titres"))) {
                for (const pugi::xml_node& t : child.children()) {
                    const std::optional<QString> text = textOf(t);
                    if (text && named(t, QLatin1StringView("fr"))) {
                        r.SetValue(QStringLiteral("TitreVF"), *text);
                        r.SetValue(QStringLiteral("TitreVO"), *text);
                    } else if (text && named(t, QLatin1StringView("vo"))) {
                        r.SetValue(QStringLiteral("TitreVO"), *text);
                    }
                }
            } else if (named(child, QLatin1StringView("edition"))) {
                if (const std::optional<QString> text = textOf(child)) {
                    r.SetValue(QStringLiteral("TitreVF"), QString(r.GetValue(QStringLiteral("TitreVF")).toString() +
                                                                  QStringLiteral(" (") + *text + QLatin1Char(')')));
                }
            } else if (named(child, QLatin1StringView("synopsis"))) {
                if (const std::optional<QString> text = textOf(child)) {
                    r.SetValue(QStringLiteral("Synopsis"), QString(*text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                }
            } else if (named(child, QLatin1StringView("stars"))) {
                for (const pugi::xml_node& s : child.children()) {
                    if (!named(s, QLatin1StringView("star"))) {
                        continue;
                    }
                    const std::optional<QString> text = textOf(s);
                    if (!text) {
                        continue;
                    }
                    const QString type = attributeOf(s, QLatin1StringView("type"));
                    if (type.compare(QStringLiteral("Réalisateur"), Qt::CaseInsensitive) == 0) {
                        appendWith(r, QStringLiteral("Realisateurs"), cr, *text);
                    } else if (type.compare(QStringLiteral("Acteur"), Qt::CaseInsensitive) == 0) {
                        appendWith(r, QStringLiteral("Acteurs"), cr, *text);
                    } else if (type.compare(QStringLiteral("Voix en VO"), Qt::CaseInsensitive) == 0) {
                        QString acteurs = r.GetValue(QStringLiteral("Acteurs")).toString();
                        acteurs += acteurs.isEmpty() ? texts.voixEnVO + QStringLiteral(" :") + cr : cr;
                        r.SetValue(QStringLiteral("Acteurs"), QString(acteurs + *text));
                    }
                }
            } else if (named(child, QLatin1StringView("bandesAnnonces"))) {
                for (const pugi::xml_node& b : child.children()) {
                    if (!named(b, QLatin1StringView("bandeAnnonce"))) {
                        continue;
                    }
                    const QString url = attributeOf(b, QLatin1StringView("url"));
                    if (!url.isEmpty()) {
                        r.SetValue(QStringLiteral("BAChemin"), url);
                        r.SetValue(QStringLiteral("BAType"), QStringLiteral("URL"));
                    }
                }
            } else if (named(child, QLatin1StringView("listeBonus"))) {
                for (const pugi::xml_node& b : child.children()) {
                    const std::optional<QString> text = textOf(b);
                    if (text && named(b, QLatin1StringView("bonus"))) {
                        appendWith(r, QStringLiteral("Bonus"), cr,
                                   QString(*text).replace(QLatin1Char('\n'), QLatin1Char('\r')));
                    }
                }
            } else if (named(child, QLatin1StringView("soustitrage"))) {
                for (const pugi::xml_node& s : child.children()) {
                    const std::optional<QString> text = textOf(s);
                    if (text && named(s, QLatin1StringView("soustitre"))) {
                        appendWith(r, QStringLiteral("SousTitres"), QStringLiteral(", "), *text);
                    }
                }
            } else if (named(child, QLatin1StringView("audiotracks"))) {
                for (const pugi::xml_node& track : child.children()) {
                    if (!named(track, QLatin1StringView("track"))) {
                        continue;
                    }
                    for (const pugi::xml_node& t : track.children()) {
                        const std::optional<QString> text = textOf(t);
                        if (text && named(t, QLatin1StringView("langue"))) {
                            langue = *text;
                            if (!r.GetValue(QStringLiteral("Langues"))
                                     .toString()
                                     .contains(langue, Qt::CaseInsensitive)) {
                                appendWith(r, QStringLiteral("Langues"), QStringLiteral(", "), langue);
                            }
                        } else if (text && named(t, QLatin1StringView("code"))) {
                            appendWith(r, QStringLiteral("Audio"), QStringLiteral(", "),
                                       *text + QLatin1Char(' ') + langue);
                        }
                    }
                }
            } else if (named(child, QLatin1StringView("annee"))) {
                const std::optional<QString> text = textOf(child);
                if (text && cvxLookupReading::NumericValue(*text) != 0.0) {
                    r.SetValue(QStringLiteral("Annee"), *text);
                }
            } else if (named(child, QLatin1StringView("duree"))) {
                if (const std::optional<QString> text = textOf(child)) {
                    r.SetValue(QStringLiteral("Duree"), *text);
                }
            } else if (named(child, QLatin1StringView("categories"))) {
                for (const pugi::xml_node& c : child.children()) {
                    const std::optional<QString> text = textOf(c);
                    if (text && named(c, QLatin1StringView("categorie"))) {
                        appendWith(r, QStringLiteral("Genre"), QStringLiteral(" / "), *text);
                    }
                }
            } else if (named(child, QLatin1StringView("listePays"))) {
                for (const pugi::xml_node& p : child.children()) {
                    const std::optional<QString> text = textOf(p);
                    if (text && named(p, QLatin1StringView("pays"))) {
                        appendWith(r, QStringLiteral("Pays"), QStringLiteral(" / "), *text);
                    }
                }
            }
        }
    } catch (const ReadingError& e) {
        reading.failure = cvxReadFailure{0, false, e.message};
        return reading;
    }

    // The answer's edition went into the title; the record's own edition stays empty and unchecked.
    reading.uncheckedFields << QStringLiteral("Edition");
    r.SetValue(QStringLiteral("Edition"), QString());
    if (texts.transformeAccents) {
        r.SetValue(QStringLiteral("Bonus"), texts.transformeAccents(r.GetValue(QStringLiteral("Bonus")).toString()));
        r.SetValue(QStringLiteral("Synopsis"),
                   texts.transformeAccents(r.GetValue(QStringLiteral("Synopsis")).toString()));
    }
    // Codes and messages pair by position; a code without its message still shows.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        reading.serviceErrors += codes[i] + QStringLiteral(" : ") + messages.value(i) + QLatin1Char('\n');
    }
    return reading;
}

cvxDetailReading ReadDetailFile(const QString& path, const DetailTexts& texts)
{
    return cvxLookupReading::ReadDetailFile(path, [&](const QByteArray& answer) { return ReadDetail(answer, texts); });
}

} // namespace cvxDvdfrParser
