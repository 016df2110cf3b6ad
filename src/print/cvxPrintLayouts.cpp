/*
 * Turns a layout key or a template's width string into column percentages, which ColumnStarts can
 * then convert to x positions on a base width. The built-in and loan tables carry fixed
 * percentages that add up to 100 per table, while template percentages are worked out from
 * relative widths. Nothing is kept between calls except the constant key list.
 */
#include "cvxPrintLayouts.h"

#include "cvxDBRecord.h"
#include "lsDB.h"
#include "lsImpression.h"

namespace cvxPrintLayouts {

namespace {

Column col(const char* field, qint64 percent)
{
    return {QString::fromLatin1(field), cvxDBRecord::GetDBLabel(QString::fromLatin1(field)), percent};
}

} // namespace

const QStringList& Keys()
{
    // Layout picks its columns by position in this list, so reordering or inserting a key means
    // changing the indexes there too.
    static const QStringList keys{
        QStringLiteral("Titre VF - Genre - Durée - Support"),
        QStringLiteral("Titre VF - Genre"),
        QStringLiteral("Support - Genre - Titre VF - Réalisateur - Durée"),
        QStringLiteral("ID - Titre VF - Titre VO"),
        QStringLiteral("Référence - Genre - Titre VF - Durée"),
        QStringLiteral("Référence - Titre VF - Support"),
    };
    return keys;
}

QList<Column> Layout(const QString& nomTheme)
{
    const QStringList& k = Keys();
    // The match is on the exact text, accents and spaces included.
    if (nomTheme == k.at(0))
        return {col("TitreVF", 45), col("Genre", 30), col("Duree", 10), col("Support", 15)};
    if (nomTheme == k.at(1))
        return {col("TitreVF", 60), col("Genre", 40)};
    if (nomTheme == k.at(2))
        return {col("Support", 10), col("Genre", 20), col("TitreVF", 35), col("Realisateurs", 25), col("Duree", 10)};
    if (nomTheme == k.at(3))
        return {col("ID", 10), col("TitreVF", 45), col("TitreVO", 45)};
    if (nomTheme == k.at(4))
        return {col("Reference", 10), col("Genre", 30), col("TitreVF", 50), col("Duree", 10)};
    if (nomTheme == k.at(5))
        return {col("Reference", 20), col("TitreVF", 50), col("Support", 30)};
    return {};
}

QString MenuText(const QString& nomTheme)
{
    QStringList labels;
    for (const Column& c : Layout(nomTheme))
        labels.append(c.label);
    return labels.join(u'-');
}

QList<Column> PretsEnCours()
{
    // With no film field to look up, the headings are given directly.
    return {{{}, lsDB::kDBEmprunteur(), 20},
            {{}, lsDB::kDBReference(), 15},
            {{}, lsDB::kDBTitreVF(), 45},
            {{}, lsImpression::kEmprunteDepuisLe(), 20}};
}

QList<Column> Emprunteurs()
{
    return {{{}, lsDB::kDBEmprunteur(), 20},
            {{}, lsDB::kDBTitreVF(), 30},
            {{}, lsDB::kDBDateEmprunt(), 25},
            {{}, lsDB::kDBDateRetour(), 25}};
}

QList<Column> FilmsEmpruntes()
{
    return {{{}, lsDB::kDBTitreVF(), 30},
            {{}, lsDB::kDBEmprunteur(), 20},
            {{}, lsDB::kDBDateEmprunt(), 25},
            {{}, lsDB::kDBDateRetour(), 25}};
}

qint64 WidthValue(const QString& field)
{
    const QString t = field.trimmed();
    qsizetype i = 0;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9')
        ++i;
    if (i == 0)
        return 0;
    bool ok = false;
    // Cutting at 15 digits keeps the number, and its later product with 100, within 64 bits.
    const qint64 v = t.left(qMin<qsizetype>(i, 15)).toLongLong(&ok);
    return ok ? v : 0;
}

QList<qint64> TemplatePercents(const QString& largeurs, qsizetype columns)
{
    const QStringList fields = largeurs.split(u',');
    const qsizetype printed = qMax<qsizetype>(0, qMin(columns, fields.size() - 1));
    qint64 total = 0;
    // The total also counts widths beyond the printed columns, so the shares may add up to less
    // than 100: "20,150,50,100" with 2 columns totals 300 and gives 50 and 16.
    for (qsizetype i = 1; i < fields.size(); ++i)
        total += WidthValue(fields.at(i));
    QList<qint64> percents;
    for (qsizetype i = 0; i < printed; ++i) {
        if (total <= 0)
            percents.append(100 / printed);
        else
            percents.append(WidthValue(fields.at(i + 1)) * 100 / total);
    }
    return percents;
}

QList<qint64> ColumnStarts(const QList<qint64>& percents, qint64 base)
{
    QList<qint64> starts;
    qint64 x = 0;
    for (qint64 p : percents) {
        starts.append(x);
        // Each width is truncated before it is added: 45, 30 and 25 percent of 1001 start at 0,
        // 450 and 750.
        x += qint64(double(p * base) / 100.0);
    }
    return starts;
}

} // namespace cvxPrintLayouts
