#pragma once

#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxExportEcrivain.h"
#include "cvxExportOptions.h"
#include "cvxExportRun.h"
#include "cvxQStringPrinter.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace cvxExportTest {

inline constexpr char kPython[] = "/usr/bin/python3";

// The settings store with one default profile over a SQLite file.
inline void initProfile(const QString& dbFile, const QString& name = QStringLiteral("Films"),
                        const QString& separateurDecimal = QStringLiteral(","))
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    profile.insert(QStringLiteral("database/filename"), dbFile);
    profile.insert(QStringLiteral("preferences_generales/separateur_decimal"), separateurDecimal);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(name.isEmpty() ? QStringLiteral("Films") : name, profile));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), name);
}

// A poster of a size, as a JPEG file, for readfile() of the sqlite3 shell.
inline QString posterFile(const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = cvxTest::tempPath(name);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

// Five films through the sqlite3 shell: accents, &, ", a form feed, control characters, CR and LF
// in the synopsis and the people lists, prices 12.5, 0, 1234.5 and 0.05, a missing date, current
// and returned loans, posters on two of them. IDs in export order: 7, 1234, 123456, 8, 9.
inline QString seededDatabase(const QString& name = QStringLiteral("films.data"))
{
    const QString path = cvxDatabaseTest::newFilmDatabase(name);
    const QString big = posterFile(QStringLiteral("p400.jpg"), 400, 600);
    const QString small = posterFile(QStringLiteral("p100.jpg"), 100, 150);
    const QString cr = QStringLiteral(" || char(13) || ");
    const QString sql =
        QStringLiteral(
            "INSERT INTO films (ID, DateHeureMAJ, TitreVF, TitreVO, Genre, Pays, Annee, Duree, Note, Synopsis, Acteurs,"
            " Realisateurs, Commentaires, Support, NombreSupport, Bonus, EntreePrix, EntreeDate, SortiePrix, "
            "SortieDate,"
            " Sortie, PretEnCours, FilmVu, Reference, MediaType, MediaChemin) VALUES "
            "(7, '2024-03-05 10:11:12', 'Tom & Jerry \"Été\" à Noël', 'Tom <and> Jerry', 'Comédie', 'France', '1999',"
            " 95, 4, 'Line one' || char(13) || char(10) || 'Line two' || char(12) || 'ff' || char(1) || 'x' || char(10)"
            " || 'end', 'Ann' || char(10) || 'Bob', 'Réal' || char(13) || char(10) || 'Other', 'Note'%1"
            "'[XBMC-POSTERS]'%1'http://a/p1.jpg'%1'http://a/p2.jpg'%1'[/XBMC-POSTERS]'%1'[XBMC-FANARTS]'%1"
            "'http://a/f1.jpg'%1'[/XBMC-FANARTS]', 'DVD', 1, 'Bonus' || char(10) || 'two', 12.5, '2024-03-05', 0,"
            " '0000-00-00', 'NON', 'OUI', 'NON', 'R-1', '', ''),"
            "(1234, '2024-03-06 00:00:00', 'a/b:c', '', 'Drame', 'Italie', '2001', 0, 0, '', '', '', '', 'Blu-ray', 2,"
            " '', 0, '0000-00-00', 0, '0000-00-00', 'NON', 'NON', 'OUI', '', 'FICHIER', '/nowhere/film.mkv'),"
            "(123456, '2024-03-07 00:00:00', '..', 'Dots', 'Horreur', 'USA', '2010', 120, 5, 'One', 'Cy', 'Di', '',"
            " 'DVD', 1, '', 1234.5, '2020-01-02', 3, '2021-02-03', 'OUI', 'NON', 'OUI', '', '', ''),"
            "(8, '2024-03-08 00:00:00', '.', '', '', '', '', 0, 0, '', '', '', '', '', 0, '', 0.05, '0000-00-00', 0,"
            " '0000-00-00', 'NON', 'NON', 'NON', '', '', ''),"
            "(9, '2024-03-09 00:00:00', 'Plain, with; separators', 'Plain', '', '', '', 0, 0, '', '', '', '', '', 0,"
            " '', 0, '0000-00-00', 0, '0000-00-00', 'NON', 'NON', 'NON', '', '', '');"
            "INSERT INTO emprunteurs (ID, DateHeureMAJ, Emprunteur, DateEmprunt, DateRetour, IDFilm) VALUES "
            "(3, '2024-01-01 00:00:00', 'Zoé \"Z\"', '2024-01-01', '2024-02-01', 7),"
            "(5, '2024-06-01 00:00:00', 'Max', '2024-06-01', '0000-00-00', 7),"
            "(4, '2023-01-01 00:00:00', 'Ann;Lee, Jr', '2023-01-01', '2023-01-05', 1234);"
            "INSERT INTO affiches (IDFilm, Taille, Affiche) VALUES (7, 1, readfile('%2')), (123456, 1, "
            "readfile('%3'));")
            .arg(cr, big, small);
    int exit = -1;
    const QString out = cvxTest::sqliteShell(path, sql, &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return path;
}

inline const QList<qint64>& seededIDs()
{
    static const QList<qint64> ids{7, 1234, 123456, 8, 9};
    return ids;
}

inline QString idsText(const QList<qint64>& ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// An export of the seeded films, as the window would read it from its form.
inline cvxExportOptions options(const QString& dbFile, const QString& folder)
{
    cvxExportOptions o;
    o.database.type = QStringLiteral("RealSQL");
    o.database.filename = dbFile;
    o.tempFolder = cvxTest::tempPath(QStringLiteral("tmp/"));
    o.repertoire = folder;
    o.selectedID = seededIDs();
    o.films = o.emprunts = o.affiches = true;
    o.nomFichierFilms = QStringLiteral("Cinovaxel_Movies.XML");
    o.nomFichierEmprunts = QStringLiteral("Cinovaxel_Lent.XML");
    o.sousDossierAffiches = QStringLiteral("Posters");
    o.lireAffiches = true;
    o.registreImages = cvxTest::tempPath(QStringLiteral("config/Cinovaxel_Export_Pictures.sha256"));
    QDir().mkpath(folder);
    QDir(folder).mkdir(o.sousDossierAffiches);
    return o;
}

// A run on this thread, its log kept with a fixed clock.
struct Outcome
{
    QStringList lines; // "kind|text"
    qint64 films = 0, emprunts = 0, affiches = 0;
    bool echec = false;
    bool stoppe = false;
};

inline Outcome run(const cvxExportOptions& o, std::function<bool(qint64 fait)> arret = {})
{
    cvxExportRun r(o);
    r.horloge = cvxClock([] { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)); });
    Outcome out;
    qint64 fait = 0;
    cvxExportRun::Sink sink;
    sink.ligne = [&out](qint64 kind, const QString& text) {
        out.lines << QString::number(kind) + u'|' + text;
    };
    sink.film = [&fait](qint64 f, qint64, const QString&, const QImage&) {
        fait = f;
    };
    sink.arret = [&] {
        return arret && arret(fait);
    };
    r.Run(sink);
    out.films = r.compteur_film;
    out.emprunts = r.compteur_emprunt;
    out.affiches = r.compteur_affiche;
    out.echec = r.echec;
    out.stoppe = r.stoppe;
    return out;
}

// The address space the process holds now, as /proc tells it; 0 when it can't be read.
inline qint64 usedAddressSpace()
{
    for (const QByteArray& line : cvxTest::readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

inline QString python(const QString& script, const QStringList& args, int* exit)
{
    return QString::fromUtf8(cvxTest::runProgram(QString::fromLatin1(kPython), QStringList{script} + args, exit));
}

// What xmllint reads at an XPath of a file, without the line end it adds.
inline QString xmlPath(const QString& file, const QString& expression)
{
    QString out = QString::fromUtf8(
        cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file}));
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

// Whether xmllint finds the file well formed.
inline bool wellFormed(const QString& file)
{
    int exit = -1;
    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &exit);
    return exit == 0;
}

// What sha256sum -c says of a record of the side pictures, and its exit code.
inline QString sha256Check(const QString& record, int* exit)
{
    return QString::fromUtf8(cvxTest::runProgram(QStringLiteral("sha256sum"), {QStringLiteral("-c"), record}, exit));
}

// The options a writer alone needs: its folder and file names, every output wanted.
inline cvxExportOptions writerOptions(const QString& folder)
{
    cvxExportOptions o;
    o.repertoire = folder;
    o.films = o.emprunts = o.affiches = true;
    o.nomFichierFilms = QStringLiteral("Films.out");
    o.nomFichierEmprunts = QStringLiteral("Lent.out");
    o.sousDossierAffiches = QStringLiteral("Posters");
    QDir(folder).mkpath(o.sousDossierAffiches);
    return o;
}

// The context one writer is driven in, its lines kept as "kind|text".
struct Writing
{
    explicit Writing(cvxExportOptions options)
        : o(std::move(options))
    {
    }
    cvxExportOptions o;
    QStringList lines;
    cvxExportContexte c{
        o,          [this](qint64 kind, const QString& text) {
                            lines << QString::number(kind) + u'|' + text; },
        o.films,    o.emprunts,
        o.affiches, 0,
        0,          0,
        {}};
};

// A film as the database reads it, with a title, a synopsis over two lines, actors and a price.
inline cvxDBRecord film(qint64 id, const QString& title)
{
    cvxDBRecord f;
    f.ID = id;
    f.DateHeureMAJ = QStringLiteral("2024-03-05 10:11:12");
    f.TitreVF = title;
    f.TitreVO = QStringLiteral("Original");
    f.Synopsis = QStringLiteral("Line one\r\nLine two");
    f.Acteurs = QStringLiteral("Ann\rBob");
    f.EntreePrix = 12.5;
    f.EntreeDate = QStringLiteral("2024-03-05");
    return f;
}

inline cvxDBBorrower loan(const QString& who, const QString& filmID)
{
    cvxDBBorrower b;
    b.setEmprunteur(who);
    b.setDateEmprunt(QStringLiteral("2024-01-01"));
    b.setDateRetour(QStringLiteral("0000-00-00"));
    b.setDateHeureMAJ(QStringLiteral("2024-01-01 00:00:00"));
    b.setIDFilm(filmID);
    return b;
}

// A poster as the run hands it to the writers: a JPEG of that size.
inline cvxAfficheEncodee poster(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    return cvxExportEncodage{true, false, {}, {}, false}(image);
}

} // namespace cvxExportTest
