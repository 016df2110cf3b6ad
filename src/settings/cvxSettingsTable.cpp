/*
 * Looks entries up by their case-folded key, while each entry keeps the spelling it was first
 * stored with.
 */
#include "cvxSettingsTable.h"

bool cvxSettingsTable::contains(const QString& key) const
{
    return m_entries.contains(fold(key));
}

QVariant cvxSettingsTable::value(const QString& key) const
{
    const auto it = m_entries.constFind(fold(key));
    return it == m_entries.cend() ? QVariant() : it->value;
}

void cvxSettingsTable::insert(const QString& key, const QVariant& value)
{
    // One search decides between adding and updating, so "Key" followed by "KEY" leaves one entry,
    // still spelled "Key".
    auto it = m_entries.find(fold(key));
    if (it == m_entries.end())
        m_entries.insert(fold(key), Entry{key, value});
    else
        it->value = value;
}

bool cvxSettingsTable::remove(const QString& key)
{
    return m_entries.remove(fold(key));
}

QStringList cvxSettingsTable::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.append(entry.key);
    return result;
}
