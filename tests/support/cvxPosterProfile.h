#pragma once

#include "cvxTestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QString>

// Profiles of many films with posters, for the runs that may run out of memory.
namespace cvxTest {

// A JPEG file of one colour, for readfile() of the sqlite3 shell.
inline QString jpegFile(const QString& name, int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = tempPath(name);
    return picture.save(path, "JPG") ? path : QString();
}

// Films 1 to count ("F1", "F2", ...) in a profile, each with the poster file as its JPEG poster,
// the one of every tenth film (IDs 5, 15, ...) the tenth's when given. What the sqlite3 shell said,
// with its exit code.
inline QString addFilmsWithPosters(const QString& profile, int count, const QString& poster, int* exitCode,
                                   const QString& tenth = {})
{
    const QString own = u'\'' + poster + u'\'';
    const QString file = tenth.isEmpty() ? own
                                         : QStringLiteral("CASE WHEN ID % 10 = 5 THEN '") + tenth +
                                               QStringLiteral("' ELSE ") + own + QStringLiteral(" END");
    return sqliteShell(
        profile,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
            QString::number(count) +
            QStringLiteral(") INSERT INTO films (ID, TitreVF, Synopsis, PretEnCours) SELECT i, 'F' || i, "
                           "'s', 'NON' FROM n;"
                           "INSERT INTO affiches (IDFilm, Type, Taille, Affiche) SELECT ID, 'JPG', "
                           "length(readfile(") +
            file + QStringLiteral(")), readfile(") + file + QStringLiteral(") FROM films;"),
        exitCode);
}

// A JPEG file of 6,000 x 4,000 pixels of one colour (#3c78b4, 96 MB decoded) as ImageMagick writes
// it; empty when convert failed.
inline QString largeJpegFile()
{
    const QString big = tempPath(QStringLiteral("large-poster.jpg"));
    return convertPicture({QStringLiteral("-size"), QStringLiteral("6000x4000"), QStringLiteral("xc:#3c78b4")}, big) ==
                   0
               ? big
               : QString();
}

// largeJpegFile() stored as the poster of the profile's film id. What went wrong; empty when stored.
inline QString addLargePoster(const QString& profile, qint64 id)
{
    const QString big = largeJpegFile();
    if (big.isEmpty())
        return QStringLiteral("convert failed");
    int exit = -1;
    const QString told = sqliteShell(profile,
                                     QStringLiteral("INSERT INTO affiches (IDFilm, Type, Taille, Affiche) VALUES "
                                                    "(%1, 'JPG', length(readfile('%2')), readfile('%2'));")
                                         .arg(id)
                                         .arg(big),
                                     &exit);
    return exit == 0 ? QString() : QStringLiteral("sqlite3: ") + told;
}

} // namespace cvxTest
