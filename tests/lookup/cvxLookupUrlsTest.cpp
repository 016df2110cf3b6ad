/*
 * Compares the request addresses built for DVDfr, TMDb and MovieCovers with their exact expected
 * text. List builders take a base address and the search text, detail builders the base and,
 * except for MovieCovers, the key of the chosen film; the MovieCovers key travels in a separate
 * form body. Whatever the user or a service supplies must come out percent-encoded, so that it
 * cannot change the structure of the request.
 */
#include "cvxLookupUrls.h"

#include <gtest/gtest.h>

namespace {

// Has no final slash. One case below adds it and expects the same address, so the builders must
// not double it.
const QString kBase = QStringLiteral("http://127.0.0.1:8080");

} // namespace

TEST(LookupUrls, ListRequestsOfTheServices)
{
    using namespace cvxLookupUrls;
    // The last argument of DVDfrListe asks for an EAN search, which only puts "EAN:" before the
    // text: "pas un nombre" is sent as it is, since checking the number is the job of isEAN.
    // Blanks around the search text are not trimmed but encoded as %20.
    const std::pair<QString, const char*> cases[] = {
        {DVDfrListe(kBase, QStringLiteral("Alien"), false), "http://127.0.0.1:8080/api/search.php?title=Alien"},
        {DVDfrListe(kBase + QLatin1Char('/'), QStringLiteral(" L'été & #2 "), false),
         "http://127.0.0.1:8080/api/search.php?title=%20L%27%C3%A9t%C3%A9%20%26%20%232%20"},
        {DVDfrListe(kBase, QStringLiteral("3333297205215"), true),
         "http://127.0.0.1:8080/api/search.php?title=EAN:3333297205215"},
        {DVDfrListe(kBase, QStringLiteral("pas un nombre"), true),
         "http://127.0.0.1:8080/api/search.php?title=EAN:pas%20un%20nombre"},
        {MovieCoversDonnees(QStringLiteral("https://www.moviecovers.com/")),
         "https://www.moviecovers.com/DATA/movies.txt"},
        // The base's own query stays its query, before the service's; its fragment stays last.
        {DVDfrListe(kBase + QStringLiteral("/dvdfr?sig=K3Y#top"), QStringLiteral("Alien"), false),
         "http://127.0.0.1:8080/dvdfr/api/search.php?sig=K3Y&title=Alien#top"},
        {TMDbListe(kBase, QStringLiteral("zh"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                   QStringLiteral("Le Parrain"), QStringLiteral("1972")),
         "http://127.0.0.1:8080/3/search/movie?language=zh&api_key=0123456789abcdef0123456789abcdef"
         "&query=Le%20Parrain&year=1972"},
    };
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(built, QString::fromUtf8(expected));
}

TEST(LookupUrls, TmdbYearOnlyStrictlyBetween1850And2100)
{
    // The year is read from the start of the field: a leading blank is skipped and reading ends at
    // the first character that does not belong to a whole number, so "1999.6" gives 1999 and
    // "2001a" gives 2001. Both limits are excluded, and "-1999" falls below the lower one.
    const std::pair<const char*, const char*> cases[] = {
        {"1850", ""}, {"1851", "1851"},  {"2099", "2099"},   {"2100", ""},  {"", ""},
        {"abc", ""},  {" 1999", "1999"}, {"1999.6", "1999"}, {"-1999", ""}, {"2001a", "2001"},
    };
    for (const auto& [field, year] : cases) {
        const QString url = cvxLookupUrls::TMDbListe(kBase, QStringLiteral("fr"), QStringLiteral("k"),
                                                     QStringLiteral("x"), QString::fromLatin1(field));
        // A year that is refused leaves out the whole parameter; an empty "&year=" would fail the
        // comparison.
        const QString tail = *year ? QStringLiteral("&year=") + QLatin1String(year) : QString();
        EXPECT_EQ(url, QStringLiteral("http://127.0.0.1:8080/3/search/movie?language=fr&api_key=k&query=x") + tail)
            << field;
    }
}

TEST(LookupUrls, EanIsThirteenCharactersThatReadAsANumber)
{
    // Length and content are both needed: "333329720521x" has thirteen characters but is no
    // number, and the purely numeric ones with twelve or fourteen digits fail on length.
    const std::pair<const char*, bool> cases[] = {
        {"3333297205215", true},
        {"333329720521", false},
        {"33332972052150", false},
        {"333329720521x", false},
        {"", false},
    };
    for (const auto& [text, ean] : cases)
        EXPECT_EQ(cvxLookupUrls::isEAN(QString::fromLatin1(text)), ean) << text;
}

TEST(LookupUrls, DetailRequestsEncodeTheirKeys)
{
    using namespace cvxLookupUrls;
    EXPECT_EQ(DVDfrDetail(kBase, QStringLiteral("12345")),
              QStringLiteral("http://127.0.0.1:8080/api/dvd.php?id=12345"));
    // Left as it is, this key would add a second id parameter to the request; encoded, it remains
    // one value.
    EXPECT_EQ(DVDfrDetail(kBase, QStringLiteral("1&id=2")),
              QStringLiteral("http://127.0.0.1:8080/api/dvd.php?id=1%26id%3D2"));
    // A null key still gives a complete address, with an empty id.
    EXPECT_EQ(DVDfrDetail(kBase, QString()), QStringLiteral("http://127.0.0.1:8080/api/dvd.php?id="));
    // LangueTMDb turns the source name into the language code, here "#TMDB_PT" into "pt".
    EXPECT_EQ(TMDbDetail(kBase, QStringLiteral("603"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                         LangueTMDb(QStringLiteral("#TMDB_PT"))),
              QStringLiteral("http://127.0.0.1:8080/3/movie/603?api_key=0123456789abcdef0123456789abcdef"
                             "&language=pt&append_to_response=credits,videos,images"));
    EXPECT_EQ(MovieCoversDetail(kBase), QStringLiteral("http://127.0.0.1:8080/getfilm.html"));
    EXPECT_EQ(MovieCoversFormulaire(QStringLiteral("FAST & FURIOUS #1")),
              QByteArray("idmc=FAST%20%26%20FURIOUS%20%231"));
    // Accented letters are encoded from their UTF-8 bytes: É becomes C3 89.
    EXPECT_EQ(MovieCoversFormulaire(QStringLiteral("ÉTÉ")), QByteArray("idmc=%C3%89T%C3%89"));
}
