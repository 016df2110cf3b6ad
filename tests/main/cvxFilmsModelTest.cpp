#include "cvxFilmsModel.h"
#include "MPref2.h"
#include "cvxDBRecord.h"
#include "cvxTexts.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using RowState = cvxFilmListRow::State;

// A profile showing dates as JJ/MM/AAAA and prices with a comma and the euro.
void useProfile(bool withoutArticles = false)
{
    cvxSettingsTable table;
    table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    table.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
    table.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
    table.insert(QStringLiteral("preferences_generales/tri_sans_articles"), withoutArticles);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Liste"), table));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Liste"));
}

const QStringList kKeys = {QStringLiteral("TitreVF"),    QStringLiteral("Duree"), QStringLiteral("EntreePrix"),
                           QStringLiteral("EntreeDate"), QStringLiteral("Genre"), QStringLiteral("Note"),
                           QStringLiteral("ID")};

cvxFilmListRow row(qint64 id, const char* title, const char* duree, const char* prix, const char* date,
                   const char* genre, const char* note, RowState state = RowState::None)
{
    cvxFilmListRow r;
    r.id = id;
    r.sortKey = QString::fromUtf8(title);
    r.state = state;
    r.cells = {QString(),
               QString::fromUtf8(title),
               QString::fromUtf8(duree),
               QString::fromUtf8(prix),
               QString::fromUtf8(date),
               QString::fromUtf8(genre),
               QString::fromUtf8(note),
               QString::number(id)};
    return r;
}

// Two films share a title but for its letter case, several share a value in each column.
QList<cvxFilmListRow> films()
{
    return {
        row(5, "Zorro", "7 mn ", "100,00 €", "31/12/2009", "action", "0"),
        row(3, "Casablanca", "95 mn ", "9,50 €", "", "Drame", "9"),
        row(1, "Alien", "95 mn ", "9,50 €", "31/12/2009", "drame", "7"),
        row(4, "alien", "", "", "15/06/2005", "", ""),
        row(2, "brazil", "120 mn ", "10,00 €", "01/01/2010", "Comédie", "10"),
    };
}

QList<qint64> ids(const cvxFilmsModel& model)
{
    QList<qint64> result;
    for (int r = 0; r < model.rowCount(); ++r)
        result << model.data(model.index(r, 0), Qt::UserRole).toLongLong();
    return result;
}

// Collects the model tester's complaints instead of letting them pass as warnings.
class TesterComplaints
{
public:
    TesterComplaints() { previous = qInstallMessageHandler(&TesterComplaints::handler); }
    ~TesterComplaints() { qInstallMessageHandler(previous); }
    static inline QStringList complaints;

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            complaints << message;
    }
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST(FilmsModel, SortsEachKindOfColumnByValueThenTitleThenID)
{
    useProfile();
    const struct
    {
        const char* key; // empty: the dot column
        Qt::SortOrder order;
        QList<qint64> expected;
    } cases[] = {
        {"", Qt::AscendingOrder, {1, 4, 2, 3, 5}},
        {"TitreVF", Qt::AscendingOrder, {1, 4, 2, 3, 5}},
        {"TitreVF", Qt::DescendingOrder, {5, 3, 2, 4, 1}},
        // 7 before 95 before 120; no duration counts as 0
        {"Duree", Qt::AscendingOrder, {4, 5, 1, 3, 2}},
        {"Duree", Qt::DescendingOrder, {2, 3, 1, 5, 4}},
        // 9,50 before 10,00 before 100,00
        {"EntreePrix", Qt::AscendingOrder, {4, 1, 3, 2, 5}},
        // calendar order; no date first
        {"EntreeDate", Qt::AscendingOrder, {3, 4, 1, 5, 2}},
        {"EntreeDate", Qt::DescendingOrder, {2, 5, 1, 4, 3}},
        // letter case ignored: "drame" and "Drame" tie and go by title
        {"Genre", Qt::AscendingOrder, {4, 5, 2, 1, 3}},
        {"Note", Qt::AscendingOrder, {4, 5, 1, 3, 2}},
        {"ID", Qt::DescendingOrder, {5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        cvxFilmsModel model;
        model.SetListSettings(cvxListSettings::FromProfile());
        model.SetColumns(kKeys, false);
        model.SetRows(films());
        const int column = int(model.Fields().indexOf(QString::fromLatin1(c.key)));
        ASSERT_GE(column, 0) << c.key;
        model.sort(column, c.order);
        EXPECT_EQ(ids(model), c.expected) << c.key << " " << int(c.order);
    }
}

// A list large enough to be sorted in shares on several threads comes out in the same order as a
// small one: by value, then title, then ID, and the reverse for a descending sort.
TEST(FilmsModel, LargeListsSortByValueThenTitleThenIDLikeSmallOnes)
{
    useProfile();
    constexpr int kFilms = 40'000;
    struct Film
    {
        int duration;
        int title; // titles are "T" and five digits: their text order is their number's
        qint64 id;
    };
    std::vector<Film> made;
    QList<cvxFilmListRow> rows;
    for (int i = 0; i < kFilms; ++i) {
        // Rows neither in ID nor in title order, many durations and titles shared.
        const Film f{(i * 7) % 37, (i * 7919) % 10007, qint64((i * 104729) % kFilms) + 1};
        made.push_back(f);
        const QByteArray title = QStringLiteral("T%1").arg(f.title, 5, 10, QLatin1Char('0')).toLatin1();
        const QByteArray duration = QByteArray::number(f.duration) + " mn ";
        rows << row(f.id, title.constData(), duration.constData(), "", "", "", "");
    }
    const auto expectedIds = [&](auto key) {
        std::vector<Film> sorted = made;
        std::sort(sorted.begin(), sorted.end(), [&](const Film& a, const Film& b) { return key(a) < key(b); });
        QList<qint64> result;
        for (const Film& f : sorted)
            result << f.id;
        return result;
    };
    const QList<qint64> byTitle = expectedIds([](const Film& f) { return std::pair(f.title, f.id); });
    const QList<qint64> byDuration = expectedIds([](const Film& f) { return std::tuple(f.duration, f.title, f.id); });

    cvxFilmsModel model;
    model.SetListSettings(cvxListSettings::FromProfile());
    model.SetColumns(kKeys, false);
    model.SetRows(std::move(rows));
    model.sort(int(model.Fields().indexOf(QStringLiteral("TitreVF"))), Qt::AscendingOrder);
    EXPECT_EQ(ids(model), byTitle);
    const int duration = int(model.Fields().indexOf(QStringLiteral("Duree")));
    model.sort(duration, Qt::AscendingOrder);
    EXPECT_EQ(ids(model), byDuration);
    model.sort(duration, Qt::DescendingOrder);
    EXPECT_EQ(ids(model), QList<qint64>(byDuration.rbegin(), byDuration.rend()));
}

// The list sorts its dates with the forms its rows were made with, not the profile's of the moment.
TEST(FilmsModel, SortReadsDatesInTheFormsTheRowsWereMadeWith)
{
    useProfile();
    cvxFilmsModel model;
    model.SetListSettings(cvxListSettings::FromProfile());
    model.SetColumns(kKeys, false);
    model.SetRows(films());
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                      QStringLiteral("MM/JJ/AAAA"));
    model.sort(int(model.Fields().indexOf(QStringLiteral("EntreeDate"))), Qt::AscendingOrder);
    // Calendar order of day/month/year texts; no date first.
    EXPECT_EQ(ids(model), QList<qint64>({3, 4, 1, 5, 2}));
}

// Accented first letters sort with their base letter, as a reader of French or English expects,
// not after Z as their character codes would put them; letter case is ignored for every letter.
TEST(FilmsModel, TextsSortInTheOrderOfTheInterfaceLanguage)
{
    useProfile();
    const QString before = cvxTexts::interfaceLanguage();
    // The ascending orders, written by hand.
    const char* const titles[] = {"Ça",     "Casablanca", "Château Âme", "château Un", "eau",
                                  "Étoile", "un",         "Zèbre",       "zoo"};
    // Same title for all: genres that differ in letter case alone tie and go by ID.
    const struct
    {
        qint64 id;
        const char* genre;
    } genres[] = {{4, "aventure"}, {2, "Drame"}, {1, "ÉDUCATION"}, {5, "éducation"}, {3, "Western"}};
    const auto column = [](const cvxFilmsModel& model, int c) {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.CellText(r, c);
        return texts;
    };
    for (const char* language : {"fr", "en", "C"}) {
        cvxTexts::setInterfaceLanguage(QString::fromLatin1(language));
        QList<cvxFilmListRow> rows;
        QStringList expected;
        // Given in reverse, so that the input order can't pass for a sort.
        for (qsizetype i = std::size(titles) - 1; i >= 0; --i)
            rows << row(i + 1, titles[i], "", "", "", "", "");
        for (const char* t : titles)
            expected << QString::fromUtf8(t);
        cvxFilmsModel model;
        model.SetListSettings(cvxListSettings::FromProfile());
        model.SetColumns(kKeys, false);
        model.SetRows(std::move(rows));
        model.sort(1, Qt::AscendingOrder);
        EXPECT_EQ(column(model, 1), expected) << language;
        model.sort(1, Qt::DescendingOrder);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(column(model, 1), expected) << language;

        rows.clear();
        expected.clear();
        for (qsizetype i = std::size(genres) - 1; i >= 0; --i)
            rows << row(genres[i].id, "Film", "", "", "", genres[i].genre, "");
        for (const auto& g : genres)
            expected << QString::fromUtf8(g.genre);
        model.SetRows(std::move(rows));
        model.sort(5, Qt::AscendingOrder);
        EXPECT_EQ(column(model, 5), expected) << language;
    }
    cvxTexts::setInterfaceLanguage(before);
}

TEST(FilmsModel, ComparisonIsThreeWayAndOnlyTheSameFilmTies)
{
    useProfile();
    cvxFilmsModel model;
    model.SetListSettings(cvxListSettings::FromProfile());
    model.SetColumns(kKeys, false);
    model.SetRows(films());
    const cvxListCellForms forms = cvxListCellForms::FromProfile();
    for (int column = 0; column < model.columnCount(); ++column)
        for (int a = 0; a < model.rowCount(); ++a)
            for (int b = 0; b < model.rowCount(); ++b) {
                EXPECT_EQ(model.Compare(a, b, column, forms), -model.Compare(b, a, column, forms));
                EXPECT_EQ(model.Compare(a, b, column, forms) == 0, a == b);
            }
}

TEST(FilmsModel, PassesTheModelTesterThroughFillSortRewriteAndAppend)
{
    useProfile();
    TesterComplaints complaints;
    TesterComplaints::complaints.clear();
    cvxFilmsModel model;
    model.SetListSettings(cvxListSettings::FromProfile());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.SetColumns(kKeys, true);
    model.SetRows(films());
    const QPersistentModelIndex casablanca = model.index(1, 3);
    model.sort(2, Qt::DescendingOrder);
    model.RewriteRow(0, row(99, "Brazil", "121 mn ", "", "", "", "3"));
    model.AppendRow(row(6, "Metropolis", "", "", "", "", ""));
    model.sort(1, Qt::AscendingOrder);
    // A film moved away leaves the list, and no later sort brings it back.
    const qint64 removed = model.RowID(1);
    const int before = model.rowCount();
    ASSERT_TRUE(model.removeRow(1));
    EXPECT_FALSE(model.removeRow(model.rowCount()));
    model.sort(2, Qt::DescendingOrder);
    EXPECT_EQ(model.rowCount(), before - 1);
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_NE(model.RowID(r), removed);
    model.Clear();
    model.SetColumns({}, false);
    EXPECT_TRUE(TesterComplaints::complaints.isEmpty()) << TesterComplaints::complaints.join('\n').toStdString();

    // A row keeps its film's ID when rewritten; the selection follows its film through a sort.
    cvxFilmsModel other;
    other.SetColumns(kKeys, false);
    other.SetRows(films());
    const QPersistentModelIndex film3 = other.index(1, 2);
    other.sort(1, Qt::AscendingOrder);
    ASSERT_TRUE(film3.isValid());
    EXPECT_EQ(other.data(other.index(film3.row(), 0), Qt::UserRole).toLongLong(), 3);
    EXPECT_EQ(film3.column(), 2);
    other.RewriteRow(0, row(99, "X", "", "", "", "", ""));
    EXPECT_EQ(other.RowID(0), 1);
    // Longer and shorter texts than before, beside rows left alone.
    other.RewriteRow(1, row(0, "A much longer title than before", "1000 mn ", "1,00 €", "", "Western", "3"));
    EXPECT_EQ(other.CellText(1, 1), QStringLiteral("A much longer title than before"));
    EXPECT_EQ(other.CellText(1, 2), QStringLiteral("1000 mn "));
    EXPECT_EQ(other.CellText(1, 4), QString());
    EXPECT_EQ(other.SortKey(1), QStringLiteral("A much longer title than before"));
    EXPECT_EQ(other.CellText(0, 1), QStringLiteral("X"));
    EXPECT_EQ(other.CellText(2, 1), QStringLiteral("brazil"));
    EXPECT_EQ(other.CellText(2, 5), QStringLiteral("Comédie"));
    (void)casablanca;
}

TEST(FilmsModel, ColumnsHaveTheFieldLabelAndTheirAlignment)
{
    useProfile();
    cvxFilmsModel model;
    model.SetListSettings(cvxListSettings::FromProfile());
    const QStringList keys = {QStringLiteral("TitreVF"), QStringLiteral("Note"), QStringLiteral("EntreePrix"),
                              QStringLiteral("Inconnu")};
    const auto alignment = [&](int column) {
        return Qt::Alignment(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    model.SetColumns(keys, false);
    EXPECT_EQ(model.Fields(), QStringList({QString()}) + keys);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Note"));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(alignment(1), Qt::AlignLeft);
    EXPECT_EQ(alignment(2), Qt::AlignRight);
    EXPECT_EQ(alignment(3), Qt::AlignRight);
    EXPECT_EQ(alignment(4), Qt::AlignLeft);
    model.SetColumns(keys, true);
    EXPECT_EQ(alignment(2), Qt::AlignLeft);
}

TEST(FilmsModel, RowFromRecordWritesStateCellsAndSortKey)
{
    useProfile(true);
    const QStringList fields = {QString(),
                                QStringLiteral("TitreVF"),
                                QStringLiteral("EntreeDate"),
                                QStringLiteral("Duree"),
                                QStringLiteral("EntreePrix"),
                                QStringLiteral("Acteurs"),
                                QStringLiteral("Synopsis"),
                                QStringLiteral("Inconnu")};
    cvxDBRecord record;
    record.ID = 42;
    record.TitreVF = QStringLiteral("Le Mépris");
    record.EntreeDate = QStringLiteral("0000-00-00");
    record.Duree = 95;
    record.EntreePrix = 12.5;
    record.Acteurs = QStringLiteral("Brigitte Bardot\rMichel Piccoli");
    record.Synopsis = QStringLiteral("Un\rdeux");
    const cvxFilmListRow written = cvxFilmsModel::RowFromRecord(record, fields, cvxListSettings::FromProfile());
    EXPECT_EQ(written.id, 42);
    EXPECT_EQ(written.sortKey, QStringLiteral("Mépris"));
    EXPECT_EQ(written.cells, QStringList({QString(), QStringLiteral("Le Mépris"), QString(), QStringLiteral("95 mn "),
                                          QStringLiteral("12,50 €"), QStringLiteral("Brigitte Bardot, Michel Piccoli"),
                                          QStringLiteral("Un deux"), QString()}));

    const struct
    {
        const char* sortie;
        const char* pret;
        const char* vu;
        RowState state;
    } states[] = {
        {"OUI", "OUI", "OUI", RowState::Out},         {"NON", "OUI", "OUI", RowState::LentSeen},
        {"NON", "OUI", "NON", RowState::LentNotSeen}, {"NON", "NON", "NON", RowState::NotLentNotSeen},
        {"NON", "NON", "OUI", RowState::None},        {"NON", "OUI", "", RowState::None},
        {"NON", "peut-être", "NON", RowState::None},
    };
    for (const auto& s : states) {
        record.Sortie = QLatin1String(s.sortie);
        record.PretEnCours = QLatin1String(s.pret);
        record.FilmVu = QLatin1String(s.vu);
        EXPECT_EQ(cvxFilmsModel::RowFromRecord(record, fields, cvxListSettings::FromProfile()).state, s.state)
            << s.sortie << s.pret << s.vu;
    }
}

// A quick search shows part of the rows of the list, their texts shared with it: the keys made for
// those texts are taken again. Whatever came before, each list sorts as written here by hand: letter
// case ignored, accents with their base letter, ties by ID. Films 9 and 6 have empty titles side by
// side, film 7 one of its own.
TEST(FilmsModel, RowsNarrowedFromTheListSortAsTheirTextsSay)
{
    useProfile();
    const auto film = [](qint64 id, const char* title, const char* genre) {
        return row(id, title, "", "", "", genre, "");
    };
    cvxFilmListTable list(kKeys.size() + 1);
    for (const cvxFilmListRow& r :
         {film(1, "Zorro", "action"), film(2, "brazil", "Comédie"), film(3, "Casablanca", "Drame"),
          film(4, "alien", ""), film(5, "Alien", "drame"), film(9, "", "Western"), film(6, "", "Western"),
          film(8, "Été", "Comédie"), film(7, "", "action"), film(10, "eau", "action")})
        list.append(r);
    const std::vector<size_t> narrowed = {0, 1, 3, 4, 6, 8, 9}; // films 1, 2, 4, 5, 6, 7, 10
    const int title = 1;
    const int genre = 5;
    const auto show = [](cvxFilmsModel& model, cvxFilmListTable table, int column, Qt::SortOrder order) {
        model.SetTable(std::move(table));
        model.sort(column, order);
        return ids(model);
    };
    const QList<qint64> allByTitle = {6, 7, 9, 4, 5, 2, 3, 10, 8, 1};
    const QList<qint64> narrowedByTitle = {6, 7, 4, 5, 2, 10, 1};

    cvxFilmsModel model;
    model.SetListSettings(cvxListSettings::FromProfile());
    model.SetColumns(kKeys, false);
    EXPECT_EQ(show(model, list, title, Qt::AscendingOrder), allByTitle);
    EXPECT_EQ(show(model, list.rowsAt(narrowed), title, Qt::AscendingOrder), narrowedByTitle);
    EXPECT_EQ(show(model, list.rowsAt(narrowed), title, Qt::DescendingOrder), QList<qint64>({1, 10, 2, 5, 4, 7, 6}));
    EXPECT_EQ(show(model, list, genre, Qt::AscendingOrder), QList<qint64>({4, 7, 10, 1, 2, 8, 5, 3, 6, 9}));
    EXPECT_EQ(show(model, list.rowsAt(narrowed), genre, Qt::AscendingOrder), QList<qint64>({4, 7, 10, 1, 2, 5, 6}));
    EXPECT_EQ(show(model, list.rowsAt({9, 2}), genre, Qt::DescendingOrder), QList<qint64>({3, 10}));

    // A film's title rewritten in the list; the next search narrows the list as read, its old title.
    EXPECT_EQ(show(model, list.rowsAt(narrowed), title, Qt::AscendingOrder), narrowedByTitle);
    model.RewriteRow(int(ids(model).indexOf(1)), film(1, "Aardvark", "action"));
    model.sort(title, Qt::AscendingOrder);
    EXPECT_EQ(ids(model), QList<qint64>({6, 7, 1, 4, 5, 2, 10}));
    EXPECT_EQ(show(model, list.rowsAt(narrowed), title, Qt::AscendingOrder), narrowedByTitle);

    // A list first shown in part, then whole: its other texts have no keys yet.
    cvxFilmsModel part;
    part.SetListSettings(cvxListSettings::FromProfile());
    part.SetColumns(kKeys, false);
    EXPECT_EQ(show(part, list.rowsAt({7, 2}), title, Qt::AscendingOrder), QList<qint64>({3, 8}));
    EXPECT_EQ(show(part, list, title, Qt::AscendingOrder), allByTitle);
    EXPECT_EQ(show(part, list.rowsAt(narrowed), title, Qt::AscendingOrder), narrowedByTitle);
    // Another list of the same films, each title written backwards: other texts at the same places.
    cvxFilmListTable backwards(kKeys.size() + 1);
    for (cvxFilmListRow r : list.toRows()) {
        std::reverse(r.sortKey.begin(), r.sortKey.end());
        r.cells[title] = r.sortKey;
        backwards.append(r);
    }
    EXPECT_EQ(show(part, backwards, title, Qt::AscendingOrder), QList<qint64>({6, 7, 9, 3, 8, 2, 4, 5, 1, 10}));
    EXPECT_EQ(show(part, backwards.rowsAt(narrowed), title, Qt::AscendingOrder), QList<qint64>({6, 7, 2, 4, 5, 1, 10}));
}
