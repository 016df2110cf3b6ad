/*
 * Feeds pairs of type and path to Commun::MediaFileUrl and compares the result with the expected
 * QUrl, an empty one meaning that the pair is refused. A real file is written first, because the
 * local rows depend on what exists on disk.
 */
#include "CommunMedia.h"
#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

TEST(MediaFileUrl, OpensOnlyWebAddressesAndExistingLocalFiles)
{
    const QString film = cvxTest::tempPath(QStringLiteral("films/Mon film.mkv"));
    ASSERT_TRUE(cvxTest::writeFile(film, "x"));
    const QString dossier = cvxTest::tempRoot() + QStringLiteral("/films");
    const QUrl fichier = QUrl::fromLocalFile(film);

    struct Case
    {
        QString type;
        QString chemin;
        QUrl attendu;
    };
    // With type "URL", in whatever case the rows spell it, only http and https addresses with a
    // host pass, after trimming. The other types, even an empty one, need an existing absolute
    // path or file URL; a folder counts too.
    const Case cases[] = {
        {"URL", "https://www.example.org/trailer?id=3", QUrl(QStringLiteral("https://www.example.org/trailer?id=3"))},
        {"url", "http://example.org/a", QUrl(QStringLiteral("http://example.org/a"))},
        {"Url", " http://example.org/film.avi ", QUrl(QStringLiteral("http://example.org/film.avi"))},
        {"URL", "ftp://example.org/film.avi", {}},
        {"URL", "file:///etc/passwd", {}},
        {"URL", "javascript:alert(1)", {}},
        {"URL", fichier.toString(), {}},
        {"URL", film, {}},
        {"URL", "www.example.org", {}},
        {"URL", "http://", {}},
        {"URL", "", {}},
        {"Fichier", film, fichier},
        {"Fichier", dossier, QUrl::fromLocalFile(dossier)},
        {"Fichier", fichier.toString(), fichier},
        {"", film, fichier},
        {"Fichier", film + ".missing", {}},
        {"Fichier", "films/Mon film.mkv", {}},
        {"Fichier", "https://www.example.org/", {}},
        {"Fichier", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Commun::MediaFileUrl(c.type, c.chemin), c.attendu)
            << c.type.toStdString() << " " << c.chemin.toStdString();
}
