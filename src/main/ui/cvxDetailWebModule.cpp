#include "cvxDetailWebModule.h"

#include "CommunTextes.h"
#include "cvxDetailWeb.h"
#include "cvxDetailWebBuild.h"
#include "lsPrincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>

namespace cvxDetailWebModule {

QStringList DefaultFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList folders{QDir::cleanPath(program.path()),
                        QDir::cleanPath(program.filePath(QString::fromUtf8(cvxDetailWebBuild::installedFolder())))};
    const QString qtPlugins = QDir::cleanPath(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QString folder = QDir::cleanPath(path);
        if (folder != qtPlugins && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

namespace {

// The module in the file, when it is one of this build.
Loaded loadFile(const QString& file)
{
    Loaded loaded;
    loaded.file = QDir::toNativeSeparators(file);
    QLibrary module(file);
    if (!module.load()) {
        loaded.error.message = Commun::LibelleDynamique(lsPrincipal::kModuleDetailIllisible(), loaded.file);
        loaded.error.detail = module.errorString();
        return loaded;
    }
    using Stamp = const char* (*)();
    const auto stamp = reinterpret_cast<Stamp>(module.resolve("cvxDetailWebBuildStamp"));
    if (!stamp || qstrcmp(stamp(), cvxDetailWebBuild::stamp()) != 0) {
        loaded.error.message = Commun::LibelleDynamique(lsPrincipal::kModuleDetailAutreVersion(), loaded.file);
        loaded.error.detail = QStringLiteral("%1: build %2, this program's build %3")
                                  .arg(file, stamp ? QString::fromUtf8(stamp()) : QStringLiteral("unknown"),
                                       QString::fromUtf8(cvxDetailWebBuild::stamp()));
        return loaded;
    }
    loaded.create = reinterpret_cast<Create>(module.resolve("cvxDetailWebCreate"));
    if (!loaded.create) {
        loaded.error.message = Commun::LibelleDynamique(lsPrincipal::kModuleDetailIllisible(), loaded.file);
        loaded.error.detail = module.errorString();
    }
    return loaded;
}

} // namespace

Loaded Load(const QStringList& folders)
{
    const QString name = QString::fromUtf8(cvxDetailWebBuild::fileName());
    // A module of another build further up the list does not hide this build's own.
    Loaded first;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(name);
        if (!QFileInfo(file).isFile())
            continue;
        Loaded loaded = loadFile(file);
        if (loaded.create)
            return loaded;
        if (first.error.isEmpty())
            first = std::move(loaded);
    }
    if (first.error.isEmpty()) {
        QStringList shown;
        for (const QString& folder : folders)
            shown << QDir::toNativeSeparators(folder);
        first.error.message =
            Commun::LibelleDynamique(lsPrincipal::kModuleDetailAbsent(), name, shown.join(QStringLiteral(", ")));
        first.error.detail = QStringLiteral("%1 in none of: %2").arg(name, folders.join(QStringLiteral(", ")));
    }
    return first;
}

} // namespace cvxDetailWebModule
