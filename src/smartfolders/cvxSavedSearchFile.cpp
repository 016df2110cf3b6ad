/*
 * Turns a search into an XML document in a file named after it, and looks after that name before
 * and after the write. CheckName judges a typed name, FilePath maps it to a path, Write builds the
 * document in memory and then puts it on disk, and RemovePrevious clears the file left under an
 * old name. The functions share no state, so the order is the caller's to keep: RemovePrevious
 * compares real files on disk and needs the new one written first.
 */
#include "cvxSavedSearchFile.h"

#include "CommunFichiers.h"
#include "cvxDBSearch.h"
#include "cvxXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace cvxSavedSearchFile {

namespace {

// Works on its own copy, so the search keeps its values as typed: L'Atalante is written as
// L''Atalante.
QString doubled(QString value)
{
    return value.replace(QLatin1Char('\''), QLatin1String("''"));
}

void build(cvxXML& xml, const cvxDBSearch& search, const QString& version)
{
    xml.CreateXML(QStringLiteral("recherche"));
    xml.AddNodeStringValue(QStringLiteral("version"), version);
    xml.AddNodeStringValue(QStringLiteral("nom"), search.name);
    xml.AddNodeBooleanValue(QStringLiteral("inclure_sortis"), search.includeOut);
    // The clamp keeps the loop inside the slot arrays, and the count written equals the number of
    // item nodes: a numberOfItem of -1 gives 0 and no item.
    const qint64 count = std::clamp<qint64>(search.numberOfItem, 0, cvxDBSearch::kSlots);
    xml.AddNodeIntegerValue(QStringLiteral("nombre_elements"), count);
    xml.AddNodeStringValue(QStringLiteral("operateur_logique"), search.logicalOperator);
    for (qint64 n = 0; n < count; ++n) {
        const auto i = size_t(n);
        xml.BeginSubnode(QStringLiteral("item"));
        xml.AddNodeStringValue(QStringLiteral("champs"), search.item[i]);
        xml.AddNodeStringValue(QStringLiteral("type"), search.itemType[i]);
        xml.AddNodeStringValue(QStringLiteral("operateur"), search.itemOperator[i]);
        xml.AddNodeStringValue(QStringLiteral("valeur1"), doubled(search.firstValue[i]));
        xml.AddNodeStringValue(QStringLiteral("valeur2"), doubled(search.secondValue[i]));
        xml.EndSubnode();
    }
}

} // namespace

NameCheck CheckName(const QString& name, const QStringList& namesInUse)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if (name == QLatin1String("-") || !Commun::NomFichierAutorise(name))
        return NameCheck::Forbidden;
    // Names differing in case alone would share one file where the file system ignores case, so
    // "western" is refused while "Western" is in use.
    if (namesInUse.contains(name, Qt::CaseInsensitive))
        return NameCheck::InUse;
    return NameCheck::Ok;
}

// Joins the parts without checking the name or the disk.
QString FilePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + QLatin1String(".XML"));
}

cvxError Write(const QString& file, const cvxDBSearch& search, const QString& version)
{
    cvxXML xml;
    build(xml, search, version);
    if (xml.WriteXML(file))
        return {};
    // The error lives in the local document, so it is returned by value before that goes.
    return xml.lastWriteError;
}

void RemovePrevious(const QString& folder, const QString& previousName, const QString& newName)
{
    // The previous name comes from a file's own "nom": one that is no plain file name names no
    // file of the folder.
    if (previousName.isEmpty() || previousName == newName || !Commun::NomFichierAutorise(previousName))
        return;
    const QString previous = FilePath(folder, previousName);
    const QString written = FilePath(folder, newName);
    // On a file system that ignores letter case both names are the one file just written.
    const QString a = QFileInfo(previous).canonicalFilePath();
    // An empty canonical path means that no previous file exists, so nothing is left to remove.
    if (a.isEmpty() || a == QFileInfo(written).canonicalFilePath())
        return;
    QFile::remove(previous);
}

} // namespace cvxSavedSearchFile
