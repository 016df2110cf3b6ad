/*
 * Gives the reader tests one way to find a data file and to compare a whole record or candidate
 * list with what is expected. The record check also covers the columns a test leaves out, so a
 * reader that writes too much fails as well. The list check compares size first, then key and
 * title row by row.
 */
#pragma once

#include "cvxLookupReading.h"

#include <gtest/gtest.h>

#include <QMap>

namespace cvxReaderTest {

inline QString data(const char* name)
{
    return QStringLiteral(CVX_TEST_DATA_DIR "/") + QLatin1String(name);
}

// The columns a reader may write; each is checked, the unnamed ones against their cleared value.
inline void expectRecord(const cvxDBRecord& record, const QMap<QString, QString>& expected)
{
    static const char* const columns[] = {
        "TitreVF",  "TitreVO", "Edition",    "Pays",  "Genre",    "Annee",  "Duree",        "Acteurs", "Realisateurs",
        "Synopsis", "Langues", "SousTitres", "Audio", "BAChemin", "BAType", "Commentaires", "Bonus"};
    for (const char* c : columns) {
        const QString name = QLatin1String(c);
        const QString cleared = name == QLatin1String("Duree") ? QStringLiteral("0") : QString();
        EXPECT_EQ(record.GetValue(name).toString(), expected.value(name, cleared)) << c;
    }
    // A null value also reads as empty text, so only this check shows that a column expected to be
    // empty was really set.
    for (const QString& name : expected.keys()) {
        EXPECT_TRUE(record.GetValue(name).isValid()) << name.toStdString();
    }
}

struct Row
{
    const char* key;
    const char* text;
};

inline void expectRows(const QList<cvxLookupCandidate>& rows, std::initializer_list<Row> expected)
{
    // ASSERT leaves this helper only, before a shorter list could be indexed past its end; the
    // calling test goes on.
    ASSERT_EQ(rows.size(), qsizetype(expected.size()));
    qsizetype i = 0;
    for (const Row& row : expected) {
        EXPECT_EQ(rows[i].cle, QString::fromUtf8(row.key)) << "row " << i;
        EXPECT_EQ(rows[i].titre, QString::fromUtf8(row.text)) << "row " << i;
        ++i;
    }
}

} // namespace cvxReaderTest
