#include "cvxTexts.h"

#include <QHash>
#include <QLocale>
#include <QReadWriteLock>

namespace cvxTexts {
namespace {

struct Store
{
    QReadWriteLock lock;
    QString language;
    QHash<QString, QHash<QByteArray, QString>> translations; // language -> key -> text
};

Store& store()
{
    static Store s;
    return s;
}

QString languageOf(const QString& code)
{
    return code.left(2).toLower();
}

} // namespace

QString interfaceLanguage()
{
    auto& s = store();
    QReadLocker lock(&s.lock);
    return s.language.isEmpty() ? languageOf(QLocale::system().name()) : s.language;
}

void setInterfaceLanguage(const QString& code)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    s.language = languageOf(code);
}

void addTranslation(const QString& language, const char* key, const QString& text)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    s.translations[languageOf(language)].insert(QByteArray(key), text);
}

QString lookup(const char* key, const char* english, const QString& language)
{
    const QString lang = language.isEmpty() ? interfaceLanguage() : languageOf(language);
    auto& s = store();
    {
        QReadLocker lock(&s.lock);
        const auto it = s.translations.constFind(lang);
        if (it != s.translations.cend()) {
            const auto text = it->constFind(QByteArray::fromRawData(key, static_cast<qsizetype>(qstrlen(key))));
            if (text != it->cend())
                return *text;
        }
    }
    return QString::fromUtf8(english);
}

} // namespace cvxTexts
