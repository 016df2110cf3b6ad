#include "cvxExportAffiches.h"
#include "cvxExportTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace cvxExportTest;

// The poster files alone: named after the ID with five digits at least, written only when the
// run wants posters and the film has one, counted when written; a picture that gave no bytes
// ends the run, naming the file.
TEST(ExportAffiches, EachPosterFileAsTheFilmHasIt)
{
    const cvxAfficheEncodee picture = poster(64, 32);
    cvxAfficheEncodee unencoded;
    unencoded.lue = true;
    const struct
    {
        const char* what;
        bool wanted;
        qint64 id;
        const cvxAfficheEncodee* affiche;
        const char* file;  // the file written, when one is
        const char* error; // the failure's message after "Unable to save "
    } cases[] = {
        {"a poster", true, 7, &picture, "Cinovaxel_00007.JPG", nullptr},
        {"a long ID", true, 1234567, &picture, "Cinovaxel_1234567.JPG", nullptr},
        {"no poster", true, 8, nullptr, nullptr, nullptr},
        {"posters not wanted", false, 9, &picture, nullptr, nullptr},
        {"no bytes", true, 10, &unencoded, nullptr, "Posters/Cinovaxel_00010.JPG"},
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
        EXPECT_EQ(erreur.message,
                  c.error ? QStringLiteral("Unable to save ") + folder + QLatin1String(c.error) : QString());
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
