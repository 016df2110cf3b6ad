/*
 * Runs tables of inputs and expected results through the Commun helpers that convert or check
 * dates, date-times, decimals and byte sizes, and through the one that stamps file names with a
 * time. Three display formats and two direction names are shared as constants, and a row's inputs
 * are printed when its result differs. Besides the tables, one test sends a run of days from
 * storage text to display text and back, so that the two directions are also checked against each
 * other.
 */
#include "CommunConversions.h"
#include "cvxTexts.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString JJ = QStringLiteral("JJ/MM/AAAA");
const QString MM = QStringLiteral("MM/JJ/AAAA");
const QString AA = QStringLiteral("AAAA-MM-JJ");
const QString SQL2LOC = QStringLiteral("SQL2LOC");
const QString LOC2SQL = QStringLiteral("LOC2SQL");

// The fields stand in the argument order of ConversionDate, with the expected text last.
struct DateCase
{
    QString entree;
    QString direction;
    QString format;
    QString attendu;
};

} // namespace

TEST(ControleDate, AcceptsRealDatesFrom1950To2100AndTheNoDateForms)
{
    struct Case
    {
        QString date;
        QString format;
        bool attendu;
    };
    // The rows on each side of a limit pin it down: 1949 is refused and 1950 accepted, 2100
    // accepted and 2101 refused. 29 February passes in 2000 but not in 2100, which is no leap
    // year. A time after the date is ignored. The empty text and "0000-00-00 00:00:00" mean no
    // date and pass even with "DD.MM.YYYY", a format that refuses the real date 15/06/2020.
    const Case cases[] = {
        {"31/04/2020", JJ, false},
        {"30/04/2020", JJ, true},
        {"29/02/2024", JJ, true},
        {"29/02/2023", JJ, false},
        {"30/02/2024", JJ, false},
        {"01/01/1949", JJ, false},
        {"01/01/1950", JJ, true},
        {"31/12/2100", JJ, true},
        {"01/01/2101", JJ, false},
        {"29/02/2000", JJ, true},
        {"29/02/2100", JJ, false},
        {"32/01/2020", JJ, false},
        {"15/13/2020", JJ, false},
        {"0/01/2020", JJ, false},
        {"17/05/2020 10:30", JJ, true},
        {"5/7/2020", JJ, true},
        {"15/06", JJ, false},
        {"abc", JJ, false},
        {"", JJ, true},
        {"00/00/0000", JJ, true},
        {"0000-00-00", JJ, true},
        {"02/29/2024", MM, true},
        {"29/02/2024", MM, false},
        {"12/31/2100", MM, true},
        {"2024-02-29", AA, true},
        {"2023-02-29", AA, false},
        {"29/02/2024", AA, false},
        {"jj", QStringLiteral("jj/mm/aaaa"), false},
        {"01/02/2020", QStringLiteral("jj/mm/aaaa"), true},
        {"15/06/2020", "DD.MM.YYYY", false},
        {"", "DD.MM.YYYY", true},
        {"0000-00-00 00:00:00", "DD.MM.YYYY", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Commun::ControleDate(c.date, c.format), c.attendu)
            << c.date.toStdString() << " " << c.format.toStdString();
}

TEST(ConversionDate, BothDirections)
{
    // Towards storage, a time in the input is dropped and midnight is written, so "17/05/2020
    // 10:30" gives "2020-05-17 00:00:00", while an impossible date or an unknown format gives
    // "0000-00-00" with no time. A direction such as "anything" converts towards storage, and
    // "sql2loc" works in lower case. Towards display, "0000-00-00" gives an empty text, but the
    // same zeros followed by a time give "00/00/0000".
    const DateCase cases[] = {
        {"5/7/2020", LOC2SQL, JJ, "2020-07-05 00:00:00"},
        {"07/05/2020", LOC2SQL, MM, "2020-07-05 00:00:00"},
        {"2020-7-5", LOC2SQL, AA, "2020-07-05 00:00:00"},
        {"17/05/2020 10:30", LOC2SQL, JJ, "2020-05-17 00:00:00"},
        {"1.5/07/2020", LOC2SQL, JJ, "2020-07-01 00:00:00"},
        {"31/12/2100", LOC2SQL, JJ, "2100-12-31 00:00:00"},
        {"5/7/2020", "anything", JJ, "2020-07-05 00:00:00"},
        {"31/02/2020", LOC2SQL, JJ, "0000-00-00"},
        {"29/02/2100", LOC2SQL, JJ, "0000-00-00"},
        {"", LOC2SQL, JJ, "0000-00-00"},
        {"00/00/0000", LOC2SQL, JJ, "0000-00-00"},
        {"05/07/2020", LOC2SQL, "DD.MM.YYYY", "0000-00-00"},
        {"2020-07-05 00:00:00", SQL2LOC, JJ, "05/07/2020"},
        {"2020-07-05", "sql2loc", JJ, "05/07/2020"},
        {"2020-07-05", SQL2LOC, MM, "07/05/2020"},
        {"2020-07-05 00:00:00", SQL2LOC, AA, "2020-07-05"},
        {"0000-00-00", SQL2LOC, JJ, ""},
        {"0-00-00", SQL2LOC, MM, ""},
        {"", SQL2LOC, AA, ""},
        {"0000-00-00 00:00:00", SQL2LOC, JJ, "00/00/0000"},
        {"2020-07-05", SQL2LOC, "DD.MM.YYYY", ""},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(Commun::ConversionDate(c.entree, c.direction, c.format), c.attendu)
            << c.entree.toStdString() << " " << c.direction.toStdString() << " " << c.format.toStdString();
}

TEST(ConversionDate, EveryDayComesBackInEachFormat)
{
    for (const QString& format : {JJ, MM, AA}) {
        // These 378 days cross two year ends and 29 February 2024, where a mix-up of day, month or
        // year would show.
        for (QDate d(2023, 12, 25); d <= QDate(2025, 1, 5); d = d.addDays(1)) {
            // QDate copies the zeros and colons as they are, which gives the exact shape that
            // LOC2SQL returns, so the texts can be compared directly.
            const QString stockee = d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
            const QString affichee = Commun::ConversionDate(stockee, SQL2LOC, format);
            // ASSERT stops at the first bad day; EXPECT could report the same mistake for hundreds
            // of them.
            ASSERT_TRUE(Commun::ControleDate(affichee, format)) << affichee.toStdString();
            ASSERT_EQ(Commun::ConversionDate(affichee, LOC2SQL, format), stockee) << affichee.toStdString();
        }
    }
}

TEST(ConversionDateHeure, KeepsTheTimeBesideTheConvertedDate)
{
    EXPECT_EQ(Commun::ConversionDateHeure("2024-03-09 14:05:00", SQL2LOC, MM), "03/09/2024 14:05:00");
    EXPECT_EQ(Commun::ConversionDateHeure("2024-03-09 14:05:00", SQL2LOC, JJ), "09/03/2024 14:05:00");
    // An absent date takes its time with it. The table above expects "00/00/0000" from
    // ConversionDate for this same text in JJ/MM/AAAA, so the two functions differ here.
    EXPECT_EQ(Commun::ConversionDateHeure("0000-00-00 00:00:00", SQL2LOC, MM), "");
    EXPECT_EQ(Commun::ConversionDateHeure("", SQL2LOC, MM), "");
    EXPECT_EQ(Commun::ConversionDateHeure("09/03/2024 14:05:00", LOC2SQL, JJ), "2024-03-09 14:05:00");
    // When the date is refused the time is not kept either: the result is the bare zero date.
    EXPECT_EQ(Commun::ConversionDateHeure("31/02/2024 14:05:00", LOC2SQL, JJ), "0000-00-00");
}

TEST(ConversionDecimale, BothDirections)
{
    struct Case
    {
        QString nombre;
        QString direction;
        QString separateur;
        QString attendu;
    };
    // Towards display the text is read as a number and written with two rounded decimals: 12.996
    // becomes "13,00", "7.25abc" keeps its leading number, "abc" counts as 0, and -0.001 rounds to
    // "0,00" without a minus sign. Towards storage only the separator is replaced by a dot and
    // nothing is checked, so "abc" comes back as it is and "1.234,5" becomes "1.234.5". An empty
    // separator changes nothing.
    const Case cases[] = {
        {"12.5", SQL2LOC, ",", "12,50"},
        {"3", SQL2LOC, ",", "3,00"},
        {"", SQL2LOC, ",", "0,00"},
        {"12.996", SQL2LOC, ",", "13,00"},
        {"-1.5", SQL2LOC, ",", "-1,50"},
        {"-0.001", SQL2LOC, ",", "0,00"},
        {"abc", SQL2LOC, ",", "0,00"},
        {"7.25abc", SQL2LOC, ",", "7,25"},
        {" 4.1", SQL2LOC, ",", "4,10"},
        {"1e3", SQL2LOC, ",", "1000,00"},
        {"1234567.891", SQL2LOC, ",", "1234567,89"},
        {"12.5", SQL2LOC, ".", "12.50"},
        {"12,5", LOC2SQL, ",", "12.5"},
        {"1.234,5", LOC2SQL, ",", "1.234.5"},
        {"12.5", LOC2SQL, ".", "12.5"},
        {"abc", LOC2SQL, ",", "abc"},
        {"12,5", LOC2SQL, "", "12,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Commun::ConversionDecimale(c.nombre, c.direction, c.separateur), c.attendu)
            << c.nombre.toStdString() << " " << c.direction.toStdString() << " " << c.separateur.toStdString();
}

TEST(ConvertiTailleOctets, UnitsAndOneDecimalAtTheBoundaries)
{
    // The expected texts use the English unit names, so the language is set before the first call.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    // The decimal is cut, not rounded: 1048575 / 1024 is 1023.999 and gives "1023,9 Kb". MB is the
    // largest unit, so 5 x 2^30 bytes are shown as "5120,0 MB". The last row would come out as
    // 17592186044416,0 if the division went through a double, which cannot hold 2^64 - 1 exactly.
    // The comma stays even in English.
    const std::pair<quint64, QString> cases[] = {
        {0, "0 byte(s)"},
        {1023, "1023 byte(s)"},
        {1024, "1,0 Kb"},
        {1126, "1,0 Kb"},
        {1536, "1,5 Kb"},
        {1048575, "1023,9 Kb"},
        {1048576, "1,0 MB"},
        {1048576 + 1024, "1,0 MB"},
        {1572864, "1,5 MB"},
        {5ULL << 30, "5120,0 MB"},
        {std::numeric_limits<quint64>::max(), "17592186044415,9 MB"},
    };
    for (const auto& [octets, attendu] : cases)
        EXPECT_EQ(Commun::ConvertiTailleOctets(octets), attendu) << octets;
}

TEST(HorodateFichier, StampsTheNameWithTheMoment)
{
    // An hour, minute and second below 10 show that each part is padded to two digits: 9:03:07
    // becomes 090307.
    const QDateTime moment(QDate(2024, 5, 17), QTime(9, 3, 7));
    EXPECT_EQ(Commun::HorodateFichier("req", "html", moment), "req_20240517090307.html");
    // With no extension the dot is left out as well.
    EXPECT_EQ(Commun::HorodateFichier("req", "", moment), "req_20240517090307");
    // Without a moment the present time is used, so only the shape can be checked: "20" and 12
    // more digits make the 14 digits from year to second.
    const QRegularExpression maintenant(QStringLiteral("^req_20\\d{12}\\.html$"));
    EXPECT_TRUE(maintenant.match(Commun::HorodateFichier("req", "html")).hasMatch());
}
