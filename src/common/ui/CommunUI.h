#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QHelpEvent;
class QRect;
class QWidget;

// The shared module's dialogs and desktop calls (GUI thread).
namespace Commun {

// A message box with one "OK" button: modal within the parent window, or to the application when
// there is none. Returns once the button is pressed; from a worker thread the box is queued to
// the GUI thread and the call returns at once. Nothing shows while a quit asked during a wait is
// on its way (cvxQuitAsked).
void AlertBox(const QString& message, QWidget* parent = nullptr);
// The same box for a list of lines: a short list is its text, a long one goes under the message
// in a part that scrolls, so that the box and its OK stay within the screen however long it is.
void AlertBox(const QString& message, const QStringList& lignes, QWidget* parent = nullptr);

// Shows the window and lets it paint once before going on: mapped and left without its events, a
// window is an empty black frame until the display's first exposure is answered. User input waits
// meanwhile; a window that the display never exposes (another desktop, started minimized) is
// waited for at most half a second.
void MontrerPeinte(QWidget* window);

// Shows the window as a sheet of the parent: modal to it and centred over it, or modal to the
// application when there is none. Returns at once.
void ShowAsSheet(QWidget* window, QWidget* parent);

// The open-file dialog for one existing file, modal within the parent. The filter is a Qt name
// filter ("Image Files (*.jpg *.gif *.png)"), empty for every file. Empty when cancelled.
[[nodiscard]] QString SelectFile(const QString& titre, const QString& filtre, QWidget* parent);

// Opens a trailer or media link when Commun::MediaFileUrl accepts it; ignores it in silence
// otherwise.
void OpenMediaFile(const QString& type, const QString& chemin);

// For a list cell that cuts a line it can't hold: on a tooltip request (the event, over the view's
// viewport), shows the whole line, as plain text, when it is wider than room in that font; true
// when it showed it.
bool MontrerLigneCoupee(const QHelpEvent* event, QWidget* viewport, const QString& ligne, const QRect& room,
                        const QFont& font);

// Kept for the film list, which calls it after its context menu: Qt releases the mouse grab
// itself when a menu closes, so there is nothing to send.
inline void LeftButtonUp() {}

} // namespace Commun
