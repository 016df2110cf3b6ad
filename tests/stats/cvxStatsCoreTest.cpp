/*
 * Checks the statistics code in four stages, working on literal values apart from one temporary
 * file for the size report. A stored value is turned into a label, a counter groups the labels
 * into slots and shares, the chart helpers style and measure those slots, and the figures code
 * sums purchases and sales into text. The range tests join the first two stages:
 * TranchesStatistique supplies the counter's presets, and LibelleStatistique must produce the same
 * texts for a value to land in one of them. Expected results are written out in full, so a change
 * in wording, rounding or spacing fails here.
 */
#include "cvxStatsChart.h"
#include "cvxStatsCount.h"
#include "cvxStatsFigures.h"
#include "cvxStatsLabels.h"
#include "cvxTestEnvironment.h"

#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <numeric>

using namespace cvxStatsLabels;

namespace {

const QString kEuro = QStringLiteral("€");

// The key and the expected text are UTF-8 bytes, so both must go through QString::fromUtf8 before
// use, otherwise accents and the euro sign would not compare equal. An empty initializer for the
// value makes an invalid QVariant, which is how a row expresses a missing value.
struct LabelCase
{
    const char* key;
    QVariant value;
    QString currency;
    const char* expected;
};

} // namespace

TEST(StatsLabels, EachRuleFromTheStoredValue)
{
    // Lower bounds are inclusive and upper bounds exclusive: 29 stays in the lowest range, 30
    // opens the next, and 150 is already in the open-ended one. Negative and missing durations
    // fall in the lowest range. Keys match whatever their case. An empty currency still leaves its
    // separating space, hence "More than 50 ". An empty date or year becomes "(undefined)", but a
    // year of two blanks is kept as it is, and an empty borrower stays empty.
    const LabelCase cases[] = {
        {"Durée", 0, kEuro, "Less than 30mn"},
        {"Durée", 29, kEuro, "Less than 30mn"},
        {"Durée", -5, kEuro, "Less than 30mn"},
        {"Durée", {}, kEuro, "Less than 30mn"},
        {"Durée", 30, kEuro, ">= 30mn and < 60mn"},
        {"Durée", 89, kEuro, ">= 60mn and < 90mn"},
        {"Durée", 149, kEuro, ">= 120mn and < 150mn"},
        {"Durée", 150, kEuro, "More than 150mn"},
        {"Durée", 240, kEuro, "More than 150mn"},
        {"Tranche de prix de l'entrée", 0.0, kEuro, "Less than 5 €"},
        {"Tranche de prix de l'entrée", 4.99, kEuro, "Less than 5 €"},
        {"Tranche de prix de l'entrée", -3.0, kEuro, "Less than 5 €"},
        {"Tranche de prix de l'entrée", 5.0, kEuro, ">= 5 € and < 10 €"},
        {"Tranche de prix de l'entrée", 24.99, kEuro, ">= 20 € and < 25 €"},
        {"TRANCHE DE PRIX DE LA SORTIE", 49.99, kEuro, ">= 30 € and < 50 €"},
        {"Tranche de prix de la sortie", 50.0, kEuro, "More than 50 €"},
        {"Tranche de prix de la sortie", 120.0, QString(), "More than 50 "},
        {"Tranche de prix de la sortie", 7.0, QString(), ">= 5  and < 10 "},
        {"Date de l'entrée", QStringLiteral("0000-00-00"), kEuro, "0000"},
        {"Date de l'entrée", QString(), kEuro, "(undefined)"},
        {"Date de la sortie", QStringLiteral("2013-05-01"), kEuro, "2013"},
        {"Note", 7, kEuro, "07"},
        {"Note", 10, kEuro, "10"},
        {"Note", 0, kEuro, "00"},
        {"Films visionnés", QStringLiteral("oui"), kEuro, "Movies seen"},
        {"Films Visionnés", QStringLiteral("NON"), kEuro, "Movie not seen"},
        {"Films visionnés", QString(), kEuro, "Movie not seen"},
        {"Année", QString(), kEuro, "(undefined)"},
        {"Année", QStringLiteral("  "), kEuro, "  "},
        {"Pays", QStringLiteral("France, Italie"), kEuro, "France, Italie"},
        {"genre", QStringLiteral(" Drame"), kEuro, " Drame"},
        {"Emprunteur", QString(), kEuro, ""},
    };
    // EXPECT lets the loop go on after a mismatch, so the streamed key and value are what identify
    // the failing row.
    for (const LabelCase& c : cases)
        EXPECT_EQ(LibelleStatistique(QString::fromUtf8(c.key), c.value, c.currency), QString::fromUtf8(c.expected))
            << c.key << " " << c.value.toString().toStdString();
}

TEST(StatsLabels, PresetRangesTopFirst)
{
    EXPECT_EQ(TranchesStatistique(QStringLiteral("Durée"), kEuro),
              QStringList({"More than 150mn", ">= 120mn and < 150mn", ">= 90mn and < 120mn", ">= 60mn and < 90mn",
                           ">= 30mn and < 60mn", "Less than 30mn"}));
    EXPECT_EQ(TranchesStatistique(QStringLiteral("Tranche de prix de l'entrée"), kEuro),
              QStringList({"More than 50 €", ">= 30 € and < 50 €", ">= 25 € and < 30 €", ">= 20 € and < 25 €",
                           ">= 15 € and < 20 €", ">= 10 € and < 15 €", ">= 5 € and < 10 €", "Less than 5 €"}));
    // Seven price bounds give eight ranges, whatever the currency.
    EXPECT_EQ(TranchesStatistique(QStringLiteral("Tranche de prix de la sortie"), QStringLiteral("$")).size(), 8);
    // An empty list is how a statistic without ranges is told apart from one that has presets.
    EXPECT_TRUE(TranchesStatistique(QStringLiteral("Genre"), kEuro).isEmpty());
}

TEST(StatsCounter, SlotsOthersAndShares)
{
    // Counts 1..n under labels L1..Ln, with the case of a second spelling folded in.
    const auto run = [](int n) {
        // Label i is counted i times, so every count is distinct and the order by count has no
        // ties. Even k uses the capital spelling and comes first; the later lower-case one must
        // add to the same slot without changing the label shown.
        cvxStatsCounter counter;
        for (int i = 1; i <= n; ++i)
            for (int k = 0; k < i; ++k)
                counter.Count(k % 2 ? QStringLiteral("l%1").arg(i) : QStringLiteral("L%1").arg(i));
        return counter.Result(false);
    };
    // Eleven labels is the largest number shown one by one, so nothing is folded and the last slot
    // is a real label.
    const cvxStatsResult eleven = run(11);
    EXPECT_EQ(eleven.nombre_element, 11);
    EXPECT_EQ(eleven.compteur_autre, 0);
    ASSERT_EQ(eleven.legende.size(), 11);
    EXPECT_EQ(eleven.legende.first(), QStringLiteral("L11"));
    EXPECT_EQ(eleven.le_compteur.first(), 11);
    EXPECT_EQ(eleven.legende.last(), QStringLiteral("L1"));
    // 66 films in all.
    EXPECT_DOUBLE_EQ(eleven.pourcentage.first(), 1100.0 / 66.0);

    // One label more starts the folding: L12 down to L3 take the ten single slots, and L2 and L1
    // share the eleventh with 2 + 1 = 3. nombre_element still gives the 12 distinct labels, not
    // the 11 slots.
    const cvxStatsResult twelve = run(12);
    EXPECT_EQ(twelve.nombre_element, 12);
    ASSERT_EQ(twelve.legende.size(), 11);
    EXPECT_EQ(twelve.legende[9], QStringLiteral("L3"));
    EXPECT_EQ(twelve.legende[10], QStringLiteral("Others"));
    EXPECT_EQ(twelve.le_compteur[10], 1 + 2);
    EXPECT_EQ(twelve.compteur_autre, 3);
    // The folded slot has to carry its share too, or the sum would fall short of 100. The
    // tolerance absorbs floating-point error from adding eleven quotients.
    EXPECT_NEAR(std::accumulate(twelve.pourcentage.begin(), twelve.pourcentage.end(), 0.0), 100.0, 1e-9);

    const cvxStatsResult none = cvxStatsCounter().Result(false);
    EXPECT_EQ(none.nombre_element, 0);
    EXPECT_TRUE(none.legende.isEmpty());
}

TEST(StatsCounter, OrderByLabelKeepsTheLatestTen)
{
    cvxStatsCounter counter;
    // Counts cycle through 1, 2 and 3, so they disagree with the order of the years: 2004 is
    // counted once and must still come first.
    for (int year = 1990; year < 2005; ++year)
        for (int k = 0; k < (year % 3) + 1; ++k)
            counter.Count(QString::number(year));
    const cvxStatsResult r = counter.Result(true);
    EXPECT_EQ(r.nombre_element, 15);
    ASSERT_EQ(r.legende.size(), 11);
    EXPECT_EQ(r.legende.first(), QStringLiteral("2004"));
    EXPECT_EQ(r.legende[9], QStringLiteral("1995"));
    // 1990..1994 fold: 1990%3=1 -> 2, 1991 -> 3, 1992 -> 1, 1993 -> 2, 1994 -> 3.
    EXPECT_EQ(r.compteur_autre, 11);
}

TEST(StatsCounter, RangesKeepTheirPresetsLowestFirst)
{
    // The presets go in highest first and the result comes out lowest first, even with ordering by
    // label requested.
    cvxStatsCounter counter(TranchesStatistique(QStringLiteral("Durée"), kEuro));
    for (int d : {0, 29, 30, 149, 150})
        counter.Count(LibelleStatistique(QStringLiteral("Durée"), d, kEuro));
    const cvxStatsResult r = counter.Result(true);
    EXPECT_EQ(r.nombre_element, 6);
    EXPECT_EQ(r.legende, QStringList({"Less than 30mn", ">= 30mn and < 60mn", ">= 60mn and < 90mn",
                                      ">= 90mn and < 120mn", ">= 120mn and < 150mn", "More than 150mn"}));
    // 0 and 29 share the first range, while 30, 149 and 150 land in ranges 1, 4 and 5. Ranges that
    // received nothing keep their slot with a zero, and the first share is 2 of 5, or 40%.
    EXPECT_EQ(r.le_compteur, QList<qint64>({2, 1, 0, 0, 1, 1}));
    EXPECT_DOUBLE_EQ(r.pourcentage[0], 40.0);
    EXPECT_DOUBLE_EQ(r.pourcentage[2], 0.0);
}

TEST(StatsChart, ColoursLegendAndAngles)
{
    // Each step lowers red by 15 and green and blue by 10. Slot 4 is therefore 255 - 60, 245 - 40,
    // 235 - 40, and slot 10 is the last one a folded result can use.
    EXPECT_EQ(cvxStatsChart::CouleurTranche(0), QColor(255, 245, 235));
    EXPECT_EQ(cvxStatsChart::CouleurTranche(4), QColor(195, 205, 195));
    EXPECT_EQ(cvxStatsChart::CouleurTranche(10), QColor(105, 145, 135));

    // Exactly 30 characters, the longest label left uncut.
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(cvxStatsChart::LibelleCourt(thirty), thirty);
    EXPECT_EQ(cvxStatsChart::LibelleCourt(thirty + 'X'), thirty + QStringLiteral("..."));
    // Shortening twice must change nothing: the 33-character result is cut back to the same 30
    // characters and gets its dots again.
    EXPECT_EQ(cvxStatsChart::LibelleCourt(cvxStatsChart::LibelleCourt(thirty + 'X')), thirty + QStringLiteral("..."));

    EXPECT_EQ(cvxStatsChart::TexteLegende(QStringLiteral("Drama"), 37.5, 12, true), QStringLiteral("Drama (37.5%)"));
    EXPECT_EQ(cvxStatsChart::TexteLegende(QStringLiteral("Drama"), 37.5, 12, false), QStringLiteral("Drama (12)"));
    EXPECT_EQ(cvxStatsChart::TexteLegende(QStringLiteral("X"), 0.04, 1, true), QStringLiteral("X (0.0%)"));
    EXPECT_EQ(cvxStatsChart::TexteLegende(QStringLiteral("X"), 100.0, 1, true), QStringLiteral("X (100.0%)"));

    // Each part starts where the previous one ended, the first at -1.57. A full turn is 6.28, so
    // 50% spans 3.14 and 25% spans 1.57; the near-exact comparison would reject a more precise
    // value of pi.
    const auto parts = cvxStatsChart::Parts({50.0, 25.0, 25.0});
    ASSERT_EQ(parts.size(), 3);
    EXPECT_DOUBLE_EQ(parts[0].start, -1.57);
    EXPECT_DOUBLE_EQ(parts[1].start, -1.57 + 3.14);
    EXPECT_DOUBLE_EQ(parts[2].span, 1.57);
}

TEST(StatsFigures, PurchasesOfThePartsThreeFilms)
{
    // A: 20 and 1 medium; B: 30 and 2 media, out and sold for 10; C: 0 and 1 medium.
    cvxStatsFigures::Totaux t;
    t.Ajouter(20, 1, QStringLiteral("NON"), 0);
    t.Ajouter(30, 2, QStringLiteral("oui"), 10);
    // The sale price of 99 must be ignored because this film is not marked as out.
    t.Ajouter(0, 1, QString(), 99);
    const auto x = cvxStatsFigures::Ecrire(t, QStringLiteral(","), kEuro);
    EXPECT_EQ(QStringList({x.sTotalAchat, x.sTotalDVDAchetes, x.sPrixMoyenAchat}),
              QStringList({"50,00 €", "4", "12,50 €"}));
    EXPECT_EQ(QStringList({x.sPrixTotalVente, x.sNbDVDVendus, x.sPrixMoyenVente}),
              QStringList({"10,00 €", "2", "5,00 €"}));
    // Net cost is 50 - 10 = 40 and the media left are 4 - 2 = 2, which gives an average of 20.
    EXPECT_EQ(QStringList({x.sCoutTotal, x.sNbDVDTotal, x.sPrixMoyen}), QStringList({"40,00 €", "2", "20,00 €"}));
}

TEST(StatsFigures, EdgeAmounts)
{
    const auto write = [](std::initializer_list<std::tuple<double, qint64, const char*, double>> films, const char* sep,
                          const char* money) {
        cvxStatsFigures::Totaux t;
        for (const auto& [in, media, out, sold] : films)
            t.Ajouter(in, media, QString::fromLatin1(out), sold);
        return cvxStatsFigures::Ecrire(t, QString::fromLatin1(sep), QString::fromUtf8(money));
    };
    // With no media to divide by, the averages become a text, while the totals are still written
    // as amounts.
    const auto empty = write({}, ",", "€");
    EXPECT_EQ(QStringList({empty.sTotalAchat, empty.sTotalDVDAchetes, empty.sPrixMoyenAchat, empty.sPrixMoyenVente,
                           empty.sPrixMoyen}),
              QStringList({"0,00 €", "0", "(Not available)", "(Not available)", "(Not available)"}));
    const auto thirds = write({{10, 3, "NON", 0}}, ".", "$");
    EXPECT_EQ(thirds.sPrixMoyenAchat, QStringLiteral("3.33 $"));
    // 20 / 3 shows that averages are rounded, not cut: 6.67 and not 6.66. An empty currency leaves
    // the trailing space.
    EXPECT_EQ(write({{20, 3, "NON", 0}}, ".", "").sPrixMoyenAchat, QStringLiteral("6.67 "));
    // Selling for more than the purchase makes the cost negative, 10 - 15 = -5. No media remain,
    // so there is no average although the cost is not zero.
    const auto allOut = write({{10, 1, "OUI", 15}}, ",", "€");
    EXPECT_EQ(allOut.sCoutTotal, QStringLiteral("-5,00 €"));
    EXPECT_EQ(allOut.sNbDVDTotal, QStringLiteral("0"));
    EXPECT_EQ(allOut.sPrixMoyen, QStringLiteral("(Not available)"));
    EXPECT_EQ(write({{12.5, 0, "NON", 0}}, ".", "€").sTotalAchat, QStringLiteral("12.50 €"));
}

TEST(StatsFigures, SizeReports)
{
    const QString file = cvxTest::tempPath(QStringLiteral("size.data"));
    ASSERT_TRUE(cvxTest::writeFile(file, QByteArray(1500, 'x')));
    // 1500 / 1024 is about 1.46, and the expected 1,4 shows that sizes are cut to one decimal, not
    // rounded.
    EXPECT_EQ(cvxStatsFigures::RapportFichier(file), QStringLiteral("File size = 1,4 Kb"));
    EXPECT_EQ(cvxStatsFigures::RapportFichier(cvxTest::tempPath(QStringLiteral("none.data"))),
              QStringLiteral("(File size unavailable)"));
    EXPECT_EQ(cvxStatsFigures::RapportFichier(QString()), QStringLiteral("(File size unavailable)"));

    // Values come in pairs of data and index size for movies, posters and loans. The unit is
    // chosen per amount, so the total shows 55192576 bytes as 52,6 MB beside an index of 147456
    // bytes as 144,0 Kb.
    cvxStatsFigures::TaillesMySQL t{2662400, 81920, 52431872, 16384, 98304, 49152};
    EXPECT_EQ(cvxStatsFigures::RapportMySQL(t), QStringLiteral("Movie size = 2,5 MB (Index size : 80,0 Kb)\n"
                                                               "Poster size = 50,0 MB (Index size : 16,0 Kb)\n"
                                                               "Lent size = 96,0 Kb (Index size : 48,0 Kb)\n"
                                                               "\n"
                                                               "\n"
                                                               "Total size = 52,6 MB (Index size : 144,0 Kb)"));
    t.affichesData = t.affichesIndex = 0;
    EXPECT_TRUE(cvxStatsFigures::RapportMySQL(t).contains(
        QStringLiteral("Poster size = 0 byte(s) (Index size : 0 byte(s))\n")));
}
