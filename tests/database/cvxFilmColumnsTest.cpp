/*
 * Holds the list of film columns to a copy written by hand, then proves that the columns work in a
 * real store. The first test needs no database: it walks kColumns and the copy side by side and
 * checks find and the name lists of cvxDBSchema against them. The second sends values through
 * SetValue, AddRecord, UpdateRecord and ReadID, with plain SQL reads in between. A column added,
 * moved or given another kind in kColumns has to be changed at the same place in the copy.
 */
#include "cvxFilmColumns.h"
#include "cvxDBSchema.h"
#include "cvxFilmStoreFixture.h"

using namespace cvxFilmStoreTest;
using cvxFilmColumns::Kind;
using cvxFilmColumns::Table;

// The columns of a film as the films table and the current loan define them, written out by hand.
TEST(cvxFilmColumns, EveryColumnWithItsTableKindAndAge)
{
    struct Stated
    {
        const char* name;
        Table table;
        Kind kind;
        // True for the five columns, Reference to MediaType, that newerColumns must list, in this
        // order.
        bool newer;
    } const stated[] = {
        {"ID", Table::Films, Kind::Number, false},
        {"DateHeureMAJ", Table::Films, Kind::Stamp, false},
        {"TitreVF", Table::Films, Kind::Text, false},
        {"TitreVO", Table::Films, Kind::Text, false},
        {"Genre", Table::Films, Kind::Text, false},
        {"Pays", Table::Films, Kind::Text, false},
        {"Annee", Table::Films, Kind::Text, false},
        {"Duree", Table::Films, Kind::Number, false},
        {"Note", Table::Films, Kind::Number, false},
        {"Synopsis", Table::Films, Kind::Text, false},
        {"Acteurs", Table::Films, Kind::Text, false},
        {"Realisateurs", Table::Films, Kind::Text, false},
        {"Commentaires", Table::Films, Kind::Text, false},
        {"Support", Table::Films, Kind::Text, false},
        {"NombreSupport", Table::Films, Kind::Number, false},
        {"Edition", Table::Films, Kind::Text, false},
        {"Zone", Table::Films, Kind::Text, false},
        {"Langues", Table::Films, Kind::Text, false},
        {"SousTitres", Table::Films, Kind::Text, false},
        {"Audio", Table::Films, Kind::Text, false},
        {"Bonus", Table::Films, Kind::Text, false},
        {"EntreeType", Table::Films, Kind::Text, false},
        {"EntreeSource", Table::Films, Kind::Text, false},
        {"EntreeDate", Table::Films, Kind::Date, false},
        {"EntreePrix", Table::Films, Kind::Price, false},
        {"Sortie", Table::Films, Kind::Flag, false},
        {"SortieType", Table::Films, Kind::Text, false},
        {"SortieDestinataire", Table::Films, Kind::Text, false},
        {"SortieDate", Table::Films, Kind::Date, false},
        {"SortiePrix", Table::Films, Kind::Price, false},
        {"PretEnCours", Table::Films, Kind::Flag, false},
        {"FilmVu", Table::Films, Kind::Flag, false},
        {"Reference", Table::Films, Kind::Text, true},
        {"BAChemin", Table::Films, Kind::Text, true},
        {"BAType", Table::Films, Kind::Text, true},
        {"MediaChemin", Table::Films, Kind::Text, true},
        {"MediaType", Table::Films, Kind::Text, true},
        {"Emprunteur", Table::Loans, Kind::Text, false},
        {"DateEmprunt", Table::Loans, Kind::Date, false},
        {"DateRetour", Table::Loans, Kind::Date, false},
        {"IDFilm", Table::Loans, Kind::Number, false},
    };
    // Both arrays are read with one index below, so a difference in length must stop the test
    // before the loop runs past the shorter one.
    ASSERT_EQ(std::size(cvxFilmColumns::kColumns), std::size(stated));
    QStringList films;
    QStringList newer;
    for (size_t i = 0; i < std::size(stated); ++i) {
        const Stated& s = stated[i];
        const cvxFilmColumns::Column& c = cvxFilmColumns::kColumns[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(c.name, s.name);
        EXPECT_EQ(int(c.table), int(s.table));
        EXPECT_EQ(int(c.kind), int(s.kind));
        EXPECT_EQ(c.newer, s.newer);
        // Comparing addresses shows that find ignores case and gives the entry of the table
        // itself. It also catches a name present twice, since one search cannot return both
        // entries.
        EXPECT_EQ(cvxFilmColumns::find(QString::fromLatin1(s.name).toUpper()), &c);
        if (s.table == Table::Films)
            films << QLatin1String(s.name);
        if (s.newer)
            newer << QLatin1String(s.name);
    }
    // Lists are compared in order, so the schema must name the columns in the order of kColumns.
    EXPECT_EQ(cvxDBSchema::filmsColumnNames(), films);
    EXPECT_EQ(cvxDBSchema::newerColumns(), newer);
    // Written out instead of gathered in the loop: the loans table also has an ID and a
    // DateHeureMAJ, which kColumns states once, as columns of the films.
    EXPECT_EQ(cvxDBSchema::loansColumnNames(),
              (QStringList{QStringLiteral("ID"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Emprunteur"),
                           QStringLiteral("DateEmprunt"), QStringLiteral("DateRetour"), QStringLiteral("IDFilm")}));
    // An unknown name gives null, and so does a known one with a trailing space: find does not
    // trim what it is given.
    EXPECT_EQ(cvxFilmColumns::find(QStringLiteral("Affiche")), nullptr);
    EXPECT_EQ(cvxFilmColumns::find(QStringLiteral("TitreVF ")), nullptr);
}

namespace {

// Adds nothing to FilmStore; it gives the parameterised test below a suite name of its own, which
// CVX_FILM_STORE_ENGINES needs.
class FilmColumns : public FilmStore
{
};

} // namespace

// Each column a film's writes set is stored on adding and on updating, and read back.
TEST_P(FilmColumns, EveryColumnIsWrittenAndReadBack)
{
    // All the columns stated for the films table except ID and DateHeureMAJ. The two values differ
    // in each row, so a column that UpdateRecord left out would still show its first value. The
    // prices, such as 12.5 and 7.25, are exact in binary, so floating-point storage cannot alter
    // their text.
    struct Value
    {
        const char* column;
        const char* added;
        const char* updated;
    } const values[] = {
        {"TitreVF", "Le Mépris", "Mépris"},
        {"TitreVO", "Contempt", "Il disprezzo"},
        {"Genre", "Drame", "Comédie"},
        {"Pays", "France", "Italie"},
        {"Annee", "1963", "1964"},
        {"Duree", "103", "104"},
        {"Note", "8", "3"},
        {"Synopsis", "Un scénariste.", "Capri."},
        {"Acteurs", "Brigitte Bardot", "Michel Piccoli"},
        {"Realisateurs", "Jean-Luc Godard", "JLG"},
        {"Commentaires", "Vu deux fois", "Trois"},
        {"Support", "DVD", "Blu-ray"},
        {"NombreSupport", "2", "3"},
        {"Edition", "Collector", "Simple"},
        {"Zone", "2", "B"},
        {"Langues", "Français", "Anglais"},
        {"SousTitres", "Anglais", "Aucun"},
        {"Audio", "Mono", "5.1"},
        {"Bonus", "Entretien", "Aucun"},
        {"EntreeType", "Achat", "Cadeau"},
        {"EntreeSource", "Boutique", "Marché"},
        {"EntreeDate", "2023-05-04", "2022-01-31"},
        {"EntreePrix", "12.5", "7.25"},
        {"Sortie", "NON", "OUI"},
        {"SortieType", "Vente", "Don"},
        {"SortieDestinataire", "Paul", "Zoé"},
        {"SortieDate", "2024-02-03", "2024-12-30"},
        {"SortiePrix", "3.75", "0.5"},
        {"PretEnCours", "NON", "OUI"},
        {"FilmVu", "OUI", "NON"},
        {"Reference", "R-12", "R-13"},
        {"BAChemin", "ba.mp4", "https://example.org/ba"},
        {"BAType", "Fichier", "URL"},
        {"MediaChemin", "film.mkv", "film2.mkv"},
        {"MediaType", "Fichier", "URL"},
    };
    QStringList columns;
    QStringList added;
    QStringList updated;
    cvxDBRecord rec;
    for (const Value& v : values) {
        columns << QLatin1String(v.column);
        added << QString::fromUtf8(v.added);
        updated << QString::fromUtf8(v.updated);
        // Values are given as text whatever the column's kind, so numbers, dates and prices pass
        // through SetValue's own handling. A refused name or value stops the test before anything
        // is written.
        ASSERT_TRUE(rec.SetValue(columns.last(), added.last()));
    }
    // Reads the row with plain SQL instead of ReadID, so that a mistake shared by the program's
    // writing and reading cannot hide itself. The columns are selected in the order of the list,
    // which lets the row be compared with added or updated as a whole. The list is captured by
    // reference and must be filled before the first call.
    const auto stored = [&](qint64 id) {
        return sql(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;")
                       .arg(columns.join(QLatin1Char(',')), table("films"))
                       .arg(id))
            .value(0);
    };

    const qint64 id = db.AddRecord(rec);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(stored(id), added);

    // The record that was added is used again, not a new one: UpdateRecord is given no ID beside
    // it, so it has to find the film through what the record holds.
    for (qsizetype i = 0; i < columns.size(); ++i)
        ASSERT_TRUE(rec.SetValue(columns[i], updated[i]));
    db.UpdateRecord(rec);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    // Reading by the ID that AddRecord returned shows that the same row was changed and not a
    // second one added.
    EXPECT_EQ(stored(id), updated);

    // Only now is the program's own reader tried, on a row already known to be right, so a
    // difference below comes from ReadID or GetValue.
    const cvxDBRecord& read = db.ReadID(id, false);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    // Compared as text, so numbers and prices must come back in the form they were given: "104"
    // for Duree and "0.5" for SortiePrix.
    for (qsizetype i = 0; i < columns.size(); ++i)
        EXPECT_EQ(read.GetValue(columns[i]).toString(), updated[i]) << columns[i].toStdString();
}

CVX_FILM_STORE_ENGINES(FilmColumns);
