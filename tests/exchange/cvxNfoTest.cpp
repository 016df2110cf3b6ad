/*
 * Turns short movie documents into a Film through cvxXML and ReadNFO, then compares the values
 * stored under its keys. The first tests build their documents in memory and write them to a
 * temporary file, as cvxXML opens a path; another reads a fixture file. The path of the video is
 * handed over as well, because its name stands in for a missing title. The last test checks
 * LeadingNumber by itself, on texts that begin with a number or merely seem to.
 */
#include "cvxNfo.h"

#include "cvxTestEnvironment.h"
#include "cvxXML.h"

#include <gtest/gtest.h>

namespace {

// Gives the film read from that document, which is written over the same x.nfo at each call. The
// video's path is fixed, so an empty title comes back as "Alien.Director.Cut", the file name up to
// its last dot.
cvxImport::Film readNfo(const QByteArray& xml)
{
    const QString path = cvxTest::tempPath(QStringLiteral("x.nfo"));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and doesn't compile
    // in a function that returns one.
    EXPECT_TRUE(cvxTest::writeFile(path, xml));
    cvxXML doc;
    EXPECT_TRUE(doc.OpenXML(path));
    cvxImport::Film film;
    cvxImport::ReadNFO(film, doc, QFileInfo(QStringLiteral("/films/Alien.Director.Cut.mkv")));
    return film;
}

} // namespace

TEST(ReadNFO, OnlyATitle)
{
    const cvxImport::Film film = readNfo("<movie><title>Alien</title></movie>");
    EXPECT_EQ(film.value("TitreVF"), "Alien");
    // These keys must be present and empty. Checking the value alone wouldn't show a missing key,
    // which could read as empty too.
    for (const char* key :
         {"TitreVO", "Realisateurs", "Pays", "Genre", "Acteurs", "Synopsis", "Audio", "Langues", "SousTitres"})
        EXPECT_TRUE(film.contains(key) && film.value(key).isEmpty()) << key;
    for (const char* key : {"Annee", "Duree", "Note"})
        EXPECT_EQ(film.value(key), "0") << key;
    // Unlike the other texts, the comments are left out altogether when there is nothing to put in
    // them.
    EXPECT_FALSE(film.contains("Commentaires"));
}

TEST(ReadNFO, ValuesAndConversions)
{
    // Directors are split at a comma followed by a space, so "A,B" stays one name, and a second
    // director element is ignored. A length of 1h45 is 60 + 45 = 105. Notes are rounded and held
    // between 0 and 10; 83 on a scale of 100 is 8.3, so 8. A plain rating goes before the ratings
    // list, and a default rating without a value gives 0 instead of falling back on another.
    const struct
    {
        QByteArray body;
        const char* key;
        // Missing parts keep their place in some lists: an actor without a name leaves an empty
        // entry between two CRs, and an audio track without a language leaves "fra, ". The fanart
        // block starts with a CR even when no poster block stands before it. A side picture still
        // counts towards the two thumbs a poster block needs: "x.TBN" with one address gives a
        // block of that one address.
        QString want;
    } cases[] = {
        {"<title></title>", "TitreVF", "Alien.Director.Cut"},
        {"<director>Ridley Scott, James Cameron</director><director>Other</director>", "Realisateurs",
         "Ridley Scott\rJames Cameron"},
        {"<director>A,B</director>", "Realisateurs", "A,B"},
        {"<year>1979</year>", "Annee", "1979"},
        {"<year>abc</year>", "Annee", "0"},
        {"<runtime>105 mn</runtime>", "Duree", "105"},
        {"<runtime>1h45</runtime>", "Duree", "105"},
        {"<runtime>2h</runtime>", "Duree", "120"},
        {"<runtime>1h</runtime>", "Duree", "60"},
        {"<runtime>abc</runtime>", "Duree", "0"},
        {"<rating>7.6</rating>", "Note", "8"},
        {"<rating>9.6</rating>", "Note", "10"},
        {"<rating>12</rating>", "Note", "10"},
        {"<rating>-3</rating>", "Note", "0"},
        // The ratings list of current media centers: the default one, else the first, on a scale of 10.
        {"<ratings><rating name=\"imdb\" max=\"10\"><value>6.100000</value><votes>12</votes></rating>"
         "<rating name=\"themoviedb\" max=\"10\" default=\"true\"><value>8.300000</value></rating></ratings>",
         "Note", "8"},
        {"<ratings><rating name=\"imdb\"><value>6.4</value></rating><rating name=\"tmdb\"><value>9</value></rating>"
         "</ratings>",
         "Note", "6"},
        {"<ratings><rating name=\"metacritic\" max=\"100\" default=\"true\"><value>83</value></rating></ratings>",
         "Note", "8"},
        {"<rating>3</rating><ratings><rating default=\"true\"><value>9</value></rating></ratings>", "Note", "3"},
        {"<ratings><rating default=\"true\"><votes>5</votes></rating></ratings>", "Note", "0"},
        {"<ratings/>", "Note", "0"},
        // The export's own side picture is no address to write back.
        {"<thumb>Amélie.tbn</thumb><thumb>http://a/p1.jpg</thumb><thumb>http://a/p2.jpg</thumb>", "Commentaires",
         "[XBMC-POSTERS]\rhttp://a/p1.jpg\rhttp://a/p2.jpg\r[/XBMC-POSTERS]"},
        {"<thumb>x.TBN</thumb><thumb>http://a/p1.jpg</thumb>", "Commentaires",
         "[XBMC-POSTERS]\rhttp://a/p1.jpg\r[/XBMC-POSTERS]"},
        {"<thumb>http://a/p.tbn</thumb><thumb>b.jpg</thumb>", "Commentaires",
         "[XBMC-POSTERS]\rhttp://a/p.tbn\rb.jpg\r[/XBMC-POSTERS]"},
        {"<genre>SF</genre><genre>Horror</genre>", "Genre", "SF"},
        {"<actor><name>Sigourney Weaver</name></actor><actor><role>x</role></actor><actor><name>Ian "
         "Holm</name></actor>",
         "Acteurs", "Sigourney Weaver\r\rIan Holm"},
        {"<plot></plot><outline>Short</outline>", "Synopsis", "Short"},
        {"<plot>Long</plot><outline>Short</outline>", "Synopsis", "Long"},
        {"<fileinfo><streamdetails><audio><language>fra</language><codec>ac3</codec><channels>6</channels></audio>"
         "<audio><language>eng</language><codec>dts</codec></audio>"
         "<audio><language>ger</language><channels>2</channels></audio></streamdetails></fileinfo>",
         "Audio", "fra ac3 6ch, eng dts, ger"},
        {"<fileinfo><streamdetails><audio><language>fra</language></audio><audio><codec>x</codec></audio>"
         "</streamdetails></fileinfo>",
         "Langues", "fra, "},
        {"<fileinfo><streamdetails><subtitle><language>fra</language></subtitle><subtitle><language>eng</language>"
         "</subtitle></streamdetails></fileinfo>",
         "SousTitres", "fra, eng"},
        {"<thumb>a.jpg</thumb><thumb>b.jpg</thumb>", "Commentaires", "[XBMC-POSTERS]\ra.jpg\rb.jpg\r[/XBMC-POSTERS]"},
        {"<fanart><thumb>f1</thumb><thumb>f2</thumb><thumb>f3</thumb></fanart>", "Commentaires",
         "\r[XBMC-FANARTS]\rf1\rf2\rf3\r[/XBMC-FANARTS]"},
        {"<thumb>p1</thumb><thumb>p2</thumb><fanart><thumb>f1</thumb><thumb>f2</thumb></fanart>", "Commentaires",
         "[XBMC-POSTERS]\rp1\rp2\r[/XBMC-POSTERS]\r[XBMC-FANARTS]\rf1\rf2\r[/XBMC-FANARTS]"},
    };
    // Each body is read into a film of its own, so no value carries over from one row to the next.
    for (const auto& c : cases)
        EXPECT_EQ(readNfo("<movie>" + c.body + "</movie>").value(c.key), c.want) << c.body.constData();
    // With side pictures alone there is no address left, and the key is absent instead of holding
    // an empty block.
    EXPECT_FALSE(readNfo("<movie><thumb>a.tbn</thumb><thumb>b.tbn</thumb></movie>").contains("Commentaires"));
    // One address of each kind is dropped.
    EXPECT_FALSE(readNfo("<movie><thumb>a</thumb><fanart><thumb>f</thumb></fanart></movie>").contains("Commentaires"));
}

// A media center's own file, as it writes one today.
TEST(ReadNFO, AMediaCentersFile)
{
    cvxXML doc;
    // Stops the test if the fixture can't be opened, as the values below would then say nothing
    // about ReadNFO.
    ASSERT_TRUE(doc.OpenXML(CVX_FIXTURE("kodi_movie.nfo")));
    cvxImport::Film film;
    cvxImport::ReadNFO(film, doc, QFileInfo(QStringLiteral("/films/amelie.mkv")));
    // The title comes from the document: the video's name would have given "amelie".
    EXPECT_EQ(film.value("TitreVF"), QString::fromUtf8("Le Fabuleux Destin d'Amélie Poulain"));
    EXPECT_EQ(film.value("Note"), "8");
    EXPECT_EQ(film.value("Duree"), "122");
    EXPECT_EQ(film.value("Annee"), "2001");
    EXPECT_EQ(film.value("Acteurs"), "Audrey Tautou");
    EXPECT_EQ(film.value("Audio"), "fre ac3 6ch");
}

// The number a text starts with: blanks first, a sign, a decimal point, an exponent only when it
// has digits; a space or a digit of another script is none.
TEST(LeadingNumber, ReadsTheNumberATextStartsWith)
{
    // Reading stops at the first character that can't continue the number: "12,50" gives 12,
    // "0x1F" gives 0, and "7e+" gives 7 because its exponent has no digits. A number too large for
    // a double, "1e999", gives 0 and not infinity.
    const struct
    {
        // UTF-8 bytes, decoded in the loop. The no-break space stands in a literal apart from the
        // "8" after it, which the hex escape would otherwise take in.
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"+", 0},
        {"-", 0},
        {".", 0},
        {"2024", 2024},
        {"  \t\n\v\f\r42 min", 42},
        {"-7.5kg", -7.5},
        {"+3", 3},
        {"12.", 12},
        {".25", 0.25},
        {"-.5", -0.5},
        {"1e3", 1000},
        {"1E+2x", 100},
        {"2.5e-1", 0.25},
        {"7e", 7},
        {"7e+", 7},
        {"7.e1", 70},
        {"1e999", 0},
        {"12,50", 12},
        {"0x1F", 0},
        {"\xc2\xa0"
         "8",
         0}, // a no-break space before it
        {"5\xc2\xa0min", 5},
        {"\xd9\xa1\xd9\xa2", 0}, // Arabic-Indic digits
        {"3\xd9\xa1", 3},
        {"\xc3\xa9t\xc3\xa9 9", 0},
        {"9\xc3\xa9", 9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cvxImport::LeadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}
