/*
 * Follows a MovieCovers lookup through its parser. Keywords splits and folds the search text, and
 * ScanFile returns the lines of the downloaded title list that contain every keyword. DecodeIDMC
 * turns a chosen title into the key the site uses, EncodedKey makes it fit for a request, and
 * ReadDetail or ReadDetailFile fills a film record from the answer and asks for the cover under
 * that same key. Failures and web pages received in place of data are reported in the reading
 * itself.
 */
#include "cvxMovieCoversParser.h"

#include "cvxReaderTestSupport.h"
#include "cvxTestEnvironment.h"

#include <limits>

using cvxReaderTest::data;
using cvxReaderTest::expectRecord;

namespace {

// A few letters of the accent table, enough to see where folding happens.
QString fold(const QString& text)
{
    QString t = text;
    return t.replace(QStringLiteral("é"), QStringLiteral("e")).replace(QStringLiteral("É"), QStringLiteral("E"));
}

// Collects the titles in row order and checks on the way that no row has a key: the scan supplies
// titles only.
QStringList texts(const cvxListReading& reading)
{
    QStringList result;
    for (const cvxLookupCandidate& row : reading.rows) {
        EXPECT_TRUE(row.cle.isEmpty());
        result << row.titre;
    }
    return result;
}

} // namespace

TEST(MovieCoversList, Keywords)
{
    struct Case
    {
        const char* search;
        QStringList keywords;
    };
    // Words are split at blanks, and those of a single character are dropped, so "a b c" leaves no
    // keyword at all. "été é" loses its second word and has its first folded to "ete".
    const Case cases[] = {
        {"le grand bleu", {QStringLiteral("le"), QStringLiteral("grand"), QStringLiteral("bleu")}},
        {"a bout de souffle", {QStringLiteral("bout"), QStringLiteral("de"), QStringLiteral("souffle")}},
        {"  grand  bleu ", {QStringLiteral("grand"), QStringLiteral("bleu")}},
        {"été é", {QStringLiteral("ete")}},
        {"", {}},
        {"a b c", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(cvxMovieCoversParser::Keywords(QString::fromUtf8(c.search), fold), c.keywords);
    }
}

TEST(MovieCoversList, ScanOfTheDataFile)
{
    struct Case
    {
        const char* search;
        QStringList rows;
    };
    // A line must contain all the keywords: "longue nuit" finds "NUIT (VERSION LONGUE)" but not
    // "LE GRAND BLEU (VERSION LONGUE)". The "&" in "tom & jerry" is a one-character word and takes
    // no part in the search.
    const Case cases[] = {
        // LE anywhere, also inside another word; any order; mixed case in the file.
        {"le grand bleu",
         {QStringLiteral("GRAND BLEU (LE)"), QStringLiteral("LE GRAND BLEU (VERSION LONGUE)"),
          QStringLiteral("Le grand bleu des mers"), QStringLiteral("BLEU, GRAND ET LENT")}},
        {"tom & jerry", {QStringLiteral("TOM & JERRY")}},
        // The keyword is folded, the line is not; the file is read as ISO-8859-1.
        {"été", {QStringLiteral("ETE INDIEN")}},
        {"meurtrier", {QStringLiteral("ÉTÉ MEURTRIER (L')")}},
        {"souffle", {QStringLiteral("A BOUT DE SOUFFLE")}},
        {"longue nuit", {QStringLiteral("NUIT (VERSION LONGUE)")}},
        {"absent", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const cvxListReading reading = cvxMovieCoversParser::ScanFile(
            data("moviecovers.txt"), cvxMovieCoversParser::Keywords(QString::fromUtf8(c.search), fold));
        EXPECT_FALSE(reading.failure.has_value());
        EXPECT_EQ(texts(reading), c.rows);
        // Counts the lines gone through, not those that matched, so it is the same for every
        // search, even "absent".
        EXPECT_EQ(reading.linesRead, 11);
    }
    // No keyword: every line, in file order.
    const cvxListReading all = cvxMovieCoversParser::ScanFile(data("moviecovers.txt"), {});
    EXPECT_EQ(all.rows.size(), 11);
    EXPECT_EQ(all.rows.first().titre, QStringLiteral("GRAND BLEU (LE)"));
    EXPECT_EQ(all.rows.last().titre, QStringLiteral("NUIT (VERSION LONGUE)"));
}

TEST(MovieCoversList, EmptyAndMissingFiles)
{
    const cvxListReading empty = cvxMovieCoversParser::ScanFile(data("empty.txt"), {QStringLiteral("bleu")});
    EXPECT_FALSE(empty.failure.has_value());
    EXPECT_TRUE(empty.rows.isEmpty());
    // An empty file still counts as one line read, although it gives no row.
    EXPECT_EQ(empty.linesRead, 1);
    const cvxListReading missing = cvxMovieCoversParser::ScanFile(data("no-such-file.txt"), {});
    ASSERT_TRUE(missing.failure.has_value());
    // The code is 0 even though the file could not be read, so a caller has to test whether
    // failure is set and not look at its code.
    EXPECT_EQ(missing.failure->code, 0);
    EXPECT_TRUE(missing.rows.isEmpty());
}

TEST(MovieCoversList, SiteKeys)
{
    // A short group in brackets at the very end moves to the front, followed by a blank unless it
    // ends in an apostrophe: "CITY (THE)" gives "THE CITY", "AMANT (L')" gives "L'AMANT". Only the
    // last of two groups moves, and with four words in three groups, as in "A (B) (C) (LE)",
    // nothing does. "(1995)" stays in place while "(1895)" moves, and an empty group leaves just
    // its blank in front.
    const std::pair<const char*, const char*> cases[] = {
        {"CITY (THE)", "THE CITY"},
        {"AMANT (L')", "L'AMANT"},
        {"ETOILE (1995)", "ETOILE (1995)"},
        {"PIONNIER (1895)", "1895 PIONNIER"},
        {"RETOUR (2)", "2 RETOUR"},
        {"NUIT (VERSION LONGUE)", "NUIT (VERSION LONGUE)"},
        {"ETOILE (1995) (L')", "L'ETOILE (1995)"},
        {"A (B) (C) (LE)", "A (B) (C) (LE)"},
        {"CITY (THE) 2", "CITY (THE) 2"},
        {"CITY ()", " CITY"},
        {"CITY)", "CITY)"},
        {"(LES)", "LES "},
        {"TOM & JERRY", "TOM & JERRY"},
    };
    for (const auto& [title, key] : cases) {
        EXPECT_EQ(cvxMovieCoversParser::DecodeIDMC(QString::fromLatin1(title)), QString::fromLatin1(key)) << title;
    }
    // Every character that would break a form body or an address is encoded, not only blanks.
    EXPECT_EQ(cvxMovieCoversParser::EncodedKey(QStringLiteral("TOM & JERRY #2?")),
              QByteArray("TOM%20%26%20JERRY%20%232%3F"));
    EXPECT_EQ(cvxMovieCoversParser::EncodedKey(QStringLiteral("L'ÉTÉ 100%")), QByteArray("L%27%C3%89T%C3%89%20100%25"));
}

TEST(MovieCoversDetail, RunningTimes)
{
    // Hours count 60 minutes, so "1H45" is 60 + 45 = 105; a number without H is already in
    // minutes. Small h works too, a second H ends the minutes ("2H10H5" is 120 + 10 = 130), and
    // text without a number gives 0. In the last case the hours are already at the largest value,
    // and the result must stay there and not wrap round when turned into minutes.
    const std::pair<const char*, qint64> cases[] = {{"1H45", 105},
                                                    {"2H", 120},
                                                    {"1H5", 65},
                                                    {"0H50", 50},
                                                    {"", 0},
                                                    {"95", 95},
                                                    {"1h30", 90},
                                                    {"2H10H5", 130},
                                                    {"H", 0},
                                                    {"abc", 0},
                                                    // a number no integer holds is held at the largest
                                                    {"99999999999999999999", std::numeric_limits<qint64>::max()},
                                                    {"99999999999999999999H", std::numeric_limits<qint64>::max()}};
    for (const auto& [line, minutes] : cases) {
        EXPECT_EQ(cvxMovieCoversParser::DurationMinutes(QString::fromLatin1(line)), minutes) << line;
    }
}

TEST(MovieCoversDetail, FullAnswer)
{
    const cvxDetailReading reading = cvxMovieCoversParser::ReadDetailFile(
        data("moviecovers_detail.txt"), QStringLiteral("GRAND BLEU (LE)"), QStringLiteral("http://127.0.0.1:1/"));
    ASSERT_FALSE(reading.failure.has_value());
    EXPECT_FALSE(reading.webPage);
    // Several names in one field are separated by "\r". The blank before "Rosanna Arquette"
    // belongs to the expected value: names are not trimmed after the separator.
    expectRecord(reading.record, {
                                     {"TitreVF", "Le Grand Bleu"},
                                     {"Realisateurs", "Luc Besson\rJean Dupont"},
                                     {"Annee", "1988"},
                                     {"Pays", "France"},
                                     {"Genre", "Aventure/ Drame"},
                                     {"Duree", "168"},
                                     {"Acteurs", "Jean-Marc Barr\rJean Reno\r Rosanna Arquette"},
                                     {"Synopsis", "Un plongeur à l'été."},
                                     {"TitreVO", "The Big Blue"},
                                 });
    // The cover address comes from the chosen title, not from the answer: "GRAND BLEU (LE)"
    // becomes the key "LE GRAND BLEU", which is then encoded and given ".jpg".
    EXPECT_EQ(reading.pictureRequests,
              QStringList{QStringLiteral("http://127.0.0.1:1/getjpg.html/LE%20GRAND%20BLEU.jpg")});
    EXPECT_EQ(reading.uncheckedFields,
              (QStringList{QStringLiteral("Edition"), QStringLiteral("Bonus"), QStringLiteral("Commentaires"),
                           QStringLiteral("Langues"), QStringLiteral("SousTitres"), QStringLiteral("Audio"),
                           QStringLiteral("BAChemin")}));
}

TEST(MovieCoversDetail, ShortWebPageAndBrokenAnswers)
{
    const QString base = QStringLiteral("http://127.0.0.1:1/");
    // With an answer that supplies only a title, the record has that one field, yet the cover is
    // requested and the same number of unchecked fields is reported as for a full answer.
    const cvxDetailReading title = cvxMovieCoversParser::ReadDetailFile(data("moviecovers_detail_title.txt"),
                                                                        QStringLiteral("ETE MEURTRIER (L')"), base);
    ASSERT_FALSE(title.failure.has_value());
    expectRecord(title.record, {{"TitreVF", "L'Été Meurtrier"}});
    EXPECT_EQ(title.pictureRequests, QStringList{base + QStringLiteral("getjpg.html/L%27ETE%20MEURTRIER.jpg")});
    EXPECT_EQ(title.uncheckedFields.size(), 7);

    // An empty answer still asks for the cover of the chosen film.
    const cvxDetailReading empty =
        cvxMovieCoversParser::ReadDetailFile(data("empty.txt"), QStringLiteral("CITY (THE)"), base);
    ASSERT_FALSE(empty.failure.has_value());
    expectRecord(empty.record, {});
    EXPECT_EQ(empty.pictureRequests, QStringList{base + QStringLiteral("getjpg.html/THE%20CITY.jpg")});
    EXPECT_EQ(empty.uncheckedFields.size(), 7);

    // A web page is not a failure: it sets its own flag and leaves the record, the pictures and
    // the unchecked fields empty, so a caller must test webPage as well as failure.
    for (const QByteArray& page : {QByteArray("<HTML>"), cvxTest::readFile(data("moviecovers_detail_html.txt"))}) {
        const cvxDetailReading html = cvxMovieCoversParser::ReadDetail(page, QStringLiteral("X"), base);
        EXPECT_TRUE(html.webPage) << page.toStdString();
        EXPECT_FALSE(html.failure.has_value());
        expectRecord(html.record, {});
        EXPECT_TRUE(html.pictureRequests.isEmpty());
        EXPECT_TRUE(html.uncheckedFields.isEmpty());
    }
    // The marker has to stand alone. With "<BODY>" on the same line the text is taken for a title
    // and gets a title's capitals, hence "<Html><Body>".
    const cvxDetailReading longer = cvxMovieCoversParser::ReadDetail("<HTML><BODY>", QStringLiteral("X"), base);
    EXPECT_FALSE(longer.webPage);
    EXPECT_EQ(longer.record.GetValue(QStringLiteral("TitreVF")).toString(), QStringLiteral("<Html><Body>"));

    // Without a chosen film there is no key for the cover, so the reading fails. The record
    // nevertheless holds the title already, still in full capitals where the complete reading
    // gives "Le Grand Bleu"; a caller must not take a filled record as a sign of success.
    const cvxDetailReading unselected =
        cvxMovieCoversParser::ReadDetailFile(data("moviecovers_detail.txt"), std::nullopt, base);
    ASSERT_TRUE(unselected.failure.has_value());
    EXPECT_EQ(unselected.record.GetValue(QStringLiteral("TitreVF")).toString(), QStringLiteral("LE GRAND BLEU"));
    EXPECT_TRUE(unselected.pictureRequests.isEmpty());

    const cvxDetailReading missing =
        cvxMovieCoversParser::ReadDetailFile(data("no-such-file.txt"), QStringLiteral("X"), base);
    ASSERT_TRUE(missing.failure.has_value());
    // Tells a file that could not be read apart from other failures.
    EXPECT_TRUE(missing.failure->ioFailure);
}
