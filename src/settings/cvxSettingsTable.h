#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table of settings: key to value, keys matched without regard to letter case. A key may be
// present with no value (an invalid QVariant), which reads like a missing key.
class cvxSettingsTable
{
public:
    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] QVariant value(const QString& key) const;
    // Replaces the value of a present key (its first spelling is kept) or adds the key.
    void insert(const QString& key, const QVariant& value);
    bool remove(const QString& key);
    // Every key, in the spelling it was first stored with.
    [[nodiscard]] QStringList keys() const;
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // The comparison form of keys and profile names.
    [[nodiscard]] static QString fold(const QString& key) { return key.toCaseFolded(); }

private:
    struct Entry
    {
        QString key;
        QVariant value;
    };
    QHash<QString, Entry> m_entries;
};
