#pragma once

// Whether the desktop shows the dark appearance. Qt has no direct query for it, so it is judged
// from the application palette's window colour.
namespace cvxAppearance {

[[nodiscard]] bool isDarkMode();

} // namespace cvxAppearance
