#pragma once

#include "cvxFilmStoreFixture.h"
#include "cvxProfileDatabase.h"

#include <QMap>

// A collection seeded through the engine's own client: range boundaries, thirteen genres of
// distinct sizes with letter-case twins, films out of the collection, and loans.
namespace cvxStatsTest {

using cvxFilmStoreTest::Engine;

struct SeedFilm
{
    QString genre;
    int note;
    int duree;
    double prix;
    bool sortie;
    QString sortieType;
    double sortiePrix;
    int annee;
    int supports;
};

inline QList<SeedFilm> seedFilms()
{
    const QStringList genres = {"Drama",   "Comedy", "Action",  "Horror",  "Western", "Musical",  "Thriller",
                                "Fantasy", "War",    "Romance", "Mystery", "Crime",   "Animation"};
    const int durees[] = {0, 29, 30, 149, 150, 95, 61};
    const double prix[] = {4.99, 5, 49.99, 50, 0, 12.5, 27};
    const char* types[] = {"Sale", "Gift", "sale"};
    QList<SeedFilm> films;
    int k = 0;
    for (int g = 0; g < genres.size(); ++g) {
        // Genre g has g + 2 films, one in two spelt in capitals.
        for (int i = 0; i < g + 2; ++i, ++k) {
            const bool out = k % 7 == 3;
            films.append({i % 2 ? genres[g].toUpper() : genres[g], k % 11, durees[k % 7], prix[(k / 2) % 7], out,
                          QString::fromLatin1(types[k % 3]), out ? 3.5 * (k % 4) : 0, 1990 + k % 15, k % 3});
        }
    }
    // Without a rating in the range, counted by no statistic.
    films.append({QStringLiteral("Drama"), 150, 10, 1, false, {}, 0, 2000, 1});
    return films;
}

// The borrowers of film ID n (IDs run from 1 in seeding order).
inline QStringList seedLoans(int id)
{
    const char* names[] = {"Alice", "Bob", "alice", "Chloe", ""};
    QStringList loans;
    for (int j = 0; j < id % 4; ++j)
        loans << QString::fromLatin1(names[(id + j) % 5]);
    return loans;
}

class Seeded : public cvxFilmStoreTest::FilmStore
{
protected:
    void seed()
    {
        const QList<SeedFilm> films = seedFilms();
        QString statements;
        int id = 0;
        for (const SeedFilm& f : films) {
            ++id;
            statements += QStringLiteral(
                              "INSERT INTO %1 (TitreVF, Genre, Note, Duree, EntreePrix, Sortie, SortieType, "
                              "SortiePrix, Annee, NombreSupport, FilmVu, PretEnCours) VALUES ('Film %2', '%3', %4, %5, "
                              "%6, '%7', '%8', %9, '%10', %11, '%12', 'NON');\n")
                              .arg(table("films"))
                              .arg(id)
                              .arg(f.genre)
                              .arg(f.note)
                              .arg(f.duree)
                              .arg(f.prix)
                              .arg(QLatin1String(f.sortie ? "OUI" : "NON"))
                              .arg(f.sortieType)
                              .arg(f.sortiePrix)
                              .arg(f.annee)
                              .arg(f.supports)
                              .arg(QLatin1String(id % 3 ? "NON" : "OUI"));
            for (const QString& who : seedLoans(id))
                statements += QStringLiteral("INSERT INTO %1 (IDFilm, Emprunteur, DateEmprunt) VALUES (%2, '%3', "
                                             "'2020-01-02');\n")
                                  .arg(table("emprunteurs"))
                                  .arg(id)
                                  .arg(who);
        }
        (void)sql(QStringLiteral("BEGIN;\n") + statements + QStringLiteral("COMMIT;\n"));
        ASSERT_EQ(count("films"), films.size());
    }

    // label (folded by the client's lower()) -> count, from a GROUP BY of the client.
    QMap<QString, qint64> groups(const QString& statement) const
    {
        QMap<QString, qint64> map;
        for (const QStringList& row : sql(statement))
            if (row.size() == 2)
                map.insert(row[0] == QLatin1String("NULL") ? QString() : row[0], row[1].toLongLong());
        return map;
    }
};

} // namespace cvxStatsTest
