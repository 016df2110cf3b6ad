/*
 * Checks the rules behind the preferences form as plain functions: a value or a string goes in,
 * and the text, row or key that comes out is compared with one written by hand. The error checks
 * take a Saisie, whose mysql, sqlite and proxy flags each turn on their own group of checks, and
 * return the failed messages as one string. The other tests cover conversions between stored
 * values and what the form shows, with their fallbacks for values that are not known.
 */
#include "cvxPrefsRules.h"
#include "cvxTestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace cvxPrefsRules;

namespace {

const QString kHote = QStringLiteral("The MySQL host name is required");
const QString kPort = QStringLiteral("The MySQL port should be between 1 and 65535");
const QString kBase = QStringLiteral("The MySQL database name is required");
const QString kUser = QStringLiteral("The MySQL username is required");
const QString kProxyNom = QStringLiteral("The name of the proxy is required");
const QString kProxyPort = QStringLiteral("The port of proxy must be between 1 and 65535.");

// Leaves the sqlite and proxy flags alone, so the expected texts hold MySQL messages and no
// others.
Saisie mysql(const QString& hote, const QString& port, const QString& base, const QString& user)
{
    Saisie s;
    s.mysql = true;
    s.hote = hote;
    s.port = port;
    s.base = base;
    s.utilisateur = user;
    return s;
}

// Ends each message with a carriage return, the last one included, because Controles builds its
// text that way; an empty list would give an empty string.
QString lignes(std::initializer_list<QString> messages)
{
    QString text;
    for (const QString& m : messages)
        text += m + QChar(13);
    return text;
}

} // namespace

TEST(cvxPrefsRules, ControlesMySQLListsEachFailedCheckInOrder)
{
    struct Case
    {
        const char* name;
        Saisie saisie;
        QString expected;
    };
    // The port is read from its leading digits, so 3306x passes as 3306, while abc and an empty
    // text give no number in range. 65535 is the last port accepted and 65536 the first refused.
    // The host is refused only when empty: a single space passes.
    const Case cases[] = {
        {"all good", mysql("db", "3306", "films", "me"), {}},
        {"empty host, base and user", mysql("", "3306", "", ""), lignes({kHote, kBase, kUser})},
        {"port 0", mysql("db", "0", "films", "me"), lignes({kPort})},
        {"port 65535", mysql("db", "65535", "films", "me"), {}},
        {"port 65536", mysql("db", "65536", "films", "me"), lignes({kPort})},
        {"port letters", mysql("db", "abc", "films", "me"), lignes({kPort})},
        {"port empty", mysql("db", "", "films", "me"), lignes({kPort})},
        {"port digits then letters", mysql("db", "3306x", "films", "me"), {}},
        {"blank host is not empty", mysql(" ", "1", "films", "me"), {}},
        {"everything wrong", mysql("", "99999", "", ""), lignes({kHote, kPort, kBase, kUser})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Controles(c.saisie).toStdString(), c.expected.toStdString()) << c.name;
}

TEST(cvxPrefsRules, ControlesSQLiteFileAndProxy)
{
    const QString present = cvxTest::tempPath(QStringLiteral("films.data"));
    // The file only has to exist: one letter is no database, and Controles still accepts it.
    ASSERT_TRUE(cvxTest::writeFile(present, "x"));
    const QString absent = cvxTest::tempPath(QStringLiteral("absent.data"));
    const QString missing = QStringLiteral("The specified file does not exist");

    Saisie s;
    s.sqlite = true;
    s.cheminBase = present;
    EXPECT_EQ(Controles(s).toStdString(), "");
    s.cheminBase = absent;
    EXPECT_EQ(Controles(s), missing + QStringLiteral(" (") + absent + QStringLiteral(").") + QChar(13));
    s.cheminBase.clear();
    // An empty path fails two checks, no database given and no such file, so the second message
    // has nothing between its brackets.
    EXPECT_EQ(Controles(s), lignes({QStringLiteral("You must specify a database."), missing + QStringLiteral(" ().")}));
    s.cheminBase = cvxTest::tempRoot(); // a folder is not a database file
    EXPECT_FALSE(Controles(s).isEmpty());

    Saisie p;
    p.proxy = true;
    // An empty port counts as out of range, so a ticked proxy with blank fields gives two
    // messages, the name before the port.
    EXPECT_EQ(Controles(p), lignes({kProxyNom, kProxyPort}));
    p.proxyURL = QStringLiteral("proxy.local");
    p.proxyPort = QStringLiteral("8080");
    EXPECT_EQ(Controles(p).toStdString(), "");
    p.proxy = false;
    p.proxyURL.clear();
    p.proxyPort.clear();
    EXPECT_EQ(Controles(p).toStdString(), "") << "an unticked proxy is not checked";
}

TEST(cvxPrefsRules, FrequencyRows)
{
    // A number of days that is not offered, such as 45, 0 or -3, falls back to row 1, which is 7
    // days.
    const std::pair<qint64, int> rows[] = {{1, 0},   {7, 1},   {14, 2},  {30, 3}, {60, 4}, {90, 5},
                                           {120, 6}, {240, 7}, {360, 8}, {45, 1}, {0, 1},  {-3, 1}};
    for (const auto& [days, row] : rows)
        EXPECT_EQ(FrequenceLigne(days), row) << days;
    // The position in this list is the row number: 30 comes fourth, so FrequenceLigne(30) is 3.
    EXPECT_EQ(FrequenceLignes().join(u',').toStdString(), "1,7,14,30,60,90,120,240,360");
    EXPECT_EQ(FrequenceJours(QStringLiteral("30")), 30.0);
    EXPECT_EQ(FrequenceJours(QStringLiteral("360")), 360.0);
}

TEST(cvxPrefsRules, LastBackupTextInEachDateFormat)
{
    struct Case
    {
        const char* stored;
        const char* format;
        const char* shown;
    };
    // The stored date puts the year first, and the format tag reorders the day, month and year
    // while the time stays as it is. The zero date and an empty text mean that no backup was made.
    // An unknown tag also gives Never, even with a good date.
    const Case cases[] = {
        {"2024-03-05 14:30:00", "JJ/MM/AAAA", "05/03/2024 14:30:00"},
        {"2024-03-05 14:30:00", "MM/JJ/AAAA", "03/05/2024 14:30:00"},
        {"2024-03-05 14:30:00", "AAAA-MM-JJ", "2024-03-05 14:30:00"},
        {"0000-00-00 00:00:00", "JJ/MM/AAAA", "Never"},
        {"", "JJ/MM/AAAA", "Never"},
        {"2024-03-05 14:30:00", "unknown", "Never"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TexteDerniereSauvegarde(QLatin1String(c.stored), QLatin1String(c.format)).toStdString(), c.shown)
            << c.stored << " " << c.format;
    }
}

TEST(cvxPrefsRules, InterfaceLanguagesSortedByLabelInEitherInterface)
{
    // Joins each label with its code, so one comparison covers the labels, the codes and their
    // order.
    const auto texts = [](const QString& interface) {
        QStringList shown;
        for (const Langue& l : LanguesInterface(interface))
            shown << l.texte + QLatin1Char('=') + l.code;
        return shown.join(u'|').toStdString();
    };
    EXPECT_EQ(texts(QStringLiteral("English")),
              "English (en)=en|French (fr)=fr|German (de)=de|Italian (it)=it|Slovak (sk)=sk|Turkish (tr)=tr");
    // The order follows the translated label, not the code: de is third in English as German, and
    // first in French as Allemand.
    EXPECT_EQ(texts(QStringLiteral("Français")),
              "Allemand (de)=de|Anglais (en)=en|Français (fr)=fr|Italien (it)=it|Slovaque (sk)=sk|Turc (tr)=tr");
}

TEST(cvxPrefsRules, TmdbKeysAndPosterCaptions)
{
    EXPECT_EQ(CleTMDb(QStringLiteral("en")).toStdString(), "scripts_internet/TMDB_EN");
    EXPECT_EQ(CleTMDb(QStringLiteral("zh")).toStdString(), "scripts_internet/TMDB_ZH");
    // A language without a key gives an empty string, so a caller can tell it from a real settings
    // key.
    EXPECT_EQ(CleTMDb(QStringLiteral("xx")).toStdString(), "");
    EXPECT_EQ(CleTMDb(QStringLiteral("EN")).toStdString(), "") << "tags are lower case";
    EXPECT_EQ(CodesTMDb().size(), 11);
    // -1 and 0 stand for choices, not widths; a width such as 800 goes into the caption as a
    // number of pixels.
    EXPECT_EQ(LegendeTailleMaxAffiches(-1).toStdString(), "Do nothing");
    EXPECT_EQ(LegendeTailleMaxAffiches(0).toStdString(), "Ask me what to do");
    EXPECT_EQ(LegendeTailleMaxAffiches(800).toStdString(), "Reduce width to 800 pixels");
}
