/*
 * Describes the kinds of file the program handles and turns their extension lists into dialog
 * filters and name tests. The types sit in one table built on the first call of an accessor. The
 * accessors return references into it by position, so the order of the add calls and the indices
 * must change together.
 */
#include "FileTypes.h"

QStringList cvxFileType::extensionList() const
{
    return extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString cvxFileType::nameFilter() const
{
    QStringList patterns;
    for (const QString& extension : extensionList())
        patterns.append(QStringLiteral("*.") + extension);
    return displayName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool cvxFileType::matches(const QString& fileName) const
{
    // The dot is part of the compared ending: "photo.JPEG" matches "jpeg", "photojpeg" doesn't.
    for (const QString& extension : extensionList()) {
        if (fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace FileTypes {
namespace {

struct Table
{
    QList<cvxFileType> types;
    QList<const cvxFileType*> all;

    Table()
    {
        const QString conformance = QStringLiteral(", public.data");
        auto add = [&](const char* name, const char* extensions, const char* type, const char* creator) {
            types.append({QString::fromLatin1(name), QString::fromLatin1(extensions), QString::fromLatin1(type),
                          QString::fromLatin1(creator), QString(), true, conformance});
        };
        add("text", "txt", "TEXT", "R*ch");
        add("image/jpeg", "jpg;jpeg", "JPEG", "");
        add("data", "data", "CVXP", "CVXP");
        add("xml", "xml", "CVXP", "CVXP");
        add("image/png", "png", "PNG", "");
        add("csv", "csv", "TEXT", "");
        add("image/gif", "gif", "GIF", "");
        // Addresses are taken only after the last append, since a growing list may move its
        // elements and leave earlier pointers dangling.
        for (const cvxFileType& t : types)
            all.append(&t);
    }
};

const Table& table()
{
    // Never copied: the pointers in a copy's list would still point into the first table.
    static const Table t;
    return t;
}

} // namespace

const cvxFileType& Text()
{
    return table().types[0];
}
const cvxFileType& jpg()
{
    return table().types[1];
}
const cvxFileType& Data()
{
    return table().types[2];
}
const cvxFileType& Xml()
{
    return table().types[3];
}
const cvxFileType& png()
{
    return table().types[4];
}
const cvxFileType& Csv()
{
    return table().types[5];
}
const cvxFileType& gif()
{
    return table().types[6];
}

const QList<const cvxFileType*>& All()
{
    return table().all;
}

} // namespace FileTypes
