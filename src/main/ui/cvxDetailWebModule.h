#pragma once

#include "cvxError.h"

#include <QStringList>

class cvxDetailWebFactory;

// The detail view's web module, found in a list of folders and loaded only when it comes from the
// program's own build: a module of another build may not match the interface it is used through,
// and a library that is not one of ours must not run at all (docs/decisions/detail-module.md).
namespace cvxDetailWebModule {

// The module's root object, or why there is none: the error's message is for the user, its detail
// what the loader said.
struct Loaded
{
    cvxDetailWebFactory* factory = nullptr;
    QString file;
    cvxError error;
};

// Where the program looks for its module: its own folder (where the build puts it), then where an
// install puts it beside the program's folder. Nothing else: not Qt's plugin path, which the
// environment sets.
[[nodiscard]] QStringList DefaultFolders();

// The first module of this build in the folders, in their order. A file's build stamp is read from
// its plugin metadata without loading it; only a module whose stamp is this build's is loaded, and
// it stays loaded for the life of the process: the web engine can't be unloaded.
[[nodiscard]] Loaded Load(const QStringList& folders);

} // namespace cvxDetailWebModule
