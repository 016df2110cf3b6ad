/*
 * Looks for the detail view's web module in a list of folders and answers its factory, or the
 * error to show. Load hands each file it finds to loadFile, which compares the build stamp before
 * it lets the library load. A refusal is held while later folders are tried, and answered only if
 * none of them gives a factory.
 */
#include "cvxDetailWebModule.h"

#include "CommunTextes.h"
#include "cvxDetailWeb.h"
#include "cvxDetailWebBuild.h"
#include "lsPrincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

namespace cvxDetailWebModule {

QStringList DefaultFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(program.path()),
            QDir::cleanPath(program.filePath(QString::fromUtf8(cvxDetailWebBuild::installedFolder())))};
}

namespace {

// The module in the file, when it is one of this build.
Loaded loadFile(const QString& file)
{
    Loaded loaded;
    loaded.file = QDir::toNativeSeparators(file);
    QPluginLoader module(file);
    // Read from the file as data: nothing of it runs before its stamp is known to be ours.
    const QJsonObject metaData = module.metaData();
    // Metadata under another interface identifier counts as having no stamp, so such a plugin is
    // refused below.
    const QString stamp =
        metaData.value(QLatin1String("IID")) == QLatin1String(cvxDetailWebFactory_iid)
            ? metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("stamp")).toString()
            : QString();
    if (stamp != QLatin1String(cvxDetailWebBuild::stamp())) {
        // A file that can't be read gives empty metadata and so comes here too; it gets its own
        // message rather than one about another build.
        if (!QFileInfo(file).isReadable()) {
            loaded.error.message = Commun::LibelleDynamique(lsPrincipal::kModuleDetailIllisible(), loaded.file);
            loaded.error.detail = module.errorString();
            return loaded;
        }
        loaded.error.message = Commun::LibelleDynamique(lsPrincipal::kModuleDetailAutreVersion(), loaded.file);
        loaded.error.detail = QStringLiteral("%1: build %2, this program's build %3")
                                  .arg(file, stamp.isEmpty() ? QStringLiteral("unknown") : stamp,
                                       QString::fromUtf8(cvxDetailWebBuild::stamp()));
        return loaded;
    }
    // instance() is what loads the library. The loader's end of scope doesn't unload it, so the
    // factory outlives this function. The cast gives null both when loading failed and when the
    // root object has another type.
    loaded.factory = qobject_cast<cvxDetailWebFactory*>(module.instance());
    if (!loaded.factory) {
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
        if (loaded.factory)
            return loaded;
        // If the first folder holds another build and the second an unreadable file, the error
        // answered is about the first.
        if (first.error.isEmpty())
            first = std::move(loaded);
    }
    // No error kept means that no folder held the file, so the message lists the folders searched.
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
