/*
 * Keeps the named list settings in memory, one map of values per name, with the default name held
 * beside them. The functions all work on the single object behind store(). Reading and setting a
 * value go through find(), where an empty name stands for the default; creating, deleting,
 * renaming and testing take the name literally. The sorted list and NameLess share a collator that
 * follows the interface language.
 */
#include "MPrefsListe.h"

#include "MPrefsListeStore.h"
#include "cvxTextsLocale.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace MPrefsListe {

detail::Store& detail::store()
{
    static Store s;
    return s;
}

namespace {

using detail::store;

// The setting that a name stands for, the empty name meaning the default one.
QVariantMap* find(const QString& name)
{
    // Null when the name, or the default it stands for, has no setting. The pointer leads into the
    // store, so use it before settings are added or removed.
    auto& s = store();
    const auto it = s.reglages.find(name.isEmpty() ? s.nomDefaut : name);
    return it == s.reglages.end() ? nullptr : &it.value();
}

const QCollator& collator()
{
    // Each thread has its own collator, rebuilt when the interface language changes rather than
    // for each comparison of a sort.
    thread_local QString language;
    thread_local QCollator c;
    const QString current = cvxTexts::interfaceLanguage();
    if (current != language) {
        language = current;
        c = QCollator(cvxTexts::localeOf(current));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
    }
    return c;
}

} // namespace

void PrefsListeInit()
{
    auto& s = store();
    s.reglages.clear();
    s.nomDefaut = kNomDefaut();
}

void PrefsListeCreateSetting(const QString& name)
{
    auto& s = store();
    if (s.reglages.contains(name))
        return;
    s.reglages.insert(name, QVariantMap{
                                {Cle::kNomReglage, name},
                                {Cle::kPolice, kPoliceSysteme},
                                {Cle::kTaille, 12},
                                {Cle::kNoteGraphique, true},
                                {Cle::kColonnes, QStringList{QStringLiteral("TitreVF"), QStringLiteral("Genre")}},
                                {Cle::kLargeursColonnes, QString()},
                                {Cle::kOrientation, kVertical},
                            });
}

void PrefsListeDeleteSetting(const QString& name)
{
    store().reglages.remove(name);
}

bool PrefsListeRenameSetting(const QString& oldName, const QString& newName)
{
    auto& reglages = store().reglages;
    if (!reglages.contains(oldName) || reglages.contains(newName))
        return false;
    // The name lives both as the map's key and inside the setting, so both change here. The
    // default name isn't touched, even when it was the old name.
    QVariantMap reglage = reglages.take(oldName);
    reglage.insert(Cle::kNomReglage, newName);
    reglages.insert(newName, reglage);
    return true;
}

bool PrefsListeSettingExists(const QString& name)
{
    return store().reglages.contains(name);
}

QStringList PrefsListeGetSettingList()
{
    QStringList names = store().reglages.keys();
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

QString PrefsListeGetDefautSettingName()
{
    return store().nomDefaut;
}

void PrefsListeSetDefautSettingName(const QString& name)
{
    store().nomDefaut = name;
}

QVariant PrefsListeGetSettingValue(const QString& key, const QString& name)
{
    const QVariantMap* reglage = find(name);
    return reglage ? reglage->value(key) : QVariant();
}

void PrefsListeSetSettingValue(const QString& key, const QVariant& value, const QString& name)
{
    if (QVariantMap* reglage = find(name))
        reglage->insert(key, value);
}

QStringList CreationTableau(const QStringList& liste)
{
    return liste; // shared until one side changes, so each setting still has a list of its own
}

bool NameLess(const QString& a, const QString& b)
{
    // "Film 2" comes before "Film 10" as numbers compare by value. "abc" and "ABC" collate as
    // equal, so code points decide and "ABC" comes first.
    const int order = collator().compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace MPrefsListe
