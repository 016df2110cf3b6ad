#include "cvxExportAffiches.h"
#include "cvxExportTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace cvxExportTest;

// The poster files alone: named after the ID with five digits at least, written only when the
// run wants posters and the film has one, counted when written; a poster left out (a picture that
// could not be encoded) costs that poster, named as the file it would have been, and the run goes on.
TEST(ExportAffiches, EachPosterFileAsTheFilmHasIt)
{
    const cvxAfficheEncodee picture = poster(64, 32);
    cvxAfficheEncodee unencoded;
    unencoded.lue = true;
    unencoded.omise = true;
    unencoded.taille = QSize(4, 66000);
    unencoded.raison = QStringLiteral("JPEG holds no side over 65,500 pixels");
    const struct
    {
        const char* what;
        bool wanted;
        qint64 id;
        const cvxAfficheEncodee* affiche;
        const char* file; // the file written, when one is
        const char* told; // the run's line, after the folder
    } cases[] = {
        {"a poster", true, 7, &picture, "Cinovaxel_00007.JPG", nullptr},
        {"a long ID", true, 1234567, &picture, "Cinovaxel_1234567.JPG", nullptr},
        {"no poster", true, 8, nullptr, nullptr, nullptr},
        {"posters not wanted", false, 9, &picture, nullptr, nullptr},
        {"left out", true, 10, &unencoded, nullptr,
         "Posters/Cinovaxel_00010.JPG (4 x 66000): JPEG holds no side over 65,500 pixels"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = cvxTest::tempPath(QStringLiteral("posters%1/").arg(++n));
        cvxExportOptions o = writerOptions(folder);
        o.affiches = c.wanted;
        Writing w(o);
        cvxExportAffiches affiches(w.c);
        const cvxError erreur = affiches.Ecrire(c.affiche ? *c.affiche : cvxAfficheEncodee{}, c.id);
        const QDir posters(QDir(folder).filePath(o.sousDossierAffiches));
        EXPECT_EQ(erreur.message, QString());
        EXPECT_EQ(w.lines,
                  c.told ? QStringList{QStringLiteral("2|Poster ") + folder + QLatin1String(c.told)} : QStringList());
        EXPECT_EQ(posters.entryList(QDir::Files | QDir::Hidden),
                  c.file ? QStringList{QLatin1String(c.file)} : QStringList());
        if (c.file) {
            EXPECT_EQ(cvxTest::readFile(posters.filePath(QLatin1String(c.file))), picture.octets);
            EXPECT_TRUE(cvxTest::runProgram(QStringLiteral("file"),
                                            {QStringLiteral("-b"), posters.filePath(QLatin1String(c.file))})
                            .contains(", 64x32,"));
        }
        EXPECT_EQ(w.c.compteurAffiches, c.file ? 1 : 0);
    }
}
