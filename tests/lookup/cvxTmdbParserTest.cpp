/*
 * Checks how TMDb answers in JSON are turned into candidate rows and into a film record with its
 * picture lists. The parser reads files from the test data and returns everything in one reading
 * object, with no session involved. A failure comes back inside that object beside whatever was
 * read before it, so the tests check the failure and the partial content together. Both layouts of
 * a detail answer are covered, the one with credits, videos and images blocks and the other one.
 * The options decide whether roles are added to actors, in which language names appear and how
 * addresses begin.
 */
#include "cvxTmdbParser.h"
#include "cvxReaderTestSupport.h"
#include "cvxTestEnvironment.h"

using cvxReaderTest::data;
using cvxReaderTest::expectRecord;
using cvxReaderTest::expectRows;

namespace {

// The two hosts differ, so a picture address built from the video host, or the reverse, fails the
// comparison.
cvxTmdbParser::DetailOptions options(bool roles = false, const char* langue = "English")
{
    return {roles, QString::fromUtf8(langue), QStringLiteral("http://img.test"), QStringLiteral("http://video.test")};
}

} // namespace

TEST(TmdbList, ResultsGiveRowsWithTheirYear)
{
    const cvxListReading reading = cvxTmdbParser::ReadListFile(data("tmdb_search.json"));
    EXPECT_FALSE(reading.failure.has_value());
    // The year is at most the first four characters of the date, put in brackets after the title.
    // A date that is absent or empty gives no brackets at all, and a date of only "19" gives
    // "(19)". Brackets already in the title stay.
    expectRows(reading.rows, {
                                 {"603", "The Matrix (1999)"},
                                 {"604", "Titre (version longue) (2003)"},
                                 {"605", "Sans date"},
                                 {"606", "Date vide"},
                                 {"607", "Date courte (19)"},
                             });
    const cvxListReading none = cvxTmdbParser::ReadListFile(data("tmdb_search_empty.json"));
    // An empty result list is a valid answer without rows, not a failure.
    EXPECT_FALSE(none.failure.has_value());
    EXPECT_TRUE(none.rows.isEmpty());
}

TEST(TmdbList, BrokenAnswersFailAndKeepEarlierRows)
{
    struct Case
    {
        const char* file;
        qsizetype rowsKept;
        const char* messagePart;
    };
    // A file that is no JSON, XML included, fails as a whole. In valid JSON the message names the
    // element that is absent or of the wrong kind. A result without a title stops the reading
    // there, and the row before it is kept.
    const Case cases[] = {
        {"empty.txt", 0, "JSON"},
        {"notxml.txt", 0, "JSON"},
        {"dvdfr_list.xml", 0, "JSON"},
        {"tmdb_search_noresults.json", 0, "\"results\""},
        {"tmdb_search_wrongkind.json", 0, "\"results\" is not an array"},
        {"tmdb_search_notitle.json", 1, "\"title\""},
        {"tmdb_search_noid.json", 0, "\"id\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cvxListReading reading = cvxTmdbParser::ReadListFile(data(c.file));
        // Must stay an ASSERT, because the lines below read through the optional failure, which is
        // not allowed when it is empty.
        ASSERT_TRUE(reading.failure.has_value());
        EXPECT_EQ(reading.failure->code, 0);
        EXPECT_TRUE(reading.failure->message.contains(QLatin1String(c.messagePart)))
            << reading.failure->message.toStdString();
        EXPECT_EQ(reading.rows.size(), c.rowsKept);
    }
    const cvxListReading missing = cvxTmdbParser::ReadListFile(data("no-such-file.json"));
    ASSERT_TRUE(missing.failure.has_value());
    EXPECT_TRUE(missing.failure->ioFailure);
    // A file that cannot be opened has a code other than 0 and is marked as an input failure;
    // faults in the content have code 0. Callers can tell the two apart this way.
    EXPECT_NE(missing.failure->code, 0);
}

TEST(TmdbDetail, FullAnswerWithRoles)
{
    const cvxDetailReading reading = cvxTmdbParser::ReadDetailFile(data("tmdb_movie.json"), options(true));
    // The message after << is evaluated only when the check fails, so the failure is never read
    // while it is empty.
    ASSERT_FALSE(reading.failure.has_value()) << reading.failure->message.toStdString();
    // One block for each kind of picture, with \r between the addresses and before the closing
    // mark. The posters block holds the two listed posters, the fanarts block the one backdrop.
    const QString posters = QStringLiteral("\r[XBMC-POSTERS]\rhttp://img.test/t/p/original/poster1.jpg\r"
                                           "http://img.test/t/p/original/a.b.png\r[/XBMC-POSTERS]");
    const QString fanarts = QStringLiteral("\r[XBMC-FANARTS]\rhttp://img.test/t/p/original/back1.jpg\r[/XBMC-FANARTS]");
    // The texts are exact down to their separators: the languages end with ", ", and an actor
    // without a role has no brackets. Columns not named here, such as Audio or Bonus, must be at
    // their cleared value.
    expectRecord(reading.record,
                 {
                     {"TitreVF", "Matrix"},
                     {"TitreVO", "The Matrix"},
                     {"Synopsis", "Un pirate informatique.\nIl découvre la vérité."},
                     {"Duree", "136"},
                     {"Annee", "1999"},
                     {"BAChemin", "http://video.test/watch?v=def456&hd=1"},
                     {"Genre", "Action / Science-Fiction"},
                     {"Pays", "United States of America"},
                     {"Langues", "English, French, "},
                     {"Acteurs", "Keanu Reeves (Neo)\rActor Jr. (Himself -voice-  uncredited)\rSans Role"},
                     {"Realisateurs", "Lana Wachowski\rLilly Wachowski"},
                     {"Commentaires", posters + fanarts},
                 });
    // Posters first, then backdrops; the main poster is not offered.
    EXPECT_EQ(reading.listeURLAffiches, (QStringList{QStringLiteral("http://img.test/t/p/original/poster1.jpg"),
                                                     QStringLiteral("http://img.test/t/p/original/a.b.png"),
                                                     QStringLiteral("http://img.test/t/p/original/back1.jpg")}));
    // A label is the picture's name, its kind and its size. The name ends at the first dot, so
    // "a.b.png" is shown as "a" while its address keeps the full name. The entries run parallel to
    // the address list, so both must keep the same order.
    EXPECT_EQ(reading.listeTypesAffiches,
              (QStringList{QStringLiteral("poster1 - poster - 1000x1500"), QStringLiteral("a - poster - 500x750"),
                           QStringLiteral("back1 - backdrop - 1920x1080")}));
    // Only the first address is requested; the other two are there for the user to choose.
    EXPECT_EQ(reading.pictureRequests, QStringList{QStringLiteral("http://img.test/t/p/original/poster1.jpg")});
}

TEST(TmdbDetail, PictureBlocksByteForByte)
{
    const cvxDetailReading reading = cvxTmdbParser::ReadDetailFile(data("tmdb_movie.json"), options());
    const QByteArray expected = "\r[XBMC-POSTERS]\rhttp://img.test/t/p/original/poster1.jpg\r"
                                "http://img.test/t/p/original/a.b.png\r[/XBMC-POSTERS]"
                                "\r[XBMC-FANARTS]\rhttp://img.test/t/p/original/back1.jpg\r[/XBMC-FANARTS]";
    // Compared as bytes, so that a \n in place of a \r, or a stray blank, cannot pass unseen in
    // the block marks.
    EXPECT_EQ(reading.record.GetValue(QStringLiteral("Commentaires")).toString().toUtf8(), expected);
    // Without roles the names stand alone, commas dropped.
    EXPECT_EQ(reading.record.GetValue(QStringLiteral("Acteurs")).toString(),
              QStringLiteral("Keanu Reeves\rActor Jr.\rSans Role"));
}

TEST(TmdbDetail, MainPosterAndBackdropsOnly)
{
    struct Case
    {
        const char* file;
        QStringList urls;
        QStringList labels;
        const char* comments;
    };
    // With no picture lists the main poster is used, and its label has no size because none is
    // known. When only backdrops are listed they are offered alone, and no posters block is
    // written. A path without an extension, such as b2, is kept as it is.
    const Case cases[] = {
        {"tmdb_movie_plain.json",
         {QStringLiteral("http://img.test/t/p/original/abc.jpg")},
         {QStringLiteral("abc - poster")},
         "\r[XBMC-POSTERS]\rhttp://img.test/t/p/original/abc.jpg\r[/XBMC-POSTERS]"},
        {"tmdb_movie_backdrops.json",
         {QStringLiteral("http://img.test/t/p/original/b1.jpg"), QStringLiteral("http://img.test/t/p/original/b2")},
         {QStringLiteral("b1 - backdrop - 1280x720"), QStringLiteral("b2 - backdrop - 3840x2160")},
         "\r[XBMC-FANARTS]\rhttp://img.test/t/p/original/b1.jpg\rhttp://img.test/t/p/original/b2\r[/XBMC-FANARTS]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cvxDetailReading reading = cvxTmdbParser::ReadDetailFile(data(c.file), options(true, "Français"));
        ASSERT_FALSE(reading.failure.has_value()) << reading.failure->message.toStdString();
        EXPECT_EQ(reading.listeURLAffiches, c.urls);
        EXPECT_EQ(reading.listeTypesAffiches, c.labels);
        // The first picture is requested whatever its kind, so a backdrop is fetched when there is
        // no poster.
        EXPECT_EQ(reading.pictureRequests, QStringList{c.urls.first()});
        EXPECT_EQ(reading.record.GetValue(QStringLiteral("Commentaires")).toString(), QString::fromLatin1(c.comments));
    }
    const cvxDetailReading plain =
        cvxTmdbParser::ReadDetailFile(data("tmdb_movie_plain.json"), options(false, "Français"));
    // Language names follow the option, hence "Allemand". A genre with an empty name still takes
    // its place, which leaves " / " in front of "Drame". Year and length are not listed, so they
    // must be empty and "0".
    expectRecord(plain.record,
                 {
                     {"TitreVF", "Film simple"},
                     {"TitreVO", "Simple Film"},
                     {"Genre", " / Drame"},
                     {"Langues", "Allemand"},
                     {"Commentaires", "\r[XBMC-POSTERS]\rhttp://img.test/t/p/original/abc.jpg\r[/XBMC-POSTERS]"},
                 });
}

TEST(TmdbDetail, BrokenAnswersFailKeepingWhatWasStored)
{
    struct Case
    {
        const char* file;
        bool roles;
        const char* messagePart;
        const char* titreVF; // stored before the failure
        const char* acteurs;
        qsizetype affiches; // listed before the failure
    };
    // Fields are stored in a fixed order, and each case shows how far it got: the title is kept
    // when the trailers or genres are broken, and the actors are kept when the crew is absent.
    const Case cases[] = {
        {"empty.txt", false, "JSON", "", "", 0},
        {"notxml.txt", false, "JSON", "", "", 0},
        {"tmdb_movie_error.json", false, "\"title\"", "", "", 0},
        {"tmdb_movie_trailers_noyoutube.json", false, "\"youtube\"", "T", "", 0},
        {"tmdb_movie_genres_null.json", false, "\"genres\" is not an array", "G", "", 0},
        {"tmdb_movie_nocrew.json", false, "\"crew\"", "Sans équipe", "Un\rDeux", 0},
        // With the roles asked for, an actor without "character" stops the reading.
        {"tmdb_movie_nocrew.json", true, "\"character\"", "Sans équipe", "Un (Rôle)\r", 0},
        // A picture without its path stops the reading; the posters listed before it stay.
        {"tmdb_movie_badbackdrop.json", false, "\"file_path\"", "Incomplet", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cvxDetailReading reading = cvxTmdbParser::ReadDetailFile(data(c.file), options(c.roles));
        // An ASSERT, since the next lines read the failure itself.
        ASSERT_TRUE(reading.failure.has_value());
        EXPECT_EQ(reading.failure->code, 0);
        EXPECT_TRUE(reading.failure->message.contains(QLatin1String(c.messagePart)))
            << reading.failure->message.toStdString();
        EXPECT_EQ(reading.record.GetValue(QStringLiteral("TitreVF")).toString(), QString::fromUtf8(c.titreVF));
        // With roles, the reading stops at the second actor. The separator after the first one is
        // already written, so "Un (Rôle)\r" ends with it.
        EXPECT_EQ(reading.record.GetValue(QStringLiteral("Acteurs")).toString(), QString::fromUtf8(c.acteurs));
        EXPECT_EQ(reading.listeURLAffiches.size(), c.affiches);
        // No picture is requested after a failure, not even when a poster had been listed, as in
        // the last case.
        EXPECT_TRUE(reading.pictureRequests.isEmpty());
    }
}

// The answer to /movie/{id}?append_to_response=credits,videos,images as the service gives it
// today: people under "credits", trailers under "videos", and an images block that may be empty.
TEST(TmdbDetail, AnswersWithCreditsVideosAndImages)
{
    struct Case
    {
        const char* file;
        const char* acteurs;
        const char* realisateurs;
        const char* bande;
        QStringList urls;
    };
    // With an images block without usable entries the main poster is offered instead. With posters
    // but no backdrops the posters stand alone. Absent directors or trailers give empty fields and
    // not a failure.
    const Case cases[] = {
        {"tmdb_movie_credits.json",
         "Audrey Tautou (Amélie Poulain)\rMathieu Kassovitz (Nino Quincampoix)",
         "Jean-Pierre Jeunet",
         "http://video.test/watch?v=trailer1&hd=1",
         {"http://img.test/t/p/original/poster1.jpg", "http://img.test/t/p/original/back1.jpg"}},
        {"tmdb_movie_credits_noimages.json",
         "Audrey Tautou (Amélie Poulain)\rMathieu Kassovitz (Nino Quincampoix)",
         "",
         "",
         {"http://img.test/t/p/original/main.jpg"}},
        {"tmdb_movie_nobackdrops.json", "", "", "", {"http://img.test/t/p/original/p1.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Read with roles, so the actors show their characters; the same file is read again
        // without them after the loop.
        const cvxDetailReading reading = cvxTmdbParser::ReadDetailFile(data(c.file), options(true));
        ASSERT_FALSE(reading.failure.has_value()) << reading.failure->message.toStdString();
        EXPECT_EQ(reading.record.GetValue(QStringLiteral("Acteurs")).toString(), QString::fromUtf8(c.acteurs));
        EXPECT_EQ(reading.record.GetValue(QStringLiteral("Realisateurs")).toString(),
                  QString::fromUtf8(c.realisateurs));
        EXPECT_EQ(reading.record.GetValue(QStringLiteral("BAChemin")).toString(), QString::fromUtf8(c.bande));
        EXPECT_EQ(reading.listeURLAffiches, c.urls);
        // Holds for every case because each one lists at least one address; first() may not be
        // used on an empty list.
        EXPECT_EQ(reading.pictureRequests, QStringList{c.urls.first()});
    }
    const cvxDetailReading amelie = cvxTmdbParser::ReadDetailFile(data("tmdb_movie_credits.json"), options());
    // The whole record is compared, so this layout must fill the same columns as the other one. A
    // single language has no separator after it here, and the actors stand without their roles.
    expectRecord(amelie.record, {
                                    {"TitreVF", "Le Fabuleux Destin d'Amélie Poulain"},
                                    {"TitreVO", "Le Fabuleux Destin d'Amélie Poulain"},
                                    {"Synopsis", "Amélie, une jeune serveuse dans un bar de Montmartre."},
                                    {"Langues", "French"},
                                    {"Realisateurs", "Jean-Pierre Jeunet"},
                                    {"BAChemin", "http://video.test/watch?v=trailer1&hd=1"},
                                    {"Commentaires", "\r[XBMC-POSTERS]\rhttp://img.test/t/p/original/poster1.jpg\r"
                                                     "[/XBMC-POSTERS]\r[XBMC-FANARTS]\r"
                                                     "http://img.test/t/p/original/back1.jpg\r[/XBMC-FANARTS]"},
                                    {"Duree", "122"},
                                    {"Annee", "2001"},
                                    {"Genre", "Comédie / Romance"},
                                    {"Pays", "France / Germany"},
                                    {"Acteurs", "Audrey Tautou\rMathieu Kassovitz"},
                                });
}

TEST(TmdbDetail, PictureNames)
{
    // The leading slash goes and the name ends at the first dot, not the last: "/a.b.jpg" gives
    // "a". Without a dot the rest is kept whole, and an empty path or a lone slash gives an empty
    // name.
    const std::pair<const char*, const char*> cases[] = {
        {"/abc.jpg", "abc"}, {"/a.b.jpg", "a"}, {"/noext", "noext"}, {"", ""}, {"/", ""}};
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(cvxTmdbParser::PictureName(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
    }
}
