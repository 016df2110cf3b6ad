/*
 * Finds the text of a key in a language, falling back on the English one the caller passes. Texts
 * live in one store shared by the whole process, under a read-write lock, by two-letter language
 * code. A language's built-in JSON file is read at its first lookup and fills only the keys still
 * absent, while texts added or loaded by the caller replace what is there.
 */
#include "cvxTexts.h"
#include "cvxTextsLocale.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QReadWriteLock>
#include <QSet>

// The translation files are resources of this static library: register them from code the
// program always links, or the linker drops them.
static void initTranslationResources()
{
    // The macro declares a function of the global namespace, so this can't move into cvxTexts.
    Q_INIT_RESOURCE(common);
}

namespace cvxTexts {
namespace {

struct Store
{
    QReadWriteLock lock;
    QString language;
    QHash<QString, QHash<QByteArray, QString>> translations; // language -> key -> text
    QSet<QString> builtInRead;                               // languages whose own file was read
};

Store& store()
{
    static Store s;
    return s;
}

QString languageOf(const QString& code)
{
    // "fr_FR" and "FR" both give "fr", so every way in reaches the same table.
    return code.left(2).toLower();
}

const QString& systemLanguage()
{
    static const QString code = languageOfLocale(QLocale::system().name());
    return code;
}

std::optional<QJsonObject> readTranslationFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that isn't a string refuses the whole file, so a table is never half filled
        // from it.
        if (!it.value().isString())
            return std::nullopt;
    }
    return object;
}

// Call with the write lock held.
void insertTranslations(Store& s, const QString& lang, const QJsonObject& object, bool replace)
{
    auto& table = s.translations[lang];
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray key = it.key().toUtf8();
        if (replace || !table.contains(key))
            table.insert(key, it.value().toString());
    }
}

// A language's own file is read once; texts added before it (tests, a user's file) are kept.
void readBuiltIn(Store& s, const QString& lang)
{
    static const bool resources = (initTranslationResources(), true);
    Q_UNUSED(resources);
    const auto object = readTranslationFile(QStringLiteral(":/cvx/translations/%1.json").arg(lang));
    QWriteLocker lock(&s.lock);
    // The file was read without the lock, so another thread may have put it in first.
    if (s.builtInRead.contains(lang))
        return;
    // Marked even when the file is missing or refused: lookup loops until it finds this mark.
    s.builtInRead.insert(lang);
    if (object)
        insertTranslations(s, lang, *object, false);
}

} // namespace

QString interfaceLanguage()
{
    auto& s = store();
    QReadLocker lock(&s.lock);
    // Setting an empty code thus goes back to the system's language.
    return s.language.isEmpty() ? systemLanguage() : s.language;
}

void setInterfaceLanguage(const QString& code)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    s.language = languageOf(code);
}

QLocale localeOf(const QString& language)
{
    const QLocale locale(language);
    // QLocale gives the C locale for a name it doesn't know; English stands in for it.
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

QString languageOfLocale(const QString& localeName)
{
    return languageOf(localeOf(localeName).name());
}

QCollator listCollator(const QString& language)
{
    QCollator collator{localeOf(language)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void addTranslation(const QString& language, const char* key, const QString& text)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    s.translations[languageOf(language)].insert(QByteArray(key), text);
}

bool loadTranslationFile(const QString& language, const QString& path)
{
    const auto object = readTranslationFile(path);
    if (!object)
        return false;
    auto& s = store();
    QWriteLocker lock(&s.lock);
    insertTranslations(s, languageOf(language), *object, true);
    return true;
}

QString lookup(const char* key, const char* english, const QString& language)
{
    const QString lang = language.isEmpty() ? interfaceLanguage() : languageOf(language);
    auto& s = store();
    // Two passes at most: the first may find the language unread, and readBuiltIn marks it for the
    // second.
    for (;;) {
        {
            // The inner block ends this read lock before readBuiltIn asks for the write lock,
            // which would otherwise wait on it forever.
            QReadLocker lock(&s.lock);
            if (s.builtInRead.contains(lang)) {
                const auto it = s.translations.constFind(lang);
                if (it != s.translations.cend()) {
                    const auto text = it->constFind(QByteArray::fromRawData(key, static_cast<qsizetype>(qstrlen(key))));
                    if (text != it->cend())
                        return *text;
                }
                return QString::fromUtf8(english);
            }
        }
        readBuiltIn(s, lang);
    }
}

} // namespace cvxTexts
