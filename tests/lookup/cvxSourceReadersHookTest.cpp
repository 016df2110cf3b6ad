/*
 * Checks the layer between the source readers and the window: the status texts, the error windows
 * for each source and the wiring made by Installer. The wiring test calls the installed readers
 * directly with file contents, so no request is sent. What a reader has to tell arrives on three
 * ways, which the test watches together: signals of the request object, callbacks of the window
 * and the returned error. The steps share one session and the spies keep counting, so their order
 * matters.
 */
#include "cvxSourceReadersHook.h"
#include "cvxReaderTestSupport.h"
#include "cvxTestEnvironment.h"

#include <QSignalSpy>

using cvxReaderTest::data;

TEST(SourceReadersHook, StatusTextsAndErrorWindows)
{
    cvxSourceReaders::ListOutcome list;
    list.titres = 3;
    EXPECT_EQ(cvxSourceReaders::EtatListe(list), QStringLiteral("3 title(s) found"));
    list.lignesLues = 11;
    list.titres = 0;
    // The count of lines read is added only once it is set; the text above, made from the default
    // value, leaves it out.
    EXPECT_EQ(cvxSourceReaders::EtatListe(list), QStringLiteral("0 title(s) found - 11 line(s) read"));

    using cvxSourceReaders::Source;
    struct Case
    {
        Source source;
        bool detail;
        cvxReadFailure failure;
        qint64 code;
        const char* titre;
        const char* texte;
    };
    // Each source words its failures in its own way. DVDfr names itself in the title and drops the
    // message. TMDb adds the message in brackets for a detail, but not when the failure came from
    // reading the file. MovieCovers gives code 0 even for a failure with code 5, and for a detail
    // it uses the message itself as the title.
    const Case cases[] = {
        {Source::DVDfr, false, {0, false, "x"}, 0, "Error searching DVDfr :", "The file is empty or can not be read"},
        {Source::DVDfr, true, {5, true, "x"}, 5, "Error searching DVDfr :", "The file is empty or can not be read"},
        {Source::TMDb, false, {0, false, "x"}, 0, "Error", "The file is empty or can not be read"},
        {Source::TMDb,
         true,
         {0, false, "missing key \"title\""},
         0,
         "Error",
         "The file is empty or can not be read(missing key \"title\")"},
        {Source::TMDb, true, {3, true, "gone"}, 3, "Error", "The file is empty or can not be read"},
        {Source::MovieCovers,
         false,
         {5, true, "x"},
         0,
         "Error searching MovieCovers",
         "The file is empty or can not be read"},
        {Source::MovieCovers,
         true,
         {0, false, "No film is selected in the list."},
         0,
         "No film is selected in the list.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titre);
        const cvxError e = cvxSourceReaders::Erreur(c.source, c.detail, c.failure);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.title, QString::fromUtf8(c.titre));
        EXPECT_EQ(e.detail, QString::fromUtf8(c.texte));
    }
}

TEST(SourceReadersHook, ReadersTellTheWindowThroughTheRequests)
{
    cvxLookupSession session;
    session.Ouvrir();
    cvxLookupRequests requetes(session);
    QStringList decoches;
    qsizetype affiches = -1;
    cvxSourceReaders::Window fenetre;
    fenetre.reglages = [] {
        cvxSourceReaders::DetailSettings s;
        // Only the start of the picture addresses built by the reader; the test finds it again in
        // front of "/t/p/original/poster1.jpg".
        s.urlImagesTMDb = QStringLiteral("http://127.0.0.1:1");
        return s;
    };
    fenetre.decocher = [&](const QString& champ) {
        decoches << champ;
    };
    fenetre.montrerAffiches = [&](qsizetype n) {
        affiches = n;
    };
    cvxLookupReaders lecteurs;
    cvxSourceReaders::Installer(requetes, lecteurs, fenetre);

    // Created after the wiring and before the first reader runs, so the counts below start from
    // zero.
    QSignalSpy etatListe(&requetes, &cvxLookupRequests::etatListe);
    QSignalSpy etat(&requetes, &cvxLookupRequests::etat);
    QSignalSpy echec(&requetes, &cvxLookupRequests::echec);

    // An empty error is returned here; the outcome is told through the signals, first that the
    // analysis runs and then the number of titles.
    EXPECT_TRUE(lecteurs.tmdbListe(cvxTest::readFile(data("tmdb_search.json")), session).isEmpty());
    ASSERT_EQ(etatListe.size(), 2);
    EXPECT_EQ(etatListe.at(0).at(0).toString(), QStringLiteral("Analyzing..."));
    EXPECT_EQ(etatListe.at(1).at(0).toString(), QStringLiteral("5 title(s) found"));

    // A broken list: the error window, then the end of the analysis; earlier rows stay.
    session.candidats.clear();
    // The returned error is empty although the list is broken, because this reader has already
    // shown the failure through echec. A caller must not take an empty return for success.
    EXPECT_TRUE(lecteurs.dvdfrListe(cvxTest::readFile(data("dvdfr_list_emptyid.xml")), session).isEmpty());
    ASSERT_EQ(echec.size(), 1);
    EXPECT_EQ(echec.at(0).at(0).value<cvxError>().title, QStringLiteral("Error searching DVDfr :"));
    EXPECT_EQ(etatListe.last().at(0).toString(), QStringLiteral("End of analysis."));
    // The list was cleared just before, so this row was read from the broken answer ahead of its
    // error.
    EXPECT_EQ(session.candidats.size(), 1);

    EXPECT_TRUE(lecteurs.tmdbDetail(cvxTest::readFile(data("tmdb_movie.json")), session).isEmpty());
    EXPECT_EQ(affiches, 3);
    EXPECT_EQ(etat.last().at(0).toString(), QStringLiteral("End of analysis."));
    // The address from the settings callback is used by the reader, so the callback must be in
    // place before a detail is read.
    EXPECT_EQ(session.listeURLAffiches.first(), QStringLiteral("http://127.0.0.1:1/t/p/original/poster1.jpg"));

    EXPECT_TRUE(lecteurs.dvdfrDetail(cvxTest::readFile(data("dvdfr_detail_voices.xml")), session).isEmpty());
    // The TMDb detail before it has unticked nothing, otherwise its fields would be listed here
    // too.
    EXPECT_EQ(decoches, QStringList{QStringLiteral("Edition")});
    // The service's own messages are shown as a second error window, although the detail itself
    // was read and the returned error is empty.
    ASSERT_EQ(echec.size(), 2);
    // One line per message with its number in front; a message without text keeps its line, as 13
    // and 14 show.
    EXPECT_EQ(echec.at(1).at(0).value<cvxError>().detail, QStringLiteral("12 : Premier message\n13 : \n14 : \n"));

    // The MovieCovers detail reader passes its failure to its caller.
    const cvxError passe = lecteurs.movieCoversDetail(cvxTest::readFile(data("moviecovers_detail.txt")), session);
    ASSERT_FALSE(passe.isEmpty());
    // The record is filled even though an error is returned, so the values read remain available
    // to the caller.
    EXPECT_EQ(session.tempRecord->GetValue(QStringLiteral("TitreVF")).toString(), QStringLiteral("LE GRAND BLEU"));
    // The article in brackets at the end of a title moves to the front.
    EXPECT_EQ(lecteurs.decodeIDMC(QStringLiteral("CITY (THE)")), QStringLiteral("THE CITY"));
}
