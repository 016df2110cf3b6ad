#pragma once

#include "cvxError.h"

#include <QStringList>

class QWidget;
class cvxDetailWeb;

// The detail view's web module, found in a list of folders and loaded only when it comes from the
// program's own build: a module of another build may not match the interface it is used through.
namespace cvxDetailWebModule {

using Create = cvxDetailWeb* (*)(QWidget* parent);

// The module's entry point, or why there is none: the error's message is for the user, its detail
// what the loader said.
struct Loaded
{
    Create create = nullptr;
    QString file;
    cvxError error;
};

// Where the program looks for its module: its own folder (where the build puts it), where an
// install puts it beside the program's folder, then the application's library paths (Qt's own
// plugin folder left out).
[[nodiscard]] QStringList DefaultFolders();

// The first module of this build in the folders, in their order. The module stays loaded for the
// life of the process: the web engine can't be unloaded.
[[nodiscard]] Loaded Load(const QStringList& folders);

} // namespace cvxDetailWebModule
