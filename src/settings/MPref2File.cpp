/*
 * Loads the settings file into the shared store and writes the store back as XML. A read empties
 * the profiles, checks that the file is there and usable, then fills the general values and the
 * profiles; a file that fails a check is renamed out of the way. A write copies the store under
 * its lock, builds the document in memory, then puts it on disk. The flag fichierIllisibleEnPlace
 * links the two: set when a bad file couldn't be moved, it makes the write refuse. The store's
 * lock isn't recursive, so nothing that takes it may be called while it is held.
 */
#include "MPref2.h"

#include "Commun.h"
#include "MPref2Catalogue.h"
#include "MPref2Store.h"
#include "MPref2Texts.h"
#include "MPrefsListe.h"
#include "cvxFichierDeTravail.h"
#include "cvxHttpGuard.h"
#include "cvxSecret.h"
#include "cvxSystemLog.h"
#include "cvxVersion.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

Q_LOGGING_CATEGORY(lcSettings, "cvx.settings", QtInfoMsg)

namespace MPref2 {
namespace {

// Element names shared by the read and the write: changed here, they no longer match the profiles
// in files already on disk.
const QString kBloc = QStringLiteral("profil");
const QString kNom = QStringLiteral("nom");

bool equalsIgnoringCase(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Takes the write lock itself, so the caller must not hold it.
void setIncorrect()
{
    auto& s = detail::store();
    QWriteLocker lock(&s.lock);
    s.preferencesIncorrectes = true;
}

// Callers that don't want the details pass null, and the value is then dropped.
void report(cvxError* error, cvxError value)
{
    if (error)
        *error = std::move(value);
}

// Earlier releases named the search sources without the "#" keys.
QString currentSourceKey(const QString& source)
{
    // The old names match whatever their case: "tmdb" gives "#TMDB_EN", while "#TMDB_EN" matches
    // no entry and comes back unchanged.
    static const std::pair<const char*, const char*> renamed[] = {
        {"DVDfr", "#DVDFR"}, {"MovieCovers", "#MOVIECOVERS"}, {"TMDb", "#TMDB_EN"}};
    for (const auto& [old, current] : renamed) {
        if (equalsIgnoringCase(source, old))
            return QString::fromLatin1(current);
    }
    return source;
}

void readGlobals(const cvxXML& xml)
{
    // The lock is taken for one insertion at a time, so the XML reading, the unsealing and the
    // path conversion run without it.
    auto store = [](const QString& key, const QVariant& value) {
        auto& s = detail::store();
        QWriteLocker lock(&s.lock);
        s.general.insert(key, value);
    };
    // The version and the default profile's name are fetched apart from the catalogue loop; absent
    // from the file, they become empty texts.
    store(QString::fromLatin1(kVersion), xml.GetNodeStringValue(QString::fromLatin1(kVersion), {}));
    store(QString::fromLatin1(kProfilDefaut), xml.GetNodeStringValue(QString::fromLatin1(kProfilDefaut), {}));
    for (const GlobalKeyInfo& info : GlobalKeys()) {
        QVariant value;
        // The launch mode is never taken from the file: each read puts it back to its initial
        // value.
        if (info.key == QLatin1String(kModeLancement))
            value = info.initial;
        else if (info.form == ValueForm::Flag)
            value = xml.GetNodeBooleanValue(info.key, AsBoolean(info.initial));
        else if (info.form == ValueForm::Integer)
            value = xml.GetNodeIntegerValue(info.key, AsInteger(info.initial));
        else if (info.form == ValueForm::Secret || info.form == ValueForm::Address)
            value = cvxSecret::unprotect(xml.GetNodeStringValue(info.key, AsText(info.initial)));
        else
            value = xml.GetNodeStringValue(info.key, AsText(info.initial));
        if (info.key == QLatin1String(kRepertoireSauvegarde))
            value = Commun::ConvertPath(value.toString(), true);
        store(info.key, value);
    }
}

// Builds one profile from block number bloc, without its name, which readProfils adds. Must run
// without the store's lock, because the internal database path asks for a folder through a getter
// that takes it.
detail::Profil readProfil(const cvxXML& xml, qint64 bloc)
{
    detail::Profil profil;
    cvxSettingsTable& table = profil.table;
    for (const ProfilKeyInfo& info : ProfilKeys()) {
        const QVariant fallback = FillValue(info.fill, info.fallback);
        switch (info.form) {
        case ValueForm::Flag:
            table.insert(info.key, xml.GetSubnodeBooleanValue(bloc, kBloc, info.key, AsBoolean(fallback)));
            break;
        case ValueForm::Integer:
            table.insert(info.key, xml.GetSubnodeIntegerValue(bloc, kBloc, info.key, AsInteger(fallback)));
            break;
        case ValueForm::Secret:
        case ValueForm::Address: {
            // Read with an empty default: the catalogue's fallback isn't used for secrets and
            // addresses.
            const QString stored = xml.GetSubnodeStringValue(bloc, kBloc, info.key, {});
            const auto secret = cvxSecret::tryUnprotect(stored);
            // The sealed text is kept beside the table, where the value becomes empty. Without
            // this copy the next write would replace a secret that can't be opened today with an
            // empty one.
            if (!secret)
                profil.sealedUnread.insert(info.key, stored);
            table.insert(info.key, secret.value_or(QString()));
            break;
        }
        case ValueForm::Text:
            table.insert(info.key, xml.GetSubnodeStringValue(bloc, kBloc, info.key, AsText(fallback)));
            break;
        }
    }

    // Brought to the current key at load, so the rest of the program sees just the new names and
    // the next write stores them.
    const QString site = QString::fromLatin1(kSiteRecherche);
    table.insert(site, currentSourceKey(table.value(site).toString()));

    const QString filename = QString::fromLatin1(kDatabaseFilename);
    const QString path = Commun::ConvertPath(table.value(filename).toString(), false);
    // Both conditions count: a database of this type placed elsewhere keeps its full path. An
    // internal one is pointed at the present database folder, so the stored folder may be out of
    // date without harm.
    const bool interne =
        equalsIgnoringCase(AsText(table.value(QString::fromLatin1(kDatabaseType))), kTypeRealSQL) &&
        equalsIgnoringCase(AsText(table.value(QString::fromLatin1(kDatabaseEmplacement))), kEmplacementInterne);
    table.insert(filename, interne ? PreferencesInternalDatabaseFile(path) : path);
    return profil;
}

void readProfils(const cvxXML& xml)
{
    // Blocks are numbered from 0, and the count covers the subnodes of any name under the profile
    // element.
    for (qint64 bloc = 0; bloc < xml.CountSubnode(kBloc, QStringLiteral("*")); ++bloc) {
        detail::Profil profil = readProfil(xml, bloc);
        profil.name = xml.GetSubnodeStringValue(bloc, kBloc, kNom, {});
        const QString key = cvxSettingsTable::fold(profil.name);
        auto& s = detail::store();
        // Locked only now that the block is fully read: readProfil takes the same lock for
        // reading, and holding it for writing around that call would block the thread on itself.
        QWriteLocker lock(&s.lock);
        // A later block of the same name replaces the earlier one.
        s.profils.insert(key, std::move(profil));
    }
}

// A settings file that is there but can't be used holds the user's profiles: it goes aside
// before anything writes a new one.
cvxError keepAside(const QString& path, qint64 code, const QString& why)
{
    const QString told = KeepAside(path, kPrefsImpossibleEnregistrerPreferences());
    {
        auto& s = detail::store();
        QWriteLocker lock(&s.lock);
        // Looks at the disk rather than at the outcome of the rename: what matters to
        // PreferencesWrite is whether the bad file is still at the path it would replace.
        s.fichierIllisibleEnPlace = QFileInfo::exists(path);
    }
    return {code, kPrefsFichierIncorrect(), why + QLatin1Char('\n') + told, {}};
}

} // namespace

// "C:\Films\base.db" has its last separator at 8, so the name is "base.db" and the result is that
// name in the current database folder. With no separator both searches give -1 and the whole text
// is the name. An empty name gives the folder alone, and an unknown folder gives the name alone.
QString PreferencesInternalDatabaseFile(const QString& stored)
{
    // Only its name counts, whichever separator the system that wrote it used.
    const qsizetype cut = std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    const QString name = stored.mid(cut + 1);
    const QString folder = QDir::toNativeSeparators(PreferencesGetDatabaseFolder());
    if (name.isEmpty())
        return folder;
    return folder.isEmpty() ? name : folder + QDir::separator() + name;
}

QString KeepAside(const QString& path, const QString& cantMove)
{
    // A copy kept aside by an earlier failure holds that failure's profiles: this one takes the
    // next free name, and a name taken in between is never written over.
    QString copy = path + QStringLiteral(".bak");
    cvxError error = cvxFichierDeTravail::Renommer(path, copy);
    // Tries ".bak", then ".bak-1", ".bak-2" and so on, for as long as the target name is taken.
    // Any other error ends the loop and leads to the cantMove text, so a missing permission can't
    // make it run forever.
    for (qint64 n = 1; error.code == EEXIST; ++n) {
        copy = path + QStringLiteral(".bak-") + QString::number(n);
        error = cvxFichierDeTravail::Renommer(path, copy);
    }
    if (!error)
        return Commun::LibelleDynamique(MPrefsListe::kFichierConserveSous(), QFileInfo(copy).fileName());
    qCWarning(lcSettings) << "the unusable" << path << "could not be moved aside";
    return cantMove;
}

// False with error untouched means there is no folder or no file, as on a first run; false with
// error filled means a file was there but unusable. Each failure also sets preferencesIncorrectes.
bool PreferencesRead(cvxError* error)
{
    cvxXML xml;
    {
        // Profiles go first, so a failure in the checks below leaves none from an earlier read;
        // the general values stay as they were. The scope ends before the folder getter, which
        // takes this lock too.
        auto& s = detail::store();
        QWriteLocker lock(&s.lock);
        s.profils.clear();
    }
    const QString folder = PreferencesGetPreferencesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        setIncorrect();
        return false;
    }
    const QFileInfo file(QDir(folder).filePath(QLatin1String(kNomFichierPreferences)));
    if (!file.exists()) {
        setIncorrect();
        return false;
    }
    if (!xml.OpenXML(file.filePath())) {
        setIncorrect();
        // A settings file that is there but can't be used is no first run: the user is told
        // before anything replaces it.
        const cvxXML::OpenError& why = xml.lastOpenError();
        const QString message =
            why.kind == cvxXML::OpenError::Kind::Malformed
                ? Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), file.fileName())
                : why.detail;
        report(error, keepAside(file.filePath(), why.code, message));
        return false;
    }

    // Another program's XML document reads without a fault and holds nothing of ours: without this
    // the start-up would look for a database of no profile.
    if (xml.CountSubnode(kBloc, QStringLiteral("*")) == 0 &&
        xml.GetNodeStringValue(QString::fromLatin1(kProfilDefaut), {}).isEmpty()) {
        // Both signs must be missing: a file without profiles that still names a default one is
        // accepted.
        setIncorrect();
        report(error,
               keepAside(file.filePath(), 0,
                         Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), file.fileName())));
        return false;
    }
    // The loaders write straight into the store, value by value. An exception from them is turned
    // into an ordinary failure, with its text shown as the reason.
    try {
        readGlobals(xml);
        readProfils(xml);
    } catch (const std::exception& e) {
        setIncorrect();
        report(error, keepAside(file.filePath(), 0, QString::fromUtf8(e.what())));
        return false;
    }
    // The getters return plain values, so a fault met while reading is asked for here, after the
    // last of them.
    if (xml.readError()) {
        setIncorrect();
        report(error,
               keepAside(file.filePath(), 0,
                         Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), file.fileName())));
        return false;
    }
    auto& s = detail::store();
    QWriteLocker lock(&s.lock);
    // The file at the path is now known to be readable, so PreferencesWrite may replace it again.
    s.fichierIllisibleEnPlace = false;
    return true;
}

namespace {

// Adds one value in its file form; false when a secret could not be protected. A secret read
// sealed that could not be opened goes back as it was read.
bool addValue(cvxXML& xml, const QString& name, ValueForm form, const QVariant& value,
              const std::optional<QString>& sealedUnread = std::nullopt)
{
    // Comes before any look at the value: for such a key the table holds an empty text, which
    // would otherwise be written over the sealed one.
    if (sealedUnread) {
        xml.AddNodeStringValue(name, *sealedUnread);
        return true;
    }
    // A key the table lacks still gets its node, left empty whatever its form.
    if (!value.isValid()) {
        xml.AddNodeStringValue(name, QString());
        return true;
    }
    switch (form) {
    case ValueForm::Flag:
        xml.AddNodeBooleanValue(name, AsBoolean(value));
        return true;
    case ValueForm::Integer:
        xml.AddNodeIntegerValue(name, AsInteger(value));
        return true;
    case ValueForm::Text:
        xml.AddNodeStringValue(name, AsText(value));
        return true;
    case ValueForm::Address:
        // An address is read as it stands unless it holds what a message would leave out.
        if (!cvxHttpGuard::HoldsSecret(AsText(value))) {
            xml.AddNodeStringValue(name, AsText(value));
            return true;
        }
        // An address that holds a secret is sealed like one.
        [[fallthrough]];
    case ValueForm::Secret: {
        const auto sealed = cvxSecret::tryProtect(AsText(value));
        if (!sealed)
            return false;
        xml.AddNodeStringValue(name, *sealed);
        return true;
    }
    }
    return false;
}

// For "groupe/cle" the group is "groupe" and nameOf gives "cle"; for "cle" the group is empty and
// nameOf gives the whole key, since indexOf returns -1 and the cut starts at 0.
QString groupOf(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

QString nameOf(const QString& key)
{
    return key.mid(key.indexOf(QLatin1Char('/')) + 1);
}

// Writes the keys of one table: those without a group first, then each group once, in the order
// the keys come.
template <typename Info, typename Value>
bool addKeys(cvxXML& xml, const QList<Info>& keys, Value valueOf, const QMap<QString, QString>& sealedUnread = {})
{
    const auto unread = [&sealedUnread](const QString& key) -> std::optional<QString> {
        const auto found = sealedUnread.constFind(key);
        return found == sealedUnread.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    // Keys a, g/x, b, g/y come out as a, b, then one g element with x and y. Writing g on sight
    // would open it twice.
    QStringList groups;
    for (const Info& info : keys) {
        const QString group = groupOf(info.key);
        if (group.isEmpty()) {
            if (!addValue(xml, info.key, info.form, valueOf(info.key), unread(info.key)))
                return false;
        } else if (!groups.contains(group)) {
            groups.append(group);
        }
    }
    for (const QString& group : groups) {
        xml.BeginSubnode(group);
        for (const Info& info : keys) {
            if (groupOf(info.key) == group &&
                !addValue(xml, nameOf(info.key), info.form, valueOf(info.key), unread(info.key)))
                return false;
        }
        xml.EndSubnode();
    }
    return true;
}

// The detail is what the file system said (a full disk, no permission): the user needs the cause.
bool writeFailed(cvxError* error, qint64 code, const QString& detail = {})
{
    cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de Cinovaxel_Preferences.xml(") + QString::number(code) +
                        QLatin1Char(')'));
    report(error, {code, kPrefsErreurEcritureFichier(), kPrefsImpossibleEnregistrerPreferences(), detail});
    return false;
}

} // namespace

bool PreferencesWrite(cvxError* error)
{
    const QString folder = PreferencesGetPreferencesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return writeFailed(error, 0);

    cvxSettingsTable general;
    QList<detail::Profil> profils;
    {
        // Everything is copied in one locked pass, so the file shows a single state of the store,
        // and the sealing and disk work don't hold up other threads.
        const auto& s = detail::store();
        QReadLocker lock(&s.lock);
        if (s.fichierIllisibleEnPlace) {
            qCWarning(lcSettings) << "the unusable settings file is still in place; it is not written over";
            return writeFailed(error, 0);
        }
        general = s.general;
        profils = s.profils.values();
    }

    cvxXML xml;
    xml.CreateXML(QStringLiteral("cinovaxel"));
    // The running program's version is written, not the one read into the general table.
    xml.AddNodeStringValue(QString::fromLatin1(kVersion), cvxVersion::ProgramVersionText());
    // The default profile's name is added in front because readGlobals, too, handles it outside
    // the catalogue.
    QList<GlobalKeyInfo> globals{{QString::fromLatin1(kProfilDefaut), ValueForm::Text, {}}};
    globals.append(GlobalKeys());
    bool sealed = addKeys(xml, globals, [&general](const QString& key) { return general.value(key); });
    for (const detail::Profil& profil : profils) {
        // One unsealed secret is enough to give up the document, so the remaining profiles are
        // skipped.
        if (!sealed)
            break;
        xml.BeginSubnode(kBloc);
        xml.AddNodeStringValue(kNom, profil.name);
        sealed = addKeys(
            xml, ProfilKeys(), [&profil](const QString& key) { return profil.table.value(key); }, profil.sealedUnread);
        xml.EndSubnode();
    }
    // Nothing has reached the disk yet, so giving up here costs the user no stored secret.
    if (!sealed) {
        qCWarning(lcSettings) << "a secret could not be protected; the settings file is left as it was";
        return writeFailed(error, 0);
    }

    // The write removes what one killed before its rename left, and nothing of the user's.
    if (!xml.WriteXML(QDir(folder).filePath(QLatin1String(kNomFichierPreferences)))) {
        qCWarning(lcSettings) << "settings file not written:" << xml.lastWriteError.detail;
        return writeFailed(error, xml.lastWriteError.code, xml.lastWriteError.detail);
    }
    return true;
}

} // namespace MPref2
