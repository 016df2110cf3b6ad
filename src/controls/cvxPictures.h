#pragma once

#include <QPixmap>
#include <QString>

// Pictures that come with the program, drawn from the SVG files of the resources at the screen's
// resolution the first time they are asked for, then kept for the run.
namespace cvxPictures {

// The picture ":/pictures/<name>.svg" at its own size in device-independent pixels; a null
// picture when there is no such file.
[[nodiscard]] QPixmap picture(const QString& name);

// The small arrow that marks a button opening a menu, for the light and the dark appearance.
[[nodiscard]] QPixmap DownArrow();
[[nodiscard]] QPixmap DownArrow_DM();

} // namespace cvxPictures
