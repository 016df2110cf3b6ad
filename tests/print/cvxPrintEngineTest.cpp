/*
 * Runs print jobs into PDF files and checks what lands on the paper, reading the pages back as
 * text or as pixels at 72 dpi. The fixture makes a new SQLite file and keeps one connection to
 * fill it; the job gets the path of that file, so a print reads what was stored before it began.
 * Expected list orders come from the database's own ORDER BY or from fixed lists. The fitting
 * cases skip the job and call the engine's text functions directly, with the painter and scale set
 * by hand. The interface language outlives a single job, so code that changes it sets it again
 * afterwards.
 */
#include "cvxPrintTestSupport.h"

#include "cvxMariaDbServer.h"
#include "cvxPictureFaults.h"
#include "cvxPosterProfile.h"
#include "cvxServerProfile.h"
#include "cvxTexts.h"
#include "cvxVersion.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace cvxPrintTest;

namespace {

// One film of test data. The strings are UTF-8 literals, so nothing is owned here, and vo may be
// left out: it then stays an empty text, not a null pointer.
struct Film
{
    const char* titre;
    const char* genre;
    qint64 duree;
    const char* vo = "";
};

// Films with mixed letter case, shared genres and runtimes, so that every key decides somewhere.
const Film kFilms[] = {
    {"Tango", "drame", 95, "Otango"},     {"alpha", "Action", 120}, {"Bravo", "Drame", 95},    {"charlie", "action", 0},
    {"Delta", "Comedie", 120, "DeltaVO"}, {"echo", "comedie", 88},  {"Foxtrot", "Drame", 120},
};

// googletest builds a new fixture object for each test, so films added or damaged in one test are
// not seen by the next.
class PrintRun : public ::testing::Test
{
protected:
    // The file has to exist before the profile is set up with it and before the connection opens
    // it. If the assertion fails, googletest does not run the test body.
    void SetUp() override
    {
        file = newDatabase();
        initProfile(file);
        // "RealSQL" selects the SQLite file. Host, port, base, user, password and prefix belong to
        // a server connection and stay empty here.
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    }

    // Returns what AddRecord gives back, which the tests use as the film's ID in their SQL. The
    // texts go through fromUtf8 because some titles carry accents.
    qint64 add(const Film& f, const QString& reference = {})
    {
        cvxDBRecord film;
        film.TitreVF = QString::fromUtf8(f.titre);
        film.Genre = QString::fromUtf8(f.genre);
        film.Duree = f.duree;
        film.TitreVO = QString::fromUtf8(f.vo);
        film.Reference = reference;
        return db.AddRecord(film);
    }

    // Films go in as the table lists them, an order that matches none of the sorted orders
    // expected below, so printing them unsorted cannot pass.
    void addAll()
    {
        for (const Film& f : kFilms)
            add(f);
    }

    // The words to look for in a page's text. Their order here is the table's; inOrder gives the
    // order that is compared.
    [[nodiscard]] QStringList titles() const
    {
        QStringList t;
        for (const Film& f : kFilms)
            t << QString::fromUtf8(f.titre);
        return t;
    }

    // Asks the sqlite shell, not the application's code, for the order. The query has one column,
    // so each output line is one title; skipping empty parts drops the piece after the last line
    // break.
    [[nodiscard]] QStringList sqliteOrder(const QString& orderBy) const
    {
        return cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films ORDER BY ") + orderBy + u';')
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // Stays open while the job makes its own connection to the same file and while the shell
    // changes rows in it.
    cvxDatabase db;
    QString file;
};

} // namespace

TEST_F(PrintRun, MetricsAndBottomLimitsAt600Dpi)
{
    // Letter without margins at 600 dpi: 5100 x 6600 device units.
    cvxPrintJob job = sqliteJob(file);
    // No film is picked and none is stored, so the runs below measure the page itself.
    job.selection = cvxPrintJob::Selection::Liste;
    const struct
    {
        cvxPrintJob::Kind kind;
        // The lowest position in device units for the kind of print. At 600/72 = 8.3333 units a
        // point, 6350 lies 250 units or 30 points above the bottom edge; 5766 lies 100 points
        // above it, 6600 - 833.33 = 5766.67 with the fraction dropped.
        qint64 limite;
    } cases[] = {
        {cvxPrintJob::Kind::Liste, 6350}, {cvxPrintJob::Kind::Catalogue, 5766}, {cvxPrintJob::Kind::Planche, 5766}};
    for (const auto& c : cases) {
        job.kind = c.kind;
        // The page size is in points: 612 x 600/72 = 5100 and 792 x 600/72 = 6600.
        const PdfRun run = printToPdf(job, QStringLiteral("metrics.pdf"), {612, 792}, 600);
        EXPECT_EQ(run.hauteur, 6600);
        EXPECT_EQ(run.largeur, 5100);
        EXPECT_NEAR(run.echelle, 8.3333, 0.001);
        EXPECT_EQ(run.limite, c.limite);
    }
}

TEST_F(PrintRun, EmptySelectionPrintsOnePageWithHeaderAndFooter)
{
    cvxPrintJob job = sqliteJob(file);
    job.selection = cvxPrintJob::Selection::Liste;
    const PdfRun run = printToPdf(job, QStringLiteral("empty.pdf"), {612, 792});
    // A fatal check, because the text of an unfinished run would say nothing about the page
    // layout.
    ASSERT_EQ(run.outcome, cvxPrintEngine::Outcome::Done);
    EXPECT_EQ(pdfPages(run.path), 1);
    const QString text = pdfText(run.path);
    // The expected day is a constant, so it has to come from the job and not from the clock.
    EXPECT_TRUE(text.contains(QStringLiteral("Ma collection - Print on 16/12/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    for (const char* heading : {"ID", "Title", "Original title"})
        EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
}

TEST_F(PrintRun, DateOfTheTitleLineFollowsTheFormat)
{
    cvxPrintJob job = sqliteJob(file);
    job.selection = cvxPrintJob::Selection::Liste;
    // The format is written with the French letters: AAAA for the year, MM for the month, JJ for
    // the day.
    job.formatDates = QStringLiteral("AAAA-MM-JJ");
    // With the title emptied, the separator is still printed; the expected text below therefore
    // starts with " - ".
    job.titre.clear();
    const PdfRun run = printToPdf(job, QStringLiteral("date.pdf"), {612, 792});
    EXPECT_TRUE(pdfText(run.path).contains(QStringLiteral(" - Print on 2026-12-16")));
}

TEST_F(PrintRun, ListOrderMatchesTheDatabasesOwnOrdering)
{
    addAll();
    // The SQL spells out the tie-break the job does not name: films equal on the chosen keys go by
    // title. That title order is ascending in the Duree and mixed cases, even where an unused
    // second key has direction -1, and descending in the last case, where both keys name Genre
    // downwards.
    const struct
    {
        const char* tri1;
        qint64 sens1;
        const char* tri2;
        qint64 sens2;
        const char* orderBy; // the same order, as SQL
    } cases[] = {
        {"TitreVF", 1, "Genre", 1, "TitreVF COLLATE NOCASE"},
        {"TitreVF", -1, "", 1, "TitreVF COLLATE NOCASE DESC"},
        {"Genre", 1, "Duree", -1, "Genre COLLATE NOCASE, Duree DESC, TitreVF COLLATE NOCASE"},
        {"Duree", -1, "Genre", 1, "Duree DESC, Genre COLLATE NOCASE, TitreVF COLLATE NOCASE"},
        {"Duree", 1, "", -1, "Duree, TitreVF COLLATE NOCASE"},
        {"Genre", -1, "Genre", -1, "Genre COLLATE NOCASE DESC, TitreVF COLLATE NOCASE DESC"},
    };
    // Traced for Genre up, Duree down: action gives alpha (120), charlie (0); comedie gives Delta
    // (120), echo (88); drame gives Foxtrot (120), then Bravo before Tango, since both run 95 and
    // the title decides.
    for (const auto& c : cases) {
        cvxPrintJob job = sqliteJob(file);
        job.tri1 = QString::fromLatin1(c.tri1);
        job.sens1 = c.sens1;
        job.tri2 = QString::fromLatin1(c.tri2);
        job.sens2 = c.sens2;
        const PdfRun run = printToPdf(job, QStringLiteral("order.pdf"), {612, 792});
        EXPECT_EQ(inOrder(pdfText(run.path), titles()), sqliteOrder(QString::fromLatin1(c.orderBy))) << c.orderBy;
    }
}

// Accented initials go with their letter, as the film list shows them, in every interface language:
// not after Z, where the order of character codes puts them.
TEST_F(PrintRun, AccentedInitialsPrintAmongTheirLetter)
{
    // Split at spaces, so each title has to be a single word.
    const QStringList expected =
        QString::fromUtf8("Âme Arbre Ecole Étoile Île Images Œil Oiseau Voyage Zorro").split(u' ');
    // Inserted out of order, and with the same genre and runtime throughout, so nothing but the
    // title can put the films in the expected order.
    for (const char* title : {"Voyage", "Île", "Zorro", "Œil", "Âme", "Images", "Étoile", "Oiseau", "Arbre", "Ecole"})
        add({title, "Drame", 90});
    cvxPrintJob job = sqliteJob(file);
    job.nomTheme = QStringLiteral("Titre VF - Genre");
    job.tri2.clear();
    // The language is global to the process. It is saved here and put back after the loop; the
    // check inside is an EXPECT, so a mismatch does not jump over that step.
    const QString before = cvxTexts::interfaceLanguage();
    for (const char* language : {"fr", "en", "C"}) {
        cvxTexts::setInterfaceLanguage(QLatin1String(language));
        const PdfRun run = printToPdf(job, QStringLiteral("accents.pdf"), {612, 792});
        EXPECT_EQ(inOrder(pdfText(run.path), expected), expected) << language;
    }
    cvxTexts::setInterfaceLanguage(before);
}

TEST_F(PrintRun, EachBuiltInLayoutPrintsItsHeadingsAndValues)
{
    add({"Tango", "Drame", 95, "Tango VO"}, QStringLiteral("REF-7"));
    // Two directors are stored in one field with a line break between them, char(10) in SQL. The
    // layout that has a director column must join them on one line as "Ann Lee, Bo Dee".
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET Support='DVD', Realisateurs='Ann Lee' || char(10) || "
                                              "'Bo Dee';"));
    const struct
    {
        // The layout's name as the job takes it, accents included. It acts as a key: the headings
        // on the paper are the English ones expected beside it.
        const char* key;
        QStringList expected;
    } cases[] = {
        {"Titre VF - Genre - Durée - Support", {"Title", "Genre", "Runtime", "Medias", "Tango", "95 mn", "DVD"}},
        {"Titre VF - Genre", {"Title", "Genre", "Tango", "Drame"}},
        {"Support - Genre - Titre VF - Réalisateur - Durée",
         {"Medias", "Directors", "Runtime", "DVD", "Ann Lee, Bo Dee", "95 mn"}},
        {"ID - Titre VF - Titre VO", {"ID", "Original title", "Tango VO"}},
        {"Référence - Genre - Titre VF - Durée", {"Reference", "REF-7", "Drame", "95 mn"}},
        {"Référence - Titre VF - Support", {"Reference", "REF-7", "Tango", "DVD"}},
    };
    for (const auto& c : cases) {
        cvxPrintJob job = sqliteJob(file);
        job.nomTheme = QString::fromUtf8(c.key);
        const QString text = pdfText(printToPdf(job, QStringLiteral("layout.pdf"), {612, 792}).path);
        // The page text is added to the message, so a failure shows what was printed instead of
        // the missing word.
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << c.key << ": " << e.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(PrintRun, ColumnTemplatePrintsItsColumnsInTheirForms)
{
    // The ID is kept because the fields set by SQL just below have no parameter in add.
    const qint64 id = add({"Tango", "Drame", 95});
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET EntreePrix=12.5, EntreeDate='2024-03-05', Note=7 WHERE "
                                              "ID=%1;")
                                   .arg(id));
    cvxPrintJob job = sqliteJob(file);
    // Switched off so that the columns come from modele below instead of a named layout.
    job.listeModele = false;
    job.separateurDecimal = QStringLiteral(",");
    job.monnaie = QStringLiteral("EUR");
    // Five columns but six widths: the list opens with a plain 20, followed by one starred share
    // for each column. Changing the number of columns means changing both lists.
    job.modele = {true,
                  {QStringLiteral("TitreVF"), QStringLiteral("Duree"), QStringLiteral("EntreePrix"),
                   QStringLiteral("EntreeDate"), QStringLiteral("Note")},
                  QStringLiteral("20,1*,1*,1*,1*,1*")};
    const QString text = pdfText(printToPdf(job, QStringLiteral("template.pdf"), {612, 792}).path);
    // Shows the stored values turned into their printed forms: 95 becomes "95 mn", 12.5 gets the
    // job's comma, two decimals and currency as "12,50 EUR", and 2024-03-05 is printed day first.
    for (const char* e : {"Title", "Runtime", "Note", "Tango", "95 mn", "12,50 EUR", "05/03/2024"})
        EXPECT_TRUE(text.contains(QLatin1String(e))) << e << "\n" << text.toStdString();

    // All widths without a number: equal shares, and the run ends.
    job.modele.largeurs = QStringLiteral("20,*,*,*,*,*");
    const PdfRun run = printToPdf(job, QStringLiteral("template0.pdf"), {612, 792});
    EXPECT_EQ(run.outcome, cvxPrintEngine::Outcome::Done);
    EXPECT_TRUE(pdfText(run.path).contains(QStringLiteral("Tango")));
}

TEST_F(PrintRun, CatalogueEntryWithFactsAndOriginalTitle)
{
    // The original title differs from the title, so the heading shows it in brackets behind the
    // title.
    const qint64 id = add({"Tango", "Drame", 95, "Tango Original"}, QStringLiteral("REF-7"));
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET Note=7, Annee='1999', Pays='France', Support='DVD', "
                                              "Synopsis='A dance.', Acteurs='Ann' || char(10) || 'Bob', "
                                              "Realisateurs='Cy' WHERE ID=%1;")
                                   .arg(id));
    // The same film is printed twice, with catalogueID as the one setting that changes, so a
    // difference in the text comes from it.
    for (bool byID : {false, true}) {
        cvxPrintJob job = sqliteJob(file);
        job.kind = cvxPrintJob::Kind::Catalogue;
        job.catalogueID = byID;
        const QString path = printToPdf(job, QStringLiteral("catalogue.pdf"), {612, 792}).path;
        keepPage(path, 1, QStringLiteral("print-catalogue"));
        const QString text = pdfText(path);
        // Acteurs is stored with a line break and must come out as "Ann, Bob"; a Note of 7 is
        // printed as "7/10".
        for (const char* e : {"Tango (Tango Original)", "A dance.", "De : Cy", "Avec : Ann, Bob",
                              "Genre :", "Runtime :", "95 mn", "7/10", "1999", "France", "DVD"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
        // The reference is on the page when catalogueID is off and gone when it is on. Comparing
        // with !byID checks both directions with one line.
        EXPECT_EQ(text.contains(QStringLiteral("REF-7")), !byID);
        // No column headings on a catalogue page.
        EXPECT_FALSE(text.contains(QStringLiteral("Original title")));
    }
}

// A word wider than its block wraps inside it, as on screen, rather than running off the page.
TEST_F(PrintRun, CatalogueBlocksWrapAWordWiderThanThemselves)
{
    QString word;
    // 156 letters are six runs of the alphabet. A letter lost, doubled or moved at a line break
    // upsets the sequence, which a row of equal letters would hide.
    for (int i = 0; i < 156; ++i)
        word += QChar(u'a' + i % 26);
    const qint64 id = add({"Tango", "Drame", 95, "Tango"}, QStringLiteral("REF-8"));
    cvxTest::sqliteShell(
        file, QStringLiteral("UPDATE films SET Synopsis='Before %1rr- after' WHERE ID=%2;").arg(word).arg(id));
    cvxPrintJob job = sqliteJob(file);
    job.kind = cvxPrintJob::Kind::Catalogue;
    const QString path = printToPdf(job, QStringLiteral("catalogue-long-word.pdf"), {612, 792}).path;
    keepPage(path, 1, QStringLiteral("print-catalogue-long-word"));
    // The text in the order it was drawn: the block's lines one after the other.
    QString text = QString::fromUtf8(
        cvxTest::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")}));
    // Wrapping adds line breaks at places that depend on the font, so all white space goes before
    // the comparison. The space in "rr- after" goes too, which is why the expected text ends in
    // "rr-after".
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    EXPECT_TRUE(text.contains(QStringLiteral("Before") + word + QStringLiteral("rr-after"))) << text.toStdString();
}

TEST_F(PrintRun, LoanPrintoutsGroupByTheirKey)
{
    const qint64 a = add({"Alpha", "x", 1});
    const qint64 b = add({"Bravo", "x", 1});
    const qint64 c = add({"Charlie", "x", 1});
    // QString::arg replaces all places that hold the lowest marker, so one call fills both uses of
    // %1. The rows stand in neither of the printed orders, and the return date 0000-00-00 marks a
    // loan still open, printed as "Lend".
    const QString loans =
        QStringLiteral(
            "INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES "
            "(%1,'Ann','2020-01-02','2020-02-03'),(%2,'Ann','2020-03-04','0000-00-00'),(%3,'Ann','2019-05-06',"
            "'2019-06-07'),(%1,'Bob','2021-01-01','2021-02-02'),(%2,'Bob','2018-01-01','2018-02-02');")
            .arg(a)
            .arg(b)
            .arg(c);
    cvxTest::sqliteShell(file, loans);
    // The state of the film is a field of its own beside the loan rows. Bravo gets it because its
    // loan to Ann is the open one, so the two tables agree.
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET PretEnCours='OUI' WHERE ID=%1;").arg(b));

    cvxPrintJob job = sqliteJob(file);
    job.selection = cvxPrintJob::Selection::Emprunteurs;
    // Sorting by the job's keys is off, so the order below is that of the loan printout itself.
    job.triEnabled = false;
    job.formatEnabled = false;
    const QString borrowers = printToPdf(job, QStringLiteral("borrowers.pdf"), {612, 792}).path;
    keepPage(borrowers, 1, QStringLiteral("print-borrowers"));
    QString text = pdfText(borrowers);
    QStringList lines;
    // Keeps the lines that name a film and so drops headings and footer. simplified() turns the
    // column gaps of the layout into single spaces, which frees the comparison from exact
    // positions.
    for (const QString& l : text.split(u'\n'))
        if (l.contains(QRegularExpression(QStringLiteral("(Alpha|Bravo|Charlie)"))))
            lines << l.simplified();
    // Borrower, then title, then loan date; the name on the first line of its group only.
    const QStringList expected{QStringLiteral("Ann Alpha 02/01/2020 03/02/2020"),
                               QStringLiteral("Bravo 04/03/2020 Lend"), QStringLiteral("Charlie 06/05/2019 07/06/2019"),
                               QStringLiteral("Bob Alpha 01/01/2021 02/02/2021"),
                               QStringLiteral("Bravo 01/01/2018 02/02/2018")};
    EXPECT_EQ(lines, expected) << text.toStdString();
    for (const char* h : {"Lent to", "Title", "Lent date", "Return date"})
        EXPECT_TRUE(text.contains(QLatin1String(h))) << h;

    job.selection = cvxPrintJob::Selection::FilmsEmpruntes;
    text = pdfText(printToPdf(job, QStringLiteral("lentfilms.pdf"), {612, 792}).path);
    lines.clear();
    // Selected by borrower this time: the film's title stands on the first line of its group only,
    // so a search for titles would miss the lines after it.
    for (const QString& l : text.split(u'\n'))
        if (l.contains(QRegularExpression(QStringLiteral("(Ann|Bob)"))))
            lines << l.simplified();
    // Within a film the loans go by borrower, not by date: under Bravo, Ann's loan of 2020 comes
    // before Bob's of 2018.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Alpha Ann 02/01/2020 03/02/2020"), QStringLiteral("Bob 01/01/2021 02/02/2021"),
                         QStringLiteral("Bravo Ann 04/03/2020 Lend"), QStringLiteral("Bob 01/01/2018 02/02/2018"),
                         QStringLiteral("Charlie Ann 06/05/2019 07/06/2019")}))
        << text.toStdString();

    // Alpha was lent twice, but both loans have a return date, so it must be absent; Bravo appears
    // with the date of its open loan, not that of Bob's finished one.
    job.selection = cvxPrintJob::Selection::PretsEnCours;
    text = pdfText(printToPdf(job, QStringLiteral("current.pdf"), {612, 792}).path);
    EXPECT_TRUE(text.contains(QStringLiteral("lend since")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bravo")));
    EXPECT_TRUE(text.contains(QStringLiteral("04/03/2020")));
    EXPECT_FALSE(text.contains(QStringLiteral("Alpha")));
}

namespace {

// Three films on a page of 300 x 300 points at 72 dpi: a list page holds 17 lines.
struct RangeCase
{
    // Both ends belong to the range: 3 to 4 prints two pages. INT_MAX as the end means up to the
    // last page.
    int from;
    int to;
    int copies;
    // All sheets of the PDF, copies included. footers needs this many entries, because the loop
    // reads one for each sheet.
    int sheets;
    // A 0 stands for a sheet on which no page number is found.
    QList<int> footers; // the page number on each sheet, in order
};

} // namespace

TEST_F(PrintRun, PageRangeAndCopies)
{
    // Makes 60 films in one statement. The number is padded to three digits so that order by title
    // is also order by number; without the padding Film10 would sort before Film2.
    cvxTest::sqliteShell(
        file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<60) "
                             "INSERT INTO films (TitreVF, Sortie, PretEnCours) SELECT printf('Film%03d', i), "
                             "'NON', 'NON' FROM n;"));
    cvxPrintJob job = sqliteJob(file);
    // Wide enough that the footer's three parts don't overlap.
    const PdfRun full = printToPdf(job, QStringLiteral("full.pdf"), {600, 300});
    // 60 films at 17 lines a page fill three pages and put the remaining 9 on a fourth.
    ASSERT_EQ(pdfPages(full.path), 4);
    // 17 lines a page: the first line of page 3 is film 35.
    EXPECT_TRUE(pdfText(full.path, 3).contains(QStringLiteral("Film035")));
    EXPECT_FALSE(pdfText(full.path, 3).contains(QStringLiteral("Film034")));

    // Copies come out as whole sets: 3, 4, 3, 4 and not 3, 3, 4, 4. A range that starts past the
    // last page gives a single sheet without a page number, and asking for three copies does not
    // multiply it.
    const RangeCase cases[] = {
        {1, INT_MAX, 1, 4, {1, 2, 3, 4}},
        {3, 4, 1, 2, {3, 4}},
        {5, 6, 1, 1, {0}},
        {1, INT_MAX, 3, 12, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
        {3, 4, 3, 6, {3, 4, 3, 4, 3, 4}},
        {5, 6, 3, 1, {0}},
        {2, 2, 1, 1, {2}},
    };
    // One job object serves all cases, so its three range fields are set anew in each round.
    for (const RangeCase& c : cases) {
        job.fromPage = c.from;
        job.toPage = c.to;
        job.copies = c.copies;
        const PdfRun run = printToPdf(job, QStringLiteral("range.pdf"), {600, 300});
        const QString label = QStringLiteral("%1-%2 x%3").arg(c.from).arg(c.to).arg(c.copies);
        // Fatal on purpose: the loop below asks for the sheets by number and needs them to be
        // there.
        ASSERT_EQ(pdfPages(run.path), c.sheets) << label.toStdString();
        for (int sheet = 1; sheet <= c.sheets; ++sheet) {
            const QString text = pdfText(run.path, sheet);
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page (\\d+)")).match(text);
            EXPECT_EQ(m.hasMatch() ? m.captured(1).toInt() : 0, c.footers.at(sheet - 1))
                << label.toStdString() << " sheet " << sheet;
            // A sheet must carry the same text as that page in the full print, which shows that a
            // range neither shifts the films nor renumbers the pages. A sheet without a number has
            // no counterpart.
            if (c.footers.at(sheet - 1) > 0) {
                EXPECT_EQ(text, pdfText(full.path, c.footers.at(sheet - 1))) << label.toStdString();
            }
        }
    }
}

TEST_F(PrintRun, ContactSheetCellsSitOnTheGrid)
{
    // Twelve films with red posters, one without; W = 595 at 72 dpi gives 11 cells a row.
    QImage poster(48, 72, QImage::Format_RGB32);
    poster.fill(Qt::red);
    for (int i = 1; i <= 12; ++i) {
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        film.Affiche = poster;
        (void)db.AddRecord(film);
    }
    cvxDBRecord bare;
    bare.TitreVF = QStringLiteral("F00 bare");
    (void)db.AddRecord(bare);

    // Without the bare film 12 cells are drawn, with it 13, which moves all the posters one cell
    // on.
    for (bool include : {false, true}) {
        cvxPrintJob job = sqliteJob(file);
        job.kind = cvxPrintJob::Kind::Planche;
        job.inclureSansAffiche = include;
        // 20 x 30 has the 2:3 proportions of the 48 x 72 frame, so the placeholder covers the
        // middle where the pixel is read.
        QImage placeholder(20, 30, QImage::Format_RGB32);
        placeholder.fill(Qt::blue);
        job.afficheVide = placeholder;
        const PdfRun run = printToPdf(job, QStringLiteral("sheet.pdf"), {595, 842});
        ASSERT_EQ(run.outcome, cvxPrintEngine::Outcome::Done);
        keepPage(run.path, 1, QStringLiteral("print-contact-sheet"));
        // The path is given without an extension: with -singlefile pdftoppm adds ".png" and no
        // page number. At 72 dpi one pixel is one point, so the layout's numbers serve as pixel
        // positions.
        const QString png = cvxTest::tempPath(QStringLiteral("sheet"));
        (void)cvxTest::runProgram(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), run.path, png});
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // The first row starts at 75 pt; the bare film sorts first ("F00 bare").
        const QColor first = include ? QColor(Qt::blue) : QColor(Qt::red);
        for (int col = 0; col < 11; ++col) {
            const int x = 25 + col * 52;
            // The middle of the frame, half of 48 across and half of 72 down, well away from
            // softened edges.
            const QColor inside = page.pixelColor(x + 24, 75 + 36);
            const QColor expected = col == 0 ? first : QColor(Qt::red);
            // Red against blue would differ by 510 in this sum, so 60 allows for small colour
            // shifts in the PDF and still tells the two apart.
            EXPECT_LT(qAbs(inside.red() - expected.red()) + qAbs(inside.blue() - expected.blue()), 60)
                << "include " << include << " cell " << col;
            // Between two frames the paper is white.
            if (col < 10) {
                // A frame covers 48 of the 52 points, so x + 50 is the middle of the gap. Green
                // tells paper from picture: it is 255 in white and 0 in both red and blue.
                EXPECT_GT(page.pixelColor(x + 50, 75 + 36).green(), 200) << col;
            }
        }
        // The second row: one cell (include off: film 12) or two (include on: films 11 and 12).
        const int h7 = int(QFontMetricsF([] {
                               QFont f(QStringLiteral("Arial"));
                               f.setPixelSize(7);
                               return f;
                           }())
                               .height());
        const int row2 = 75 + 74 + h7;
        // Three probes along the second row: the first cell is filled in both rounds, the second
        // only when the bare film takes a place in row one, and the third is blank paper.
        EXPECT_LT(page.pixelColor(25 + 24, row2 + 36).green(), 60) << include;
        EXPECT_EQ(page.pixelColor(25 + 52 + 24, row2 + 36).green() < 60, include);
        EXPECT_GT(page.pixelColor(25 + 2 * 52 + 24, row2 + 36).green(), 200);
        const QString text = pdfText(run.path);
        EXPECT_TRUE(text.contains(QStringLiteral("F12")));
    }
}

// A poster of 6,000 x 4,000 pixels on a contact sheet: decoded at the size its cell draws it, the
// print holds a few MB more at its peak than before it, where the read decoded it whole (180 MB);
// it is drawn in its cell, in its colour.
TEST_F(PrintRun, ALargePosterIsDecodedAtTheSizeItIsDrawnAt)
{
    cvxDBRecord film;
    film.TitreVF = QStringLiteral("Big");
    // addLargePoster reports a problem as text; an empty string means the poster was stored.
    ASSERT_EQ(cvxTest::addLargePoster(file, db.AddRecord(film)), QString());
    cvxPrintJob job = sqliteJob(file);
    job.kind = cvxPrintJob::Kind::Planche;
    // Created after the poster is in the database and read straight after the print, so neither
    // storing it nor rendering the page below counts towards the growth.
    const cvxTest::PeakSinceNow peak;
    const PdfRun run = printToPdf(job, QStringLiteral("big.pdf"), {595, 842});
    const long grown = peak.mb();
    ASSERT_EQ(run.outcome, cvxPrintEngine::Outcome::Done);
    std::printf("the print held %ld MB more at its peak\n", grown);
    // The bound lies between the few MB of a reduced decode and the 180 MB of a full one, with
    // room for variation on both sides.
    EXPECT_LT(grown, 40);
    const QString png = cvxTest::tempPath(QStringLiteral("big"));
    (void)cvxTest::runProgram(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), run.path, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The first cell's box of 48 x 72 points at (25, 75), the poster 48 x 32 across its middle.
    const QColor inside = page.pixelColor(25 + 24, 75 + 36);
    EXPECT_LT(qAbs(inside.red() - 0x3c) + qAbs(inside.green() - 0x78) + qAbs(inside.blue() - 0xb4), 30)
        << inside.name().toStdString();
}

// AjusteLigne shortens a text until it fits the limit and tells through drawn whether the result
// fits. It must also end when nothing can fit: it then returns the dots with drawn false.
TEST(PrintFitting, LineFittingCutsFourCharactersAndEnds)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(100);
    const QFontMetricsF fm(font);
    const QString text = QStringLiteral("Abcdefghij");
    const double w = fm.horizontalAdvance(text);
    const double dots = fm.horizontalAdvance(QStringLiteral("..."));
    const struct
    {
        const char* name;
        QString text;
        double limite;
        QString expected;
        // Ten letters one unit too wide lose four and get the dots: "Abcdef...". "Abcd" loses all
        // four, so the dots alone remain and are drawn if the limit is at least their own width.
        // An empty text fits a limit of 0 but not one of -1.
        bool drawn;
    } cases[] = {
        {"exactly at the limit", text, w, text, true},
        {"one unit over", text, w - 1, QStringLiteral("Abcdef..."), true},
        {"four characters too wide", QStringLiteral("Abcd"), dots, QStringLiteral("..."), true},
        {"even the dots too wide", QStringLiteral("Abcd"), dots - 1, QStringLiteral("..."), false},
        {"a 0 % cell", text, 0, QStringLiteral("..."), false},
        {"an empty text in a 0 % cell", QString(), 0, QString(), true},
        {"a 5-unit heading: limit -1", QString(), -1, QStringLiteral("..."), false},
    };
    for (const auto& c : cases) {
        bool drawn = false;
        EXPECT_EQ(cvxPrintEngine::AjusteLigne(c.text, c.limite, fm, drawn), c.expected) << c.name;
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
}

// AjusteBloc works on wrapped text, so the measure is the height of the block at a given width
// instead of the length of a line.
TEST(PrintFitting, BlockFittingCutsEightCharactersAndEnds)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(100);
    const QFontMetricsF fm(font);
    const double line = fm.height();
    const QString words = QStringLiteral("one two three four five six");
    // The 10 extra units keep the sentence on one line, so the first call must return it
    // unchanged.
    const double wide = fm.horizontalAdvance(words) + 10;
    bool drawn = false;
    EXPECT_EQ(cvxPrintEngine::AjusteBloc(words, wide, line, fm, drawn), words);
    EXPECT_TRUE(drawn);
    // Half the width: two lines do not fit in one, cut by 8, then by "..." and 5 more.
    const QString cut = cvxPrintEngine::AjusteBloc(words, wide / 2, line, fm, drawn);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    // Without its three dots the result must be the beginning of the sentence: text is cut from
    // the end and nothing else is altered.
    EXPECT_TRUE(words.startsWith(cut.chopped(3)));
    // The first cut of 8 leaves 19 of the 27 characters; further cuts of 5 leave 14, 9 or 4. How
    // many are needed depends on the font, so the step is checked and not one exact length.
    EXPECT_EQ((words.size() - (cut.size() - 3) - 8) % 5, 0) << cut.toStdString();
    EXPECT_LE(cvxPrintEngine::HauteurBloc(cut, wide / 2, fm), line);
    // Eight letters are used up by the first cut, and no line fits a height of 0, so the dots come
    // back undrawn.
    EXPECT_EQ(cvxPrintEngine::AjusteBloc(QStringLiteral("Abcdefgh"), wide, 0, fm, drawn), QStringLiteral("..."));
    EXPECT_FALSE(drawn);
}

TEST(PrintFitting, NarrowCellsReturnTheirWidthAndEnd)
{
    const QString path = cvxTest::tempPath(QStringLiteral("cells.pdf"));
    QPdfWriter writer(path);
    writer.setResolution(600);
    // No job is run here, so the painter, the scale and the text size are given to the engine by
    // hand before the first cell is written.
    cvxPrintEngine engine(cvxPrintJob{});
    QPainter g(&writer);
    engine.page_virtuelle = &g;
    engine.echelle = 600 / 72.0;
    engine.TailleTexte(10);
    // A cell returns its width, the given percentage of the total with the fraction dropped: 45 %
    // of 4801 is 2160.45 and gives 2160, 10 % of 4800 gives 480. The width comes back even where
    // the text itself cannot fit, so the next cell still starts in the right place.
    EXPECT_EQ(engine.EcritTexte(0, 500, g, QStringLiteral("Title"), 0, 4800, 0, false), 0);
    EXPECT_EQ(engine.EcritTexte(0, 500, g, QStringLiteral("Title"), 100, 5, 2, true), 5);
    EXPECT_EQ(engine.EcritTexte(0, 500, g, QStringLiteral("Title"), 45, 4801, 7, false), 2160);
    EXPECT_EQ(engine.EcritBloc(0, 500, g, QStringLiteral("Title"), 0, 4800, 0, 100), 0);
    EXPECT_EQ(engine.EcritBloc(0, 500, g, QStringLiteral("Directors"), 10, 4800, 0, 0), 480);
    // The surface is black and upright after a marked cell.
    engine.PretEnCours = true;
    engine.FilmSorti = true;
    (void)engine.EcritTexte(0, 500, g, QStringLiteral("Lent"), 45, 4800, 0, false);
    EXPECT_FALSE(g.font().italic());
    EXPECT_EQ(g.pen().color(), QColor(Qt::black));
    g.end();
}

TEST_F(PrintRun, ConnectionFailureEndsTheRunWithTheSqlError)
{
    // The path is a new temporary name with no database behind it, so the connection has to fail.
    cvxPrintJob job = sqliteJob(cvxTest::tempPath(QStringLiteral("missing.data")));
    const PdfRun run = printToPdf(job, QStringLiteral("failed.pdf"));
    // Fatal, because first() below needs a list that is not empty.
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_EQ(run.errors.first().title, QStringLiteral("SQL error"));
    EXPECT_TRUE(run.errors.first().text().startsWith(QStringLiteral("SQL message\r")));
    // The word "Page" belongs to the footer; without it the failed run has not printed a finished
    // page.
    EXPECT_FALSE(pdfText(run.path).contains(QStringLiteral("Page")));
}

// A database the connection refuses without an error of its own: the reason is told, not left blank.
TEST_F(PrintRun, RefusedConnectionTellsWhy)
{
    // The first case changes the row with ID 1, so the file needs films.
    addAll();
    const struct
    {
        const char* name;
        const char* damage;
        qint64 code;
        const char* reason;
    } cases[] = {
        {"a damaged mark", "UPDATE films SET FilmVu = 'peut-être' WHERE ID = 1;", 3, "failed its integrity check"},
        {"an old format", "ALTER TABLE films DROP COLUMN MediaType;", 2, "old format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = cvxTest::tempPath(QString::fromUtf8(c.name) + QStringLiteral(".data"));
        // The damage is done to a copy, so the second case does not inherit it from the first and
        // the fixture's open file stays as it was.
        ASSERT_TRUE(QFile::copy(file, copy));
        cvxTest::sqliteShell(copy, QString::fromUtf8(c.damage));
        const PdfRun run = printToPdf(sqliteJob(copy), QStringLiteral("refused.pdf"));
        ASSERT_EQ(run.errors.size(), 1);
        EXPECT_EQ(run.errors.first().code, c.code);
        EXPECT_EQ(run.errors.first().title, QStringLiteral("SQL error"));
        const QString detail = run.errors.first().text();
        EXPECT_TRUE(detail.startsWith(QStringLiteral("SQL message\r"))) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QLatin1String(c.reason))) << detail.toStdString();
    }
}

TEST(PrintRunMySQL, ListOrderOnMariaDbMatchesTheServersOrdering)
{
    CVX_REQUIRE_MARIADB();
    using cvxTest::MariaDb;
    // An empty base name means the database could not be made. The prefix given here has to be the
    // same in the connection, in the job and in the table name of the comparison query.
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("print"), QStringLiteral("cvx_")).base;
    ASSERT_FALSE(base.isEmpty());
    initProfile(QString());
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, MariaDb::host(), MariaDb::port(), base, MariaDb::user(),
                                 MariaDb::password(), QStringLiteral("cvx_")),
              cvxDatabase::DBOk);
    QStringList titles;
    for (const Film& f : kFilms) {
        cvxDBRecord film;
        film.TitreVF = QString::fromUtf8(f.titre);
        film.Genre = QString::fromUtf8(f.genre);
        film.Duree = f.duree;
        (void)db.AddRecord(film);
        titles << film.TitreVF;
    }
    // Built field by field, since the job has to reach the server with the same details as the
    // connection above. The day is set too, so the printed date does not depend on the clock.
    cvxPrintJob job;
    job.database.type = QStringLiteral("MySQL");
    job.database.host = MariaDb::host();
    job.database.port = MariaDb::port();
    job.database.base = base;
    job.database.user = MariaDb::user();
    job.database.password = MariaDb::password();
    job.database.prefix = QStringLiteral("cvx_");
    job.nomTheme = QStringLiteral("Titre VF - Genre");
    job.today = QDate(2026, 12, 16);
    job.tri1 = QStringLiteral("Genre");
    job.tri2 = QStringLiteral("Duree");
    job.sens2 = -1;
    const PdfRun run = printToPdf(job, QStringLiteral("mysql.pdf"), {612, 792});
    // The message is put together only when the check fails, so first() is not called on an empty
    // list.
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.first().text().toStdString();
    // No COLLATE here: the server sorts by the collation of its columns, and the printed list has
    // to agree with that. The title closes the order, as on SQLite.
    const MariaDb::Result oracle =
        MariaDb::sql(QStringLiteral("SELECT TitreVF FROM cvx_films ORDER BY Genre, Duree DESC, TitreVF;"), base);
    ASSERT_TRUE(oracle.ok) << oracle.errors.toStdString();
    QStringList expected;
    for (const QStringList& row : oracle.rows())
        expected << row.first();
    EXPECT_EQ(inOrder(pdfText(run.path), titles), expected);
}

TEST(PrintFitting, ACellDrawsInTheCallersColourAndLeavesBlack)
{
    // The footer draws the profile's name in grey through a text cell: the page shows grey, no black.
    const QString path = cvxTest::tempPath(QStringLiteral("colour.pdf"));
    {
        // The block ends the painter first and then the writer, in reverse order of creation. The
        // PDF is complete only after that, so pdftoppm has to run outside the block.
        QPdfWriter writer(path);
        writer.setResolution(72);
        // ExactMatch keeps the 200 x 100 points from being swapped for a similar standard size.
        // With no margins and a scale of 1, the cell's coordinates are points of the page.
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point, {}, QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        cvxPrintEngine engine(cvxPrintJob{});
        QPainter g(&writer);
        engine.page_virtuelle = &g;
        engine.echelle = 1;
        engine.TailleTexte(40);
        // The pen is the caller's choice and is used for this one cell; afterwards it is black
        // again, so a caller who wants grey sets it before each cell.
        g.setPen(QColor(120, 120, 120));
        (void)engine.EcritTexte(10, 60, g, QStringLiteral("MMMM"), 100, 180, 0, false);
        EXPECT_EQ(g.pen().color(), QColor(Qt::black));
    }
    const QString png = cvxTest::tempPath(QStringLiteral("colour"));
    (void)cvxTest::runProgram(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // Starts at white and keeps the darkest grey found. Letters in grey 120 end between 100 and
    // 140, while black text would give about 0 and an empty page 255.
    int darkest = 255;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            darkest = qMin(darkest, qGray(page.pixel(x, y)));
    EXPECT_GE(darkest, 100);
    EXPECT_LE(darkest, 140);
}

namespace {

// A page of the PDF at 72 dpi, one pixel a point.
QImage renderPage(const QString& pdf, int page)
{
    const QString png = cvxTest::tempPath(QStringLiteral("render"));
    (void)cvxTest::runProgram(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-f"),
                               QString::number(page), QStringLiteral("-l"), QString::number(page),
                               QStringLiteral("-singlefile"), pdf, png});
    return QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The last line of a page as pdftotext -layout lays it out.
QString footerLine(const QString& pdf, int page)
{
    QStringList lines = pdfText(pdf, page).split(u'\n', Qt::SkipEmptyParts);
    // The text of a page can end in a form feed. Such a line is not empty for split, but trimmed()
    // treats the character as white space, so it is removed here.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last();
}

// The rightmost column of the band that holds a pixel darker than light grey; -1 for none.
int rightmostInk(const QImage& page, QRect band)
{
    int right = -1;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (qGray(page.pixel(x, y)) < 230)
                right = qMax(right, x);
    return right;
}

} // namespace

TEST_F(PrintRun, FooterOfEachPrintedPageInTwoLanguages)
{
    cvxTest::sqliteShell(
        file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<60) "
                             "INSERT INTO films (TitreVF, Sortie, PretEnCours) SELECT printf('Film%03d', i), "
                             "'NON', 'NON' FROM n;"));
    cvxPrintJob job = sqliteJob(file);
    // Pages 2 and 3 of four: the footer has to show the page's place in the whole print, so sheet
    // 1 reads "Page 2".
    job.fromPage = 2;
    job.toPage = 3;
    const struct
    {
        const char* language;
        const char* address;
    } languages[] = {{"en", "https://www.cinovaxel.com/en/"}, {"fr", "https://www.cinovaxel.com/fr/"}};
    for (const auto& l : languages) {
        cvxTexts::setInterfaceLanguage(QLatin1String(l.language));
        const PdfRun run = printToPdf(job, QStringLiteral("footer.pdf"), {600, 300});
        ASSERT_EQ(pdfPages(run.path), 2) << l.language;
        const QString all = pdfText(run.path);
        EXPECT_FALSE(all.contains(QStringLiteral("Page 1"))) << l.language;
        EXPECT_FALSE(all.contains(QStringLiteral("Page 4"))) << l.language;
        for (int sheet = 1; sheet <= 2; ++sheet) {
            // The three parts must appear in this order and fill the line from start to end.
            // Version and address are escaped because their dots would match any character, and
            // they go in through one arg call, so neither can be taken for a marker.
            const QRegularExpression footer(
                QStringLiteral("^Films\\s+Page %1\\s+Cinovaxel %2 - %3$")
                    .arg(sheet + 1)
                    .arg(QRegularExpression::escape(QString::fromLatin1(cvxVersion::kShortVersion)),
                         QRegularExpression::escape(QLatin1String(l.address))));
            const QString line = footerLine(run.path, sheet);
            EXPECT_TRUE(footer.match(line).hasMatch()) << l.language << ": " << line.toStdString();
        }
    }
    // The loop ends in French, and the setting would outlive it.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));

    // At the pixels: the rule 20 points above the bottom across the width, texts grey under it.
    const PdfRun run = printToPdf(job, QStringLiteral("footer.pdf"), {600, 300});
    const QImage page = renderPage(run.path, 1);
    ASSERT_EQ(page.size(), QSize(600, 300));
    int darkRow = -1;
    // The rule belongs at 300 - 20 = 280. A row counts as the rule if over 590 of its 600 pixels
    // are dark, which a line of text cannot reach; rounding may put it at 279 or 280.
    for (int y = 276; y <= 284 && darkRow < 0; ++y) {
        int dark = 0;
        for (int x = 0; x < 600; ++x)
            dark += qGray(page.pixel(x, y)) < 100 ? 1 : 0;
        if (dark > 590)
            darkRow = y;
    }
    EXPECT_GE(darkRow, 279);
    EXPECT_LE(darkRow, 280);
    int darkest = 255;
    // Starts at 282, below the rule, so that its dark pixels do not count as text.
    for (int y = 282; y < 300; ++y)
        for (int x = 0; x < 600; ++x) {
            const QRgb p = page.pixel(x, y);
            darkest = qMin(darkest, qGray(p));
            // Near-equal red and blue mean a neutral grey; a coloured text would show here even if
            // its brightness were right.
            EXPECT_LE(qAbs(qRed(p) - qBlue(p)), 2) << "grey at " << x << "," << y;
        }
    EXPECT_GE(darkest, 100);
    EXPECT_LE(darkest, 140);
}

TEST_F(PrintRun, FooterNameIsShortenedWithinItsColumnAndKeepsItsStyle)
{
    cvxTest::sqliteShell(
        file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10) "
                             "INSERT INTO films (TitreVF, Sortie, PretEnCours) SELECT printf('Film%03d', i), "
                             "'NON', 'NON' FROM n;"));
    cvxPrintJob job = sqliteJob(file);
    job.profilDefaut = QStringLiteral("The family collection of films kept in the cellar, in the attic and in the "
                                      "garden shed");
    const PdfRun longName = printToPdf(job, QStringLiteral("long.pdf"), {600, 300});
    const QString line = footerLine(longName.path, 1);
    EXPECT_TRUE(line.startsWith(QStringLiteral("The family collection"))) << line.toStdString();
    // The dots followed by two spaces show that the shortened name ends before a gap, not against
    // the page label.
    EXPECT_TRUE(line.contains(QStringLiteral("...  "))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("shed"))) << line.toStdString();
    keepPage(longName.path, 1, QStringLiteral("print-footer-long-name"));
    const QImage page = renderPage(longName.path, 1);
    // Nothing of the name past trunc(45 % of 600); the page label starts further on.
    const int right = rightmostInk(page, QRect(0, 282, 280, 18));
    EXPECT_GT(right, 200);
    EXPECT_LE(right, 270);

    // The last films of the page lent and out of the collection: the name draws as it does for
    // films on the shelf, grey and upright.
    job.profilDefaut = QStringLiteral("Films");
    // This picture is taken before the update below, because both prints read the same rows of the
    // same file.
    const QImage shelf = renderPage(printToPdf(job, QStringLiteral("shelf.pdf"), {600, 300}).path, 1);
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET PretEnCours = 'OUI', Sortie = 'OUI';"));
    const QImage lent = renderPage(printToPdf(job, QStringLiteral("lent.pdf"), {600, 300}).path, 1);
    const QRect name(0, 282, 200, 18);
    // Makes sure there is a name to compare; two blank strips would be equal as well.
    EXPECT_GT(rightmostInk(shelf, name), 0);
    EXPECT_EQ(lent.copy(name), shelf.copy(name));
    // The counter-check: the film lines must differ, or the update had no visible effect and the
    // equal footers would prove nothing.
    EXPECT_NE(lent.copy(QRect(0, 60, 600, 100)), shelf.copy(QRect(0, 60, 600, 100))) << "the lines do show the state";
}
