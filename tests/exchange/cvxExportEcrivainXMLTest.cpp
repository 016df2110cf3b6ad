/*
 * Drives the XML writer from opening to finishing or abandoning, and reads its two files, one of
 * films and one of loans, back with XPath queries. Film takes a film, its loans and its poster in
 * one call, so a single call can feed both files, the poster folder and the counters in the shared
 * context. A file that can't be saved makes no call answer with an error here; it shows only as a
 * told line and lower counts.
 */
#include "cvxExportEcrivainXML.h"
#include "cvxExportTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace cvxExportTest;

// Two films, three loans and a poster through the writer alone: the files are well formed and
// hold the texts as they were, CR kept, the characters XML forbids left out.
TEST(ExportEcrivainXML, FilesReadBackAsTheFilmsAndLoansWere)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("xml/"));
    cvxExportOptions o = writerOptions(folder);
    o.inclureNomFilm = true;
    Writing w(o);
    cvxExportEcrivainXML writer(w.c);
    ASSERT_FALSE(writer.Ouvrir());
    writer.Nettoyer();

    // XML 1.0 has no way to hold U+0001 or U+FFFE, not even as a character reference, so both are
    // expected to vanish: the title ends in a space and x.
    cvxDBRecord first = film(7, QStringLiteral("Tom & Jerry <\"Été\"> \u0001x\uFFFE"));
    // An XML parser turns a bare CR into a line feed; it reads back as CR only if written as a
    // character reference.
    first.Synopsis = QStringLiteral("one\rtwo\nthree");
    cvxDBBorrowerList loans;
    loans.setValue(QStringLiteral("3"), loan(QStringLiteral("Zoé & Max"), QStringLiteral("7")));
    loans.setValue(QStringLiteral("5"), loan(QStringLiteral("Ann"), QStringLiteral("7")));
    const cvxAfficheEncodee picture = poster(40, 60);
    ASSERT_FALSE(writer.Film({first, loans, picture}));
    cvxDBBorrowerList one;
    // Loans are written film by film, not sorted by ID: 3 and 5 come with the first film, then 4
    // with this one. The query on Emprunt[3] below thus gives a count of 3, ID 4 and film 8, read
    // as "3 4 8".
    one.setValue(QStringLiteral("4"), loan(QStringLiteral("Lee"), QStringLiteral("8")));
    ASSERT_FALSE(writer.Film({film(8, QStringLiteral("Plain")), one, cvxAfficheEncodee{}}));
    ASSERT_FALSE(writer.Terminer());

    const QString films = QDir(folder).filePath(o.nomFichierFilms);
    const QString lent = QDir(folder).filePath(o.nomFichierEmprunts);
    EXPECT_TRUE(wellFormed(films));
    EXPECT_TRUE(wellFormed(lent));
    EXPECT_EQ(xmlPath(films, QStringLiteral("count(/Cinovaxel_Films/Film)")), QStringLiteral("2"));
    EXPECT_EQ(xmlPath(films, QStringLiteral("count(/Cinovaxel_Films/Film[1]/*)")), QStringLiteral("37"));
    EXPECT_EQ(xmlPath(films, QStringLiteral("string(/Cinovaxel_Films/Film[1]/TitreVF)")),
              QStringLiteral("Tom & Jerry <\"Été\"> x"));
    EXPECT_EQ(xmlPath(films, QStringLiteral("string(/Cinovaxel_Films/Film[1]/Synopsis)")),
              QStringLiteral("one\rtwo\nthree"));
    EXPECT_EQ(xmlPath(films, QStringLiteral("string(/Cinovaxel_Films/Film[1]/EntreePrix)")), QStringLiteral("12.50"));
    EXPECT_EQ(xmlPath(films, QStringLiteral("string(/Cinovaxel_Films/Film[2]/ID)")), QStringLiteral("8"));
    EXPECT_EQ(xmlPath(lent, QStringLiteral("string(/Cinovaxel_Emprunts/Emprunt[1]/Emprunteur)")),
              QStringLiteral("Zoé & Max"));
    EXPECT_EQ(xmlPath(lent, QStringLiteral("string(/Cinovaxel_Emprunts/Emprunt[2]/TitreVF)")),
              QStringLiteral("Tom & Jerry <\"Été\"> x"));
    EXPECT_EQ(xmlPath(lent, QStringLiteral("concat(count(//Emprunt), ' ', //Emprunt[3]/ID, ' ', //Emprunt[3]/IDFilm)")),
              QStringLiteral("3 4 8"));
    EXPECT_EQ(cvxTest::readFile(QDir(folder).filePath(QStringLiteral("Posters/Cinovaxel_00007.JPG"))), picture.octets);
    // entryList sorts by name unless told otherwise, so the expected list matches only while the
    // films file's name sorts before the loans file's. Hidden entries are asked for, or a leftover
    // dot file would go unseen.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{o.nomFichierFilms, o.nomFichierEmprunts}));
    EXPECT_EQ((std::vector<qint64>{w.c.compteurFilms, w.c.compteurEmprunts, w.c.compteurAffiches}),
              (std::vector<qint64>{2, 3, 1}));
    EXPECT_TRUE(w.lines.isEmpty()) << w.lines.join(u'\n').toStdString();
}

// A file that can't be saved is told and its items taken off the counts; the writer goes on, and
// the other file is saved whole.
TEST(ExportEcrivainXML, AFileThatCantBeSavedIsToldAndUncounted)
{
    const struct
    {
        const char* what;
        bool filmsBlocked;
    } cases[] = {{"films file", true}, {"loans file", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = cvxTest::tempPath(QStringLiteral("blocked%1/").arg(++n));
        cvxExportOptions o = writerOptions(folder);
        o.affiches = false;
        // A name inside a folder that isn't there.
        (c.filmsBlocked ? o.nomFichierFilms : o.nomFichierEmprunts) = QStringLiteral("missing/file.out");
        Writing w(o);
        cvxExportEcrivainXML writer(w.c);
        // Opening succeeds even for the blocked file, unlike with the CSV writer, where a missing
        // folder fails the opening.
        ASSERT_FALSE(writer.Ouvrir());
        cvxDBBorrowerList loans;
        // Both films are given this same loan, so it is written and counted twice under one ID.
        loans.setValue(QStringLiteral("1"), loan(QStringLiteral("Ann"), QStringLiteral("7")));
        for (const qint64 id : {7, 8})
            ASSERT_FALSE(writer.Film({film(id, QStringLiteral("T")), loans, cvxAfficheEncodee{}}));
        EXPECT_FALSE(writer.Terminer());

        // One line for the file, though two films were passed to the writer.
        ASSERT_EQ(w.lines.size(), 1);
        EXPECT_TRUE(w.lines.at(0).startsWith(QStringLiteral("2|Unable to save ") + folder +
                                             QLatin1String("missing/file.out (")))
            << w.lines.at(0).toStdString();
        // Only the blocked file's items come off the counts. With the films file blocked, two
        // films and two loans become 0 and 2; with the loans file blocked, 2 and 0.
        EXPECT_EQ(w.c.compteurFilms, c.filmsBlocked ? 0 : 2);
        EXPECT_EQ(w.c.compteurEmprunts, c.filmsBlocked ? 2 : 0);
        const QString kept = QDir(folder).filePath(c.filmsBlocked ? o.nomFichierEmprunts : o.nomFichierFilms);
        EXPECT_TRUE(wellFormed(kept));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{QFileInfo(kept).fileName()}));
    }
}

// Abandoned after some films: the older files keep their bytes, no working file stays, and the
// posters it wrote where none stood go again while an older one of another film stays.
TEST(ExportEcrivainXML, AbandonLeavesTheOlderFilesAndTakesBackItsPosters)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("abandon/"));
    const cvxExportOptions o = writerOptions(folder);
    // Film 9 isn't exported here, so its poster stands for what an abandon must not touch.
    for (const QString& name : {o.nomFichierFilms, o.nomFichierEmprunts, QStringLiteral("Posters/Cinovaxel_00009.JPG")})
        ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(name), "older"));
    Writing w(o);
    cvxExportEcrivainXML writer(w.c);
    ASSERT_FALSE(writer.Ouvrir());
    const cvxAfficheEncodee picture = poster(20, 30);
    for (const qint64 id : {7, 8})
        ASSERT_FALSE(writer.Film({film(id, QStringLiteral("T")), cvxDBBorrowerList{}, picture}));
    // Shows that the posters did reach the folder; otherwise their absence after the abandon would
    // prove nothing.
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Posters/Cinovaxel_00008.JPG"))));
    writer.Abandonner();

    for (const QString& name : {o.nomFichierFilms, o.nomFichierEmprunts, QStringLiteral("Posters/Cinovaxel_00009.JPG")})
        EXPECT_EQ(cvxTest::readFile(QDir(folder).filePath(name)), "older") << name.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{o.nomFichierFilms, o.nomFichierEmprunts}));
    EXPECT_EQ(QDir(QDir(folder).filePath(QStringLiteral("Posters"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Cinovaxel_00009.JPG")}));
}
