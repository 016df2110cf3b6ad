/*
 * Finds out which words of a text a Hunspell dictionary doesn't know, and suggests others. The
 * constructor locates the dictionary through Dictionary, settles its encoding in mUtf8 and only
 * then feeds it the personal words, because Encode depends on that flag. Misspelt cuts the text
 * with Words and asks IsCorrect about each piece; the verdicts stay in mKnown, which AddWord also
 * writes. A checker without a usable dictionary holds a null mHunspell, finds nothing misspelt and
 * suggests nothing.
 */
#include "cvxSpellChecker.h"

#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSpelling, "cvx.controls.spelling", QtInfoMsg)

namespace {

// Hunspell refuses longer words; they are left alone.
constexpr qsizetype kLongestWord = 100;

} // namespace

QString cvxSpellChecker::Dictionary(const QString& language, const QString& systemLocale, const QStringList& folders)
{
    // Names to try, best first: "fr" under a fr_CA locale gives fr_CA, fr_FR, fr.
    QStringList names;
    const QString system = QLocale(systemLocale).name();
    // The underscore makes the whole language code match; a system in another language adds no
    // name here.
    if (system.startsWith(language + QLatin1Char('_')))
        names << system;
    // Doubling the code fits fr_FR or de_DE, but "en" gives en_EN, hence the en_US added below.
    names << language + QLatin1Char('_') + language.toUpper() << language;
    if (language == QLatin1String("en"))
        names << QStringLiteral("en_US");
    // Folders are the outer loop: any variant in an earlier folder wins over the exact locale in a
    // later one.
    for (const QString& folder : folders) {
        const QDir dir(folder);
        QStringList candidates = names;
        // Last resort, any regional variant the folder holds, sorted by name so that the choice
        // doesn't depend on the order of the disk.
        candidates << dir.entryList({language + QStringLiteral("_*.aff")}, QDir::Files, QDir::Name)
                          .replaceInStrings(QStringLiteral(".aff"), QString());
        for (const QString& name : candidates) {
            const QString base = dir.filePath(name);
            // Hunspell needs both files, so a lone .aff is passed over.
            if (QFileInfo::exists(base + QStringLiteral(".aff")) && QFileInfo::exists(base + QStringLiteral(".dic")))
                return base;
        }
    }
    return {};
}

namespace {

// A file that can't be opened reads as an empty list, which is also the normal case before the
// first word is added.
QStringList readWords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Trimming also drops the carriage return of a CR LF line end; the empty piece after the
        // last newline is skipped below.
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

bool hasLetter(QStringView text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

bool hasDigit(QStringView text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

cvxSpellChecker::cvxSpellChecker(const QString& language, const QStringList& folders, const QString& personalFile)
    : mLanguage(language)
    , mPersonalFile(personalFile)
{
    const QString base = Dictionary(language, QLocale::system().name(), folders);
    if (base.isEmpty()) {
        qCInfo(lcSpelling) << "no dictionary for" << language << "in" << folders << "- spelling is not checked";
        return;
    }
    // The encoded paths are temporaries that last until the end of this statement, long enough for
    // the Hunspell constructor to read them.
    mHunspell = std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                                           QFile::encodeName(base + QStringLiteral(".dic")).constData());
    const QString encoding = QString::fromStdString(mHunspell->get_dict_encoding()).toUpper();
    mUtf8 = encoding == QLatin1String("UTF-8");
    // The dictionaries Debian ships are UTF-8 or Latin-1; another encoding can't be converted.
    if (!mUtf8 && encoding != QLatin1String("ISO8859-1") && encoding != QLatin1String("ISO-8859-1")) {
        // Back to the state without a dictionary, in which every word is accepted.
        mHunspell.reset();
        return;
    }
    for (const QString& word : readWords(mPersonalFile))
        mHunspell->add(Encode(word));
}

cvxSpellChecker::~cvxSpellChecker() = default;

std::shared_ptr<cvxSpellChecker> cvxSpellChecker::ForLanguage(const QString& language, const QString& dataFolder)
{
    // The lock covers the map's lookup and filling, not later calls on the checker handed out.
    static QMutex lock;
    static QHash<QString, std::shared_ptr<cvxSpellChecker>> checkers;
    QMutexLocker locker(&lock);
    const QString file = PersonalFile(dataFolder, language);
    // A reference into the map: a new language starts as a null pointer, and the assignment below
    // stores the checker.
    auto& checker = checkers[language];
    // Another data folder (another profile tree, a test's own) reads its own list.
    if (!checker || checker->mPersonalFile != file) {
        // The list used to live in the per-user data folder: its words come along once.
        const QString former = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                   .filePath(QStringLiteral("dictionnaire-%1.txt").arg(language));
        // Copied only while the new list doesn't exist, so words already added there are never
        // overwritten. A failed copy is ignored and the checker starts without them.
        if (!file.isEmpty() && !QFileInfo::exists(file) && QFileInfo::exists(former))
            (void)QFile::copy(former, file);
        // Users of a replaced checker keep it alive through their own shared pointer.
        checker = std::make_shared<cvxSpellChecker>(language, SystemFolders(), file);
    }
    return checker;
}

QStringList cvxSpellChecker::SystemFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
            QStringLiteral("/usr/share/myspell")};
}

QString cvxSpellChecker::PersonalFile(const QString& dataFolder, const QString& language)
{
    // The empty path tells AddWord that there is nowhere to save.
    if (dataFolder.isEmpty())
        return {};
    return QDir(dataFolder).filePath(QStringLiteral("dictionnaire-%1.txt").arg(language));
}

std::string cvxSpellChecker::Encode(const QString& word) const
{
    if (mUtf8)
        return word.toStdString();
    return word.toLatin1().toStdString();
}

QString cvxSpellChecker::Decode(const std::string& word) const
{
    if (mUtf8)
        return QString::fromStdString(word);
    return QString::fromLatin1(word.data(), qsizetype(word.size()));
}

bool cvxSpellChecker::IsCorrect(const QString& word) const
{
    // Checked before anything else, so an overlong word reaches neither Hunspell nor mKnown.
    if (!mHunspell || word.size() > kLongestWord)
        return true;
    // Typographic apostrophes as the dictionaries spell them.
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    // A Latin-1 dictionary can't spell such a character: "cœur" holds U+0153, above 0xFF, and is
    // accepted rather than marked wrong.
    if (!mUtf8 && std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return true;
    const auto known = mKnown.constFind(plain);
    if (known != mKnown.cend())
        return *known;
    const bool correct = mHunspell->spell(Encode(plain));
    // mKnown is mutable, so this const method can save Hunspell a second look at the same word.
    mKnown.insert(plain, correct);
    return correct;
}

QStringList cvxSpellChecker::Suggestions(const QString& word) const
{
    if (!mHunspell || word.size() > kLongestWord)
        return {};
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    QStringList suggestions;
    for (const std::string& suggestion : mHunspell->suggest(Encode(plain)))
        suggestions << Decode(suggestion);
    return suggestions;
}

bool cvxSpellChecker::AddWord(const QString& word)
{
    // The same apostrophe as in IsCorrect, or the entry put in mKnown would not be found there.
    const QString plain = QString(word).replace(QChar(0x2019), QLatin1Char('\'')).trimmed();
    // The file holds one word a line: an inner newline would read back as two words.
    if (plain.isEmpty() || plain.contains(QLatin1Char('\n')))
        return false;
    if (mHunspell)
        mHunspell->add(Encode(plain));
    // Replaces a "wrong" verdict remembered from an earlier check.
    mKnown.insert(plain, true);
    // Sent before saving, so listeners hear of the word even when the file can't be written.
    emit WordAdded(plain);

    if (mPersonalFile.isEmpty())
        return false;
    // Read again: another run may have added words since this one started.
    QStringList words = readWords(mPersonalFile);
    if (words.contains(plain))
        return true;
    words << plain;
    if (!QDir().mkpath(QFileInfo(mPersonalFile).absolutePath()))
        return false;
    // An empty result from Ecrire counts as success.
    return cvxFichierDeTravail::Ecrire(mPersonalFile, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())
        .isEmpty();
}

// The finder also stops around spaces and punctuation, so each piece is tested. In "Il a 3 films"
// the pieces "Il" (0, 2), "a" (3, 1) and "films" (7, 5) are kept; the spaces and "3" have no
// letter.
QList<cvxSpellChecker::Word> cvxSpellChecker::Words(const QString& text)
{
    QList<Word> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    // The finder returns -1 once past the end of the text, which ends the loop.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        const QStringView piece = QStringView(text).mid(start, end - start);
        if (hasLetter(piece) && !hasDigit(piece))
            words << Word{start, end - start};
        start = end;
    }
    return words;
}

QList<cvxSpellChecker::Word> cvxSpellChecker::Misspelt(const QString& text) const
{
    QList<Word> misspelt;
    if (!mHunspell)
        return misspelt;
    // Positions refer to the text as given, so a caller can mark the words in place.
    for (const Word& word : Words(text))
        if (!IsCorrect(text.mid(word.start, word.length)))
            misspelt << word;
    return misspelt;
}
