/*
 * Adds, reads, updates and deletes films through cvxDatabase and checks the outcome in the store
 * by SQL that does not go through the object under test. A film is spread over the tables films,
 * affiches and emprunteurs, so most tests look at all three, above all after a failure, when none
 * may keep half a change. ReadID hands out a reference to one record held by the object, which the
 * next ReadID overwrites; tests that need an older state copy the record or note its values first.
 * Tests of Films run per engine, those of FilmsSQLite create SQLite files of their own.
 */
#include "cvxFilmStoreFixture.h"

#include <QThread>

using namespace cvxFilmStoreTest;

namespace {

// Supplies sample data for the store tests. One AddRecord of film() writes to all three tables; a
// test that wants less clears Affiche or Emprunteur first.
class Films : public FilmStore
{
protected:
    // A film with a poster and a running loan.
    static cvxDBRecord film()
    {
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Le Mépris");
        rec.TitreVO = QStringLiteral("Contempt");
        rec.Genre = QStringLiteral("Drame");
        // The line break matters: the round trip expects it to be stored and read back as \r in
        // Acteurs, whereas Synopsis must come back with its \n.
        rec.Acteurs = QStringLiteral("Brigitte Bardot\nMichel Piccoli");
        rec.Synopsis = QStringLiteral("Un scénariste.\nCapri.");
        rec.Duree = 103;
        rec.Note = 8;
        rec.EntreePrix = 12.5;
        rec.EntreeDate = QStringLiteral("2023-05-04");
        rec.FilmVu = QStringLiteral("OUI");
        rec.BAType = QStringLiteral("URL");
        rec.BAChemin = QStringLiteral("https://example.org/ba");
        rec.Affiche = poster();
        rec.Emprunteur = QStringLiteral("Lucie");
        // No return date is set here, which leaves the loan running; it is stored as 0000-00-00.
        rec.DateEmprunt = QStringLiteral("2024-03-01");
        return rec;
    }

    // Builds an entry for a list of loans. The dates are in storage form, and "0000-00-00" or an
    // empty return date stands for a loan still running.
    static cvxDBBorrower loan(const char* name, const char* lent, const char* back)
    {
        cvxDBBorrower b;
        b.setEmprunteur(QString::fromUtf8(name));
        b.setDateEmprunt(QLatin1String(lent));
        b.setDateRetour(QLatin1String(back));
        // What the loan held before is not what gets stored.
        b.setIDFilm(QStringLiteral("777"));
        b.setDateHeureMAJ(QStringLiteral("1999-01-01 00:00:00"));
        return b;
    }

    // Fits affiches and emprunteurs, which point to their film through IDFilm. The films table has
    // to be queried by ID instead.
    QString where(qint64 id) const { return QStringLiteral("IDFilm = %1").arg(id); }
};

} // namespace

// Follows one film through its whole life: added with a poster, a running loan and a returned one,
// read back, updated in all three tables, deleted, and then not found.
TEST_P(Films, AddReadUpdateDeleteRoundTrip)
{
    cvxDBRecord rec = film();
    cvxDBBorrowerList loans;
    // The key "a" serves only the list being built: read back, the loans are keyed by their row
    // IDs.
    loans.setValue(QStringLiteral("a"), loan("Marc", "2023-01-02", "2023-01-10"));

    // The two times enclose the write. Stamps run from year to second with fixed widths, so
    // comparing them as text orders them in time.
    const QString before = utcNow();
    const qint64 id = db.AddRecord(rec, &loans);
    const QString after = utcNow();
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_GT(id, 0);
    // AddRecord puts the new keys of the film, the poster and the loan into the caller's record.
    EXPECT_EQ(rec.ID, id);
    EXPECT_GT(rec.IDAffiche, 0);
    EXPECT_GT(rec.IDEmprunt, 0);

    // The rows, as the engine's own client sees them: one UTC stamp, a JPEG of its stated size.
    const QStringList row = sql(QStringLiteral("SELECT DateHeureMAJ, PretEnCours, EntreeDate, hex(Acteurs), "
                                               "EntreePrix, Duree FROM %1 WHERE ID = %2;")
                                    .arg(table("films"))
                                    .arg(id))
                                .value(0);
    ASSERT_EQ(row.size(), 6);
    const QString stamp = row[0];
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(row.mid(1), (QStringList{QStringLiteral("OUI"), QStringLiteral("2023-05-04"),
                                       hex(QStringLiteral("Brigitte Bardot\rMichel Piccoli")), QStringLiteral("12.5"),
                                       QStringLiteral("103")}));
    // FFD8 is how a JPEG begins. Taille must equal the real length of the blob, and the poster
    // must carry the very stamp of its film.
    EXPECT_EQ(sql(QStringLiteral("SELECT ID, hex(substr(Affiche, 1, 2)), length(Affiche) = Taille, Type, "
                                 "DateHeureMAJ FROM %1 WHERE %2;")
                      .arg(table("affiches"), where(id))),
              (QList<QStringList>{{QString::number(rec.IDAffiche), QStringLiteral("FFD8"), QStringLiteral("1"),
                                   QStringLiteral("JPG"), stamp}}));
    // Sorted by ID, the record's own loan comes before the one from the list, which shows the
    // order in which they are written.
    const QList<QStringList> loanRows =
        sql(QStringLiteral("SELECT ID, Emprunteur, DateEmprunt, DateRetour, DateHeureMAJ FROM %1 WHERE %2 ORDER BY ID;")
                .arg(table("emprunteurs"), where(id)));
    ASSERT_EQ(loanRows.size(), 2);
    EXPECT_EQ(loanRows[0], (QStringList{QString::number(rec.IDEmprunt), QStringLiteral("Lucie"),
                                        QStringLiteral("2024-03-01"), QStringLiteral("0000-00-00"), stamp}));
    // Takes the borrower and both dates only; the ID is new and the stamp has its own check below.
    EXPECT_EQ(loanRows[1].mid(1, 3),
              (QStringList{QStringLiteral("Marc"), QStringLiteral("2023-01-02"), QStringLiteral("2023-01-10")}));
    // A loan from the list may be stamped later than the film, so its time is only held between
    // the film's stamp and now.
    EXPECT_GE(loanRows[1][4], stamp);
    EXPECT_LE(loanRows[1][4], utcNow());

    // Read back.
    cvxDBRecord& read = db.ReadID(id, true);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(read.ID, id);
    EXPECT_EQ(read.DateHeureMAJ, stamp);
    EXPECT_EQ(read.TitreVF, QStringLiteral("Le Mépris"));
    EXPECT_EQ(read.Synopsis, QStringLiteral("Un scénariste.\nCapri."));
    EXPECT_EQ(read.GetValue(QStringLiteral("Acteurs")), QVariant(QStringLiteral("Brigitte Bardot\rMichel Piccoli")));
    EXPECT_EQ(read.Duree, 103);
    EXPECT_EQ(read.Note, 8);
    EXPECT_DOUBLE_EQ(read.EntreePrix, 12.5);
    EXPECT_EQ(read.EntreeDate, QStringLiteral("2023-05-04"));
    // film() sets no SortieDate; it reads back as the zero date, not as an empty text.
    EXPECT_EQ(read.SortieDate, QStringLiteral("0000-00-00"));
    EXPECT_EQ(read.BAChemin, QStringLiteral("https://example.org/ba"));
    EXPECT_EQ(read.FilmVu, QStringLiteral("OUI"));
    EXPECT_EQ(read.PretEnCours, QStringLiteral("OUI"));
    EXPECT_EQ(read.Emprunteur, QStringLiteral("Lucie"));
    EXPECT_EQ(read.DateEmprunt, QStringLiteral("2024-03-01"));
    EXPECT_EQ(read.DateRetour, QStringLiteral("0000-00-00"));
    EXPECT_EQ(read.IDEmprunt, rec.IDEmprunt);
    EXPECT_EQ(read.IDAffiche, rec.IDAffiche);
    EXPECT_EQ(read.Affiche.size(), QSize(40, 30));
    EXPECT_EQ(read.Taille,
              one(QStringLiteral("SELECT Taille FROM %1 WHERE %2;").arg(table("affiches"), where(id))).toLongLong());

    // Reads running and returned loans alike, whereas ReadID gives only the current one.
    const cvxDBBorrowerList& all = db.ReadAllBorrowID(id);
    ASSERT_EQ(all.count(), 2);
    EXPECT_EQ(all.keyAt(0), QString::number(rec.IDEmprunt));
    EXPECT_EQ(all.keyAt(1), loanRows[1][0]);
    EXPECT_EQ(all.at(1).Emprunteur(), QStringLiteral("Marc"));
    EXPECT_EQ(all.at(1).DateRetour(), QStringLiteral("2023-01-10"));
    EXPECT_EQ(all.at(1).IDFilm(), QString::number(id));
    // The loan's own ID is found in the key of the list; this field of the entry stays 0.
    EXPECT_EQ(all.at(1).IDEmprunt(), 0);
    EXPECT_EQ(all.at(0).DateHeureMAJ(), stamp);

    // Update: a new poster, the loan returned, a new title.
    read.Affiche = poster(Qt::yellow);
    // A return date on the loan the record holds ends that loan in place: the row with
    // read.IDEmprunt is expected to change.
    read.DateRetour = QStringLiteral("2024-03-15");
    read.TitreVF = QStringLiteral("O'Mépris");
    const qint64 posterID = read.IDAffiche;
    db.UpdateRecord(read);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    // The new picture replaces the old one in the same row, so the poster keeps its ID.
    EXPECT_EQ(read.IDAffiche, posterID);
    const QStringList updated =
        sql(QStringLiteral("SELECT f.DateHeureMAJ, hex(f.TitreVF), a.ID, a.DateHeureMAJ, length(a.Affiche) = a.Taille, "
                           "e.DateRetour, e.DateHeureMAJ FROM %1 f, %2 a, %3 e WHERE f.ID = %4 AND a.IDFilm = f.ID "
                           "AND e.ID = %5;")
                .arg(table("films"), table("affiches"), table("emprunteurs"))
                .arg(id)
                .arg(read.IDEmprunt))
            .value(0);
    ASSERT_EQ(updated.size(), 7);
    EXPECT_GE(updated[0], stamp);
    // Film, poster and loan must share one new stamp, hence updated[0] twice in the expected list.
    // The quote in the title shows that the text reaches the column unchanged.
    EXPECT_EQ(updated.mid(1), (QStringList{hex(QStringLiteral("O'Mépris")), QString::number(posterID), updated[0],
                                           QStringLiteral("1"), QStringLiteral("2024-03-15"), updated[0]}));
    EXPECT_EQ(count("affiches", where(id)), 1);
    // (20, 15) is the centre of the 40 by 30 poster. JPEG loses some precision, so yellow (255,
    // 255, 0) is checked by bounds and not exactly.
    const QRgb pixel = db.ReadID(id, true).Affiche.pixel(20, 15);
    EXPECT_GT(qRed(pixel), 200);
    EXPECT_GT(qGreen(pixel), 200);
    EXPECT_LT(qBlue(pixel), 60);
    // A returned loan is no current loan.
    EXPECT_EQ(db.ReadID(id, false).IDEmprunt, -1);

    db.DeleteID(id);
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(count("films", QStringLiteral("ID = %1").arg(id)), 0);
    EXPECT_EQ(count("affiches", where(id)), 0);
    EXPECT_EQ(count("emprunteurs", where(id)), 0);
    (void)db.ReadID(id, true);
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeFilmNotFound);
}

// What the store decides by itself must win over the record: the lent flag follows the loans, the
// stamp is the time of writing, and a missing entry date becomes today.
TEST_P(Films, NewFilmGetsTodaysEntryDateAndIgnoresTheRecordsOwnFlagsAndStamp)
{
    cvxDBRecord rec;
    rec.TitreVF = QStringLiteral("Nu");
    // Says lent without naming a borrower, so the flag is stored as NON.
    rec.PretEnCours = QStringLiteral("OUI");
    rec.DateHeureMAJ = QStringLiteral("2001-02-03 04:05:06");
    rec.SortieDate = QString();
    const qint64 id = db.AddRecord(rec);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(rec.IDAffiche, -1);
    EXPECT_EQ(rec.IDEmprunt, -1);
    // The stamp and entry date chosen for the row are not copied back: the record still holds
    // 2001-02-03 and the zero date.
    EXPECT_EQ(rec.DateHeureMAJ, QStringLiteral("2001-02-03 04:05:06"));
    EXPECT_EQ(rec.EntreeDate, QStringLiteral("0000-00-00"));

    const QStringList row = sql(QStringLiteral("SELECT PretEnCours, EntreeDate, SortieDate, DateHeureMAJ FROM %1 "
                                               "WHERE ID = %2;")
                                    .arg(table("films"))
                                    .arg(id))
                                .value(0);
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0], QStringLiteral("NON"));
    // The entry date is the date part of the row's own stamp, so both are in UTC and cannot fall
    // on different days.
    EXPECT_EQ(row[1], row[3].left(10));
    EXPECT_EQ(row[1], utcNow().left(10));
    // MySQL has no empty date.
    EXPECT_EQ(row[2], mariadb() ? QStringLiteral("0000-00-00") : QString());
    // A record without a picture or a borrower must add no row to the other two tables.
    EXPECT_EQ(count("affiches"), 0);
    EXPECT_EQ(count("emprunteurs"), 0);
}

// Covers how the record's own loan and the list combine: which rows are written, how many are
// running, what the film's flag becomes and whether the record learns a loan ID.
TEST_P(Films, LoansOfANewFilmComeFromTheRecordOrTheList)
{
    // When the list already holds the record's running loan it must not be stored twice: Lucie in
    // both, plus Marc, gives 2 rows and not 3, and the record gets no loan ID.
    struct Case
    {
        const char* name;
        const char* back; // the record's return date; no borrower when null
        std::vector<cvxDBBorrower> list;
        // True passes a null pointer, false passes the list even when it is empty; the two are
        // separate cases for AddRecord.
        bool noList;
        qint64 rows;
        // Rows whose stored return date is 0000-00-00. Zoé's empty date and the form with a time
        // are both expected to end up as that value.
        qint64 running;
        const char* pretEnCours;
        bool recordRowWritten;
    } const cases[] = {
        {"running, no list", "0000-00-00", {}, true, 1, 1, "OUI", true},
        {"returned, no list", "2024-03-15", {}, true, 1, 0, "NON", true},
        {"running, written as a stamp", "0000-00-00 00:00:00", {}, true, 1, 1, "OUI", true},
        {"running, also in the list",
         "0000-00-00",
         {loan("Lucie", "2024-03-01", "0000-00-00"), loan("Marc", "2023-01-02", "2023-01-10")},
         false,
         2,
         1,
         "OUI",
         false},
        {"running, list of returned loans", "", {loan("Marc", "2023-01-02", "2023-01-10")}, false, 2, 1, "OUI", true},
        {"no borrower, empty return date in the list",
         nullptr,
         {loan("Zoé", "2024-02-02", "")},
         false,
         1,
         1,
         "OUI",
         false},
        {"empty list", nullptr, {}, false, 0, 0, "NON", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvxDBRecord rec = film();
        rec.Affiche = QImage();
        // A marker: if it is still 77 after the add, no row was written from the record. The few
        // loans this test adds cannot reach that ID.
        rec.IDEmprunt = 77;
        if (c.back)
            rec.DateRetour = QLatin1String(c.back);
        else
            rec.Emprunteur.clear();
        cvxDBBorrowerList list;
        for (size_t i = 0; i < c.list.size(); ++i)
            list.setValue(QString::number(i), c.list[i]);
        const qint64 id = db.AddRecord(rec, c.noList ? nullptr : &list);
        ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(count("emprunteurs", where(id)), c.rows);
        // Compares the date as text with the bare zero date, so "0000-00-00 00:00:00" must have
        // lost its time on the way in.
        EXPECT_EQ(count("emprunteurs", where(id) + QLatin1String(" AND DateRetour = '0000-00-00'")), c.running);
        // loan() puts a stamp of 1999 in its entries; finding it here would mean that the entry's
        // own stamp had been stored.
        EXPECT_EQ(count("emprunteurs", where(id) + QLatin1String(" AND DateHeureMAJ < '2000-01-01'")), 0);
        // The flag is OUI exactly when a running loan was stored, whether it came from the record
        // or from the list.
        EXPECT_EQ(one(QStringLiteral("SELECT PretEnCours FROM %1 WHERE ID = %2;").arg(table("films")).arg(id)),
                  QLatin1String(c.pretEnCours));
        EXPECT_EQ(rec.IDEmprunt != 77, c.recordRowWritten);
    }
}

// One refused row takes the whole film back out, on every path a film's rows go in by.
TEST_P(Films, FailedPosterOrLoanRollsTheWholeFilmBack)
{
    // The case that drops a table comes last because the table is not created again; the others
    // only add a trigger, which is removed at the end of their turn.
    const struct
    {
        const char* name;
        const char* table;
        const char* refused; // the rows the table refuses; nullptr: the table is dropped
    } cases[] = {
        {"poster refused", "affiches", "1 = 1"},
        {"loan of the list refused", "emprunteurs", "NEW.Emprunteur = 'Refus'"},
        {"the film's own loan refused", "emprunteurs", "NEW.Emprunteur = 'Lucie'"},
        {"no poster table", "affiches", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three ways to prepare the failure. MariaDB's client needs another DELIMITER, or it would
        // cut the trigger at the first semicolon inside its body; SQLSTATE 45000 is the state for
        // errors raised by the user. SQLite raises the error with RAISE(ABORT).
        const QString target = table(c.table);
        if (!c.refused)
            sql(QLatin1String("DROP TABLE ") + target + QLatin1Char(';'));
        else if (mariadb())
            sql(QStringLiteral("\nDELIMITER //\nCREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW IF %2 THEN "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF//\nDELIMITER ;\n")
                    .arg(target, QLatin1String(c.refused)));
        else
            sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, "
                               "'refused'); END;")
                    .arg(target, QLatin1String(c.refused)));

        cvxDBRecord rec = film();
        cvxDBBorrowerList list;
        // An acceptable loan stands beside the refused one, so a case can fail after other rows of
        // the same film have been accepted.
        list.setValue(QStringLiteral("1"), loan("Marc", "2023-01-02", "2023-01-10"));
        list.setValue(QStringLiteral("2"), loan("Refus", "2024-03-01", "2024-03-05"));
        EXPECT_EQ(db.AddRecord(rec, &list), -1);
        EXPECT_NE(db.errorCode(), 0);
        EXPECT_FALSE(db.errorMessage().isEmpty());
        // The keys must be back at -1, or the caller would hold IDs of rows that were rolled back.
        EXPECT_EQ(rec.ID, -1);
        EXPECT_EQ(rec.IDAffiche, -1);
        EXPECT_EQ(rec.IDEmprunt, -1);
        for (const char* left : {"films", "affiches", "emprunteurs"}) {
            // A dropped table cannot be counted, so it is left out of the check; after a trigger
            // all three tables must be empty.
            if (c.refused || qstrcmp(left, c.table) != 0) {
                EXPECT_EQ(count(left), 0) << left;
            }
        }
        if (c.refused)
            sql(QStringLiteral("DROP TRIGGER refuse;"));
    }
}

// Checks which loan counts as current when flag and loans disagree, that one record is reused from
// read to read, and what a read without the poster or without a connection gives.
TEST_P(Films, ReadingAFilm)
{
    // Films and loans written by the client: running loans, returned ones, a flag that disagrees.
    const QString films = table("films");
    const QString loans = table("emprunteurs");
    // Film 1 has its flag in lower case and is still read as lent. Film 2 is flagged but its loan
    // is returned; film 3 has a running loan but the flag NON. Neither shows a borrower: both flag
    // and loan must agree. Film 4 has two running loans.
    sql(QStringLiteral("INSERT INTO %1 (ID, TitreVF, PretEnCours) VALUES (1, 'Lent', 'oui'), (2, 'Back', 'OUI'), "
                       "(3, 'Flag off', 'NON'), (4, 'Two running', 'OUI');"
                       "INSERT INTO %2 (ID, IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES "
                       "(10, 1, 'Ann', '2024-01-01', '0000-00-00'), (11, 2, 'Bob', '2024-01-01', '2024-01-05'), "
                       "(12, 3, 'Cid', '2024-01-01', '0000-00-00'), (13, 4, 'Dee', '2024-01-01', '0000-00-00'), "
                       "(14, 4, 'Eve', '2024-02-02', '0000-00-00');")
            .arg(films, loans));
    // A loanID of -1 means that no current loan is expected, so the borrower is empty and the
    // dates are zero dates.
    struct Case
    {
        qint64 id;
        const char* borrower;
        qint64 loanID;
    } const cases[] = {{1, "Ann", 10}, {2, "", -1}, {3, "", -1}, {4, "Eve", 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const cvxDBRecord& rec = db.ReadID(c.id, true);
        ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(rec.Emprunteur, QLatin1String(c.borrower));
        EXPECT_EQ(rec.IDEmprunt, c.loanID);
        EXPECT_EQ(rec.DateRetour, QStringLiteral("0000-00-00"));
        // Loan 14 is the later of film 4's two loans, lent on 2024-02-02; loan 10 began on
        // 2024-01-01.
        EXPECT_EQ(rec.DateEmprunt, QLatin1String(c.loanID == 14 ? "2024-02-02"
                                                 : c.loanID < 0 ? "0000-00-00"
                                                                : "2024-01-01"));
        EXPECT_TRUE(rec.Affiche.isNull());
        EXPECT_EQ(rec.IDAffiche, -1);
    }

    // One record per object: the reference handed out follows the latest read.
    cvxDBRecord& first = db.ReadID(1, false);
    (void)db.ReadID(3, false);
    EXPECT_EQ(first.TitreVF, QStringLiteral("Flag off"));
    // A film that is not there clears it and says so.
    EXPECT_EQ(&db.ReadID(99, false), &first);
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeFilmNotFound);
    EXPECT_FALSE(db.errorMessage().isEmpty());
    EXPECT_EQ(first.ID, -1);
    EXPECT_TRUE(first.TitreVF.isEmpty());

    // Read without its poster, a film is shown none.
    cvxDBRecord withPoster = film();
    const qint64 id = db.AddRecord(withPoster);
    // The poster is in the store but was not asked for. The record says so with a null picture, an
    // ID of -1 and a size of 0, the state UpdateRecord later takes as "leave the poster alone".
    const cvxDBRecord& bare = db.ReadID(id, false);
    EXPECT_TRUE(bare.Affiche.isNull());
    EXPECT_EQ(bare.IDAffiche, -1);
    EXPECT_EQ(bare.Taille, 0);

    cvxDatabase unconnected;
    (void)unconnected.ReadID(1, false);
    EXPECT_NE(unconnected.errorCode(), 0);
}

// Many films at once, across statement chunks: each read as ReadID reads it, missing ones left out.
TEST_P(Films, ReadingManyFilms)
{
    const QString films = table("films");
    const QString loans = table("emprunteurs");
    QStringList rows;
    // Film 1199 gets the title "Film 1199" and a length of 1199 % 200 = 199. Multiples of 7 are
    // flagged as lent: 7, 14 and 21 are, 22 is not.
    for (int id = 1; id <= 1200; ++id)
        rows << QStringLiteral("(%1, 'Film %1', %2, '%3')").arg(id).arg(id % 200).arg(id % 7 ? "NON" : "OUI");
    // Film 7 has two running loans, 14 a returned one, 21 a running one, and 22 a running one
    // without the flag, so the rules of a single read can be checked in bulk.
    sql(QStringLiteral("INSERT INTO %1 (ID, TitreVF, Duree, PretEnCours) VALUES %3;"
                       "INSERT INTO %2 (ID, IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES "
                       "(10, 7, 'Ann', '2024-01-01', '0000-00-00'), (11, 7, 'Bob', '2024-02-01', '0000-00-00'), "
                       "(12, 14, 'Cid', '2024-01-01', '2024-01-09'), (13, 21, 'Dee', '2024-03-03', '0000-00-00'), "
                       "(14, 22, 'Eve', '2024-01-01', '0000-00-00');")
            .arg(films, loans, rows.join(QLatin1Char(','))));

    QList<qint64> ids;
    // Asked for from the highest ID down; the results go into a hash, so the test depends on no
    // order of delivery.
    for (qint64 id = 1200; id >= 1; --id)
        ids << id;
    ids << 5000; // not there
    QHash<qint64, cvxDBRecord> read;
    // The callback gets a reference, so the record is copied into the hash to outlive the call.
    // Returning true asks for the next film.
    ASSERT_TRUE(db.ReadFilms(ids, [&read](cvxDBRecord& film) {
        read.insert(film.ID, film);
        return true;
    })) << db.errorMessage().toStdString();
    // 1201 IDs were asked; the absent one is skipped without making the call fail.
    ASSERT_EQ(read.size(), 1200);
    EXPECT_FALSE(read.contains(5000));
    EXPECT_EQ(read.value(1199).TitreVF, QStringLiteral("Film 1199"));
    EXPECT_EQ(read.value(1199).Duree, 199);
    // Latest running loan of a lent film; a returned loan or an unlent film shows none.
    EXPECT_EQ(read.value(7).Emprunteur, QStringLiteral("Bob"));
    EXPECT_EQ(read.value(7).IDEmprunt, 11);
    EXPECT_EQ(read.value(7).DateEmprunt, QStringLiteral("2024-02-01"));
    EXPECT_EQ(read.value(21).Emprunteur, QStringLiteral("Dee"));
    EXPECT_EQ(read.value(14).Emprunteur, QString());
    EXPECT_EQ(read.value(14).IDEmprunt, -1);
    EXPECT_EQ(read.value(22).Emprunteur, QString());
    for (const qint64 id : {qint64(7), qint64(14), qint64(600)}) {
        SCOPED_TRACE(id);
        const cvxDBRecord& one = db.ReadID(id, false);
        const cvxDBRecord& many = read[id];
        // These names cover plain columns and the values taken from the loan, for a film lent
        // twice, one whose loan is returned and one never lent.
        for (const char* name : {"TitreVF", "Duree", "PretEnCours", "Emprunteur", "DateEmprunt", "IDEmprunt"})
            EXPECT_EQ(one.GetValue(QLatin1String(name)), many.GetValue(QLatin1String(name))) << name;
    }

    // Answering false stops the reading.
    int seen = 0;
    // The callback returns true at 1 and 2 and false at 3, so it runs three times. Stopping early
    // is the caller's choice and still counts as success.
    EXPECT_TRUE(db.ReadFilms(ids, [&seen](cvxDBRecord&) { return ++seen < 3; }));
    EXPECT_EQ(seen, 3);

    cvxDatabase unconnected;
    // Without a connection the answer is false, which sets this failure apart from a reading that
    // was stopped.
    EXPECT_FALSE(unconnected.ReadFilms({1}, [](cvxDBRecord&) { return true; }));
    EXPECT_NE(unconnected.errorCode(), 0);
}

// SQLite can keep text in a numeric column when the text is no number. Such values are read by
// their leading digits: "95 min" gives 95, "2 discs" gives 2 and an empty text gives 0.
TEST(FilmsSQLite, NumbersStoredAsTextReadAsTheirLeadingNumber)
{
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxDatabaseTest::sqliteShell(file,
                                 QStringLiteral("INSERT INTO films (ID, TitreVF, Duree, Note, NombreSupport, Sortie, "
                                                "PretEnCours, FilmVu) VALUES (5, 'x', '95 min', '', '2 discs', 'NON', "
                                                "'NON', 'NON'), (6, 'y', 0, 0, 1, 'NON', 'OUI', 'NON');"
                                                "INSERT INTO emprunteurs (IDFilm, Emprunteur, DateRetour) VALUES "
                                                "(6, 'Ann', '');"));
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    const cvxDBRecord& rec = db.ReadID(5, false);
    EXPECT_EQ(rec.Duree, 95);
    EXPECT_EQ(rec.Note, 0);
    EXPECT_EQ(rec.NombreSupport, 2);
    // An empty return date counts as a running loan.
    EXPECT_EQ(db.ReadID(6, false).Emprunteur, QStringLiteral("Ann"));
}

// Reading keeps its statement prepared: another file, a closed connection and a film changed
// behind the object's back must all read what the file holds now.
TEST(FilmsSQLite, RepeatedReadsFollowTheFileTheConnectionAndOtherWriters)
{
    const QString first = cvxDatabaseTest::newFilmDatabase();
    const QString second = cvxDatabaseTest::newFilmDatabase(QStringLiteral("other.data"));
    // Writes through the sqlite3 shell and not through db, so the object has no notice of the
    // change. Both files get a film with ID 1, told apart by title alone.
    const auto seed = [](const QString& file, const char* title) {
        cvxDatabaseTest::sqliteShell(file,
                                     QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                                    "VALUES (1, '%1', 'NON', 'NON', 'NON');")
                                         .arg(QLatin1String(title)));
    };
    seed(first, "Alpha");
    seed(second, "Beta");

    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, first), cvxDatabase::DBOk);
    EXPECT_EQ(db.ReadID(1, false).TitreVF, QStringLiteral("Alpha"));
    // Changes the row behind db after it has been read once; a result kept from the first read
    // would still say Alpha.
    cvxDatabaseTest::sqliteShell(first, QStringLiteral("UPDATE films SET TitreVF = 'Gamma' WHERE ID = 1;"));
    EXPECT_EQ(db.ReadID(1, false).TitreVF, QStringLiteral("Gamma"));
    (void)db.ReadID(2, false);
    // A read that finds nothing stands between two good ones, to show that it leaves nothing
    // behind in the statement used again.
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeFilmNotFound);
    EXPECT_EQ(db.ReadID(1, false).TitreVF, QStringLiteral("Gamma"));

    ASSERT_EQ(cvxDatabaseTest::connectFile(db, second), cvxDatabase::DBOk);
    // The same ID in another file: a statement still tied to the first file would answer Gamma.
    EXPECT_EQ(db.ReadID(1, false).TitreVF, QStringLiteral("Beta"));
    db.CloseDatabase();
    // A closed object reads again without a call to connect, from the file it had last; an object
    // that was never connected reports an error instead.
    EXPECT_EQ(db.ReadID(1, false).TitreVF, QStringLiteral("Beta"));
    EXPECT_EQ(db.errorCode(), 0);
}

// Takes one film through the changes a poster and a loan can undergo, checking after each whether
// the row is kept, replaced, removed or added.
TEST_P(Films, UpdatingThePosterAndTheLoan)
{
    cvxDBRecord rec = film();
    rec.Emprunteur.clear();
    const qint64 id = db.AddRecord(rec);
    ASSERT_EQ(db.errorCode(), 0);
    // The stamp and the bytes are part of the query, so a poster written again, even with the same
    // picture, would not pass as untouched unless it fell within the same second.
    const QString posterRow =
        QStringLiteral("SELECT ID, DateHeureMAJ, hex(Affiche) FROM %1 WHERE %2;").arg(table("affiches"), where(id));
    const QList<QStringList> original = sql(posterRow);

    // Read without its poster: the poster row stays as it was.
    {
        // The braces end the life of this reference before the next ReadID fills the same record
        // with the poster.
        cvxDBRecord& bare = db.ReadID(id, false);
        bare.Note = 3;
        db.UpdateRecord(bare);
        ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(bare.IDAffiche, -1);
        EXPECT_EQ(sql(posterRow), original);
    }
    // Poster removed, then a new one added and saved twice: one row, replaced in place.
    cvxDBRecord& edited = db.ReadID(id, true);
    // A null picture has two meanings, told apart by IDAffiche: with the ID of a stored poster it
    // means removal, with -1, as after a read without the poster, it means no change.
    edited.Affiche = QImage();
    db.UpdateRecord(edited);
    EXPECT_EQ(edited.IDAffiche, -1);
    EXPECT_EQ(count("affiches", where(id)), 0);
    edited.Affiche = poster(Qt::magenta);
    db.UpdateRecord(edited);
    const qint64 added = edited.IDAffiche;
    EXPECT_GT(added, 0);
    // Saving the same record again must find the row by the ID that the previous save put in it,
    // and so leave one poster.
    db.UpdateRecord(edited);
    EXPECT_EQ(edited.IDAffiche, added);
    EXPECT_EQ(count("affiches", where(id)), 1);
    // A key that names no poster of this film: the picture is still saved, under a new row.
    edited.IDAffiche = added + 1000;
    db.UpdateRecord(edited);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    // The row added before stays, since the wrong key did not point to it, so the film now has
    // two.
    EXPECT_EQ(count("affiches", where(id)), 2);
    EXPECT_GT(edited.IDAffiche, added);

    // Lending, then saving with no return date, then returning.
    edited.Emprunteur = QStringLiteral("Jo");
    edited.DateEmprunt = QStringLiteral("2024-05-01");
    // The record has a borrower but no loan ID yet, so this save adds a loan and gives its ID to
    // the record; the later saves change that same row.
    db.UpdateRecord(edited);
    const qint64 loanID = edited.IDEmprunt;
    EXPECT_GT(loanID, 0);
    const QString loanRow = QStringLiteral("SELECT Emprunteur, DateEmprunt, DateRetour FROM %1 WHERE %2;")
                                .arg(table("emprunteurs"), where(id));
    EXPECT_EQ(sql(loanRow),
              (QList<QStringList>{{QStringLiteral("Jo"), QStringLiteral("2024-05-01"), QStringLiteral("0000-00-00")}}));
    // Correcting the name of a running loan must not start a second one.
    edited.Emprunteur = QStringLiteral("Jo Li");
    db.UpdateRecord(edited);
    EXPECT_EQ(edited.IDEmprunt, loanID);
    // The display-to-storage conversion gives dates with a time.
    edited.DateRetour = QStringLiteral("2024-05-09 00:00:00");
    db.UpdateRecord(edited);
    // Only the date part is stored. One row is expected, which also shows that the three saves
    // worked on a single loan.
    EXPECT_EQ(sql(loanRow), (QList<QStringList>{{QStringLiteral("Jo Li"), QStringLiteral("2024-05-01"),
                                                 QStringLiteral("2024-05-09")}}));
    EXPECT_EQ(db.errorCode(), 0);
}

// The record brings a picture and a borrower for an ID that is not in the store. Neither may be
// written, or they would belong to no film, and the record's keys must read -1.
TEST_P(Films, UpdatingAFilmThatIsGoneWritesNothing)
{
    cvxDBRecord rec = film();
    rec.ID = 4242;
    db.UpdateRecord(rec);
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeFilmNotFound);
    EXPECT_EQ(rec.IDAffiche, -1);
    EXPECT_EQ(rec.IDEmprunt, -1);
    EXPECT_EQ(count("affiches"), 0);
    EXPECT_EQ(count("emprunteurs"), 0);
}

// A film's title and poster can be written while its loan cannot; the failed loan has to undo the
// other two.
TEST_P(Films, FailedUpdateKeepsTheStoredFilm)
{
    cvxDBRecord rec = film();
    rec.Emprunteur.clear();
    const qint64 id = db.AddRecord(rec);
    // Joins film and poster with their stamps and the picture's bytes, so any part of the update
    // that stayed would change the one row returned.
    const QString state = QStringLiteral("SELECT f.TitreVF, f.DateHeureMAJ, a.ID, a.DateHeureMAJ, hex(a.Affiche) FROM "
                                         "%1 f, %2 a WHERE f.ID = %3 AND a.IDFilm = f.ID;")
                              .arg(table("films"), table("affiches"))
                              .arg(id);
    // Stamps of long ago: a write of this second could not pass for the stored one.
    sql(QStringLiteral("UPDATE %1 SET DateHeureMAJ = '2001-02-03 04:05:06' WHERE ID = %3; UPDATE %2 SET DateHeureMAJ = "
                       "'2001-02-03 04:05:06' WHERE IDFilm = %3;")
            .arg(table("films"), table("affiches"))
            .arg(id));
    const QList<QStringList> before = sql(state);
    // Confirms that the old stamps are in place; without them the comparison at the end would
    // prove less.
    ASSERT_EQ(before.value(0).value(1), QStringLiteral("2001-02-03 04:05:06"));
    // Saving the new borrower needs this table, so the update is bound to fail at the loan.
    sql(QLatin1String("DROP TABLE ") + table("emprunteurs") + QLatin1Char(';'));

    cvxDBRecord& edited = db.ReadID(id, true);
    const qint64 posterID = edited.IDAffiche;
    edited.Affiche = poster(Qt::green);
    edited.TitreVF = QStringLiteral("Changed");
    edited.Emprunteur = QStringLiteral("Jo");
    db.UpdateRecord(edited);
    EXPECT_NE(db.errorCode(), 0);
    EXPECT_EQ(sql(state), before);
    // After the failure the record must match the store again: the poster it had, and no loan.
    EXPECT_EQ(edited.IDAffiche, posterID);
    EXPECT_EQ(edited.IDEmprunt, -1);
}

// Deletes a film in a second thread through a second cvxDatabase, and checks that the other film
// and the first object are unaffected.
TEST_P(Films, DeletingFromAWorkerThroughItsOwnObject)
{
    cvxDBRecord rec = film();
    cvxDBBorrowerList loans;
    for (const char* name : {"Ann", "Bob", "Cid"})
        loans.setValue(QLatin1String(name), loan(name, "2023-01-02", "2023-01-10"));
    const qint64 id = db.AddRecord(rec, &loans);
    cvxDBRecord other = film();
    const qint64 kept = db.AddRecord(other);
    // The three loans of the list plus Lucie from the record.
    ASSERT_EQ(count("emprunteurs", where(id)), 4);

    // Keeps -1 if the worker cannot connect, so that case fails the check below instead of passing
    // as an error code of 0.
    qint64 code = -1;
    QThread* worker = QThread::create([&] {
        // Created inside the thread because a Qt SQL connection may only be used in the thread
        // that made it.
        cvxDatabase own;
        if (connect(own) != cvxDatabase::DBOk)
            return;
        own.DeleteID(id);
        code = own.errorCode();
        // An ID that does not exist: the call must not touch the film that is kept. The code was
        // saved before, so this call's own result does not matter.
        own.DeleteID(id + 1000);
    });
    worker->start();
    // Waits at most 30 seconds, so a deletion blocked by a lock ends the test instead of hanging
    // it. The thread must be over before it is deleted and before the captured variables go out of
    // scope.
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(count("films"), 1);
    EXPECT_EQ(count("emprunteurs", where(id)), 0);
    EXPECT_EQ(count("affiches", where(id)), 0);
    EXPECT_EQ(count("affiches", where(kept)), 1);
    // The object of this thread goes on working.
    EXPECT_EQ(db.ReadID(kept, false).TitreVF, QStringLiteral("Le Mépris"));
}

// The film's row is refused by a trigger; its poster and loan must still be there afterwards,
// wherever in the sequence the refusal comes.
TEST(FilmsSQLite, FailedDeletionKeepsTheWholeFilm)
{
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    cvxDBRecord rec;
    rec.TitreVF = QStringLiteral("Kept");
    rec.Affiche = poster();
    rec.Emprunteur = QStringLiteral("Ann");
    const qint64 id = db.AddRecord(rec);
    cvxDatabaseTest::sqliteShell(file, QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON films BEGIN "
                                                      "SELECT RAISE(ABORT, 'kept'); END;"));
    db.DeleteID(id);
    EXPECT_NE(db.errorCode(), 0);
    // One row in each table, printed by the shell with its usual bar between columns.
    EXPECT_EQ(cvxDatabaseTest::sqliteShell(file, QStringLiteral("SELECT (SELECT count(*) FROM films), (SELECT count(*) "
                                                                "FROM affiches), (SELECT count(*) FROM emprunteurs);")),
              QStringLiteral("1|1|1\n"));

    cvxDatabase unconnected;
    unconnected.DeleteID(id);
    EXPECT_NE(unconnected.errorCode(), 0);
}

// Sends each value through an insert, a read and an update, in the title, the genre, the borrower
// and the synopsis.
TEST_P(Films, HostileValuesAreStoredAsTheyAre)
{
    for (const QString& value : kHostile) {
        SCOPED_TRACE(value.toStdString());
        cvxDBRecord rec;
        rec.TitreVF = value;
        rec.Genre = value;
        rec.Emprunteur = value;
        const qint64 id = db.AddRecord(rec);
        ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        // Compared as hex, so neither the client's quoting nor its line breaks can alter the value
        // on the way to the test.
        EXPECT_EQ(one(QStringLiteral("SELECT hex(TitreVF) FROM %1 WHERE ID = %2;").arg(table("films")).arg(id)),
                  hex(value));
        const cvxDBRecord& read = db.ReadID(id, false);
        EXPECT_EQ(read.TitreVF, value);
        EXPECT_EQ(read.Emprunteur, value);
        // Refers to the same record as read above, whose checks are therefore done before this
        // line.
        cvxDBRecord& edited = db.ReadID(id, false);
        edited.Synopsis = value;
        db.UpdateRecord(edited);
        EXPECT_EQ(db.ReadID(id, false).Synopsis, value);
    }
    // One film and one loan per value: none was lost and none led to extra rows.
    EXPECT_EQ(count("films"), kHostile.size());
    EXPECT_EQ(count("emprunteurs"), kHostile.size());
}

// A run of films shares the caller's transaction and statements kept from one film to the next:
// a refused film leaves its neighbours whole, and another store gets the films added after the
// object connects to it, with their posters and loans.
TEST_P(Films, RunsOfFilmsFollowTheConnectionAndSurviveARefusedFilm)
{
    // Refuses any loan to "Refus", which lets the test choose the film that fails by its borrower.
    if (mariadb())
        sql(QStringLiteral("\nDELIMITER //\nCREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW IF "
                           "NEW.Emprunteur = 'Refus' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                           "END IF//\nDELIMITER ;\n")
                .arg(table("emprunteurs")));
    else
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON emprunteurs WHEN NEW.Emprunteur = 'Refus' BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END;"));

    // The caller opens the transaction, so a failing AddRecord must take back its own rows only
    // and leave the transaction usable.
    ASSERT_TRUE(db.StartTransaction()) << db.errorMessage().toStdString();
    for (const char* title : {"One", "Two", "Three", "Four"}) {
        cvxDBRecord rec = film();
        rec.TitreVF = QLatin1String(title);
        cvxDBBorrowerList list;
        list.setValue(QStringLiteral("1"),
                      loan(qstrcmp(title, "Two") == 0 ? "Refus" : "Marc", "2023-01-02", "2023-01-10"));
        (void)db.AddRecord(rec, &list);
        // Only "Two" carries the refused loan: it must report an error and get no ID, and "Three"
        // right after it must report none.
        EXPECT_EQ(db.errorCode() != 0, qstrcmp(title, "Two") == 0) << title;
        EXPECT_EQ(rec.ID > 0, qstrcmp(title, "Two") != 0) << title;
    }
    ASSERT_TRUE(db.CommitTransaction()) << db.errorMessage().toStdString();
    // One line per film with its number of posters and loans, so a film that lost a part or kept
    // rows of its refused neighbour stands out.
    const QString perFilm = QStringLiteral(
        "SELECT f.TitreVF, (SELECT count(*) FROM %1 a WHERE a.IDFilm = f.ID), (SELECT count(*) FROM %2 e WHERE "
        "e.IDFilm = f.ID) FROM %3 f ORDER BY f.ID;");
    // Two loans each: Lucie from the record and Marc from the list. "Two" has left no line at all.
    const QList<QStringList> first{{QStringLiteral("One"), QStringLiteral("1"), QStringLiteral("2")},
                                   {QStringLiteral("Three"), QStringLiteral("1"), QStringLiteral("2")},
                                   {QStringLiteral("Four"), QStringLiteral("1"), QStringLiteral("2")}};
    EXPECT_EQ(sql(perFilm.arg(table("affiches"), table("emprunteurs"), table("films"))), first);

    // Another store: another file, or other tables of the same server base.
    QString other = cvxDatabaseTest::newFilmDatabase(QStringLiteral("second.data"));
    if (mariadb()) {
        const cvxError dbError = cvxDatabase::CreateMySQLDatabase(
            cvxTest::MariaDb::host(), cvxTest::MariaDb::port(), cvxTest::MariaDb::user(), cvxTest::MariaDb::password(),
            base, QStringLiteral("second_"));
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        // The same db object connects again, here to the same base with the prefix "second_", so
        // statements kept for the first tables must not be used any more.
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(), cvxTest::MariaDb::port(),
                                     base, cvxTest::MariaDb::user(), cvxTest::MariaDb::password(),
                                     QStringLiteral("second_")),
                  cvxDatabase::DBOk);
    } else {
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, other), cvxDatabase::DBOk);
    }
    // The first film goes in within a transaction of the caller, the second without one, since
    // both ways must reach the new store.
    for (const bool inRun : {true, false}) {
        if (inRun) {
            ASSERT_TRUE(db.StartTransaction());
        }
        cvxDBRecord rec = film();
        rec.TitreVF = QLatin1String(inRun ? "Five" : "Six");
        (void)db.AddRecord(rec);
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        if (inRun) {
            ASSERT_TRUE(db.CommitTransaction());
        }
    }
    // One loan each, as these films are added without a list.
    const QList<QStringList> second{{QStringLiteral("Five"), QStringLiteral("1"), QStringLiteral("1")},
                                    {QStringLiteral("Six"), QStringLiteral("1"), QStringLiteral("1")}};
    if (mariadb()) {
        const cvxTest::MariaDb::Result rows =
            cvxTest::MariaDb::sql(perFilm.arg(QStringLiteral("second_affiches"), QStringLiteral("second_emprunteurs"),
                                              QStringLiteral("second_films")),
                                  base);
        EXPECT_EQ(rows.rows(), second);
    } else {
        // sql() reads the fixture's current file, so the paths are exchanged for this query and
        // put back before the first store is checked again.
        std::swap(file, other);
        EXPECT_EQ(sql(perFilm.arg(QStringLiteral("affiches"), QStringLiteral("emprunteurs"), QStringLiteral("films"))),
                  second);
        std::swap(file, other);
    }
    // The first store must be as it was: neither "Five" nor "Six" may have gone there.
    EXPECT_EQ(sql(perFilm.arg(table("affiches"), table("emprunteurs"), table("films"))), first);
}

// Names the engines for the TEST_P tests of Films. Those of FilmsSQLite are plain tests and need
// no such line.
CVX_FILM_STORE_ENGINES(Films);

// A film read with its poster from one file and added to another: the stored JPEG goes over byte
// for byte while the record still holds the picture read; a new picture, or stored bytes that are
// no JPEG, are encoded.
TEST(FilmsSQLite, APosterAddedAsReadKeepsItsStoredJpegBytes)
{
    struct Case
    {
        const char* name;
        const char* format; // of the stored file
        bool replaced;      // the record gets a picture of its own before the add
        bool sameBytes;
    };
    const Case cases[] = {
        {"stored JPEG", "JPG", false, true},
        {"picture replaced", "JPG", true, false},
        {"stored PNG", "PNG", false, false},
    };
    // The colours change from pixel to pixel, so a second JPEG encoding is bound to differ from
    // the stored bytes; a flat picture could come out the same.
    QImage picture(61, 92, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
    // The program prints the digest, then the file name; the first 32 characters are the digest.
    const auto md5 = [](const QString& file) {
        return QString::fromLatin1(cvxTest::runProgram(QStringLiteral("md5sum"), {file}).left(32));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name becomes part of file names and of the SQL text, so its spaces are
        // replaced.
        const QString tag = QString::fromLatin1(c.name).replace(u' ', u'-');
        const QString file = cvxTest::tempPath(tag + QStringLiteral(".poster"));
        ASSERT_TRUE(picture.save(file, c.format, 97));
        const QString from = cvxDatabaseTest::newFilmDatabase(tag + QStringLiteral("-from.data"));
        const QString to = cvxDatabaseTest::newFilmDatabase(tag + QStringLiteral("-to.data"));
        // readfile belongs to the sqlite3 shell and stores the file's bytes as they are. Type says
        // JPG in the PNG case too, so that case passes only if the bytes decide, not the column.
        cvxDatabaseTest::sqliteShell(from,
                                     QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                                    "VALUES (1, 'x', 'NON', 'NON', 'NON');"
                                                    "INSERT INTO affiches (IDFilm, DateHeureMAJ, Type, Taille, "
                                                    "Affiche) VALUES (1, '2020-05-06 07:08:09', 'JPG', "
                                                    "length(readfile('%1')), readfile('%1'));")
                                         .arg(file));
        cvxDatabase source;
        cvxDatabase target;
        ASSERT_EQ(cvxDatabaseTest::connectFile(source, from), cvxDatabase::DBOk);
        ASSERT_EQ(cvxDatabaseTest::connectFile(target, to), cvxDatabase::DBOk);
        // A copy, which keeps the picture and what belongs to it apart from the source object
        // before it is handed to the target.
        cvxDBRecord rec = source.ReadID(1, true);
        ASSERT_EQ(source.errorCode(), 0) << source.errorMessage().toStdString();
        if (c.replaced)
            rec.Affiche = picture.scaled(30, 46);
        (void)target.AddRecord(rec);
        ASSERT_EQ(target.errorCode(), 0) << target.errorMessage().toStdString();

        const QString stored = cvxTest::tempPath(tag + QStringLiteral(".stored"));
        // writefile returns the number of bytes written, so one query saves the poster for the
        // digest and checks Taille. FFD8FF shows a JPEG in all three cases, the one stored as PNG
        // included.
        EXPECT_EQ(cvxDatabaseTest::sqliteShell(to, QStringLiteral("SELECT hex(substr(Affiche, 1, 3)), "
                                                                  "writefile('%1', Affiche) = Taille FROM affiches;")
                                                       .arg(stored)),
                  QStringLiteral("FFD8FF|1\n"));
        EXPECT_EQ(md5(stored) == md5(file), c.sameBytes);
        // The size proves which picture was stored: 61 wide as read, 30 when it was replaced.
        EXPECT_EQ(QImage(stored).width(), c.replaced ? 30 : 61);
    }
}

namespace {

// A connection whose statements the test sets as another program or a setting of the connection
// would.
class SetConnection : public cvxDatabase
{
public:
    void Pragma(const QString& statement)
    {
        QSqlQuery query(Connection());
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
};

} // namespace

// SQLite ties two files' commits with a super-journal only where each file is in a rollback journal
// with its syncs on; with a file in WAL, in a journal kept in memory or with syncs off, each file
// commits on its own, and the move is not one commit.
TEST(FilmsSQLite, AnAttachedCommitIsOneOnlyWhereSQLiteWritesItsSuperJournal)
{
    // Each case after the first breaks one condition on one side: the journal or the syncs, of the
    // connection's file or of the attached one.
    const struct
    {
        const char* what;
        const char* statement; // on the connection, once the other file is attached
        // WAL can be set from outside because SQLite records that mode in the file itself; the
        // other settings would be lost when the shell ends.
        const char* shell;     // on the other file, by the sqlite3 shell, before it is attached
        bool one;
    } cases[] = {
        {"both in a rollback journal", nullptr, nullptr, true},
        {"the other file in WAL", nullptr, "PRAGMA journal_mode = WAL;", false},
        {"syncs off on the connection's file", "PRAGMA main.synchronous = OFF", nullptr, false},
        {"syncs off on the other file", "PRAGMA cvx_other.synchronous = OFF", nullptr, false},
        {"the connection's journal in memory", "PRAGMA main.journal_mode = MEMORY", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in the array gives each case files of its own. This needs c to be a
        // reference into cases, not a copy.
        const QString suffix = QString::number(int(&c - cases));
        const QString file = cvxDatabaseTest::newFilmDatabase(QStringLiteral("one") + suffix + QStringLiteral(".data"));
        const QString other =
            cvxDatabaseTest::newFilmDatabase(QStringLiteral("other") + suffix + QStringLiteral(".data"));
        if (c.shell)
            cvxDatabaseTest::sqliteShell(other, QLatin1String(c.shell));
        SetConnection db;
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        ASSERT_TRUE(db.AttachFile(other)) << db.errorMessage().toStdString();
        if (c.statement)
            db.Pragma(QLatin1String(c.statement));
        // An empty optional means that the question could not be answered. That is checked first,
        // so it cannot pass for the answer "not one commit".
        const std::optional<bool> one = db.AttachedCommitIsOne();
        ASSERT_TRUE(one) << db.errorMessage().toStdString();
        EXPECT_EQ(*one, c.one);
        db.DetachFile();
    }
}
