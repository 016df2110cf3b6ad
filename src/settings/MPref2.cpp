/*
 * Reads and changes one in-memory store, a table of global settings and a map of profiles, under a
 * single read-write lock: getters share it, changes take it alone. Profiles are filed under their
 * folded name, while the name as typed stays in the profile for display. Functions that accept an
 * empty profile name go through profilKey, which needs the lock already held; the whole-table ones
 * fold the name directly. The conversions at the end work on the value they are given and need no
 * lock.
 */
#include "MPref2.h"

#include "CommunValeurs.h"
#include "MPref2Catalogue.h"
#include "MPref2Store.h"

#include <algorithm>

namespace MPref2 {
namespace detail {

// The store is built at the first call, and the language makes that first call safe when several
// threads arrive together.
Store& store()
{
    static Store s;
    return s;
}

// Takes no lock itself: the caller must hold s.lock and keep it while using the key, or the
// profile could be removed in between.
std::optional<QString> profilKey(const Store& s, const QString& name)
{
    QString key = cvxSettingsTable::fold(name);
    if (name.isEmpty()) {
        // An absent default gives no profile at all. A default naming a profile that has since
        // gone passes here and is refused by the contains test below.
        const QVariant defaut = s.general.value(QString::fromLatin1(kProfilDefaut));
        if (!defaut.isValid())
            return std::nullopt;
        key = cvxSettingsTable::fold(AsText(defaut));
    }
    // A key comes back only when it is in the map, which is why callers dereference constFind
    // without comparing it with the end.
    return s.profils.contains(key) ? std::optional<QString>(key) : std::nullopt;
}

} // namespace detail

using detail::store;

QVariant PreferencesGetGlobalValue(const QString& key)
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    return s.general.value(key);
}

QVariant PreferencesGetProfilValue(const QString& key, const QString& profil)
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    const auto found = detail::profilKey(s, profil);
    return found ? s.profils.constFind(*found)->table.value(key) : QVariant();
}

void PreferencesSetGlobalValue(const QString& key, const QVariant& value)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    s.general.insert(key, value);
}

void PreferencesSetProfilValue(const QString& key, const QVariant& value, const QString& profil)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    // The lookup has to come before the [] below, which would otherwise create an empty profile
    // for an unknown name.
    if (const auto found = detail::profilKey(s, profil)) {
        detail::Profil& target = s.profils[*found];
        target.table.insert(key, value);
        // Removed under the same write lock as the insert, so no reader can see the new value
        // beside the old sealedUnread entry.
        target.sealedUnread.remove(key);
    }
}

QStringList PreferencesGetProfilList()
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    QStringList names;
    names.reserve(s.profils.size());
    for (const auto& profil : s.profils)
        names.append(profil.name);
    // Letters first without accents or case, whatever the system's locale; ties broken on the
    // folded name, which is unique.
    const auto sortKey = [](const QString& name) {
        // Decomposing first splits "É" into "E" and a separate accent, which the next line can
        // then remove: "Écran" sorts as "ecran", between "Eau" and "Film". Undecomposed, the
        // accent would be part of the letter and stay.
        QString key = name.normalized(QString::NormalizationForm_D);
        key.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
        return key.toCaseFolded();
    };
    // "Eté" and "été" both give "ete", so the folded names, which still hold the accents, settle
    // their order.
    std::sort(names.begin(), names.end(), [&sortKey](const QString& a, const QString& b) {
        const QString ka = sortKey(a);
        const QString kb = sortKey(b);
        return ka != kb ? ka < kb : cvxSettingsTable::fold(a) < cvxSettingsTable::fold(b);
    });
    return names;
}

bool PreferencesProfilExists(const QString& name)
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    return s.profils.contains(cvxSettingsTable::fold(name));
}

bool PreferencesRenameProfil(const QString& oldName, const QString& newName)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    const QString from = cvxSettingsTable::fold(oldName);
    const QString to = cvxSettingsTable::fold(newName);
    // Both names are checked before anything is taken out, so a refusal leaves the map as it was.
    // A new name that differs only in letter case folds to the same key and is refused too.
    if (!s.profils.contains(from) || s.profils.contains(to))
        return false;
    // The table and sealedUnread move along with the profile. The global kProfilDefaut is not
    // touched, so it keeps the old name until something sets it.
    detail::Profil profil = s.profils.take(from);
    profil.name = newName;
    s.profils.insert(to, std::move(profil));
    return true;
}

QString PreferencesGetTable(const QString& name)
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    const auto found = detail::profilKey(s, QString());
    // With the prefix "mov_", "films" gives "mov_films"; with no default profile the name comes
    // back bare.
    return found ? AsText(s.profils.constFind(*found)->table.value(QString::fromLatin1(kDatabasePrefix))) + name : name;
}

QStringConverter::Encoding PreferencesGetDBEncoding(const QString& profil)
{
    // PreferencesGetProfilValue takes the lock, so none is taken here. An unknown profile gives an
    // empty type and so Latin-1.
    const QString type = AsText(PreferencesGetProfilValue(QString::fromLatin1(kDatabaseType), profil));
    return type.compare(QLatin1String(kTypeRealSQL), Qt::CaseInsensitive) == 0 ? QStringConverter::Utf8
                                                                               : QStringConverter::Latin1;
}

std::optional<cvxSettingsTable> PreferencesGetProfilTable(const QString& name)
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    // An empty name is looked up as it stands here and does not mean the default profile, unlike
    // in PreferencesGetProfilValue.
    const auto it = s.profils.constFind(cvxSettingsTable::fold(name));
    if (it == s.profils.cend())
        return std::nullopt;
    return it->table;
}

bool PreferencesAddProfilTable(const QString& name, const cvxSettingsTable& table)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    const QString key = cvxSettingsTable::fold(name);
    if (s.profils.contains(key))
        return false;
    // The key is folded but the name is stored as typed; sealedUnread starts empty.
    s.profils.insert(key, detail::Profil{name, table, {}});
    return true;
}

bool PreferencesRemoveProfilTable(const QString& name)
{
    auto& s = store();
    QWriteLocker lock(&s.lock);
    return s.profils.remove(cvxSettingsTable::fold(name)) > 0;
}

bool PreferencesIsPrefsFileOK()
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    return !s.preferencesIncorrectes;
}

bool PreferencesIsLocalMode()
{
    const auto& s = store();
    QReadLocker lock(&s.lock);
    return s.modeLocal;
}

// Conversions ------------------------------------------------------------------------------------

namespace {

// The leading decimal number of a text ("12abc" gives 12, "abc" gives nothing).
std::optional<double> leadingNumber(const QString& text)
{
    // Accepts a sign, digits, one point and more digits, then stops: "-3.5 km" gives -3.5, ".5"
    // gives 0.5, and "1,5" gives 1 because a comma ends the number.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digitsStart = end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit())
            ++end;
    }
    // Refuses a text in which no digit was found: nothing, a sign alone, or a point alone as in
    // "-.".
    if (end == digitsStart || (end == digitsStart + 1 && t[digitsStart] == QLatin1Char('.')))
        return std::nullopt;
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QString AsText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 3.0 gives
        // "3".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

bool AsBoolean(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
            return true;
        // "NON" and "False" start with no number and so read as false, like "0"; "2" reads as
        // true.
        const auto number = leadingNumber(text);
        return number && *number != 0.0;
    }
    default:
        return value.toDouble() != 0.0;
    }
}

qint64 AsInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        // A text without a leading number becomes 0.0 before the conversion.
        return Commun::EntierBorne(leadingNumber(value.toString()).value_or(0.0));
    case QMetaType::Double:
    case QMetaType::Float:
        return Commun::EntierBorne(value.toDouble());
    default:
        // Whole numbers skip the double, which could not hold 9007199254740993 exactly.
        return value.toLongLong();
    }
}

double AsDouble(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0.0;
    case QMetaType::QString:
        // Only numbers count here: the text "True" gives 0.0, although AsBoolean reads it as true.
        return leadingNumber(value.toString()).value_or(0.0);
    default:
        return value.toDouble();
    }
}

} // namespace MPref2
