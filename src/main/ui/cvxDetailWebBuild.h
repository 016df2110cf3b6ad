#pragma once

// What the build says about the detail view's web module; generated when the build is configured
// and compiled into the program. The module carries the same stamp in its plugin metadata.
namespace cvxDetailWebBuild {

// Tells this build from every other: the program loads no module whose metadata holds another.
[[nodiscard]] const char* stamp();
// The module's file name.
[[nodiscard]] const char* fileName();
// Where an install puts the module, relative to the program's folder.
[[nodiscard]] const char* installedFolder();

} // namespace cvxDetailWebBuild
