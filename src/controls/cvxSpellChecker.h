#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

// Spell checking with Hunspell and the system's dictionaries, in one language, with the user's own
// words kept in a personal word list file (one word a line, UTF-8) that other runs read back.
class cvxSpellChecker : public QObject
{
    Q_OBJECT

public:
    // The dictionary of a language code ("fr", "en") from the first folder that has one; a checker
    // without a dictionary accepts every word.
    cvxSpellChecker(const QString& language, const QStringList& folders, const QString& personalFile);
    ~cvxSpellChecker() override;

    // The checker of a language with the system's dictionaries and the user's own list kept in the
    // program's data folder, shared by every text area of the run.
    [[nodiscard]] static std::shared_ptr<cvxSpellChecker> ForLanguage(const QString& language,
                                                                      const QString& dataFolder);
    [[nodiscard]] static QStringList SystemFolders();
    // The personal word list of a language in the data folder; empty without a folder.
    [[nodiscard]] static QString PersonalFile(const QString& dataFolder, const QString& language);
    // The base path (without ".aff"/".dic") of the dictionary of a language, the variant of the
    // system's locale first ("en_GB" under en_GB.UTF-8); empty when no folder has one.
    [[nodiscard]] static QString Dictionary(const QString& language, const QString& systemLocale,
                                            const QStringList& folders);

    [[nodiscard]] bool HasDictionary() const { return static_cast<bool>(mHunspell); }
    [[nodiscard]] const QString& Language() const { return mLanguage; }

    [[nodiscard]] bool IsCorrect(const QString& word) const;
    [[nodiscard]] QStringList Suggestions(const QString& word) const;

    // Accepts the word from now on and adds it to the personal file, written whole to a new file
    // that then replaces the old one. False when the file can't be written: the word is still
    // accepted until the end of the run.
    [[nodiscard]] bool AddWord(const QString& word);

    struct Word
    {
        qsizetype start = 0;
        qsizetype length = 0;
        friend bool operator==(const Word&, const Word&) = default;
    };
    // The words of a text that are checked: runs of letters, with their inner apostrophes; numbers
    // and words with digits are left alone.
    [[nodiscard]] static QList<Word> Words(const QString& text);
    [[nodiscard]] QList<Word> Misspelt(const QString& text) const;

signals:
    void WordAdded(const QString& word);

private:
    [[nodiscard]] std::string Encode(const QString& word) const;
    [[nodiscard]] QString Decode(const std::string& word) const;

    QString mLanguage;
    QString mPersonalFile;
    std::unique_ptr<Hunspell> mHunspell;
    bool mUtf8 = true;
    mutable QHash<QString, bool> mKnown;
};
