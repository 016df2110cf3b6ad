// The review's display forms, first check marks, batch states and the list-mode merge, without a
// window; the merged film is read back through the sqlite3 and mariadb clients.
#include "cvxDatabase.h"
#include "cvxLookupSession.h"
#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using cvxTest::MariaDb;

// The result is used straight away as a subscript into revue, so a test must pass a field name the
// session has a row for.
qsizetype ligne(const cvxLookupSession& s, const char* champ)
{
    return s.IndexChamp(QString::fromLatin1(champ));
}

// Ouvrir has to run before a test touches tempRecord, tempFilm or revue: the tests below write to
// them directly and never create them.
cvxLookupSession ouverte()
{
    cvxLookupSession s;
    s.Ouvrir();
    return s;
}

} // namespace

TEST(LookupReviewRows, DisplayFormsReplaceOnlyCarriageReturns)
{
    struct Case
    {
        const char* champ;
        const char* valeur;
        const char* affichee;
    };
    // A carriage return becomes one space in the long texts and ", " in the name lists, even
    // between two of them, so "A\r\rB" gives "A, , B". A line feed stays, Genre keeps its carriage
    // return, and Duree takes its unit even when the text is empty.
    const Case cases[] = {
        {"Synopsis", "Un.\rDeux.\nTrois.", "Un. Deux.\nTrois."},
        {"Bonus", "a\r\rb", "a  b"},
        {"Commentaires", "x\r", "x "},
        {"Acteurs", "A\rB\rC", "A, B, C"},
        {"Realisateurs", "A\r\rB", "A, , B"},
        {"Duree", "95", "95 mn"},
        {"Duree", "", " mn"},
        {"Genre", "Drame\rComédie", "Drame\rComédie"},
        {"TitreVF", "  ", "  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cvxLookupSession::FormeAffichee(QString::fromLatin1(c.champ), QString::fromUtf8(c.valeur)),
                  QString::fromUtf8(c.affichee))
            << c.champ << " " << c.valeur;
}

TEST(LookupReviewRows, FoundValuesKeepTheirRawFormAndAnAbsentRuntimeShowsNothing)
{
    cvxLookupSession s = ouverte();
    // A record runtime of 0 stands for no runtime: the raw value is still "0" but the shown one is
    // empty. FormeAffichee alone would give a unit, so RemplirDetail has to treat this case apart.
    s.tempRecord->Duree = 0;
    s.tempRecord->Acteurs = QStringLiteral("A\rB");
    s.RemplirDetail();
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurInternetAffichee, QString());
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurInternet, QStringLiteral("0"));
    EXPECT_EQ(s.revue[ligne(s, "Acteurs")].valeurInternetAffichee, QStringLiteral("A, B"));
    EXPECT_EQ(s.revue[ligne(s, "Acteurs")].valeurInternet, QStringLiteral("A\rB"));
    s.tempRecord->Duree = 95;
    // Changing tempRecord does not by itself refresh the rows; RemplirDetail must be called again
    // to rebuild them.
    s.RemplirDetail();
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurInternetAffichee, QStringLiteral("95 mn"));
    // Corrected by hand, a runtime always shows its unit.
    s.ModifierValeurInternet(ligne(s, "Duree"), QString());
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurInternetAffichee, QStringLiteral(" mn"));
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurInternet, QString());
}

TEST(LookupReviewRows, BatchStatesFollowThePositionAndTheFoundTitle)
{
    struct Case
    {
        int films;
        int position;
        const char* titre;
        bool precedent, suivant, majPrecedent, majSuivant;
    };
    // Positions count from 0. The two maj flags need both a neighbour on that side and a found
    // title: film 2 of 5 with an empty title can still move both ways but cannot update and move.
    // A selection of one film is its own case, with suivant on and majSuivant off.
    const Case cases[] = {
        {1, 0, "Found", false, true, false, false}, {1, 0, "", false, true, false, false},
        {2, 0, "Found", false, true, false, true},  {2, 1, "Found", true, false, true, false},
        {2, 1, "", true, false, false, false},      {5, 0, "Found", false, true, false, true},
        {5, 2, "Found", true, true, true, true},    {5, 4, "Found", true, false, true, false},
        {5, 2, "", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.films << " films at " << c.position << " title '" << c.titre << "'");
        cvxLookupSession s = ouverte();
        // The addition binds before the stream operator, so the ids are 100, 101 and so on. They
        // need no stored film, since no database is read here.
        for (int i = 0; i < c.films; ++i)
            s.selection << 100 + i;
        for (int i = 0; i < c.position; ++i)
            ASSERT_TRUE(s.Deplacer(+1));
        // This must be read before RemplirDetail, which turns the flags back on once a title is
        // found.
        EXPECT_FALSE(s.lot.majPrecedent || s.lot.majSuivant) << "a move clears them";
        // The title has to be in the record before RemplirDetail, because the batch states are
        // worked out from it there.
        s.tempRecord->TitreVF = QString::fromLatin1(c.titre);
        s.RemplirDetail();
        EXPECT_EQ(s.lot.precedent, c.precedent);
        EXPECT_EQ(s.lot.suivant, c.suivant);
        EXPECT_EQ(s.lot.majPrecedent, c.majPrecedent);
        EXPECT_EQ(s.lot.majSuivant, c.majSuivant);
        // The counter starts at 1: position 2 of 5 films reads "3/5".
        EXPECT_EQ(s.Compteur(), QStringLiteral("%1/%2").arg(c.position + 1).arg(c.films));
        // Neither end can be passed.
        EXPECT_EQ(s.Deplacer(+1), c.position < c.films - 1);
    }
    cvxLookupSession s = ouverte();
    s.selection = {1, 2};
    EXPECT_FALSE(s.Deplacer(-1));
    EXPECT_EQ(s.indiceSelection, 0);
}

TEST(LookupReviewRows, EditModePreChecksCompareTheControlsTexts)
{
    struct Case
    {
        const char* champ;
        const char* texte;
        bool nouveau;
        bool coche;
    };
    // The comparison is on the text, not the number: "0" and "" count as no runtime, but "00" is a
    // value and stays unchecked. A single blank is a value too. For a new film a filled TitreVF is
    // still checked, while a filled Synopsis is not.
    const Case cases[] = {
        {"Duree", "0", false, true},   {"Duree", "00", false, false},      {"Duree", "", false, true},
        {"Duree", "95", false, false}, {"TitreVF", "Titre", true, true},   {"TitreVF", "Titre", false, false},
        {"TitreVF", "", false, true},  {"Genre", " ", false, false},       {"Genre", "", false, true},
        {"BAChemin", "", false, true}, {"Synopsis", "Texte", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.champ << " '" << c.texte << "' new " << c.nouveau);
        cvxLookupSession s = ouverte();
        cvxLookupEdition e;
        e.textes.insert(QString::fromLatin1(c.champ), QString::fromLatin1(c.texte));
        e.nouveau = c.nouveau;
        s.ValeursActuellesEdition(e);
        EXPECT_EQ(s.revue[ligne(s, c.champ)].coche, c.coche);
        EXPECT_EQ(s.revue[ligne(s, c.champ)].valeurActuelle, QString::fromLatin1(c.texte));
    }
    // An edition with no texts and a null image is the emptiest input: the poster row is checked,
    // and the runtime shows its unit alone.
    cvxLookupSession s = ouverte();
    cvxLookupEdition e;
    s.ValeursActuellesEdition(e);
    EXPECT_TRUE(s.revue[ligne(s, "Affiche")].coche);
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurActuelleAffichee, QStringLiteral(" mn"));
    e.image = QImage(400, 600, QImage::Format_RGB32);
    // A QImage built from a size has undefined pixels, so it is filled before use.
    e.image.fill(Qt::white);
    s.ValeursActuellesEdition(e);
    EXPECT_FALSE(s.revue[ligne(s, "Affiche")].coche);
    // Just the dimensions are compared; what follows the dash is left open.
    EXPECT_TRUE(s.revue[ligne(s, "Affiche")].valeurActuelleAffichee.startsWith(u"400x600 - "));
}

TEST(LookupReviewRows, ListModeChecksWhatTheStoredFilmLacks)
{
    cvxLookupSession s = ouverte();
    s.tempFilm->TitreVF = QStringLiteral("   ");
    s.tempFilm->Duree = 0;
    s.tempFilm->Acteurs = QStringLiteral("A\rB");
    ASSERT_TRUE(s.ValeursActuellesListe());
    EXPECT_FALSE(s.revue[ligne(s, "TitreVF")].coche) << "blanks are a value";
    EXPECT_TRUE(s.revue[ligne(s, "Duree")].coche);
    // A stored runtime of 0 is shown as "0 mn", unlike a found one, which shows nothing.
    EXPECT_EQ(s.revue[ligne(s, "Duree")].valeurActuelleAffichee, QStringLiteral("0 mn"));
    EXPECT_FALSE(s.revue[ligne(s, "Acteurs")].coche);
    EXPECT_TRUE(s.revue[ligne(s, "Genre")].coche);
    EXPECT_TRUE(s.revue[ligne(s, "Affiche")].coche);
    // A user's choice is replaced by the next film's own.
    s.revue[ligne(s, "Genre")].coche = false;
    s.tempFilm->Duree = 95;
    s.tempFilm->Affiche = QImage(30, 45, QImage::Format_RGB32);
    // The image and its id are set together, as for a film whose poster is stored; the test does
    // not tell which of the two clears the check mark.
    s.tempFilm->IDAffiche = 7;
    ASSERT_TRUE(s.ValeursActuellesListe());
    EXPECT_TRUE(s.revue[ligne(s, "Genre")].coche);
    EXPECT_FALSE(s.revue[ligne(s, "Duree")].coche);
    EXPECT_FALSE(s.revue[ligne(s, "Affiche")].coche);
    EXPECT_EQ(s.afficheActuelle.size(), QSize(30, 45));
    // No film under review: nothing shown, nothing checked.
    s.tempFilm.reset();
    EXPECT_FALSE(s.ValeursActuellesListe());
    for (const cvxLookupReviewRow& r : s.revue) {
        EXPECT_FALSE(r.coche) << r.champ.toStdString();
        EXPECT_TRUE(r.valeurActuelleAffichee.isEmpty()) << r.champ.toStdString();
    }
}

// The same merge on both kinds of profile: only the checked columns change, the trailer becomes a
// web address and the poster is stored; the other film is left alone.
class LookupMerge : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        mysql = GetParam();
        cvxError dbError;
        if (mysql) {
            CVX_REQUIRE_MARIADB();
            // For the server, base is a database name; for SQLite it is a file path. The sql
            // helper relies on the same distinction.
            base = cvxTest::serverFilmDatabase(QStringLiteral("merge"), QStringLiteral("cvx_")).base;
            ASSERT_FALSE(base.isEmpty());
            ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, MariaDb::host(), MariaDb::port(), base,
                                         MariaDb::user(), MariaDb::password(), QStringLiteral("cvx_")),
                      cvxDatabase::DBOk);
        } else {
            base = cvxTest::tempPath(QStringLiteral("merge.data"));
            dbError = cvxDatabase::CreateSQLiteDatabase(base);
            ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
            ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), base, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        }
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Stored");
        film.Genre = QStringLiteral("Western");
        film.Duree = 90;
        film.BAType = QStringLiteral("FICHIER");
        premier = db.AddRecord(film);
        // The record is reused, so both films differ in title alone and both start with BAType
        // "FICHIER". The merge has to turn that into "URL" for the first one.
        film.TitreVF = QStringLiteral("Other");
        second = db.AddRecord(film);
    }

    // One line per row, fields separated by "|", as the client prints them.
    QString sql(const QString& requete) const
    {
        if (!mysql)
            return cvxTest::sqliteShell(base, requete).trimmed();
        // Queries are written with bare table names and get the prefix here by plain text
        // replacement, so "films" or "affiches" must not appear in a query for another purpose.
        // The match is case-sensitive, which leaves the IDFilm column alone.
        QString texte = MariaDb::sql(QString(requete)
                                         .replace(QStringLiteral("films"), QStringLiteral("cvx_films"))
                                         .replace(QStringLiteral("affiches"), QStringLiteral("cvx_affiches")),
                                     base)
                            .output.trimmed();
        // The server client separates fields with tabs; turning them into bars lets one expected
        // string serve both profiles.
        return texte.replace(u'\t', u'|');
    }

    bool mysql = false;
    QString base;
    cvxDatabase db;
    qint64 premier = 0;
    qint64 second = 0;
};

TEST_P(LookupMerge, WritesExactlyTheCheckedRows)
{
    // Taken before the merge and compared at the end, this whole row shows any column of the
    // second film that changed.
    const QString autre = sql(QStringLiteral("SELECT * FROM films WHERE ID = %1;").arg(second));
    cvxLookupSession s = ouverte();
    s.selection = {premier, second};
    cvxError erreur;
    // The film must be read before ValeursActuellesListe, which returns false when there is none
    // under review.
    ASSERT_TRUE(s.LireFilm(db, erreur)) << erreur.text().toStdString();
    ASSERT_TRUE(s.ValeursActuellesListe());
    s.tempRecord->TitreVF = QStringLiteral("Found");
    s.tempRecord->Genre = QStringLiteral("Drame");
    s.tempRecord->Duree = 101;
    s.tempRecord->Synopsis = QStringLiteral("Ligne 1\rLigne 2");
    s.tempRecord->BAChemin = QStringLiteral("https://example.org/ba");
    s.RemplirDetail();
    // Filling the rows has already set first check marks, so all are cleared to leave exactly the
    // five chosen below. TitreVF stays unchecked, which is why "Stored" must survive although
    // "Found" was found.
    for (cvxLookupReviewRow& r : s.revue)
        r.coche = false;
    for (const char* champ : {"Genre", "Duree", "Synopsis", "BAChemin", "Affiche"})
        s.revue[ligne(s, champ)].coche = true;
    // The correction comes after RemplirDetail, which would write "Drame" over it. The stored
    // result shows that Fusion takes the corrected row, not the record.
    s.ModifierValeurInternet(ligne(s, "Genre"), QStringLiteral("Drame, Policier"));
    s.image = QImage(20, 30, QImage::Format_RGB32);
    s.image.fill(Qt::red);

    ASSERT_TRUE(s.MettreAJourFilm(db, s.Fusion(), erreur)) << erreur.text().toStdString();
    // The carriage return is swapped for "#" inside the query, so the raw character is proved
    // stored and the result stays on one readable line.
    EXPECT_EQ(sql(QStringLiteral("SELECT TitreVF, Genre, Duree, REPLACE(Synopsis, CHAR(13), '#'), "
                                 "BAChemin, BAType FROM films WHERE ID = %1;")
                      .arg(premier)),
              QStringLiteral("Stored|Drame, Policier|101|Ligne 1#Ligne 2|https://example.org/ba|URL"));
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM affiches WHERE IDFilm = %1;").arg(premier)),
              QStringLiteral("1"));
    EXPECT_EQ(sql(QStringLiteral("SELECT * FROM films WHERE ID = %1;").arg(second)), autre);
}

INSTANTIATE_TEST_SUITE_P(Profiles, LookupMerge, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "MariaDB" : "SQLite"; });
