#pragma once

class QWidget;

// Help > Check updates and About, served for the main window.
namespace cvxAboutMenus {

void AddMenuHandlers(QWidget* mainWindow);

} // namespace cvxAboutMenus
