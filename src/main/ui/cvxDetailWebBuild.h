#pragma once

// What the build says about the detail view's web module; generated when the build is configured
// and compiled into both the program and the module.
namespace cvxDetailWebBuild {

// Tells this build from every other: a module answers its own through cvxDetailWebBuildStamp, and
// the program loads none that answers another.
[[nodiscard]] const char* stamp();
// The module's file name.
[[nodiscard]] const char* fileName();
// Where an install puts the module, relative to the program's folder.
[[nodiscard]] const char* installedFolder();

} // namespace cvxDetailWebBuild
