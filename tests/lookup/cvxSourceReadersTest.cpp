/*
 * Checks the functions that turn an answer of a source into changes of the lookup session plus an
 * outcome. Candidates, record, ticks and poster lists go into the session, while the outcome tells
 * the caller which pictures to fetch, whether to fill the review and what failed. Several tests
 * make a second call on the same session on purpose, to see what is replaced and what stays. The
 * helpers tick every review row beforehand, so that any row a reader unticks stands out.
 */
#include "cvxSourceReaders.h"
#include "cvxReaderTestSupport.h"
#include "cvxTestEnvironment.h"

using cvxReaderTest::data;

namespace {

cvxLookupSession openSession()
{
    cvxLookupSession session;
    session.Ouvrir();
    // Every row starts ticked; otherwise unchecked() could not tell a row the reader has unticked
    // from one that was never ticked.
    for (cvxLookupReviewRow& row : session.revue)
        row.coche = true;
    return session;
}

// Returns the field names in the order of the review rows, not in the order in which they were
// unticked.
QStringList unchecked(const cvxLookupSession& session)
{
    QStringList champs;
    for (const cvxLookupReviewRow& row : session.revue) {
        if (!row.coche) {
            champs << row.champ;
        }
    }
    return champs;
}

// Each service gets its own port, so an address built from the wrong setting shows up in the
// comparison.
cvxSourceReaders::DetailSettings settings()
{
    cvxSourceReaders::DetailSettings s;
    s.langueInterface = QStringLiteral("English");
    s.urlImagesTMDb = QStringLiteral("http://127.0.0.1:9");
    s.urlVideo = QStringLiteral("http://127.0.0.1:8");
    s.urlMovieCovers = QStringLiteral("http://127.0.0.1:7");
    return s;
}

} // namespace

TEST(SourceReaders, ListsFillTheCandidates)
{
    cvxLookupSession session = openSession();
    auto outcome = cvxSourceReaders::AnalyseTMdbList(session, cvxTest::readFile(data("tmdb_search_notitle.json")));
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_EQ(session.candidats.size(), 1); // the row before the broken result stays
    EXPECT_EQ(session.candidats.first().titre, QStringLiteral("Premier (1980)"));

    // Cleared by hand, so that the count of the next list is not mixed with the row kept above.
    session.candidats.clear();
    outcome = cvxSourceReaders::AnalyseDVDfrList(session, cvxTest::readFile(data("dvdfr_list.xml")));
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.titres, 5);
    // -1 means that no lines were counted; only the data-file scan below gives a number.
    EXPECT_EQ(outcome.lignesLues, -1);

    // The data-file scan starts on an empty list and folds the typed accents with the program's table.
    outcome = cvxSourceReaders::AnalyseMovieCoversList(session, data("moviecovers.txt"), QStringLiteral("Été Indien"));
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.titres, 1);
    // Counts the lines gone through, not the matches: 11 lines were read for one title.
    EXPECT_EQ(outcome.lignesLues, 11);
    ASSERT_EQ(session.candidats.size(), 1);
    // Rows from the data file have an empty key, so such a film has to be found again by its
    // title.
    EXPECT_EQ(session.candidats.first().cle, QString());
    // The typed "Été Indien" finds the unaccented capitals of the data file, and the row shows the
    // file's spelling.
    EXPECT_EQ(session.candidats.first().titre, QStringLiteral("ETE INDIEN"));
}

TEST(SourceReaders, DvdfrDetailDecodesEntitiesAndUnchecksTheEdition)
{
    cvxLookupSession session = openSession();
    const auto outcome = cvxSourceReaders::AnalyseDVDfrDetail(session, cvxTest::readFile(data("dvdfr_detail.xml")));
    EXPECT_FALSE(outcome.failure.has_value());
    // remplirDetail tells the caller that the record is ready to be shown for review.
    EXPECT_TRUE(outcome.remplirDetail);
    EXPECT_EQ(unchecked(session), QStringList{QStringLiteral("Edition")});
    ASSERT_TRUE(session.tempRecord.has_value());
    // Line breaks become blanks in the synopsis, while the bonus text below keeps its lines,
    // separated by \r.
    EXPECT_EQ(session.tempRecord->GetValue(QStringLiteral("Synopsis")).toString(),
              QStringLiteral("Première ligne seconde ligne é & fin"));
    EXPECT_EQ(session.tempRecord->GetValue(QStringLiteral("Bonus")).toString(),
              QStringLiteral("Making of\ren deux parties\rScènes coupées à voir"));
    EXPECT_EQ(outcome.images, QStringList{QStringLiteral("http://127.0.0.1/images/dvd/cover_1234.jpg")});

    const auto voices =
        cvxSourceReaders::AnalyseDVDfrDetail(session, cvxTest::readFile(data("dvdfr_detail_voices.xml")));
    // Messages from the service do not stop the reading: the review is still filled, and the
    // messages come back in a field of their own beside the outcome.
    EXPECT_TRUE(voices.remplirDetail);
    EXPECT_EQ(voices.erreursService, QStringLiteral("12 : Premier message\n13 : \n14 : \n"));
    EXPECT_TRUE(session.tempRecord->GetValue(QStringLiteral("Acteurs"))
                    .toString()
                    .startsWith(QStringLiteral("Original voices :\r")));
}

TEST(SourceReaders, TmdbDetailGivesThePosterChoice)
{
    cvxLookupSession session = openSession();
    // Set to a value other than 0, so that the reset to the first poster can be seen.
    session.indiceImageXBMC = 2;
    auto outcome = cvxSourceReaders::AnalyseTMdbDetail(session, cvxTest::readFile(data("tmdb_movie.json")), settings());
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.affiches, 3);
    EXPECT_EQ(session.indiceImageXBMC, 0);
    EXPECT_EQ(session.listeURLAffiches.size(), 3);
    EXPECT_EQ(session.listeTypesAffiches.first(), QStringLiteral("poster1 - poster - 1000x1500"));
    // Three posters are offered, but only the first is asked for.
    EXPECT_EQ(outcome.images, QStringList{QStringLiteral("http://127.0.0.1:9/t/p/original/poster1.jpg")});
    EXPECT_TRUE(outcome.remplirDetail);
    // Unlike the DVDfr detail, this one leaves every row ticked.
    EXPECT_TRUE(unchecked(session).isEmpty());

    // A failure among the pictures: what was listed stays, nothing is asked for, no review.
    outcome = cvxSourceReaders::AnalyseTMdbDetail(session, cvxTest::readFile(data("tmdb_movie_badbackdrop.json")),
                                                  settings());
    ASSERT_TRUE(outcome.failure.has_value());
    // One entry and not four: the new reading has replaced the three posters of the call before.
    EXPECT_EQ(session.listeURLAffiches.size(), 1);
    // The outcome offers no poster choice although the session lists one, so a caller must go by
    // the outcome and not by the list.
    EXPECT_EQ(outcome.affiches, 0);
    EXPECT_TRUE(outcome.images.isEmpty());
    EXPECT_FALSE(outcome.remplirDetail);
    // Fields stored before the failure stay in the session's record even though no review is asked
    // for.
    EXPECT_EQ(session.tempRecord->GetValue(QStringLiteral("TitreVF")).toString(), QStringLiteral("Incomplet"));
}

TEST(SourceReaders, MovieCoversDetail)
{
    cvxLookupSession session = openSession();
    auto outcome = cvxSourceReaders::AnalyseMovieCoversDetail(
        session, cvxTest::readFile(data("moviecovers_detail.txt")), QStringLiteral("TOM & JERRY (LES)"), settings());
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_TRUE(outcome.remplirDetail);
    // The article moves to the front, giving "LES TOM & JERRY", and then blanks and the ampersand
    // are percent-encoded. An ampersand left as it is would not be told apart from address syntax.
    EXPECT_EQ(outcome.images,
              QStringList{QStringLiteral("http://127.0.0.1:7/getjpg.html/LES%20TOM%20%26%20JERRY.jpg")});
    // In review-row order.
    EXPECT_EQ(unchecked(session),
              (QStringList{QStringLiteral("Edition"), QStringLiteral("Langues"), QStringLiteral("SousTitres"),
                           QStringLiteral("Audio"), QStringLiteral("BAChemin"), QStringLiteral("Commentaires"),
                           QStringLiteral("Bonus")}));

    // A web page instead of data: nothing filled, nothing asked for, the status stays.
    session = openSession();
    outcome = cvxSourceReaders::AnalyseMovieCoversDetail(
        session, cvxTest::readFile(data("moviecovers_detail_html.txt")), QStringLiteral("X"), settings());
    // Nothing may look like a finished reading here: with finAnalyse false the caller has no end
    // of analysis to announce.
    EXPECT_FALSE(outcome.remplirDetail);
    EXPECT_FALSE(outcome.finAnalyse);
    EXPECT_TRUE(outcome.images.isEmpty());
    // The ticks must be left alone as well, since no field was read that could justify a change.
    EXPECT_TRUE(unchecked(session).isEmpty());
}
