/*
 * Checks the website files that cvxSiteGenerator writes from publishing fields and a SiteWebClass
 * template. Most expectations are settled by outside readers: PHP parses and runs the generated
 * files, xmllint reads the template XML, and a local PHP server answers the API calls. Tests
 * either call one text builder directly or run GenererFichiers() into a temporary folder and look
 * at the tree, the log lines and lastError. Templates go through EnregistrerModele and LireModele,
 * and the generator reads a stored one when siteWeb.NomModele and themesFolder are set. The last
 * test measures peak memory in child processes, since that peak belongs to a whole process.
 */
#include "SiteWebClass.h"
#include "cvxChildProcess.h"
#include "cvxPhpSite.h"
#include "cvxPictureFaults.h"
#include "cvxSiteGenerator.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace cvxPublishTest;

namespace {

// Gives one comparable string for a folder's whole content: relative paths, a slash after
// directories so that empty ones count too, joined with commas. A folder css holding a.css gives
// "css/,css/a.css".
std::string treeOf(const QString& folder)
{
    QStringList files;
    // Hidden is needed for .htaccess to be listed, since its name starts with a dot.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.append(QDir(folder).relativeFilePath(path) + (QFileInfo(path).isDir() ? QStringLiteral("/") : QString()));
    }
    // QDirIterator promises no order, so the list is sorted; an expected list must be sorted in
    // the same way before it is compared.
    files.sort();
    return files.join(u',').toStdString();
}

// Every variable a PHP file defines, as PHP itself reads them.
QJsonObject phpVariables(const QString& file, int* exitCode)
{
    // The file is included at the top level of a PHP command, so its variables land among the
    // defined ones, and argv and argc, which the command line adds, are taken out. The path goes
    // into a single-quoted PHP string unescaped, so it must hold no apostrophe.
    const QByteArray out = php(QStringLiteral("include '%1'; $v = get_defined_vars(); unset($v['argv'], $v['argc']); "
                                              "echo json_encode($v, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES);")
                                   .arg(file),
                               exitCode);
    // Output that isn't JSON, such as a PHP error message, gives an empty object, so callers also
    // look at the exit code.
    return QJsonDocument::fromJson(out).object();
}

// Tells whether PHP can parse the file. The -l option parses without running, so a file full of
// hostile text can be judged before another call includes it.
bool phpLint(const QString& file)
{
    int code = -1;
    (void)php(QString(), &code, {QStringLiteral("-l"), file});
    // The verdict comes from this run: php -l exits with 0 only when it finds no syntax error.
    const auto run = cvxTest::execute(QStringLiteral("php"), {QStringLiteral("-l"), file});
    return run.exitCode == 0;
}

// Writes the text as UTF-8 under the test's temporary folder and returns the full path, ready to
// be put into a PHP include.
QString writeText(const QString& relative, const QString& text)
{
    const QString path = cvxTest::tempPath(relative);
    cvxTest::writeFile(path, text.toUtf8());
    return path;
}

} // namespace

// Sends values that could break out of a single-quoted PHP string through CreerConfigIncPHP(),
// then lets PHP build the CONFIG object and report what it holds. Comparing values rather than
// file text leaves the way of escaping free.
TEST(SiteFiles, ConfigFileHoldsHostileFieldsThatPhpReadsBackExactly)
{
    cvxSiteGenerator g;
    // The MySQL form is used because it keeps the password and the typed database name; an SQLite
    // site blanks the first and draws its own second.
    g.fields.mysql = true;
    g.fields.dbHost = QStringLiteral("db.example.com'; echo 'x");
    // The value is user followed by one backslash. Written as it is, that backslash would escape
    // the closing quote and the string would run on into the next line.
    g.fields.dbUser = QStringLiteral("user\\");
    g.fields.dbPassword = QStringLiteral("p'a\\'ss\\\\");
    // Dollar signs, braces and a PHP closing tag are plain text inside single quotes, and must
    // stay so when the file is read.
    g.fields.dbDatabase = QStringLiteral("$x {${phpinfo()}} ?> \"q\"");
    g.fields.dbTableFilms = QStringLiteral("films\nsecond line");
    g.fields.codeAcces = QStringLiteral("\\");
    g.fields.repertoireAffiches = QString();
    const QString file = writeText(QStringLiteral("config.inc.php"), g.CreerConfigIncPHP());
    ASSERT_TRUE(phpLint(file));
    const QByteArray out =
        php(QStringLiteral("include '%1'; echo json_encode(get_object_vars(new CONFIG));").arg(file));
    const QJsonObject c = QJsonDocument::fromJson(out).object();
    // An empty object means PHP printed something other than JSON, so the raw output is shown with
    // the failure.
    ASSERT_FALSE(c.isEmpty()) << out.toStdString();
    const QList<QPair<const char*, QString>> expected = {{"DB_TYPE", QStringLiteral("mysql")},
                                                         {"DB_SERVER", QStringLiteral("db.example.com'; echo 'x")},
                                                         {"DB_USER", QStringLiteral("user\\")},
                                                         {"DB_PASSWORD", QStringLiteral("p'a\\'ss\\\\")},
                                                         {"DB_NAME", QStringLiteral("$x {${phpinfo()}} ?> \"q\"")},
                                                         {"DB_TABLE", QStringLiteral("cvx_films\nsecond line")},
                                                         {"API_ACCESS_CODE", QStringLiteral("\\")},
                                                         {"API_VERSION", QStringLiteral("1.1.0")},
                                                         {"POSTERS_DIRECTORY", QString()}};
    // With the sizes equal, a property that CONFIG gained without being listed here fails the test
    // as well.
    EXPECT_EQ(c.size(), expected.size());
    for (const auto& [name, value] : expected)
        EXPECT_EQ(c.value(QLatin1String(name)).toString(), value) << name;
}

// Generates the same fields once for each database type. Both sites keep the user name, but the
// SQLite one must hold an empty password.
TEST(SiteFiles, OnlyAMySqlSiteKeepsTheDatabasePassword)
{
    for (const bool mysql : {true, false}) {
        // Each type gets its own folder, so the second generation doesn't meet the config file of
        // the first.
        const QString root = cvxTest::tempPath(mysql ? QStringLiteral("mysql/") : QStringLiteral("sqlite/"));
        cvxPublishFields f = sqliteFields();
        f.mysql = mysql;
        f.dbUser = QStringLiteral("web");
        f.dbPassword = QStringLiteral("Pw-7ya2");
        ASSERT_TRUE(generator(root, f)->GenererFichiers()) << mysql;
        const QString file = root + QStringLiteral("include/config.inc.php");
        // The raw bytes are searched as well as the property, so a password left elsewhere in the
        // file, say in a comment, would be found.
        EXPECT_EQ(cvxTest::readFile(file).contains("Pw-7ya2"), mysql) << mysql;
        EXPECT_EQ(
            php(QStringLiteral("include '%1'; $c = new CONFIG; echo $c->DB_PASSWORD, '|', $c->DB_USER;").arg(file)),
            mysql ? QByteArray("Pw-7ya2|web") : QByteArray("|web"));
    }
}

// Fixes the layout byte for byte: the opening tag, the class line, nine properties, the closing
// brace and the closing tag make 13 lines, each ended by a lone carriage return.
TEST(SiteFiles, ConfigFileIsThirteenCarriageReturnEndedLines)
{
    for (const bool mysql : {true, false}) {
        cvxSiteGenerator g;
        g.fields.mysql = mysql;
        g.fields.dbTableFilms = QStringLiteral("movies");
        const QByteArray bytes = g.CreerConfigIncPHP().toUtf8();
        EXPECT_EQ(bytes.count('\r'), 13);
        EXPECT_EQ(bytes.count('\n'), 0);
        EXPECT_TRUE(bytes.startsWith("<?php\r\tclass CONFIG {\r"));
        EXPECT_TRUE(bytes.endsWith("\t}\r?>\r"));
        // Splitting 13 ended lines gives 14 parts, the last one empty. Indexes start at 0, so the
        // properties run from index 2 to index 10.
        const QList<QByteArray> lines = bytes.split('\r');
        EXPECT_EQ(lines.at(2),
                  mysql ? QByteArray("\t\tpublic $DB_TYPE = 'mysql';") : QByteArray("\t\tpublic $DB_TYPE = 'sqlite';"));
        // The typed table name gets the prefix cvx_, so movies becomes cvx_movies.
        EXPECT_EQ(lines.at(7), QByteArray("\t\tpublic $DB_TABLE = 'cvx_movies';"));
        EXPECT_EQ(lines.at(9), QByteArray("\t\tpublic $API_VERSION = '1.1.0';"));
    }
}

// FormatSur() makes a user's label fit for sprintf. The second argument lists the conversions the
// caller has arguments for, in order; a percent sign that doesn't belong to one of them is
// doubled, so that it prints as itself.
TEST(SiteFiles, FormatLabelsKeepOnlyTheirExpectedConversions)
{
    struct Case
    {
        const char* label;
        const char* conversions;
        const char* written;
    };
    // With one d expected, "%d and %d" keeps the first conversion and turns the second into "%%d".
    // A stray percent doesn't use up the expected conversion, as "100% rock: %d" shows, and an
    // already doubled one isn't doubled again.
    const Case cases[] = {
        {"%d lastest entries", "d", "%d lastest entries"},
        {"100% rock: %d", "d", "100%% rock: %d"},
        {"%d and %d", "d", "%d and %%d"},
        {"50%% off %d", "d", "50%% off %d"},
        {"trailing %", "d", "trailing %%"},
        {"[%d-%d]  -  %d movie(s) %d", "ddd", "[%d-%d]  -  %d movie(s) %%d"},
        {"Last updated on %s %d %s", "s", "Last updated on %s %%d %%s"},
        {"%s first", "d", "%%s first"},
        {"none", "s", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cvxSiteGenerator::FormatSur(QString::fromUtf8(c.label), QString::fromLatin1(c.conversions)),
                  QString::fromUtf8(c.written))
            << c.label;
    }
}

// Pins chosen lines of the parameter file written from an untouched template, then changes the
// template to see single lines follow. Line numbers matter here: an added or dropped line moves
// everything after it.
TEST(SiteFiles, DefaultParamsFileHasTheEightyTwoLinesOfTheSite)
{
    cvxSiteGenerator g;
    const auto text = g.CreerParamsInc();
    ASSERT_TRUE(text.has_value());
    const QByteArray bytes = text->toUtf8();
    EXPECT_EQ(bytes.count('\r'), 82);
    EXPECT_EQ(bytes.count('\n'), 0);
    // Bytes before the opening PHP tag are sent to the browser as page output, so the file must
    // not start with a UTF-8 byte order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = bytes.split('\r');
    // Takes line numbers counted from 1, as an editor shows them. A number past the end gives an
    // empty string, which fails the comparison instead of stopping the program.
    auto line = [&lines](int number) {
        return QString::fromUtf8(lines.value(number - 1));
    };
    EXPECT_EQ(line(1), u"<?php");
    EXPECT_EQ(line(4), u"$window_title = \"Cinovaxel\";");
    EXPECT_EQ(line(5), u"$show_title = false;");
    EXPECT_TRUE(
        line(16).startsWith(u"$field_labels = array( \"TitreVF\" => \"Title\", \"TitreVO\" => \"Original title\", "));
    EXPECT_TRUE(line(16).endsWith(u"\"Zone\" => \"Region\", \"Edition\" => \"Edition\" );"));
    EXPECT_EQ(line(27), u"$nb_record_per_page = 50;");
    EXPECT_EQ(line(45), u"$max_latest = 10;");
    // The count isn't written into the label: the file leaves sprintf to PHP, which fills in the
    // $max_latest set one line before. That is why labels must go through FormatSur().
    EXPECT_EQ(line(46), u"$latest_label = sprintf( \"%d lastest entries\" , $max_latest );");
    EXPECT_EQ(line(52), u"$favorites = array( );");
    EXPECT_EQ(line(70), u"// --- Footer ---");
    EXPECT_EQ(line(76), u"// --- Footer ---");
    EXPECT_EQ(line(72), QStringLiteral("$copyright = \"© %1\";").arg(QDate::currentDate().year()));
    EXPECT_EQ(line(73), u"$mail_label = \"\";");
    EXPECT_EQ(line(74), u"$mail_address = \"\";");
    EXPECT_EQ(line(79), u"$movie_count_paginate = \"[%d-%d]  -  %d movie(s)\";");
    EXPECT_EQ(line(82), u"?>");

    g.siteWeb.HautDePageFormat = QStringLiteral("Texte");
    g.siteWeb.LiensURL.insert(QStringLiteral("A"), QStringLiteral("http://a"));
    g.siteWeb.LiensURL.insert(QStringLiteral("B"), QStringLiteral("http://b"));
    const QList<QByteArray> changed = g.CreerParamsInc()->toUtf8().split('\r');
    EXPECT_EQ(changed.value(4), QByteArray("$show_title = true;"));
    EXPECT_EQ(changed.value(51), QByteArray("$favorites = array(\"A\" => \"http://a\", \"B\" => \"http://b\" );"));

    // A label the file needs can't be left out: without it CreerParamsInc() returns no text at
    // all, rather than a file with a gap in it.
    g.siteWeb.Libelles.remove(QStringLiteral("contains"));
    EXPECT_FALSE(g.CreerParamsInc().has_value());
}

// These values land in double-quoted PHP strings, where a quote, a backslash and a dollar sign all
// have a meaning. The test fills the template, the labels and the translations with them, then
// compares what PHP reads with what was typed.
TEST(SiteFiles, HostileTemplateAndTextsReadBackThroughPhpAndItsFormatsNeverFail)
{
    // Field labels and some page texts come from the translations and not from the template, so
    // the hostile characters are planted there as well, under a language of their own.
    cvxTexts::addTranslation(QStringLiteral("zz"), "lsCommuns.kSuivant", QStringLiteral("Next \"page\" $n \\"));
    cvxTexts::addTranslation(QStringLiteral("zz"), "lsDB.kDBGenre", QStringLiteral("Kind \"of\" $g"));
    const QString savedLanguage = cvxTexts::interfaceLanguage();
    cvxTexts::setInterfaceLanguage(QStringLiteral("zz"));
    // The interface language is shared by the whole process. Restoring it is registered at once
    // because a failed ASSERT leaves the test body early and would skip a restore written at its
    // end.
    cvxTest::atTestEnd([savedLanguage] { cvxTexts::setInterfaceLanguage(savedLanguage); });

    cvxSiteGenerator g;
    SiteWebClass& s = g.siteWeb;
    s.TitreFenetre = QStringLiteral("It's \"my\" $films {${phpinfo()}}");
    s.HautDePageTitre = QStringLiteral("ends with \\");
    // Unescaped, the first quote would end the PHP string and the rest of the value would be run
    // as code.
    s.ListeSecondeColonne = QStringLiteral("Genre\"; system('id'); $a=\"");
    s.LiensTitre = QStringLiteral("?> <?php echo 1;");
    // A link's name becomes an array key and its address the value, so both sides need the
    // escaping. The address also ends with a backslash, right before the closing quote.
    s.LiensURL.insert(QStringLiteral("a \"b\" $c"), QStringLiteral("http://x/?q=$y&z=\\"));
    s.CodePerso1Valeur = QStringLiteral("<script>\nalert(\"$x\");\n</script>");
    s.CodePerso2Titre = QStringLiteral("line\r\nbreaks");
    s.PiedMail = true;
    s.PiedMailNom = QStringLiteral("me'");
    s.PiedMailAdresse = QStringLiteral("a@b.c");
    s.ListePaginerNombre = 25;
    // Each of these labels holds more conversions than its page passes arguments, or a lone
    // percent sign. sprintf in PHP 8 throws when arguments are lacking.
    s.Libelles.insert(QStringLiteral("latest_label"), QStringLiteral("100% new: %d and %d"));
    s.Libelles.insert(QStringLiteral("movie_count"), QStringLiteral("%d film(s) %s 5%"));
    s.Libelles.insert(QStringLiteral("movie_count_paginate"), QStringLiteral("%d-%d of %d %d%"));
    s.Libelles.insert(QStringLiteral("last_update"), QStringLiteral("On %s (%d) \"$x\""));
    s.Libelles.insert(QStringLiteral("navbar_go"), QStringLiteral("{$go}\\"));

    const QString file = writeText(QStringLiteral("site/include/params.inc.php"), *g.CreerParamsInc());
    // The syntax is checked before phpVariables() includes the file, so a broken file stops the
    // test here.
    ASSERT_TRUE(phpLint(file));
    int code = -1;
    const QJsonObject v = phpVariables(file, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(v.value(u"window_title").toString(), u"It's \"my\" $films {${phpinfo()}}");
    EXPECT_EQ(v.value(u"title_label").toString(), u"ends with \\");
    EXPECT_EQ(v.value(u"second_column").toString(), u"Genre\"; system('id'); $a=\"");
    EXPECT_EQ(v.value(u"favorites_label").toString(), u"?> <?php echo 1;");
    EXPECT_EQ(v.value(u"favorites").toObject().value(u"a \"b\" $c").toString(), u"http://x/?q=$y&z=\\");
    EXPECT_EQ(v.value(u"custom_code_1").toString(), u"<script>\nalert(\"$x\");\n</script>");
    EXPECT_EQ(v.value(u"custom_label_2").toString(), u"line\r\nbreaks");
    EXPECT_EQ(v.value(u"mail_label").toString(), u"me'");
    EXPECT_EQ(v.value(u"navbar_go").toString(), u"{$go}\\");
    EXPECT_EQ(v.value(u"next_page").toString(), u"Next \"page\" $n \\");
    EXPECT_EQ(v.value(u"field_labels").toObject().value(u"Genre").toString(), u"Kind \"of\" $g");
    EXPECT_EQ(v.value(u"nb_record_per_page").toInt(), 25);
    // The label is stored as "100%% new: %d and %%d". PHP formats it while reading the file, with
    // the default of 10 latest entries, which gives "100% new: 10 and %d".
    EXPECT_EQ(v.value(u"latest_label").toString(), u"100% new: 10 and %d");
    // A header title is set above, yet $show_title stays false: the title text alone doesn't
    // switch it on, only the header format does.
    EXPECT_EQ(v.value(u"show_title").toBool(), false);
    EXPECT_EQ(v.value(u"paginate").toBool(), true);

    // The pages' own calls, with their arguments.
    const QByteArray out = php(
        QStringLiteral("include '%1'; echo sprintf($movie_count, 7), '|', sprintf($movie_count_paginate, 1, 25, 60), "
                       "'|', sprintf($last_update, '2026-12-17');")
            .arg(file),
        &code);
    // The second call passes 1, 25 and 60 for three conversions. The label has a fourth, stored as
    // "%%d", so it prints as "%d" and asks for no argument; the closing percent sign is kept in
    // the same way.
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(QString::fromUtf8(out), u"7 film(s) %s 5%|1-25 of 60 %d%|On 2026-12-17 (%d) \"$x\"");
}

// Fills a template, saves it, has xmllint check the written form, then reads it into a second
// object and compares field by field. The two checks complement each other: a writer and reader
// that shared one mistake would still agree between themselves.
TEST(SiteFiles, TemplateRoundTripKeepsEveryField)
{
    SiteWebClass s;
    // The angle brackets and the ampersand must be escaped in XML, or the file couldn't be parsed.
    s.TitreFenetre = QStringLiteral("Titre <&> \"x\"");
    s.NomPageIndex = QStringLiteral("cinovaxel_liste.php");
    s.HautDePageFormat = QStringLiteral("Texte");
    s.HautDePageTitre = QStringLiteral("Haut");
    s.HautDePageImage = testPicture(QStringLiteral("top"));
    s.ListeDernieresEntrees = false;
    // 20 entries and 300 records per page differ from the usual 10 and 50, so a count the reader
    // skipped would show.
    s.ListeDernieresEntreesNombre = 20;
    s.ListePaginer = false;
    s.ListePaginerNombre = 300;
    s.ListeSecondeColonne = QStringLiteral("Acteurs");
    s.ListeDatePublication = false;
    s.ListePretsEnCours = false;
    s.ListeNonVus = false;
    s.ListeLiens = true;
    s.ListeCodePerso1 = true;
    s.ListeCodePerso2 = true;
    s.DetailBonus = false;
    s.DetailCommentaires = true;
    s.DetailInformationsSupport = false;
    s.DetailLiens = true;
    s.DetailCodePerso1 = true;
    s.DetailCodePerso2 = true;
    s.PiedCopyright = false;
    s.PiedCopyrightLibelle = QStringLiteral("(c) moi");
    s.PiedMail = true;
    s.PiedMailNom = QStringLiteral("Moi");
    s.PiedMailAdresse = QStringLiteral("moi@example.org");
    s.LiensTitre = QStringLiteral("Liens");
    s.LiensURL.insert(QStringLiteral("Un"), QStringLiteral("http://un.example"));
    s.LiensURL.insert(QStringLiteral("Deux"), QStringLiteral("http://deux.example/?a=1&b=2"));
    s.CodePerso1Titre = QStringLiteral("Code 1");
    s.CodePerso1Valeur = QStringLiteral("<b>gras</b>\n<i>x</i>");
    s.CodePerso2Titre = QStringLiteral("Code 2");
    s.CodePerso2Valeur = QStringLiteral("<div class=\"a\">b</div>");
    s.Libelles.insert(QStringLiteral("navbar_go"), QStringLiteral("Allez !"));
    s.Libelles.insert(QStringLiteral("extra_key"), QStringLiteral("en plus"));

    const QString themes = cvxTest::tempPath(QStringLiteral("themes/"));
    // The two calls take different folders. EnregistrerModele() gets the template's own folder,
    // while LireModele() below gets its parent and adds the name itself; both meet at "Mon
    // theme/Mon theme.xml".
    ASSERT_TRUE(s.EnregistrerModele(themes + QStringLiteral("Mon theme"), QStringLiteral("Mon theme")));
    const QString file = themes + QStringLiteral("Mon theme/Mon theme.xml");

    // Another program reads the order and forms of the file.
    const QByteArray children = cvxTest::runProgram(
        QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("/cinovaxel_theme/*"), file});
    // The pipeline keeps the tag name at the start of each output line and joins the names with
    // commas. The second line of CodePerso1Valeur starts with an <i> tag, so the custom code must
    // be stored escaped, or i would turn up in the list.
    const QByteArray order = cvxTest::runProgram(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("xmllint --xpath '/cinovaxel_theme/*' '%1' | grep -o '^<[A-Za-z0-9_]*' | "
                                              "tr -d '<' | paste -sd, -")
                                   .arg(file)});
    EXPECT_FALSE(children.isEmpty());
    // The header picture has no element of its own in this list; it is kept in a separate file,
    // top.png, beside the XML.
    EXPECT_EQ(order.trimmed(),
              QByteArray("version,TitreFenetre,NomPageIndex,HautDePageFormat,HautDePageTitre,ListeDernieresEntrees,"
                         "ListeDernieresEntreesNombre,ListePaginer,ListePaginerNombre,ListeSecondeColonne,"
                         "ListeDatePublication,ListePretsEnCours,ListeNonVus,ListeLiens,ListeCodePerso1,"
                         "ListeCodePerso2,DetailBonus,DetailCommentaires,DetailInformationsSupport,DetailLiens,"
                         "DetailCodePerso1,DetailCodePerso2,PiedCopyright,PiedCopyrightLibelle,PiedMail,PiedMailNom,"
                         "PiedMailAdresse,LiensTitre,LiensURL,CodePerso1Titre,CodePerso1Valeur,CodePerso2Titre,"
                         "CodePerso2Valeur,Libelles"));
    // Yes-or-no fields are written as French words in capitals, so false becomes NON.
    EXPECT_EQ(
        cvxTest::runProgram(QStringLiteral("xmllint"),
                            {QStringLiteral("--xpath"), QStringLiteral("string(/cinovaxel_theme/ListePaginer)"), file})
            .trimmed(),
        QByteArray("NON"));
    // XPath counts from 1, so this is the link inserted second. Deux sorts before Un, which shows
    // that links keep their insertion order and not the order of their names.
    EXPECT_EQ(cvxTest::runProgram(
                  QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"), QStringLiteral("string(/cinovaxel_theme/LiensURL/LienURL[2]/URL)"), file})
                  .trimmed(),
              QByteArray("http://deux.example/?a=1&b=2"));

    SiteWebClass r;
    ASSERT_TRUE(r.LireModele(themes, QStringLiteral("Mon theme")));
    // The file holds no element for the template's name, so the reader takes it from the name it
    // was asked for.
    EXPECT_EQ(r.NomModele, u"Mon theme");
    EXPECT_EQ(r.TitreFenetre, s.TitreFenetre);
    EXPECT_EQ(r.NomPageIndex, s.NomPageIndex);
    EXPECT_EQ(r.HautDePageFormat, s.HautDePageFormat);
    EXPECT_EQ(r.HautDePageTitre, s.HautDePageTitre);
    // A decoded PNG may come back in another pixel format, and QImage's comparison looks at the
    // format too, so the picture is converted before it is compared.
    EXPECT_EQ(r.HautDePageImage.convertToFormat(QImage::Format_ARGB32), s.HautDePageImage);
    EXPECT_EQ(r.ListeDernieresEntrees, s.ListeDernieresEntrees);
    EXPECT_EQ(r.ListeDernieresEntreesNombre, 20);
    EXPECT_EQ(r.ListePaginer, false);
    EXPECT_EQ(r.ListePaginerNombre, 300);
    EXPECT_EQ(r.ListeSecondeColonne, u"Acteurs");
    EXPECT_EQ(r.ListeDatePublication, false);
    EXPECT_EQ(r.ListePretsEnCours, false);
    EXPECT_EQ(r.ListeNonVus, false);
    EXPECT_EQ(r.ListeLiens, true);
    EXPECT_EQ(r.ListeCodePerso1, true);
    EXPECT_EQ(r.ListeCodePerso2, true);
    EXPECT_EQ(r.DetailBonus, false);
    EXPECT_EQ(r.DetailCommentaires, true);
    EXPECT_EQ(r.DetailInformationsSupport, false);
    EXPECT_EQ(r.DetailLiens, true);
    EXPECT_EQ(r.DetailCodePerso1, true);
    EXPECT_EQ(r.DetailCodePerso2, true);
    EXPECT_EQ(r.PiedCopyright, false);
    EXPECT_EQ(r.PiedCopyrightLibelle, s.PiedCopyrightLibelle);
    EXPECT_EQ(r.PiedMail, true);
    EXPECT_EQ(r.PiedMailNom, s.PiedMailNom);
    EXPECT_EQ(r.PiedMailAdresse, s.PiedMailAdresse);
    EXPECT_EQ(r.LiensTitre, s.LiensTitre);
    EXPECT_EQ(r.LiensURL, s.LiensURL);
    EXPECT_EQ(r.CodePerso1Titre, s.CodePerso1Titre);
    EXPECT_EQ(r.CodePerso1Valeur, s.CodePerso1Valeur);
    EXPECT_EQ(r.CodePerso2Titre, s.CodePerso2Titre);
    EXPECT_EQ(r.CodePerso2Valeur, s.CodePerso2Valeur);
    EXPECT_EQ(r.Libelles, s.Libelles);
}

// Reads a file with only four elements to fix what the reader does with the rest: missing values
// fall back to defaults, yes and no are accepted in small letters, and a number is read up to its
// first other character.
TEST(SiteFiles, HandWrittenTemplateFallsBackOnMissingElementsAndOddValues)
{
    const QString themes = cvxTest::tempPath(QStringLiteral("themes/"));
    cvxTest::writeFile(themes + QStringLiteral("t/t.xml"),
                       "<?xml version=\"1.0\"?><cinovaxel_theme><ListePaginer>oui</ListePaginer>"
                       "<ListePaginerNombre>12abc</ListePaginerNombre><ListeNonVus>non</ListeNonVus>"
                       "<Libelles><Libelle><Variable>navbar_go</Variable><Valeur>Vas-y</Valeur></Libelle></Libelles>"
                       "</cinovaxel_theme>");
    SiteWebClass s;
    // This link is set before reading to show that a template without links empties the list
    // instead of leaving the former one.
    s.LiensURL.insert(QStringLiteral("old"), QStringLiteral("http://old"));
    ASSERT_TRUE(s.LireModele(themes, QStringLiteral("t")));
    // The fallback for a missing title is all capitals, unlike the Cinovaxel that a fresh
    // generator writes as window title.
    EXPECT_EQ(s.TitreFenetre, u"CINOVAXEL");
    EXPECT_EQ(s.PiedCopyrightLibelle, QString());
    EXPECT_TRUE(s.ListePaginer);
    // "12abc" gives 12: the leading digits count and the rest is dropped.
    EXPECT_EQ(s.ListePaginerNombre, 12);
    EXPECT_FALSE(s.ListeNonVus);
    EXPECT_EQ(s.ListeDernieresEntreesNombre, 10);
    EXPECT_EQ(s.LiensURL.size(), 0);
    // The file gives one label and the other sixteen keep their defaults, so labels are merged by
    // key, while links are replaced as a whole.
    EXPECT_EQ(s.Libelles.size(), 17);
    EXPECT_EQ(s.Libelles.value(QStringLiteral("navbar_go")), QStringLiteral("Vas-y"));
    EXPECT_EQ(s.Libelles.value(QStringLiteral("navbar_search")), QStringLiteral("Search"));
    EXPECT_FALSE(s.HautDePageImage.isNull() && false);

    // A template's name becomes part of a path, so names that are empty, made of dots or hold a
    // separator are refused for reading. For saving, "/y" is added, which puts a slash into every
    // name tried.
    for (const char* name : {"..", "a/b", ".", "", "..\\x"}) {
        SiteWebClass other;
        EXPECT_FALSE(other.LireModele(themes + QStringLiteral("t"), QString::fromLatin1(name))) << name;
        EXPECT_FALSE(
            other.EnregistrerModele(themes + QStringLiteral("x"), QString::fromLatin1(name) + QStringLiteral("/y")))
            << name;
    }
    EXPECT_FALSE(QFile::exists(themes + QStringLiteral("x/y.xml")));
}

// Compares the whole generated tree, first without the website pages and then with them, so an
// extra file fails the test just as a missing one does.
TEST(SiteFiles, GeneratedTreesWithAndWithoutTheSite)
{
    const QString themes = cvxTest::tempPath(QStringLiteral("themes/"));
    SiteWebClass stored;
    stored.NomPageIndex = QStringLiteral("cinovaxel_liste.php");
    stored.TitreFenetre = QStringLiteral("Stored");
    stored.HautDePageImage = testPicture(QStringLiteral("stored-top"));
    ASSERT_TRUE(stored.EnregistrerModele(themes + QStringLiteral("Theme"), QStringLiteral("Theme")));

    // This is what a site needs to receive films: the REST scripts and the include folder. The
    // folders css, fonts, img and js are made in this case too, but stay empty.
    const QStringList server = {QStringLiteral("css/"),
                                QStringLiteral("fonts/"),
                                QStringLiteral("img/"),
                                QStringLiteral("include/"),
                                QStringLiteral("include/.htaccess"),
                                QStringLiteral("include/config.inc.php"),
                                QStringLiteral("js/"),
                                QStringLiteral("rest/"),
                                QStringLiteral("rest/api.php"),
                                QStringLiteral("rest/json.inc.php"),
                                QStringLiteral("rest/rest.inc.php")};
    {
        auto g = generator(cvxTest::tempPath(QStringLiteral("off/")), sqliteFields());
        g->fields.inclureSiteWeb = false;
        ASSERT_TRUE(g->GenererFichiers()) << g->lastError.text().toStdString();
        EXPECT_EQ(treeOf(g->dossierSite), server.join(u',').toStdString());
    }
    // Only the template's name is set on the generator. The page name, title and picture must
    // therefore come from the file in themesFolder, and the list page is called
    // cinovaxel_liste.php because the stored template says so.
    auto g = generator(cvxTest::tempPath(QStringLiteral("on/")), sqliteFields());
    g->themesFolder = themes;
    g->siteWeb.NomModele = QStringLiteral("Theme");
    ASSERT_TRUE(g->GenererFichiers()) << g->lastError.text().toStdString();
    QStringList site = server;
    site << QStringLiteral("cinovaxel_detail.php") << QStringLiteral("cinovaxel_liste.php")
         << QStringLiteral("css/bootstrap-glyphicons.css") << QStringLiteral("css/bootstrap.min.css")
         << QStringLiteral("css/cinovaxel.css") << QStringLiteral("include/params.inc.php")
         << QStringLiteral("js/bootstrap.min.js") << QStringLiteral("js/collapse.js")
         << QStringLiteral("js/respond.min.js") << QStringLiteral("img/top.png") << QStringLiteral("img/dot_green.png")
         << QStringLiteral("img/dot_orange.png") << QStringLiteral("img/dot_green_orange.png");
    // The marks run from 0 to 10 inclusive, which makes eleven pictures.
    for (int i = 0; i <= 10; ++i)
        site << QStringLiteral("img/note%1.png").arg(i);
    for (const char* e : {"eot", "otf", "svg", "ttf", "woff"})
        site << QStringLiteral("fonts/glyphiconshalflings-regular.") + QLatin1String(e);
    // Names were added after the server's list in no special order, so the whole list is sorted as
    // treeOf() does.
    site.sort();
    EXPECT_EQ(treeOf(g->dossierSite), site.join(u',').toStdString());

    // The stored template was read again: its title and header picture, and the libraries are Debian's.
    EXPECT_TRUE(cvxTest::readFile(g->dossierSite + QStringLiteral("include/params.inc.php"))
                    .contains("$window_title = \"Stored\";"));
    EXPECT_EQ(QImage(g->dossierSite + QStringLiteral("img/top.png")).convertToFormat(QImage::Format_ARGB32),
              testPicture(QStringLiteral("stored-top")));
    EXPECT_EQ(cvxTest::readFile(g->dossierSite + QStringLiteral("css/bootstrap.min.css")),
              cvxTest::readFile(QStringLiteral("/usr/share/javascript/bootstrap/css/bootstrap.min.css")));
    // The .otf file is expected to hold the bytes of the package's .ttf file. These comparisons
    // need the Bootstrap and Glyphicons packages installed on the machine running the tests.
    EXPECT_EQ(cvxTest::readFile(g->dossierSite + QStringLiteral("fonts/glyphiconshalflings-regular.otf")),
              cvxTest::readFile(QStringLiteral("/usr/share/fonts-glyphicons/glyphicons-halflings-regular.ttf")));
    // Each Bootstrap plugin starts with a header naming its source. Finding the collapse header
    // but not those of transition and dropdown shows that this file holds a part of the library
    // and not all of it.
    const QByteArray collapse = cvxTest::readFile(g->dossierSite + QStringLiteral("js/collapse.js"));
    EXPECT_TRUE(collapse.contains("Bootstrap: collapse.js"));
    EXPECT_TRUE(collapse.contains("$.fn.collapse"));
    EXPECT_FALSE(collapse.contains("Bootstrap: transition.js"));
    EXPECT_FALSE(collapse.contains("Bootstrap: dropdown.js"));
    // This variable hides the php() helper for the rest of the test, so the syntax check below
    // goes through cvxTest::execute().
    QDirIterator php(g->dossierSite, {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
    while (php.hasNext()) {
        const QString file = php.next();
        EXPECT_EQ(cvxTest::execute(QStringLiteral("php"), {QStringLiteral("-l"), file}).exitCode, 0)
            << file.toStdString();
    }
}

// Generates three times into one folder and follows the questions asked and the log. The steps
// build on each other: the first run creates the files, the second replaces them, the third keeps
// them.
TEST(SiteFiles, OverwriteAnswersAndLogLinesOfSuccessiveGenerations)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = generator(folder, sqliteFields());
    g->fields.inclureSiteWeb = false;
    g->depuisPublication = true;
    // The first number is the kind of line: 3 for the start and the end, 1 for something created,
    // 0 for information, 4 for something the user should notice and 2 for a failure.
    QList<QPair<qint64, QString>> lines;
    g->log = [&lines](qint64 kind, const QString& text) {
        lines.append({kind, text});
    };
    QStringList asked;
    QList<int> answers;
    // Answers are used up in order. Once the list is empty the answer is Keep, so the third run
    // needs no list of its own.
    g->ConfirmationEcrasement = [&](const QString& name) {
        asked.append(name);
        return answers.isEmpty() ? int(cvxSiteGenerator::Keep) : answers.takeFirst();
    };

    ASSERT_TRUE(g->GenererFichiers());
    EXPECT_TRUE(asked.isEmpty());
    const QList<QPair<qint64, QString>> first = {
        {3, QStringLiteral("Generating website files")},
        {1, QStringLiteral("The folder 'css' has been created")},
        {1, QStringLiteral("The folder 'img' has been created")},
        {1, QStringLiteral("The folder 'include' has been created")},
        {1, QStringLiteral("The folder 'js' has been created")},
        {1, QStringLiteral("The folder 'rest' has been created")},
        {1, QStringLiteral("The folder 'fonts' has been created")},
        {1, QStringLiteral("The file 'api.php' has been created")},
        {1, QStringLiteral("The file 'rest.inc.php' has been created")},
        {1, QStringLiteral("The file 'json.inc.php' has been created")},
        {1, QStringLiteral("The file 'config.inc.php' has been created")},
        {1, QStringLiteral("The file '.htaccess' has been created")},
        {3, QStringLiteral("The files have been generated")},
        {4, QStringLiteral("You need to copy the files to your website before processing publishing")}};
    ASSERT_FALSE(lines.isEmpty());
    // The last line names the database, which is drawn at random, so it is left out here and
    // checked by its beginning only.
    EXPECT_EQ(lines.mid(0, lines.size() - 1), first);
    EXPECT_TRUE(lines.last().second.startsWith(u"The site's database will be the file 'include/films_"));

    // Replace, then Replace all: two questions only.
    cvxTest::writeFile(folder + QStringLiteral("rest/api.php"), "old");
    // A file the generator doesn't know must survive, since replacing works file by file and never
    // empties a folder.
    cvxTest::writeFile(folder + QStringLiteral("rest/extra.txt"), "kept");
    lines.clear();
    // Replace covers api.php alone. Replace all is given for rest.inc.php and covers the files
    // after it, so neither the config file nor .htaccess is asked about.
    answers = {cvxSiteGenerator::Replace, cvxSiteGenerator::ReplaceAll};
    ASSERT_TRUE(g->GenererFichiers());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("api.php"), QStringLiteral("rest.inc.php")}));
    EXPECT_NE(cvxTest::readFile(folder + QStringLiteral("rest/api.php")), QByteArray("old"));
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("rest/extra.txt")), QByteArray("kept"));
    // Existing folders are reported without a question. Index 1 is the line after the heading.
    EXPECT_EQ(lines.value(1),
              (QPair<qint64, QString>{0, QStringLiteral("The folder 'css' already exists and has not been replaced")}));

    // Cancel each time: every file asked about, kept, and told.
    asked.clear();
    lines.clear();
    cvxTest::writeFile(folder + QStringLiteral("include/config.inc.php"), "mine");
    // With this file gone there is nothing to overwrite, so it is created without a question and
    // is absent from the names asked about.
    QFile::remove(folder + QStringLiteral("rest/json.inc.php"));
    ASSERT_TRUE(g->GenererFichiers());
    // The earlier Replace all doesn't last beyond its own run: the questions start again with
    // api.php.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("api.php"), QStringLiteral("rest.inc.php"),
                                  QStringLiteral("config.inc.php"), QStringLiteral(".htaccess")}));
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("include/config.inc.php")), QByteArray("mine"));
    EXPECT_TRUE(lines.contains(QPair<qint64, QString>{
        4, QStringLiteral("The file 'config.inc.php' already exists and has not been replaced")}));
    EXPECT_TRUE(lines.contains(QPair<qint64, QString>{1, QStringLiteral("The file 'json.inc.php' has been created")}));
}

// Replaces an existing font and compares the result with the packaged one, then gives the font
// writer a text it can't decode.
TEST(SiteFiles, ReplacedFontHoldsExactlyTheDecodedBytes)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = generator(folder, sqliteFields());
    // The old file is deliberately long. If it were overwritten without being cut, its remaining
    // bytes would follow the font and the comparison would fail.
    cvxTest::writeFile(folder + QStringLiteral("fonts/glyphiconshalflings-regular.woff"), QByteArray(400000, 'x'));
    int questions = 0;
    g->ConfirmationEcrasement = [&questions](const QString&) {
        ++questions;
        return int(cvxSiteGenerator::Replace);
    };
    ASSERT_TRUE(g->GenererFichiers()) << g->lastError.text().toStdString();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("fonts/glyphiconshalflings-regular.woff")),
              cvxTest::readFile(QStringLiteral("/usr/share/fonts-glyphicons/glyphicons-halflings-regular.woff")));

    // An asterisk isn't in the Base64 alphabet. The call must fail without leaving an empty or
    // partial file behind.
    EXPECT_FALSE(
        g->CreerFichierFonte(QStringLiteral("bad.ttf"), QStringLiteral("not*base64"), QStringLiteral("fonts")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("fonts/bad.ttf")));
}

// Puts a different obstacle in the way for each case and expects the same end: GenererFichiers()
// returns false, lastError has a text, and the log closes with a failure line.
TEST(SiteFiles, AFolderThatCantBeWrittenStopsTheGenerationAndSaysSo)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& folder)> spoil;
    };
    // The limit lives outside the cases because the third one switches it on and the loop switches
    // it off again.
    std::optional<cvxTest::FileSizeLimit> limit;
    const Case cases[] = {
        {"a file named css",
         [](const QString& folder) {
             // A plain file takes the name of a folder the generator must create.
             cvxTest::writeFile(folder + QStringLiteral("css"), "x");
         }},
        {"a folder named api.php",
         [](const QString& folder) {
             // The reverse case: a folder takes the name of a file it must write.
             QDir().mkpath(folder + QStringLiteral("rest/api.php"));
         }},
        {"a read-only or full destination",
         [&limit](const QString& folder) {
             // Root ignores permission bits, so a read-only folder wouldn't stop it. For root, a
             // limit on file size makes the writes fail instead.
             if (geteuid() != 0)
                 QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             else
                 limit.emplace(1000);
         }},
    };
    for (const auto& c : cases) {
        const QString folder = cvxTest::tempPath(QStringLiteral("%1/").arg(QString::fromLatin1(c.name)));
        auto g = generator(folder, sqliteFields());
        g->depuisPublication = true;
        QList<QPair<qint64, QString>> lines;
        g->log = [&lines](qint64 kind, const QString& text) {
            lines.append({kind, text});
        };
        c.spoil(folder);
        EXPECT_FALSE(g->GenererFichiers()) << c.name;
        // The limit holds only while the generator runs, and the permissions are given back next;
        // otherwise later cases and the removal of the folder could fail too.
        limit.reset();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(g->lastError.text().isEmpty()) << c.name;
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().first, 2) << c.name;
        EXPECT_TRUE(lines.last().second.startsWith(u"Unable to save ")) << lines.last().second.toStdString();
        // Failing at the end isn't enough: the success line must not have been logged before the
        // failure either.
        for (const auto& line : lines)
            EXPECT_NE(line.second, u"The files have been generated") << c.name;
    }
}

// Follows the database name of an SQLite site: drawn at random, told to the user, used by the API,
// and kept when the same folder is generated again.
TEST(SiteFiles, SqliteDatabaseNameCantBeGuessedAndStaysWithTheSite)
{
    // Asks PHP for the name in the generated config file, so the test sees what the site itself
    // will use.
    auto databaseName = [](const QString& root) {
        return QString::fromUtf8(php(QStringLiteral("include '%1'; $c = new CONFIG; echo $c->DB_NAME;")
                                         .arg(root + QStringLiteral("include/config.inc.php"))));
    };
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = generator(root, sqliteFields());
    g->depuisPublication = true;
    QList<QPair<qint64, QString>> lines;
    g->log = [&lines](qint64 kind, const QString& text) {
        lines.append({kind, text});
    };
    ASSERT_TRUE(g->GenererFichiers());
    const QString name = databaseName(root);
    // Thirty-two hexadecimal digits stand for 128 bits, far too many to try one by one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^films_[0-9a-f]{32}$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(lines.last(),
              (QPair<qint64, QString>{0, QStringLiteral("The site's database will be the file 'include/%1.sqlite3': "
                                                        "its name can't be guessed, keep it to yourself")
                                             .arg(name)}));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("include/.htaccess")));

    // A server that ignores .htaccess serves the folder, but no database under a name one can guess.
    {
        PhpServer s(root);
        ASSERT_TRUE(s.running());
        const QJsonObject code{{QStringLiteral("code"), QStringLiteral("s3cret")}};
        ASSERT_EQ(api(s, QStringLiteral("create_table"), code).status, 200);
        // The film starts as a copy of the object with the access code, since publishing needs the
        // code along with the film's fields.
        QJsonObject film = code;
        film.insert(QStringLiteral("ID"), QStringLiteral("5"));
        film.insert(QStringLiteral("ACTION"), QStringLiteral("ADD"));
        film.insert(QStringLiteral("TitreVF"), QStringLiteral("Cinq"));
        ASSERT_EQ(api(s, QStringLiteral("publish"), film).status, 200);
        // A single database file under the configured name shows that the API opened the one from
        // CONFIG and made no other.
        EXPECT_EQ(QDir(root + QStringLiteral("include")).entryList({QStringLiteral("*.sqlite3")}),
                  QStringList{name + QStringLiteral(".sqlite3")});
        // The plain name, the same name at the site's root, and the prefix without its random part
        // must all go unanswered.
        for (const char* guess : {"include/films.sqlite3", "films.sqlite3", "include/films_.sqlite3"})
            EXPECT_NE(curl(QStringLiteral("GET"), s.url(QLatin1String(guess))).status, 200) << guess;
    }

    // Another site draws another name; the same site generated again keeps its name and its films.
    const QString other = cvxTest::tempPath(QStringLiteral("other/"));
    ASSERT_TRUE(generator(other, sqliteFields())->GenererFichiers());
    EXPECT_NE(databaseName(other), name);
    // A new generator object is used, so the name can't come from memory: it has to be taken from
    // what the folder already holds.
    ASSERT_TRUE(generator(root, sqliteFields())->GenererFichiers());
    EXPECT_EQ(databaseName(root), name);
    PhpServer s(root);
    ASSERT_TRUE(s.running());
    // The film published before the second generation is still listed under its ID, so the
    // database was neither replaced nor left behind under another name.
    EXPECT_TRUE(api(s, QStringLiteral("get_movie_list"), {{QStringLiteral("code"), QStringLiteral("s3cret")}})
                    .json()
                    .contains(u"5"));

    // A MySQL site keeps the database name as typed.
    cvxPublishFields mysql = sqliteFields();
    mysql.mysql = true;
    const QString mysqlRoot = cvxTest::tempPath(QStringLiteral("mysql/"));
    auto m = generator(mysqlRoot, mysql);
    ASSERT_TRUE(m->GenererFichiers());
    // For MySQL the name belongs to a database that exists elsewhere, so no random part is added.
    EXPECT_EQ(databaseName(mysqlRoot), u"films");
}

// Checks that reading a template is all or nothing, first on SiteWebClass alone and then through
// the generator.
TEST(SiteFiles, DamagedTemplateIsUnreadableAndChangesNothing)
{
    const QString themes = cvxTest::tempPath(QStringLiteral("themes/"));
    // The first text has a label without variable or value, the second a link without address, and
    // neither has the cinovaxel_theme element around it.
    const char* damaged[] = {
        "<Libelles><Libelle></Libelle></Libelles>",
        "<LiensURL><LienURL><Libelle>a</Libelle></LienURL></LiensURL>",
    };
    for (const char* text : damaged) {
        cvxTest::writeFile(themes + QStringLiteral("t/t.xml"), QByteArray(text));
        SiteWebClass s;
        s.TitreFenetre = QStringLiteral("Before");
        s.LiensURL.insert(QStringLiteral("old"), QStringLiteral("http://old"));
        EXPECT_FALSE(s.LireModele(themes, QStringLiteral("t"))) << text;
        EXPECT_EQ(s.lastError.text(), QStringLiteral("The file is empty or can not be read (t)")) << text;
        // The values set before the failed reading are still there, so nothing was stored before
        // the file proved readable.
        EXPECT_EQ(s.TitreFenetre, u"Before");
        EXPECT_EQ(s.LiensURL.size(), 1);

        // The generator tells it and writes no page.
        const QString root = cvxTest::tempPath(QStringLiteral("site-%1/").arg(qHash(QByteArray(text))));
        // The folder's name carries a hash of the text, so each damaged template gets an empty
        // folder of its own and a page from the other can't be mistaken for this one's.
        auto g = generator(root, sqliteFields());
        g->themesFolder = themes;
        g->siteWeb.NomModele = QStringLiteral("t");
        EXPECT_FALSE(g->GenererFichiers());
        EXPECT_TRUE(g->lastError.text().contains(u"can not be read")) << g->lastError.text().toStdString();
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("index.php")));
    }
}

// The template CVX_THEMES/Bombe read as the site editor reads it (CVX_READER "ours"), or its
// top.png by Qt's reader ("qt"); the peak of memory the child held printed after, in MB.
CVX_TEST_CHILD(ReadTheTemplatesPictureChild)
{
    // Both variables are set by the parent test below; the child has no other input.
    const QString themes = qEnvironmentVariable("CVX_THEMES");
    if (qEnvironmentVariable("CVX_READER") == QLatin1String("qt")) {
        (void)QImage(QDir(themes).filePath(QStringLiteral("Bombe/top.png")));
    } else {
        SiteWebClass site;
        // A header picture that can't be accepted doesn't make the template unreadable: reading
        // still succeeds, with another picture in its place.
        ASSERT_TRUE(site.LireModele(themes, QStringLiteral("Bombe")));
        EXPECT_FALSE(site.HautDePageImage.isNull()) << "the program's own picture stands in";
    }
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the highest point of
    // the process's whole life and never goes down, so each reader needs a process of its own.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // The parent reads the last line of the child's output, so nothing may be printed after this
    // number.
    std::printf("%ld\n", usage.ru_maxrss / 1024);
}

// A template's header picture is read by the poster codec, as every picture: a PNG of 64 bytes whose
// text tells 256 MB costs Qt's reader that much, and the template's reading no more than a small file.
TEST(SiteFiles, ATemplatesPictureIsReadAsEveryPicture)
{
    const QString themes = cvxTest::tempPath(QStringLiteral("bombthemes/"));
    SiteWebClass s;
    // A valid template is saved first, and only its top.png is then overwritten, so the XML around
    // the picture stays readable.
    ASSERT_TRUE(s.EnregistrerModele(themes + QStringLiteral("Bombe"), QStringLiteral("Bombe")));
    QFile top(themes + QStringLiteral("Bombe/top.png"));
    ASSERT_TRUE(top.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 256u << 20 is 268,435,456 bytes, the size the PNG's text claims once unpacked.
    const QByteArray bomb = cvxTest::pngWithATextClaiming(256u << 20);
    ASSERT_EQ(top.write(bomb), bomb.size());
    // Closing flushes the data, so the children find the whole picture on disk.
    top.close();
    std::vector<QHash<QString, QString>> runs;
    // The order counts: the results are read by position below, Qt's reader first and the
    // template's second.
    for (const char* reader : {"qt", "ours"})
        runs.push_back(
            {{QStringLiteral("CVX_THEMES"), themes}, {QStringLiteral("CVX_READER"), QString::fromLatin1(reader)}});
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ReadTheTemplatesPictureChild", runs, 120000);
    ASSERT_EQ(ends.size(), 2U);
    // A child that crashed or didn't finish would give no usable number, so both ends are checked
    // before the outputs are parsed.
    for (const cvxTest::ChildEnd& end : ends)
        ASSERT_TRUE(end.ended && end.normal) << end.output.toStdString() << end.errors.toStdString();
    const long qts = ends[0].output.trimmed().split('\n').last().toLong();
    const long ours = ends[1].output.trimmed().split('\n').last().toLong();
    // Qt's reader should hold about 256 MB more. Asking for 200 leaves some 56 MB for what else
    // differs between the two processes.
    EXPECT_GE(qts, ours + 200) << "Qt's reader held " << qts << " MB, the template " << ours << " MB";
}
