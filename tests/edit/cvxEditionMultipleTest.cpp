/*
 * Applies a multiple edit to one film and compares the raw stored values before and after. The
 * octets helper takes these snapshots through the sqlite3 shell, outside cvxDatabase, so no
 * conversion made on reading a record can mask a rewritten value. The columns expected to change
 * are left out of the snapshot and checked on their own.
 */
#include "cvxEditionMultiple.h"
#include "cvxDatabase.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Each stored value's type and bytes, as the sqlite3 shell reads them, column by column.
QStringList octets(const QString& file, const QString& table, const QStringList& sauf = {})
{
    // Names come from the table itself, so a column added to the schema later is compared too.
    QStringList colonnes =
        cvxTest::sqliteShell(file, QStringLiteral("select name from pragma_table_info('%1')").arg(table))
            .trimmed()
            .split(u'\n');
    colonnes.removeIf([&sauf](const QString& c) { return sauf.contains(c); });
    // One SQL expression per column: 'Alien' in TitreVF gives TitreVF=text:416C69656E, and a NULL
    // gives null: with no bytes, distinct from an empty text.
    QStringList valeurs;
    for (const QString& c : colonnes)
        valeurs << QStringLiteral("'%1=' || typeof(%1) || ':' || hex(%1)").arg(c);
    // Hex leaves no space or line break from the stored text, so for a single row the split gives
    // one entry per column.
    return cvxTest::sqliteShell(file, QStringLiteral("select ") + valeurs.join(QStringLiteral(" || ' ' || ")) +
                                          QStringLiteral(" from ") + table + QStringLiteral(" order by ID"))
        .trimmed()
        .split(u' ');
}

} // namespace

// A ticked genre written into a film whose other columns hold forms the record reads otherwise:
// only the genre and the change stamp are written, and its loan row is not touched.
TEST(EditionMultipleFilm, OnlyTheTickedColumnIsWrittenOverTheStoredForms)
{
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(file).code, 0);
    cvxTest::sqliteShell(
        file,
        QStringLiteral(
            "insert into films (ID, TitreVF, TitreVO, Genre, Duree, Acteurs, Realisateurs, EntreeDate, EntreePrix, "
            "SortieDate, Sortie, FilmVu, PretEnCours) values (1, 'Alien', NULL, 'Horreur', '1h57', "
            "'Sigourney Weaver' || char(10) || 'John Hurt', 'Ridley' || char(13) || char(10) || 'Scott', "
            "'2019-03-07 00:00:00', '12,5', '2020-01-02 10:11:12', 'NON', 'OUI', 'OUI');"
            "insert into emprunteurs (IDFilm, DateHeureMAJ, Emprunteur, DateEmprunt, DateRetour) values "
            "(1, '2024-01-01 09:00:00', 'Paul', '2024-01-01 00:00:00', '0000-00-00');"));
    const QStringList film =
        octets(file, QStringLiteral("films"), {QStringLiteral("Genre"), QStringLiteral("DateHeureMAJ")});
    // Guards the comparison below: two failed, empty snapshots would otherwise be equal.
    ASSERT_EQ(film.size(), 35);
    const QStringList pret = octets(file, QStringLiteral("emprunteurs"));

    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    cvxEditionMultiple::Saisie saisie;
    saisie.Cocher(cvxEditionMultiple::Genre, QStringLiteral("Western"));
    cvxError erreur;
    ASSERT_TRUE(cvxEditionMultiple::AppliquerFilm(
        db, 1, cvxEditionMultiple::VersColonnes(saisie, QStringLiteral("JJ/MM/AAAA")), erreur))
        << erreur.text().toStdString();

    // The insert gave no DateHeureMAJ. As text, any stamp from 2024 on sorts after its prefix
    // '2024' and prints 1, while a NULL would print nothing.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("select Genre, DateHeureMAJ > '2024' from films")).trimmed(),
              QStringLiteral("Western|1"));
    EXPECT_EQ(octets(file, QStringLiteral("films"), {QStringLiteral("Genre"), QStringLiteral("DateHeureMAJ")}), film);
    // No column is excepted here, so the loan row's own DateHeureMAJ must stay as well.
    EXPECT_EQ(octets(file, QStringLiteral("emprunteurs")), pret);
}
