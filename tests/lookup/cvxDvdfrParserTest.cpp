/*
 * Runs the DVDfr parser on stored answers: list answers become rows of an id and a title, detail
 * answers become a record of columns with the pictures to request, the errors of the service and
 * the fields to leave unchecked. The tests look at failure before the result, because an answer
 * without candidates is a success with no rows. A failure says which side it came from: a file
 * that cannot be read sets ioFailure and a non-zero code, content that cannot be parsed leaves
 * ioFailure false and the code 0.
 */
#include "cvxDvdfrParser.h"
#include "cvxReaderTestSupport.h"

#include <QFile>

using cvxReaderTest::data;
using cvxReaderTest::expectRecord;
using cvxReaderTest::expectRows;

namespace {

// Enough of the entity table to see that the bonuses and the synopsis are decoded last.
cvxDvdfrParser::DetailTexts texts()
{
    // The first text is the heading used for voices in the actors column, the second the entity
    // decoder. "&amp;" is replaced last: "&amp;eacute;" then ends as "&eacute;", where the other
    // order would decode it twice into "é".
    return {QStringLiteral("Original voices"), [](const QString& t) {
                return QString(t)
                    .replace(QStringLiteral("&eacute;"), QStringLiteral("é"))
                    .replace(QStringLiteral("&agrave;"), QStringLiteral("à"))
                    .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            }};
}

} // namespace

TEST(DvdfrList, EntriesGiveRowsFromTheirOwnFields)
{
    // Missing parts do not drop a row: 2001 has an empty title, and 2002 keeps the space before
    // its bracket though no title precedes it. Year and names share one bracket, as in "(2004,
    // Nom1, Nom2)", while format and edition have one each.
    const cvxListReading reading = cvxDvdfrParser::ReadListFile(data("dvdfr_list.xml"));
    EXPECT_FALSE(reading.failure.has_value());
    // The entry without "id" lists nothing, and its title lands in no other row; the entry whose
    // "ID" comes last keeps its own title.
    expectRows(reading.rows, {
                                 {"1234", "Titre (Collector) (DVD) (2004, Nom1, Nom2)"},
                                 {"2001", ""},
                                 {"2002", " (1999)"},
                                 {"2003", "Clé & après (Blu-ray) (Anne Une, Bob Deux)"},
                                 {"2004", "L'été <meurtrier>"},
                             });
}

TEST(DvdfrList, AnswersWithoutCandidates)
{
    // Both files give no rows and no failure, so a caller tells an empty result from a broken
    // answer by failure and not by counting rows.
    for (const char* f : {"dvdfr_list_error.xml", "dvdfr_list_noentry.xml"}) {
        SCOPED_TRACE(f);
        const cvxListReading reading = cvxDvdfrParser::ReadListFile(data(f));
        EXPECT_FALSE(reading.failure.has_value());
        EXPECT_TRUE(reading.rows.isEmpty());
    }
}

TEST(DvdfrList, BrokenAnswersFailAndKeepEarlierRows)
{
    struct Case
    {
        const char* file;
        // Rows that must survive the failure. With 1, the entry read before the faulty one stays
        // in the reading; a document cut short gives 0.
        qsizetype rowsKept;
        bool ioFailure;
    };
    const Case cases[] = {
        {"empty.txt", 0, false},
        {"notxml.txt", 0, false},
        {"dvdfr_list_truncated.txt", 0, false},
        {"dvdfr_list_emptyid.xml", 1, false},
        {"dvdfr_list_emptystar.xml", 1, false},
        {"no-such-file.xml", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cvxListReading reading = cvxDvdfrParser::ReadListFile(data(c.file));
        // ASSERT, because the next lines dereference failure. It ends the whole test, so the cases
        // after a missing failure do not run.
        ASSERT_TRUE(reading.failure.has_value());
        EXPECT_EQ(reading.failure->ioFailure, c.ioFailure);
        // Comparing two booleans checks both directions: the missing file must have a code, and
        // the five files with bad content must have none.
        EXPECT_EQ(reading.failure->code != 0, c.ioFailure);
        EXPECT_EQ(reading.rows.size(), c.rowsKept);
    }
}

TEST(DvdfrDetail, FullAnswerFillsEveryColumn)
{
    // The separator depends on the column: people and bonus lines are joined with a carriage
    // return, subtitles and languages with ", ", genres and countries with " / ". A genre given
    // twice stays twice, as "Drame / Policier / Drame" shows.
    const cvxDetailReading reading = cvxDvdfrParser::ReadDetailFile(data("dvdfr_detail.xml"), texts());
    EXPECT_FALSE(reading.failure.has_value());
    expectRecord(reading.record,
                 {
                     {"TitreVF", "Le Titre (Édition collector)"},
                     {"TitreVO", "The Title"},
                     {"Synopsis", "Première ligne seconde ligne é & fin"},
                     {"Realisateurs", "Réa Un\rRéa Deux"},
                     {"Acteurs", "Acteur Un\rActeur Deux\rVoix Une"},
                     {"BAChemin", "http://127.0.0.1/ba/2.flv"},
                     {"BAType", "URL"},
                     {"Bonus", "Making of\ren deux parties\rScènes coupées à voir"},
                     {"SousTitres", "Français, Anglais"},
                     {"Langues", "Français, anglais, Français canadien"},
                     {"Audio", "DD 5.1 , DTS Français, DD 2.0 anglais, Mono anglais, DD 1.0 Français canadien"},
                     {"Annee", "2004"},
                     {"Duree", "118"},
                     {"Genre", "Drame / Policier / Drame"},
                     {"Pays", "France / Italie"},
                 });
    EXPECT_EQ(reading.pictureRequests, QStringList{QStringLiteral("http://127.0.0.1/images/dvd/cover_1234.jpg")});
    // The edition has already gone into TitreVF, in brackets after the title, and "Edition" is the
    // one field reported here.
    EXPECT_EQ(reading.uncheckedFields, QStringList{QStringLiteral("Edition")});
    EXPECT_TRUE(reading.serviceErrors.isEmpty());
    EXPECT_TRUE(reading.listeURLAffiches.isEmpty());
}

TEST(DvdfrDetail, VoicesFirstErrorsAndOrderOfElements)
{
    // The actors column here opens with the heading from texts(), followed by " :" and the voices.
    // In the full answer the voice comes after the actors and no heading is added.
    const cvxDetailReading reading = cvxDvdfrParser::ReadDetailFile(data("dvdfr_detail_voices.xml"), texts());
    EXPECT_FALSE(reading.failure.has_value());
    // The edition before the titles is lost; the one after them is kept. A synopsis line ending in
    // CR LF keeps its CR.
    expectRecord(reading.record, {
                                     {"TitreVF", "Francais (Deux)"},
                                     {"TitreVO", "Francais"},
                                     {"Synopsis", "Ligne un\r Ligne deux"},
                                     {"Acteurs", "Original voices :\rVoix A\rVoix B\rActeur B"},
                                 });
    EXPECT_TRUE(reading.pictureRequests.isEmpty());
    // Three codes, one message: the codes without a message still show.
    EXPECT_EQ(reading.serviceErrors, QStringLiteral("12 : Premier message\n13 : \n14 : \n"));
}

TEST(DvdfrDetail, BrokenAnswersFail)
{
    // The file itself can be read, so its failure carries code 0, as for the list answer cut
    // short.
    const cvxDetailReading partial = cvxDvdfrParser::ReadDetailFile(data("dvdfr_detail_truncated.txt"), texts());
    ASSERT_TRUE(partial.failure.has_value());
    EXPECT_EQ(partial.failure->code, 0);
    // A document that does not parse gives nothing at all.
    EXPECT_TRUE(partial.record.GetValue(QStringLiteral("TitreVF")).toString().isEmpty());
    EXPECT_TRUE(partial.pictureRequests.isEmpty());

    for (const char* f : {"empty.txt", "notxml.txt"}) {
        SCOPED_TRACE(f);
        const cvxDetailReading reading = cvxDvdfrParser::ReadDetailFile(data(f), texts());
        ASSERT_TRUE(reading.failure.has_value());
        EXPECT_FALSE(reading.failure->ioFailure);
        // A failed reading must not name fields to uncheck, as the full answer does with
        // "Edition".
        EXPECT_TRUE(reading.uncheckedFields.isEmpty());
    }
    const cvxDetailReading missing = cvxDvdfrParser::ReadDetailFile(data("no-such-file.xml"), texts());
    ASSERT_TRUE(missing.failure.has_value());
    EXPECT_TRUE(missing.failure->ioFailure);
    EXPECT_NE(missing.failure->code, 0);

    // An answer that fills no column is still a valid one: no failure, and an empty list of
    // expected columns.
    const cvxDetailReading bare = cvxDvdfrParser::ReadDetailFile(data("dvdfr_detail_noroot_children.xml"), texts());
    EXPECT_FALSE(bare.failure.has_value());
    expectRecord(bare.record, {});
}
