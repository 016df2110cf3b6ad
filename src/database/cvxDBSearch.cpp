/*
 * Holds a search's criteria in parallel arrays, filled one at a time by AddCriteria or together
 * from a saved-search XML file, and lists such files in a folder. numberOfItem ties the parts
 * together: it tells which slots count and where the next criterion goes. Loading works on a copy
 * that replaces the caller's search only once everything has been read.
 */
#include "cvxDBSearch.h"

#include "CommunTextes.h"
#include "MPref2Texts.h"
#include "cvxDatabase.h"
#include "cvxSearchSQL.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

bool cvxDBSearch::AddCriteria(const QString& type, const QString& column, const QString& op, const QString& value1,
                              const QString& value2)
{
    // Not a test for equality: a loaded file can set the count to 6, which must be refused as
    // well, or the next slot would lie outside the arrays.
    if (numberOfItem >= kMaxCriteria)
        return false;
    const auto n = size_t(numberOfItem);
    itemType[n] = type;
    item[n] = column;
    itemOperator[n] = op;
    // Stored even when empty, so that a refilled search keeps no value of an earlier criterion.
    firstValue[n] = value1;
    secondValue[n] = value2;
    ++numberOfItem;
    return true;
}

void cvxDBSearch::Clear()
{
    // The slots keep their texts, which no longer count; AddCriteria overwrites all five arrays of
    // a slot when it takes it again.
    numberOfItem = 0;
    includeOut = false;
    name.clear();
    logicalOperator = cvxSearchKeys::kAnd;
}

void cvxDBSearch::SetIncludeOut(bool include)
{
    includeOut = include;
}

void cvxDBSearch::SetLogicalOperator(const QString& op)
{
    logicalOperator = op;
}

void cvxDBSearch::SetName(const QString& text)
{
    name = text;
}

QString cvxDBSearch::MaxCriteriaMessage()
{
    return QStringLiteral("Nombre maximum de critères sélectionnés");
}

namespace {

// Saved-search files hold every single quote of a value doubled.
QString undoubleQuotes(QString value)
{
    // One pass from left to right, without looking again at what was replaced: l''été gives l'été,
    // and four quotes give two.
    return value.replace(QLatin1String("''"), QLatin1String("'"));
}

} // namespace

bool cvxDBSearch::LectureRecherche(const QString& file, cvxDBSearch& search, cvxError* failure)
{
    // Every failure goes through here; a caller that passes no failure object just gets false.
    const auto fail = [&]() {
        if (failure)
            *failure = cvxError{
                0,
                MPref2::kPrefsFichierIncorrect(),
                Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), QFileInfo(file).fileName()),
                {}};
        return false;
    };

    cvxXML xml;
    if (!xml.OpenXML(file))
        return fail();

    cvxDBSearch read = search;
    {
        read.name = xml.GetNodeStringValue(QStringLiteral("nom"), {});
        read.includeOut = xml.GetNodeBooleanValue(QStringLiteral("inclure_sortis"), false);
        // The slots bound what a file can ask for; the program itself writes five criteria at most.
        read.numberOfItem =
            std::clamp<qint64>(xml.GetNodeIntegerValue(QStringLiteral("nombre_elements"), 0), 0, kSlots);
        // A file without the operator joins its criteria with AND, as a new search does.
        read.logicalOperator = xml.GetNodeStringValue(QStringLiteral("operateur_logique"), cvxSearchKeys::kAnd);

        const QString block = QStringLiteral("item");
        // Bounded on its own, as the items present need not match the count the file states: of
        // eight items, the first six are read.
        const qint64 items = std::min<qint64>(xml.CountSubnode(block, QStringLiteral("*")), kSlots);
        for (qint64 i = 0; i < items; ++i) {
            const auto slot = size_t(i);
            // A missing part takes its default, so an item without field, type and operator looks
            // for a text contained in TitreVF.
            read.item[slot] = xml.GetSubnodeStringValue(i, block, QStringLiteral("champs"), QStringLiteral("TitreVF"));
            read.itemType[slot] = xml.GetSubnodeStringValue(i, block, QStringLiteral("type"), cvxSearchKeys::kTexte);
            read.itemOperator[slot] =
                xml.GetSubnodeStringValue(i, block, QStringLiteral("operateur"), cvxSearchKeys::kContient);
            read.firstValue[slot] = undoubleQuotes(xml.GetSubnodeStringValue(i, block, QStringLiteral("valeur1"), {}));
            read.secondValue[slot] = undoubleQuotes(xml.GetSubnodeStringValue(i, block, QStringLiteral("valeur2"), {}));
        }
    }
    // Tested before the copy is handed over: a misuse met while reading is logged, then answered
    // like a file that can't be opened.
    if (const cvxError& misuse = xml.readError()) {
        qCWarning(lcSearch) << file << misuse.message;
        return fail();
    }
    search = read;
    return true;
}

QStringList cvxDBSearch::SavedSearchFiles(const QString& folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        // A file named just ".xml" has four characters and is left out; "a.xml" is taken.
        if (fileName.size() > 4 && fileName.endsWith(QLatin1String(".XML"), Qt::CaseInsensitive))
            files << entry.absoluteFilePath();
    }
    return files;
}
