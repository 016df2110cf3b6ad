/*
 * Compares the statistics read through cvxStatsDatabase with the same groups and sums computed in
 * SQL. The fixture seeds the tables, connects, and offers one helper that runs a statistic and
 * another that compares its slots with a map of expected counts. The tests first cover plain
 * fields, dates, ratings, years and ranges, then totals, and finally an empty selection, a stopped
 * one and a failed one. Several of them delete rows or drop a table, which relies on the data
 * being seeded again for each test.
 */
#include "cvxStatsDatabase.h"
#include "cvxStatsLabels.h"
#include "cvxStatsTestSupport.h"

#include <atomic>

using namespace cvxStatsTest;

namespace {

// GoogleTest builds a new fixture object for each test, so every test has its own connection and
// runs seed() again.
class StatsCount : public Seeded
{
protected:
    void SetUp() override
    {
        Seeded::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function. Without
        // this check, seeding would go on against a store that was not prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        seed();
        ASSERT_TRUE(stats.Connect(profile())) << stats.errorMessage().toStdString();
    }

    // Runs a statistic that is expected to succeed. ASSERT cannot be used in a function returning
    // a value, so a stopped or failed run is reported by EXPECT and yields an empty result for the
    // caller to compare.
    cvxStatsResult stat(const QString& key, bool out = false, bool byLabel = false)
    {
        const std::optional<cvxStatsResult> r = stats.CountStatistic({key, out, byLabel, QStringLiteral("€")});
        EXPECT_TRUE(r.has_value());
        EXPECT_FALSE(r && r->failed) << (r ? r->erreur.text().toStdString() : std::string());
        return r.value_or(cvxStatsResult{});
    }

    // The slots against the client's groups: the ten largest (or the given ten) one by one, the
    // rest as "Others", shares of the whole.
    static void matches(const cvxStatsResult& r, const QMap<QString, qint64>& oracle, const QStringList& firstTen = {})
    {
        qint64 total = 0;
        for (const qint64 c : oracle)
            total += c;
        ASSERT_EQ(r.nombre_element, oracle.size());
        // Up to eleven groups get a slot each; from twelve on, ten stand alone and the rest share
        // an eleventh. Fifteen groups therefore give 10 single slots out of 11.
        const qsizetype single = oracle.size() > 11 ? 10 : oracle.size();
        ASSERT_EQ(r.legende.size(), oracle.size() > 11 ? 11 : oracle.size());
        qint64 handed = 0;
        for (qsizetype k = 0; k < single; ++k) {
            // The map's keys come from queries using lower(), so the displayed spelling has to be
            // lowered before the lookup.
            const QString key = r.legende[k].toLower();
            ASSERT_TRUE(oracle.contains(key)) << key.toStdString();
            EXPECT_EQ(r.le_compteur[k], oracle[key]) << key.toStdString();
            EXPECT_DOUBLE_EQ(r.pourcentage[k], double(oracle[key] * 100) / double(total));
            // A given list fixes the exact order. Without one, labels with equal counts may come
            // in either order, so only a non-increasing sequence of counts is required.
            if (!firstTen.isEmpty()) {
                EXPECT_EQ(key, firstTen[k]);
            } else if (k > 0) {
                EXPECT_GE(r.le_compteur[k - 1], r.le_compteur[k]);
            }
            handed += r.le_compteur[k];
        }
        if (oracle.size() > 11) {
            EXPECT_EQ(r.legende[10], QStringLiteral("Others"));
            EXPECT_EQ(r.le_compteur[10], total - handed);
            EXPECT_EQ(r.compteur_autre, total - handed);
            // No label left out outweighs one handed over.
            QList<qint64> counts = oracle.values();
            std::sort(counts.begin(), counts.end(), std::greater<>());
            EXPECT_EQ(r.le_compteur[9], counts[9]);
        }
    }

    QString films() const { return table("films"); }

    cvxStatsDatabase stats;
};

TEST_P(StatsCount, FieldCountsMatchTheClientsGroupBy)
{
    // The default selection: rated below 99 and not out. Asking for films that are out as well
    // drops the Sortie condition but keeps the one on Note.
    const QString held = QStringLiteral(" WHERE Note < 99 AND Sortie <> 'OUI'");
    matches(stat(QStringLiteral("Genre")),
            groups("SELECT lower(Genre), count(*) FROM " + films() + held + " GROUP BY lower(Genre);"));
    matches(stat(QStringLiteral("GENRE"), true),
            groups("SELECT lower(Genre), count(*) FROM " + films() + " WHERE Note < 99 GROUP BY lower(Genre);"));
    // A statistic about the exit covers only films that are out, even though the option is left
    // off here.
    matches(stat(QStringLiteral("Type de la sortie")),
            groups("SELECT lower(SortieType), count(*) FROM " + films() +
                   " WHERE Note < 99 AND Sortie = 'OUI' GROUP BY lower(SortieType);"));
    // Rows of the loan table are what is counted, so a film lent to two people counts twice; the
    // join is there to apply the film's conditions.
    matches(stat(QStringLiteral("Emprunteur")),
            groups("SELECT lower(e.Emprunteur), count(*) FROM " + table("emprunteurs") + " e JOIN " + films() +
                   " f ON f.ID = e.IDFilm WHERE f.Note < 99 AND f.Sortie <> 'OUI' GROUP BY lower(e.Emprunteur);"));
}

TEST_P(StatsCount, DatesRatingsAndSeen)
{
    const QString held = QStringLiteral(" WHERE Note < 99 AND Sortie <> 'OUI'");
    const qint64 total = count("films", QStringLiteral("Note < 99 AND Sortie <> 'OUI'"));
    // No entry date was stored: every film has the no-date value.
    const cvxStatsResult dates = stat(QStringLiteral("Date de l'entrée"));
    EXPECT_EQ(dates.legende, QStringList{QStringLiteral("0000")});
    EXPECT_EQ(dates.le_compteur, QList<qint64>{total});
    const cvxStatsResult seen = stat(QStringLiteral("Films Visionnés"));
    const QMap<QString, qint64> oracle = groups("SELECT FilmVu, count(*) FROM " + films() + held + " GROUP BY FilmVu;");
    ASSERT_EQ(seen.nombre_element, 2);
    // The order of the two slots depends on the seeded counts, so each label is mapped back to its
    // stored value instead of relying on its position.
    for (qsizetype k = 0; k < 2; ++k)
        EXPECT_EQ(seen.le_compteur[k], oracle.value(seen.legende[k] == QLatin1String("Movies seen") ? "OUI" : "NON"));
    const cvxStatsResult ratings = stat(QStringLiteral("Note"), false, true);
    // Ratings 00 to 10 make exactly eleven labels, so none is folded. The leading zero makes text
    // order agree with numeric order, which puts "10" first.
    EXPECT_EQ(ratings.nombre_element, 11);
    EXPECT_EQ(ratings.legende.first(), QStringLiteral("10"));
    EXPECT_EQ(ratings.legende.last(), QStringLiteral("00"));
    EXPECT_EQ(ratings.le_compteur.first(), count("films", QStringLiteral("Note = 10 AND Sortie <> 'OUI'")));
}

TEST_P(StatsCount, YearsByLabelKeepTheLatestTen)
{
    const QMap<QString, qint64> years =
        groups("SELECT Annee, count(*) FROM " + films() + " WHERE Note < 99 AND Sortie <> 'OUI' GROUP BY Annee;");
    // More than eleven years are needed for the folding to happen at all.
    ASSERT_EQ(years.size(), 15);
    // QMap keys are in ascending order, so reversing them puts the latest year first.
    QStringList latest = years.keys();
    std::reverse(latest.begin(), latest.end());
    matches(stat(QStringLiteral("Année"), false, true), years, latest.mid(0, 10));
    // Genre can't be ordered by label: by count, as without the option.
    matches(stat(QStringLiteral("Genre"), false, true),
            groups("SELECT lower(Genre), count(*) FROM " + films() +
                   " WHERE Note < 99 AND Sortie <> 'OUI' GROUP BY lower(Genre);"));
}

TEST_P(StatsCount, RangesAtTheirBoundaries)
{
    // Counts films per range in SQL, lowest range first like the result under test. The first
    // matching WHEN wins, so the bounds must be written from highest to lowest: 30 and 60 give ">=
    // 60 THEN 2", then ">= 30 THEN 1", else 0.
    const auto ranges = [&](const QString& column, const QList<int>& bounds, const QString& where) {
        QString cases = QStringLiteral("CASE");
        for (qsizetype i = bounds.size(); i-- > 0;)
            cases += QStringLiteral(" WHEN %1 >= %2 THEN %3").arg(column).arg(bounds[i]).arg(i + 1);
        cases += QStringLiteral(" ELSE 0 END");
        // GROUP BY returns no row for an empty range, so the zeros set here stand in for it. There
        // is one more range than there are bounds.
        QList<qint64> counts(bounds.size() + 1, 0);
        for (const QStringList& row :
             sql("SELECT " + cases + ", count(*) FROM " + films() + where + " GROUP BY " + cases + ";"))
            counts[row[0].toInt()] = row[1].toLongLong();
        return counts;
    };
    const QString held = QStringLiteral(" WHERE Note < 99 AND Sortie <> 'OUI'");
    const cvxStatsResult d = stat(QStringLiteral("Durée"));
    EXPECT_EQ(d.nombre_element, 6);
    EXPECT_EQ(d.le_compteur, ranges("Duree", {30, 60, 90, 120, 150}, held));
    EXPECT_EQ(d.legende.first(), QStringLiteral("Less than 30mn"));
    const cvxStatsResult p = stat(QStringLiteral("Tranche de prix de l'entrée"), true);
    EXPECT_EQ(p.le_compteur, ranges("EntreePrix", {5, 10, 15, 20, 25, 30, 50}, " WHERE Note < 99"));
    EXPECT_EQ(p.legende.last(), QStringLiteral("More than 50 €"));
    // Exit prices are counted over films that are out only, with the option off.
    const cvxStatsResult s = stat(QStringLiteral("Tranche de prix de la sortie"));
    EXPECT_EQ(s.le_compteur, ranges("SortiePrix", {5, 10, 15, 20, 25, 30, 50}, " WHERE Note < 99 AND Sortie = 'OUI'"));
}

TEST_P(StatsCount, TotalsOverEveryFilm)
{
    const std::optional<cvxStatsFigures::Totaux> t = stats.Totals();
    ASSERT_TRUE(t.has_value()) << stats.errorMessage().toStdString();
    // No condition on Note or Sortie: the totals include films that the statistics leave out.
    // value(0) yields an empty list if the query returned no row, which the size checks below
    // catch before indexing.
    const QStringList all = sql("SELECT sum(EntreePrix), sum(NombreSupport) FROM " + films() + ";").value(0);
    const QStringList out =
        sql("SELECT sum(SortiePrix), sum(NombreSupport) FROM " + films() + " WHERE Sortie = 'OUI';").value(0);
    ASSERT_EQ(all.size(), 2);
    ASSERT_EQ(out.size(), 2);
    EXPECT_NEAR(t->achat, all[0].toDouble(), 1e-3);
    EXPECT_EQ(t->supports, all[1].toLongLong());
    EXPECT_NEAR(t->vente, out[0].toDouble(), 1e-3);
    EXPECT_EQ(t->supportsVendus, out[1].toLongLong());
}

TEST_P(StatsCount, NothingCountedAndStopped)
{
    (void)sql("DELETE FROM " + table("emprunteurs") + ";");
    const cvxStatsResult none = stat(QStringLiteral("Emprunteur"));
    EXPECT_EQ(none.nombre_element, 0);
    EXPECT_TRUE(none.legende.isEmpty());
    // A range statistic over no film has its presets, yet nothing to show.
    (void)sql("DELETE FROM " + films() + " WHERE Sortie = 'OUI';");
    // nombre_element is 0 here and not the eight presets, which is how a caller knows there is
    // nothing to draw.
    EXPECT_EQ(stat(QStringLiteral("Tranche de prix de la sortie")).nombre_element, 0);

    std::atomic<int> rows = 0;
    // The callback asks to stop on its sixth call, when the counter exceeds 5. A total of exactly
    // 6 shows that it is not called again afterwards, and the empty optional sets a stop apart
    // from a failure.
    const auto stopped =
        stats.CountStatistic({QStringLiteral("Genre"), false, false, {}}, [&rows] { return ++rows > 5; });
    EXPECT_FALSE(stopped.has_value());
    EXPECT_EQ(rows.load(), 6);
}

TEST_P(StatsCount, AFailedSelectionIsOneError)
{
    (void)sql("DROP TABLE " + table("emprunteurs") + ";");
    // Called directly because stat() would report the expected failure as an error. A failed
    // selection still returns a value, with the failed flag, a code and a message set and no
    // elements counted.
    const std::optional<cvxStatsResult> r = stats.CountStatistic({QStringLiteral("Emprunteur"), false, false, {}});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->failed);
    EXPECT_NE(r->erreur.code, 0);
    EXPECT_FALSE(r->erreur.message.isEmpty());
    EXPECT_EQ(r->nombre_element, 0);
}

CVX_FILM_STORE_ENGINES(StatsCount);

} // namespace
