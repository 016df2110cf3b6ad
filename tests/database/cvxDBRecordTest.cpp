/*
 * Checks the film record and what is built around it: values reached by field, by name and by
 * position, column labels, titles with their leading article moved, the list of loans and the
 * order of sort keys. Most tests write one way and read another, such as by name and then from the
 * field itself, so a conversion shows on the side that makes it. Expected results sit in tables
 * that a loop walks, naming the entry when one fails. No database is opened: each test builds its
 * own values and needs no other to have run before.
 */
#include "cvxDBRecord.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBSortKey.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxTexts.h"

#include <QSet>

#include <algorithm>
#include <random>

namespace {

// The poster for tests that need one. Each call builds a new image with a cache key of its own, so
// equal keys later on mean the same shared image and not merely equal pixels. The fill is needed
// because a new QImage of a given size starts with undefined pixels.
QImage picture()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

// Holds for a record just constructed and for one emptied with Clear, so a field whose default
// changes must change in both.
void expectCleared(const cvxDBRecord& r)
{
    EXPECT_EQ(r.ID, -1);
    EXPECT_EQ(r.IDAffiche, -1);
    EXPECT_EQ(r.IDEmprunt, -1);
    EXPECT_EQ(r.Note, 10);
    EXPECT_EQ(r.NombreSupport, 1);
    EXPECT_EQ(r.Duree, 0);
    EXPECT_EQ(r.Taille, 0);
    EXPECT_EQ(r.EntreePrix, 0.0);
    EXPECT_EQ(r.SortiePrix, 0.0);
    EXPECT_EQ(r.DateHeureMAJ, QStringLiteral("0000-00-00 00:00:00"));
    for (const QString& flag : {r.FilmVu, r.PretEnCours, r.Sortie})
        EXPECT_EQ(flag, QStringLiteral("NON"));
    for (const QString& day : {r.EntreeDate, r.SortieDate, r.DateEmprunt, r.DateRetour})
        EXPECT_EQ(day, QStringLiteral("0000-00-00"));
    EXPECT_TRUE(r.Affiche.isNull());
    // An absent poster reads as an invalid value, while an empty text field below reads as a
    // valid, empty string. Callers can't test both the same way.
    EXPECT_FALSE(r.GetValue(QStringLiteral("Affiche")).isValid());
    for (const char* name : {"TitreVF", "Acteurs", "MediaChemin", "Emprunteur", "Reference"})
        EXPECT_EQ(r.GetValue(QLatin1String(name)), QVariant(QString())) << name;
}

TEST(cvxDBRecord, NewAndClearedRecordsHoldTheClearedValues)
{
    expectCleared(cvxDBRecord());

    // Every field gets a value unlike its cleared one, so a field that Clear forgets is noticed: 7
    // is neither -1, 0, 1 nor 10, and no flag, date or empty text. The poster needs a real image,
    // since other values are refused there.
    cvxDBRecord filled;
    for (const QString& name : cvxDBRecord::FieldNames())
        ASSERT_TRUE(filled.SetValue(name, name == QLatin1String("Affiche") ? QVariant(picture()) : QVariant(7)));
    filled.Clear();
    expectCleared(filled);
}

// The 44 fields in the record's order, each with the type its value is read as.
TEST(cvxDBRecord, FieldsInTheRecordsOrderWithTheirTypes)
{
    // These values index the expected[] array in the loop below, so both must keep the same order.
    enum Type
    {
        Integer,
        Float,
        Text,
        Picture
    };
    struct Field
    {
        const char* name;
        Type type;
    } const fields[] = {
        {"ID", Integer},
        {"DateHeureMAJ", Text},
        {"TitreVF", Text},
        {"TitreVO", Text},
        {"Genre", Text},
        {"Pays", Text},
        {"Annee", Text},
        {"Duree", Integer},
        {"Note", Integer},
        {"Synopsis", Text},
        {"Acteurs", Text},
        {"Realisateurs", Text},
        {"Commentaires", Text},
        {"Support", Text},
        {"NombreSupport", Integer},
        {"Edition", Text},
        {"Zone", Text},
        {"Langues", Text},
        {"SousTitres", Text},
        {"Audio", Text},
        {"Bonus", Text},
        {"EntreeType", Text},
        {"EntreeSource", Text},
        {"EntreeDate", Text},
        {"EntreePrix", Float},
        {"Sortie", Text},
        {"SortieType", Text},
        {"SortieDestinataire", Text},
        {"SortieDate", Text},
        {"SortiePrix", Float},
        {"PretEnCours", Text},
        {"FilmVu", Text},
        {"Reference", Text},
        {"BAType", Text},
        {"BAChemin", Text},
        {"MediaType", Text},
        {"MediaChemin", Text},
        {"Emprunteur", Text},
        {"DateEmprunt", Text},
        {"DateRetour", Text},
        {"IDEmprunt", Integer},
        {"Affiche", Picture},
        {"IDAffiche", Integer},
        {"Taille", Integer},
    };
    const QStringList& names = cvxDBRecord::FieldNames();
    // Stops the test on a different count, because the loop uses the table's index to read the
    // list of names.
    ASSERT_EQ(names.size(), qsizetype(std::size(fields)));
    cvxDBRecord rec;
    // Without a picture, the poster would read as an invalid value and have no QImage type to
    // compare.
    rec.Affiche = picture();
    for (size_t i = 0; i < std::size(fields); ++i) {
        const Field& f = fields[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(names[qsizetype(i)], QLatin1String(f.name));
        const int type = rec.GetValue(QLatin1String(f.name)).typeId();
        const int expected[] = {QMetaType::LongLong, QMetaType::Double, QMetaType::QString, QMetaType::QImage};
        EXPECT_EQ(type, expected[f.type]);
    }
}

TEST(cvxDBRecord, ValuesByNameAreConvertedToTheFieldsTypes)
{
    // Names are written in mixed letter case on purpose. A missing value becomes zero in a numeric
    // field. Dates are cut to ten characters, a shorter one staying whole ("2024-01"), but
    // DateHeureMAJ keeps its time.
    struct Case
    {
        const char* name;
        QVariant in;
        QVariant out;
    } const cases[] = {
        {"Duree", QStringLiteral("120"), qint64(120)},
        {"note", QStringLiteral("7"), qint64(7)},
        {"ID", QStringLiteral("42"), qint64(42)},
        {"IDEMPRUNT", 17.0, qint64(17)},
        {"Taille", QVariant(), qint64(0)},
        {"EntreePrix", QStringLiteral("12.5"), 12.5},
        {"SortiePrix", QVariant(), 0.0},
        {"EntreeDate", QStringLiteral("2023-05-04 10:11:12"), QStringLiteral("2023-05-04")},
        {"DateRetour", QStringLiteral("2024-01"), QStringLiteral("2024-01")},
        {"DateHeureMAJ", QStringLiteral("2023-05-04 10:11:12"), QStringLiteral("2023-05-04 10:11:12")},
        {"titrevf", QStringLiteral("  L'Orage "), QStringLiteral("  L'Orage ")},
        {"Annee", 1999, QStringLiteral("1999")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvxDBRecord rec;
        EXPECT_TRUE(rec.SetValue(QLatin1String(c.name), c.in));
        // Reads under the upper-case name, whatever case was written: "note" set to the text "7"
        // comes back from "NOTE" as the 64-bit integer 7.
        const QVariant read = rec.GetValue(QString::fromLatin1(c.name).toUpper());
        // The type is compared by itself because QVariant treats equal numbers of different types
        // as equal: a double 17.0 would pass for the integer 17.
        EXPECT_EQ(read.typeId(), c.out.typeId());
        EXPECT_EQ(read, c.out);
    }
}

TEST(cvxDBRecord, ReadingByNameShapesDatesAndNameListsButNotTheFields)
{
    cvxDBRecord rec;
    // Assigned straight to the fields, past SetValue, so whatever shaping shows up below comes
    // from GetValue alone.
    rec.DateRetour = QStringLiteral("2024-03-15 08:00:00");
    rec.Acteurs = QStringLiteral("Ann\nBob\nCid");
    rec.Realisateurs = QStringLiteral("Dee\nEve");
    EXPECT_EQ(rec.GetValue(QStringLiteral("DateRetour")), QVariant(QStringLiteral("2024-03-15")));
    EXPECT_EQ(rec.GetValue(QStringLiteral("Acteurs")), QVariant(QStringLiteral("Ann\rBob\rCid")));
    EXPECT_EQ(rec.GetValue(QStringLiteral("Realisateurs")), QVariant(QStringLiteral("Dee\rEve")));
    // The line feeds are still there: the carriage returns exist only in the value that was read.
    EXPECT_EQ(rec.Acteurs, QStringLiteral("Ann\nBob\nCid"));

    // Writing keeps the text as given.
    EXPECT_TRUE(rec.SetValue(QStringLiteral("Acteurs"), QStringLiteral("Fay\nGus")));
    EXPECT_EQ(rec.Acteurs, QStringLiteral("Fay\nGus"));
}

TEST(cvxDBRecord, UnknownNamesAndWrongPicturesChangeNothing)
{
    cvxDBRecord rec;
    rec.TitreVF = QStringLiteral("Titre");
    rec.Affiche = picture();
    rec.IDAffiche = 5;
    rec.Taille = 999;
    const qint64 key = rec.Affiche.cacheKey();
    for (const char* name : {"Titre", "", "TitreVF ", "IDFilm"}) {
        EXPECT_FALSE(rec.GetValue(QLatin1String(name)).isValid()) << name;
        // True here doesn't mean that something was stored: an unknown name is ignored without an
        // error. Names are matched whole, so the trailing space in "TitreVF " is enough to make it
        // unknown.
        EXPECT_TRUE(rec.SetValue(QLatin1String(name), QStringLiteral("x")));
    }
    EXPECT_EQ(rec.TitreVF, QStringLiteral("Titre"));

    // False is the answer for a known field given a value of the wrong kind, and the poster
    // already there stays.
    EXPECT_FALSE(rec.SetValue(QStringLiteral("Affiche"), QStringLiteral("not a picture")));
    EXPECT_EQ(rec.Affiche.cacheKey(), key);

    // Nothing removes the poster and leaves its row key and size alone.
    EXPECT_TRUE(rec.SetValue(QStringLiteral("Affiche"), QVariant()));
    EXPECT_TRUE(rec.Affiche.isNull());
    EXPECT_EQ(rec.IDAffiche, 5);
    EXPECT_EQ(rec.Taille, 999);
}

TEST(cvxDBRecord, DuplicateCopiesEveryFieldAndSharesThePoster)
{
    cvxDBRecord source;
    // The result is ignored because the poster refuses text; it is set directly below. Each text
    // starts with 12 so that integer fields get a number, and holds a line feed and the field's
    // name to show which forms the copy passes through.
    for (const QString& name : cvxDBRecord::FieldNames())
        source.SetValue(name, QString(QStringLiteral("12") + QLatin1Char('\n') + name));
    source.Affiche = picture();
    source.EntreePrix = 3.25;
    cvxDBRecord target;
    cvxDBRecord::DuplicateRecord(source, target);

    EXPECT_EQ(target.Affiche.cacheKey(), source.Affiche.cacheKey());
    // Both sides are read through GetValue, which gives the same form for each, even where the raw
    // fields differ: the source's Acteurs holds a line feed, the target's a carriage return.
    for (const QString& name : cvxDBRecord::FieldNames())
        EXPECT_EQ(target.GetValue(name), source.GetValue(name)) << name.toStdString();
    // The copy went through the reading forms: carriage returns between names, short dates.
    EXPECT_EQ(target.Acteurs, QStringLiteral("12\rActeurs"));
    // Ten characters, counting the line feed as one: "12", the line feed, then "EntreeD".
    EXPECT_EQ(target.EntreeDate, QStringLiteral("12\nEntreeD"));
    EXPECT_EQ(target.DateHeureMAJ, QStringLiteral("12\nDateHeureMAJ"));
    EXPECT_EQ(target.ID, 12);
}

TEST(cvxDBBorrower, NewLoansAreEmptyAndListsKeepTheirOrder)
{
    const cvxDBBorrower loan;
    for (const QString& value :
         {loan.DateEmprunt(), loan.DateHeureMAJ(), loan.DateRetour(), loan.Emprunteur(), loan.IDFilm()})
        EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(loan.IDEmprunt(), 0);
    // A loan without a return date is current, and so is one dated "0000-00-00" further down; a
    // real date ends it.
    EXPECT_TRUE(loan.IsCurrent());

    cvxDBBorrowerList loans;
    // Ordering by number would put 4 first; the list is expected to keep 12 in front.
    for (const char* key : {"12", "4", "9"}) {
        cvxDBBorrower b;
        b.setEmprunteur(QLatin1String(key));
        b.setDateRetour(QStringLiteral("2024-01-10"));
        loans.setValue(QLatin1String(key), b);
    }
    cvxDBBorrower again;
    again.setDateRetour(QStringLiteral("0000-00-00"));
    // Setting a key that is already there replaces its loan in place: the count stays 3 and "4"
    // keeps position 1.
    loans.setValue(QStringLiteral("4"), again);
    ASSERT_EQ(loans.count(), 3);
    EXPECT_EQ(loans.keyAt(0), QStringLiteral("12"));
    EXPECT_EQ(loans.keyAt(1), QStringLiteral("4"));
    EXPECT_TRUE(loans.value(QStringLiteral("4")).IsCurrent());
    EXPECT_FALSE(loans.at(2).IsCurrent());
    EXPECT_FALSE(loans.contains(QStringLiteral("7")));
}

TEST(cvxDBRecord, LabelsOfColumns)
{
    // Labels are texts in the interface language, so it has to be set before any is compared.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    struct Case
    {
        const char* name;
        const char* label;
    } const cases[] = {
        {"ID", "ID"},
        {"titrevf", "Title"},
        {"Sortie", "Mark as 'Out'"},
        {"NombreSupport", "# of medias"},
        {"BAChemin", "Trailer"},
        {"MediaChemin", "Link to movie"},
        {"PretEnCours", "Currently lend"},
        {"Taille", "Poster size"},
        {"", ""},
        {"Titre", ""},
        {"TitreVF ", ""},
        {"IDAffiche", ""},
        {"IDEmprunt", ""},
        {"IDFilm", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cvxDBRecord::GetDBLabel(QLatin1String(c.name)), QString::fromUtf8(c.label)) << c.name;

    // Every labelled column has a label of its own: the list finds its rating column by label.
    QSet<QString> labels;
    // Counted next to the set, which drops duplicates: two fields sharing a label would leave the
    // set smaller than this count.
    int labelled = 0;
    for (const QString& name : cvxDBRecord::FieldNames()) {
        const QString label = cvxDBRecord::GetDBLabel(name);
        if (label.isEmpty())
            continue;
        ++labelled;
        labels.insert(label);
    }
    // The 44 fields less IDAffiche and IDEmprunt, which have an empty label just as unknown names
    // do.
    EXPECT_EQ(labelled, 42);
    EXPECT_EQ(labels.size(), 42);
}

TEST(cvxDBRecord, TitleArticles)
{
    // Several articles in a row all move, in their order: "L'an neuf" gives "Neuf, L', an", while
    // "de la" moves as one. A title that is nothing but an article stays, and "Unité" isn't split,
    // as an article must be a whole word. The first letter left in front becomes a capital, even
    // when nothing moved ("nuit" gives "Nuit").
    struct Case
    {
        const char* title;
        const char* mode1;
        const char* mode2;
        const char* sort;
    } const cases[] = {
        {"The Long Road", "Long Road, The", "Long Road (The)", "Long Road"},
        {"L'Orage", "Orage, L'", "Orage (L')", "Orage"},
        {"la nuit bleue", "Nuit bleue, la", "Nuit bleue (la)", "Nuit bleue"},
        {"À la folie", "Folie, À la", "Folie (À la)", "Folie"},
        {"A la folie", "Folie, A la", "Folie (A la)", "Folie"},
        {"Les Voisins", "Voisins, Les", "Voisins (Les)", "Voisins"},
        {"Le Port", "Port, Le", "Port (Le)", "Port"},
        {"An Ocean", "Ocean, An", "Ocean (An)", "Ocean"},
        {"A bout de course", "Bout de course, A", "Bout de course (A)", "Bout de course"},
        {"L'an neuf", "Neuf, L', an", "Neuf (L') (an)", "Neuf"},
        {"Une femme", "Femme, Une", "Femme (Une)", "Femme"},
        {"de la terre", "Terre, de la", "Terre (de la)", "Terre"},
        {"Amour", "Amour", "Amour", "Amour"},
        {"Un", "Un", "Un", "Un"},
        {"Les", "Les", "Les", "Les"},
        {"Unité", "Unité", "Unité", "Unité"},
        {"nuit", "Nuit", "Nuit", "Nuit"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(cvxDBRecord::MoveArticles(title, 1), QString::fromUtf8(c.mode1));
        // Only mode 1 uses the comma; the other modes tried here, 0 included, give parentheses.
        for (const qint64 mode : {0, 2, 7})
            EXPECT_EQ(cvxDBRecord::MoveArticles(title, mode), QString::fromUtf8(c.mode2));
        EXPECT_EQ(cvxDBRecord::RemoveArticles(title), QString::fromUtf8(c.sort));

        cvxDBRecord rec;
        rec.TitreVF = title;
        rec.TitreVO = title;
        EXPECT_EQ(rec.GetDisplayValue(QStringLiteral("TITREVF"), true, 1), QVariant(QString::fromUtf8(c.mode1)));
        EXPECT_EQ(rec.GetSortValue(QStringLiteral("TitreVF"), true), QVariant(QString::fromUtf8(c.sort)));
        // With the flag false the title comes back untouched, without even the capital: "nuit"
        // stays "nuit".
        EXPECT_EQ(rec.GetDisplayValue(QStringLiteral("TitreVF"), false, 1), QVariant(title));
        EXPECT_EQ(rec.GetSortValue(QStringLiteral("TitreVF"), false), QVariant(title));
        // The same title in TitreVO gives an invalid value, not the plain title, so these two
        // calls don't stand in for GetValue.
        EXPECT_FALSE(rec.GetDisplayValue(QStringLiteral("TitreVO"), true, 1).isValid());
        EXPECT_FALSE(rec.GetSortValue(QStringLiteral("TitreVO"), true).isValid());
    }
}

// The missing sort value comes first. Among the three "bout" the title decides, "A bout" before
// "Le bout" although the latter has ID 1, and the two "A bout" fall back on ID, 2 before 9. "Nuit"
// precedes "nuit" despite its higher ID, and both precede "nuits".
TEST(cvxDBSortKey, OrderIsStrictAndEndsOnTitleThenID)
{
    // Films whose sort values tie, by letter case, or by kind; shuffled, they always sort alike.
    const std::vector<cvxDBSortKey> sorted = {
        {QVariant(), QStringLiteral("Alpha"), 3},
        {QStringLiteral("bout"), QStringLiteral("A bout"), 2},
        {QStringLiteral("bout"), QStringLiteral("A bout"), 9},
        {QStringLiteral("bout"), QStringLiteral("Le bout"), 1},
        {QStringLiteral("Nuit"), QStringLiteral("La Nuit"), 8},
        {QStringLiteral("nuit"), QStringLiteral("la nuit"), 4},
        {QStringLiteral("nuits"), QStringLiteral("Nuits"), 5},
    };
    // A fixed seed repeats the same shuffles on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<cvxDBSortKey> keys = sorted;
        std::shuffle(keys.begin(), keys.end(), random);
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(keys[i].id, sorted[i].id) << "position " << i;
    }
    for (const cvxDBSortKey& a : sorted) {
        // std::sort requires a strict order: no key is less than itself, and of two different
        // films exactly one comes first. A tie both ways would let their order depend on the
        // shuffle.
        EXPECT_FALSE(a < a);
        for (const cvxDBSortKey& b : sorted) {
            if (a.id != b.id) {
                EXPECT_NE(a < b, b < a);
            }
        }
    }

    // Numbers by value, not by text; NaN stays comparable.
    EXPECT_LT(cvxDBSortKey::compare(qint64(9), qint64(10)), 0);
    EXPECT_LT(cvxDBSortKey::compare(9.5, qint64(10)), 0);
    EXPECT_EQ(cvxDBSortKey::compare(qint64(10), 10.0), 0);
    // NaN ranks below even a large negative number and equals itself. With the plain operators it
    // would be neither less than nor equal to anything, which breaks the order that sorting relies
    // on.
    EXPECT_LT(cvxDBSortKey::compare(std::nan(""), -1e9), 0);
    EXPECT_EQ(cvxDBSortKey::compare(std::nan(""), std::nan("")), 0);
}

// A field is found by its position as by its name, whatever the letter case; a name that is no
// field and a position out of range read nothing and store nothing.
TEST(cvxDBRecord, FieldsByPosition)
{
    const struct
    {
        const char* name;
        qsizetype index;
    } cases[] = {{"ID", 0}, {"titrevf", 2}, {"SYNOPSIS", 9}, {"Taille", 43}, {"Nothing", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(cvxDBRecord::FieldIndex(QLatin1String(c.name)), c.index) << c.name;

    cvxDBRecord r;
    ASSERT_TRUE(r.SetValueAt(2, QStringLiteral("Jour")));
    // Positions count from zero in the order of FieldNames, so 23 is EntreeDate and 24 EntreePrix.
    // A field inserted before them would shift these numbers.
    ASSERT_TRUE(r.SetValueAt(24, 12.5));
    ASSERT_TRUE(r.SetValueAt(23, QStringLiteral("2024-03-05 10:11")));
    EXPECT_EQ(r.TitreVF, QStringLiteral("Jour"));
    EXPECT_EQ(r.EntreePrix, 12.5);
    EXPECT_EQ(r.GetValueAt(23), QVariant(QStringLiteral("2024-03-05")));
    EXPECT_EQ(r.GetValueAt(2), QVariant(QStringLiteral("Jour")));
    // -1 is what FieldIndex gives for an unknown name, so its result can be passed on unchecked;
    // 44 is the first position past the last field, Taille at 43.
    for (const qsizetype outside : {qsizetype(-1), qsizetype(44), qsizetype(1000)}) {
        EXPECT_TRUE(r.SetValueAt(outside, QStringLiteral("x")));
        EXPECT_FALSE(r.GetValueAt(outside).isValid()) << outside;
    }
    EXPECT_EQ(r.TitreVF, QStringLiteral("Jour"));
}
