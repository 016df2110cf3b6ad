#include "MPref2.h"

#include "MPref2Catalogue.h"
#include "MPref2Store.h"
#include "MPref2Texts.h"
#include "cvxDossierDuProgramme.h"
#include "cvxFichierDeTravail.h"
#include "cvxSystemLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace MPref2 {
namespace {

// The phone's start page of the mobile folder: lines end with a lone CR, none after the last.
constexpr const char* kIndexMobile[] = {
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">)",
    R"(<html xmlns="http://www.w3.org/1999/xhtml">)",
    R"(<head>)",
    R"(<meta http-equiv="Content-Type" content="text/html; charset=UTF-8" />)",
    R"(<title>CINOVAXEL Server</title>)",
    R"(<style type="text/css">)",
    R"(<!--)",
    R"(.centrer {)",
    "\ttext-align: center;",
    R"(})",
    R"(body,td,th {)",
    "\tfont-family: Verdana, Geneva, sans-serif;",
    "\tfont-size: 36px;",
    R"(})",
    R"(.centrer p {)",
    "\tcolor: #363;",
    R"(})",
    R"(-->)",
    R"(</style>)",
    R"(</head>)",
    "",
    R"(<body class="centrer">)",
    R"(<p>&nbsp;</p>)",
    R"(<p><img src="logo.png" alt="LOGO" width="470" height="150" class="centrer" />)",
    R"(</p>)",
    R"(<p>&nbsp;</p>)",
    R"(<p>CINOVAXEL Server</p>)",
    R"(</body>)",
    R"(</html>)",
};

QByteArray indexMobile()
{
    QByteArrayList lines;
    for (const char* line : kIndexMobile)
        lines.append(QByteArray(line));
    return lines.join('\r');
}

// The folder's path when it exists or could be created, else empty: a folder that can't be had
// is reported by the start-up rather than left for its users to stumble on.
QString ensureFolder(const QString& parent, const char* name, bool* created = nullptr)
{
    if (parent.isEmpty())
        return {};
    const QString path = QDir(parent).filePath(QString::fromLatin1(name));
    const QFileInfo info(path);
    if (info.isDir())
        return path;
    if (info.exists() || !QDir().mkpath(path))
        return {};
    if (created)
        *created = true;
    return path;
}

// The mobile folder's own files: a link planted in their place is replaced, what it names is never written.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    return cvxFichierDeTravail::Ecrire(path, bytes, cvxFichierDeTravail::Mode::Seul,
                                       cvxFichierDeTravail::Lien::Remplacer)
        .isEmpty();
}

bool saveLogo(const QString& path, const QImage& logo)
{
    if (logo.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && logo.save(&buffer, "PNG") && writeAtomically(path, png);
}

void logInitFailure()
{
    cvxSystemLog::error(QStringLiteral("Erreur à l'initialisation des préférences"));
}

bool localMode(const QString& program)
{
    return !program.isEmpty() && QFileInfo::exists(QDir(program).filePath(QLatin1String(kMarqueurModeLocal)));
}

cvxError folderError(const QString& text)
{
    return cvxError{0, QString(), text + QStringLiteral("\n\n") + kPrefsCinovaxelDoitQuitter(), {}};
}

} // namespace

QString PreferencesFolderOf(const QString& programFolder)
{
    const QString program = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QString base =
        localMode(program) ? program : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Cinovaxel_prefs"));
}

cvxError PreferencesInit(const QImage& logo, const QString& programFolder)
{
    auto& s = detail::store();
    {
        QWriteLocker lock(&s.lock);
        s.general.clear();
        s.profils.clear();
        for (const GlobalKeyInfo& info : GlobalKeys())
            s.general.insert(info.key, info.initial);
        s.folders = {};
    }

    const QString program = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const bool local = localMode(program);
    const QString data = PreferencesFolderOf(programFolder);

    detail::Folders f;
    // The person's alone: the locks that keep the program's processes apart live there.
    f.preference = data.isEmpty() || !cvxDossierDuProgramme::PreparerPrive(data) ? QString() : data;
    cvxFichierDeTravail::Registre(f.preference);
    // What a killed run left, wherever it wrote, goes before this one writes anything.
    cvxFichierDeTravail::RetirerRestesDuRegistre();
    if (!f.preference.isEmpty()) {
        // What the start empties or writes, in folders that are the program's alone.
        using cvxDossierDuProgramme::Debut;
        f.temp = cvxDossierDuProgramme::Preparer(f.preference, QStringLiteral("temp"), Debut::ViderFichiers);
        f.cache = cvxDossierDuProgramme::Preparer(f.preference, QStringLiteral("cache"), Debut::Garder);
        f.mobile = cvxDossierDuProgramme::Preparer(f.cache, QStringLiteral("mobile"), Debut::Garder);
        if (!f.mobile.isEmpty()) {
            // The start page and logo are only a courtesy for the phone: their failure is logged
            // and the tree is still built.
            const bool pageOk = writeAtomically(QDir(f.mobile).filePath(QStringLiteral("index.html")), indexMobile());
            const bool logoOk = saveLogo(QDir(f.mobile).filePath(QStringLiteral("logo.png")), logo);
            if (!pageOk || !logoOk)
                logInitFailure();
        }

        const QDir prefs(f.preference);
        const QString scripts = prefs.filePath(QStringLiteral("Cinovaxel_scripts"));
        const QString formerScripts = prefs.filePath(QStringLiteral("Scripts"));
        if (QFileInfo(formerScripts).isDir())
            (void)cvxFichierDeTravail::Renommer(formerScripts, scripts);
        bool scriptsCreated = false;
        f.script = ensureFolder(f.preference, "Cinovaxel_scripts", &scriptsCreated);
        if (scriptsCreated) {
            ensureFolder(f.script, "Actifs");
            ensureFolder(f.script, "Inactifs");
        }

        f.jaquette = ensureFolder(f.preference, "Cinovaxel_jaquettes");
        f.theme = ensureFolder(f.preference, "Cinovaxel_themes");
        // A theme's rename killed between its steps left its file's other name.
        if (!f.theme.isEmpty())
            cvxFichierDeTravail::RetirerSecondsNoms(f.theme, QStringLiteral(".xml"));
        f.recherche = ensureFolder(f.preference, "Cinovaxel_recherches");
        f.database = ensureFolder(f.preference, "Cinovaxel_databases");
    }

    {
        QWriteLocker lock(&s.lock);
        s.modeLocal = local;
        s.folders = f;
    }

    const std::pair<const QString*, QString (*)(const QString&)> checks[] = {
        {&f.preference, &kPrefsPbCreationPreferences},
        {&f.temp, &kPrefsPbCreationTemp},
        {&f.cache, &kPrefsPbCreationCache},
        {&f.mobile, &kPrefsPbCreationMobile},
        {&f.script, &kPrefsPbCreationScripts},
        {&f.jaquette, &kPrefsPbCreationJaquette},
        {&f.theme, &kPrefsPbCreationThemes},
        {&f.recherche, &kPrefsPbCreationRecherches},
        {&f.database, &kPrefsPbCreationDatabases},
    };
    for (const auto& [location, text] : checks) {
        if (location->isEmpty())
            return folderError(text({}));
    }

    QWriteLocker lock(&s.lock);
    s.preferencesIncorrectes = false;
    return {};
}

namespace {

QString folder(QString detail::Folders::*member)
{
    const auto& s = detail::store();
    QReadLocker lock(&s.lock);
    return s.folders.*member;
}

} // namespace

QString PreferencesGetPreferencesFolder()
{
    return folder(&detail::Folders::preference);
}
QString PreferencesGetTemporaryFolder()
{
    return folder(&detail::Folders::temp);
}
QString PreferencesGetCacheFolder()
{
    return folder(&detail::Folders::cache);
}
QString PreferencesGetMobileFolder()
{
    return folder(&detail::Folders::mobile);
}
QString PreferencesGetScriptFolder()
{
    return folder(&detail::Folders::script);
}
QString PreferencesGetThemeFolder()
{
    return folder(&detail::Folders::theme);
}
QString PreferencesGetSearchFolder()
{
    return folder(&detail::Folders::recherche);
}
QString PreferencesGetDatabaseFolder()
{
    return folder(&detail::Folders::database);
}

} // namespace MPref2
