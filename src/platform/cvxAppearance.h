#pragma once

#include <optional>

// Whether the desktop shows the dark appearance. Qt has no direct query for it, so it is judged
// from the application palette's window colour.
namespace cvxAppearance {

[[nodiscard]] bool isDarkMode();

// Forces the answer (tests, or a setting); std::nullopt goes back to the palette.
void setDarkModeOverride(std::optional<bool> dark);

} // namespace cvxAppearance
