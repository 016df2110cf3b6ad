/*
 * Tests spelling from the checker up to the text area that underlines words and offers
 * corrections. The first tests call cvxSpellChecker with words, texts and list files. The later
 * ones go through cvxTextArea, whose wavy underlines and context menu show what the checker
 * decided. Dictionary and personal word list depend on the interface language and on the data
 * folder, so tests choose the language and start the preferences before they fill an area. The C
 * locale is tested in a child process, because it has to be in place when the program starts.
 */
#include "cvxSpellChecker.h"
#include "MPref2.h"
#include "cvxChildProcess.h"
#include "cvxMXCV.h"
#include "cvxMenuAnswer.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxTextArea.h"
#include "cvxTexts.h"
#include "cvxTextsLocale.h"
#include "cvxWidgetGrab.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

// These tests read the system's own dictionaries (Debian's hunspell-fr and hunspell-en-us).
namespace {

// The program's data folder, as the start-up makes it.
QString dataFolder()
{
    // An expectation and not an assertion, because GoogleTest's ASSERT macros can't be used in a
    // function that returns a value.
    EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
    return MPref2::PreferencesGetPreferencesFolder();
}

void useInterfaceLanguage(const QString& code)
{
    const QString before = cvxTexts::interfaceLanguage();
    cvxTexts::setInterfaceLanguage(code);
    // The former language is captured by value, as the function has long returned when the closure
    // runs. Without this step the language would leak into the tests that follow.
    cvxTest::atTestEnd([before] { cvxTexts::setInterfaceLanguage(before); });
}

// A French text area of the given size, spell checking on, holding the text.
std::unique_ptr<cvxTextArea> frenchArea(const QString& text, QSize size)
{
    useInterfaceLanguage(QStringLiteral("fr"));
    EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
    // Held by pointer because a widget can be neither copied nor moved.
    auto area = std::make_unique<cvxTextArea>();
    area->resize(size);
    area->SetSpellChecking(true);
    area->setPlainText(text);
    return area;
}

// Opens the context menu on the first occurrence of the word. sendEvent returns after the event is
// handled, so callers wrap this call in answerMenu, which has to deal with the menu in the
// meantime. If the word is absent, the assertion leaves this helper but not the calling test.
void rightClickOn(cvxTextArea& area, const QString& word)
{
    const qsizetype at = area.toPlainText().indexOf(word);
    ASSERT_GE(at, 0);
    QTextCursor cursor = area.textCursor();
    // One character past the start puts the cursor inside the word and not on the boundary before
    // it.
    cursor.setPosition(int(at + 1));
    const QPoint point = area.cursorRect(cursor).center();
    // The event goes to the viewport, so its position is in viewport coordinates, which is what
    // cursorRect gives. The global position is passed along for the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, area.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(area.viewport(), &event);
}

// A word and the verdict expected from the dictionary of the language.
struct Spelling
{
    const char* language;
    const char* word;
    bool correct;
};

} // namespace

TEST(cvxSpellChecker, ChecksWordsWithTheLanguagesDictionary)
{
    // The same word can change its verdict with the language: "movie" is wrong in French and right
    // in English. "l'homme" is given with a straight and with a typographic apostrophe, and both
    // must be accepted.
    const Spelling cases[] = {
        {"fr", "cinéma", true},  {"fr", "cinémma", false}, {"fr", "Aujourd'hui", true}, {"fr", "l'homme", true},
        {"fr", "l’homme", true}, {"fr", "bonjour", true},  {"fr", "movie", false},      {"en", "movie", true},
        {"en", "moovie", false}, {"en", "bonjour", false}, {"en", "doesn't", true},     {"en", "Paris", true},
    };
    const QString folder = dataFolder();
    for (const Spelling& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.word);
        const auto checker = cvxSpellChecker::ForLanguage(QLatin1String(c.language), folder);
        ASSERT_TRUE(checker->HasDictionary());
        // The words hold accents and a typographic apostrophe, so they are decoded as UTF-8. The
        // language codes are plain ASCII.
        EXPECT_EQ(checker->IsCorrect(QString::fromUtf8(c.word)), c.correct);
    }
    EXPECT_TRUE(cvxSpellChecker::ForLanguage(QStringLiteral("fr"), folder)
                    ->Suggestions(QStringLiteral("cinémma"))
                    .contains(QStringLiteral("cinéma")));
    EXPECT_TRUE(cvxSpellChecker::ForLanguage(QStringLiteral("en"), folder)
                    ->Suggestions(QStringLiteral("moovie"))
                    .contains(QStringLiteral("movie")));

    // No dictionary for the language: nothing is marked.
    const cvxSpellChecker none(QStringLiteral("xx"), cvxSpellChecker::SystemFolders(), cvxTest::tempPath("xx.txt"));
    EXPECT_FALSE(none.HasDictionary());
    // These words are in no dictionary, so an empty result shows that a checker without one stays
    // silent instead of marking everything.
    EXPECT_TRUE(none.Misspelt(QStringLiteral("zzzq qqqz")).isEmpty());
}

TEST(cvxSpellChecker, TheWordsOfATextLeaveNumbersAlone)
{
    // A piece with a digit in it is skipped whole, so "3D" doesn't leave a "D" behind. An
    // apostrophe stays inside its word, while a hyphen, spaces and quotation marks separate words.
    const struct
    {
        const char* text;
        QStringList words;
    } cases[] = {
        {"L'homme a 2 chats, 3D.", {"L'homme", "a", "chats"}},
        {"  Peut-être  ", {"Peut", "être"}},
        {"1984 -- «Brazil» !", {"Brazil"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QStringList words;
        // start and length count QString characters, so mid() cuts the word out directly even
        // after accented letters.
        for (const cvxSpellChecker::Word& w : cvxSpellChecker::Words(text))
            words << text.mid(w.start, w.length);
        EXPECT_EQ(words, c.words) << c.text;
    }
}

// The personal list: written whole and atomically, read back by the next run, never losing words
// that another run added meanwhile.
TEST(cvxSpellChecker, AddedWordsAreKeptInThePersonalList)
{
    const QString file = cvxTest::tempPath(QStringLiteral("words/fr.txt"));
    {
        // The inner block ends the first checker's life before the file is read back.
        cvxSpellChecker checker(QStringLiteral("fr"), cvxSpellChecker::SystemFolders(), file);
        ASSERT_FALSE(checker.IsCorrect(QStringLiteral("Cinovaxel")));
        // Written after the checker was made, in the place of another run that added a word
        // meanwhile. AddWord has to take this line over rather than overwrite the file with what
        // it knew.
        ASSERT_TRUE(cvxTest::writeFile(file, "Zorglub\n"));
        EXPECT_TRUE(checker.AddWord(QStringLiteral("Cinovaxel")));
        EXPECT_TRUE(checker.IsCorrect(QStringLiteral("Cinovaxel")));
        // Adding a known word succeeds too, but must not write it twice, as the file's content
        // below shows.
        EXPECT_TRUE(checker.AddWord(QStringLiteral("Cinovaxel")));
    }
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("Zorglub\nCinovaxel\n"));
    // Hidden files are listed as well, so a temporary file left over from the atomic write would
    // be noticed.
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("fr.txt")});

    const cvxSpellChecker next(QStringLiteral("fr"), cvxSpellChecker::SystemFolders(), file);
    EXPECT_TRUE(next.IsCorrect(QStringLiteral("Cinovaxel")));
    EXPECT_TRUE(next.IsCorrect(QStringLiteral("Zorglub")));
    // A near miss stays wrong: the list accepts the exact word and doesn't loosen the check around
    // it.
    EXPECT_FALSE(next.IsCorrect(QStringLiteral("Cinovaxxel")));

    // A list that can't be written: the word counts for this run only, and the failure is told.
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("blocked")), "a file, not a folder"));
    cvxSpellChecker blocked(QStringLiteral("fr"), cvxSpellChecker::SystemFolders(),
                            cvxTest::tempPath(QStringLiteral("blocked")) + QStringLiteral("/fr.txt"));
    EXPECT_FALSE(blocked.AddWord(QStringLiteral("Glorb")));
    // The word was taken into the running checker although the save reported failure.
    EXPECT_TRUE(blocked.IsCorrect(QStringLiteral("Glorb")));
}

// C and POSIX, the locale of many bare systems and containers, name no language: the interface is
// English there, and so is its spelling.
TEST(cvxSpellChecker, TheSystemLocaleChoosesTheDictionary)
{
    // The expected values are full paths without an extension, since a Hunspell dictionary is a
    // pair of files that share one stem.
    const struct
    {
        const char* locale;
        const char* dictionary;
    } cases[] = {
        {"C", "/usr/share/hunspell/en_US"},           {"POSIX", "/usr/share/hunspell/en_US"},
        {"C.UTF-8", "/usr/share/hunspell/en_US"},     {"en_US.UTF-8", "/usr/share/hunspell/en_US"},
        {"fr_FR.UTF-8", "/usr/share/hunspell/fr_FR"},
    };
    for (const auto& c : cases) {
        const QString locale = QLatin1String(c.locale);
        EXPECT_EQ(
            cvxSpellChecker::Dictionary(cvxTexts::languageOfLocale(locale), locale, cvxSpellChecker::SystemFolders()),
            QLatin1String(c.dictionary))
            << c.locale;
    }
}

// Runs with the C locale and no interface language chosen, as a bare system starts the program.
CVX_TEST_CHILD(SpellingUnderTheCLocaleChild)
{
    // No language is set here on purpose: the area has to derive English from the locale alone.
    EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxTextArea area;
    area.resize(400, 90);
    area.SetSpellChecking(true);
    area.setPlainText(QStringLiteral("A silent moovie"));
    EXPECT_EQ(area.SpellingLanguage(), QStringLiteral("en"));
    EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList{QStringLiteral("moovie")});
}

// Runs the child above with a changed environment. The parent process already has its locale, so
// changing the variables here would come too late.
TEST(cvxTextArea, UnderlinesMisspeltWordsUnderTheCLocale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over LANG and the single LC_ variables, so whatever the developer's
    // system sets can't get through.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    cvxTest::Process child;
    child.setProcessEnvironment(env);
    // The child is this same test program, started with arguments that pick out the one child
    // test.
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("SpellingUnderTheCLocaleChild"));
    ASSERT_TRUE(child.waitForFinished(60000));
    // Failed expectations in the child reach this test through the exit code, and its output is
    // added to the message so that the cause can be read here.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
}

// The user's own words are kept in the program's data folder, beside the program in portable mode,
// and the words of a list left in the per-user data folder by an earlier version come along.
TEST(cvxSpellChecker, TheWordListLivesInTheProgramsDataFolder)
{
    // Adds a word the way a user does: it must be underlined, is added from the context menu and
    // is then no longer underlined. A new area is made for each call, after the caller has set up
    // the folders.
    const auto addWord = [](const QString& word) {
        cvxTextArea area;
        area.resize(400, 90);
        area.SetSpellChecking(true);
        area.setPlainText(word);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        ASSERT_EQ(cvxTest::wavyUnderlined(area), QStringList{word});
        (void)cvxTest::answerMenu(cvxMXCV::kXCVAddToDictionary(), [&] { rightClickOn(area, word); });
        EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList());
    };
    useInterfaceLanguage(QStringLiteral("fr"));
    const QString former = cvxTest::dataDir() + QStringLiteral("/Cinovaxel/Cinovaxel/dictionnaire-fr.txt");
    // The earlier list has to exist before the preferences start, so that its words can be taken
    // over.
    ASSERT_TRUE(cvxTest::writeFile(former, "Zorglub\n"));

    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    addWord(QStringLiteral("Glorbix"));
    // The carried over word comes first and the added one after it.
    EXPECT_EQ(cvxTest::readFile(cvxTest::configDir() + QStringLiteral("/Cinovaxel_prefs/dictionnaire-fr.txt")),
              QByteArray("Zorglub\nGlorbix\n"));
    // The earlier list is copied from, not moved or extended.
    EXPECT_EQ(cvxTest::readFile(former), QByteArray("Zorglub\n"));

    // The trailing slash matters: file names are appended to this path directly.
    const QString program = cvxTest::tempPath(QStringLiteral("portable/"));
    // An empty marker file in the program's folder is enough to turn on portable mode, which the
    // PreferencesInit call below then finds.
    ASSERT_TRUE(cvxTest::writeFile(program + QLatin1String(MPref2::kMarqueurModeLocal), {}));
    ASSERT_TRUE(MPref2::PreferencesInit(QImage(), program).isEmpty());
    ASSERT_TRUE(cvxTest::writeFile(program + QStringLiteral("Cinovaxel_prefs/dictionnaire-fr.txt"), "Cinovaxel\n"));
    addWord(QStringLiteral("Blurbix"));
    // Only the portable list grows. "Zorglub" and "Glorbix" don't appear in it, and the per-user
    // list checked next stays as it was.
    EXPECT_EQ(cvxTest::readFile(program + QStringLiteral("Cinovaxel_prefs/dictionnaire-fr.txt")),
              QByteArray("Cinovaxel\nBlurbix\n"));
    EXPECT_EQ(cvxTest::readFile(cvxTest::configDir() + QStringLiteral("/Cinovaxel_prefs/dictionnaire-fr.txt")),
              QByteArray("Zorglub\nGlorbix\n"));
}

// One text is judged in two languages. The expected words stand in the order of the text, across
// both of its lines, and 1984 is marked in neither.
TEST(cvxTextArea, UnderlinesMisspeltWordsInTheInterfaceLanguage)
{
    const struct
    {
        const char* language;
        QStringList misspelt;
    } cases[] = {
        {"fr", {"movie", "cinémma"}},
        {"en", {"bonjour", "le", "cinémma"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        useInterfaceLanguage(QLatin1String(c.language));
        cvxTextArea area;
        area.resize(400, 90);
        area.SetSpellChecking(true);
        area.setPlainText(QStringLiteral("bonjour movie 1984\nle cinémma"));
        EXPECT_EQ(area.SpellingLanguage(), QLatin1String(c.language));
        EXPECT_EQ(cvxTest::wavyUnderlined(area), c.misspelt);

        // Switching off must clear the waves already drawn, without any edit of the text.
        area.SetSpellChecking(false);
        EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList());
    }

    // Off at creation; a window that shows again follows a new interface language.
    useInterfaceLanguage(QStringLiteral("fr"));
    cvxTextArea area;
    area.setPlainText(QStringLiteral("bonjour movie"));
    EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList());
    area.SetSpellChecking(true);
    EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList{QStringLiteral("movie")});
    // The area still carries its French marks at this point. Showing it must check the text again,
    // after which "bonjour" is wrong and "movie" is right.
    useInterfaceLanguage(QStringLiteral("en"));
    area.show();
    EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList{QStringLiteral("bonjour")});
}

// What the user sees: a red wave under the misspelt word only.
TEST(cvxTextArea, TheUnderlineShowsUnderTheMisspeltWord)
{
    const auto owned = frenchArea(QStringLiteral("Un cinémma muet"), QSize(300, 60));
    cvxTextArea& area = *owned;
    const QString path = cvxTest::grabToPng(&area, QStringLiteral("cvxTextArea-spelling"));
    const QImage image = cvxTest::grab(&area);
    ASSERT_FALSE(path.isEmpty());

    // Counts the red pixels in the strip from the word's start to its end. Cursor rectangles at
    // both positions give the strip, which assumes that the word stands on one line.
    const auto redUnder = [&](const QString& word) {
        const qsizetype at = area.toPlainText().indexOf(word);
        QTextCursor cursor = area.textCursor();
        cursor.setPosition(int(at));
        const QRect start = area.cursorRect(cursor);
        cursor.setPosition(int(at + word.size()));
        const QRect end = area.cursorRect(cursor);
        // Cursor rectangles are relative to the viewport, whereas the image shows the whole
        // widget, so the viewport's offset has to be added.
        const QPoint offset = area.viewport()->mapTo(&area, QPoint(0, 0));
        int red = 0;
        // The first column and the end column are left out, so that ink of a neighbour doesn't
        // count. Downwards the strip goes 3 rows past the line, where the wave may reach.
        for (int x = start.left() + 1; x < end.left(); ++x)
            for (int y = start.top(); y <= start.bottom() + 3; ++y) {
                const QColor colour = image.pixelColor(QPoint(x, y) + offset);
                // Red has to exceed both other channels by more than 50, which leaves out white,
                // black and the greys of smoothed letters.
                if (colour.red() > colour.green() + 50 && colour.red() > colour.blue() + 50)
                    ++red;
            }
        return red;
    };
    EXPECT_GT(redUnder(QStringLiteral("cinémma")), 5);
    EXPECT_EQ(redUnder(QStringLiteral("muet")), 0);
    EXPECT_EQ(redUnder(QStringLiteral("Un")), 0);
}

TEST(cvxTextArea, TheContextMenuOffersSuggestionsAndAddingTheWord)
{
    // The misspelt word occurs twice, so the test can tell a correction of the clicked word from a
    // replacement throughout the text.
    const auto owned = frenchArea(QStringLiteral("Un cinémma muet, un cinémma parlant"), QSize(400, 90));
    cvxTextArea& area = *owned;
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    // On a misspelt word: its suggestions, "Add to dictionary", then the edit menu.
    const QString outline =
        cvxTest::answerMenu(QStringLiteral("cinéma"), [&] { rightClickOn(area, QStringLiteral("cinémma")); });
    EXPECT_TRUE(outline.contains(QStringLiteral("cinéma"))) << outline.toStdString();
    EXPECT_LT(outline.indexOf(cvxMXCV::kXCVAddToDictionary()), outline.indexOf(cvxMXCV::kXCVCut()))
        << outline.toStdString();
    // The chosen suggestion replaced the first occurrence. The second is still there and, as the
    // next check shows, still underlined.
    EXPECT_EQ(area.toPlainText(), QStringLiteral("Un cinéma muet, un cinémma parlant"));
    EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList{QStringLiteral("cinémma")});

    // On a correct word: the edit menu alone.
    const QString plain = cvxTest::answerMenu(QString(), [&] { rightClickOn(area, QStringLiteral("muet")); });
    EXPECT_FALSE(plain.contains(cvxMXCV::kXCVAddToDictionary())) << plain.toStdString();

    // Adding the word: no longer underlined, here and in every other area, and kept in the list.
    cvxTextArea other;
    // This area is never shown or edited after its text is set, so a change in its marks can only
    // come from the word added in the first one.
    other.SetSpellChecking(true);
    other.setPlainText(QStringLiteral("cinémma"));
    ASSERT_EQ(cvxTest::wavyUnderlined(other), QStringList{QStringLiteral("cinémma")});
    (void)cvxTest::answerMenu(cvxMXCV::kXCVAddToDictionary(), [&] { rightClickOn(area, QStringLiteral("cinémma")); });
    EXPECT_EQ(cvxTest::wavyUnderlined(area), QStringList());
    EXPECT_EQ(cvxTest::wavyUnderlined(other), QStringList());
    // The file holds the added word alone; choosing a suggestion earlier stored nothing.
    EXPECT_EQ(cvxTest::readFile(cvxTest::configDir() + QStringLiteral("/Cinovaxel_prefs/dictionnaire-fr.txt")),
              QByteArray("cinémma\n"));
}
