#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

class QAbstractScrollArea;
class QComboBox;
class QListWidget;
class QWidget;

// The few direct calls into the window system that the windows make.
namespace winsys {

// Puts a window above all others (flag 1) or takes it out of that layer (0), without moving,
// resizing or activating it.
void SetTopmost(QWidget* window, int flag);

// Moves a text box's view by whole characters and lines (negative: left, up) without
// taking the keyboard focus.
void ScrollTextHorizontally(QAbstractScrollArea* box, int characters, int lines);

// The item of a list under a point of its client area (viewport pixels), or -1.
int listHitTest(const QListWidget* list, QPoint clientPixels);

// Sizes a combo box's drop-down: left, top and width place the box; height is the height
// of the box together with its opened list, all in pixels.
void sizeDropDown(QComboBox* combo, const QRect& pixels);

// The mouse position in screen pixels, and moving the mouse there.
QPoint cursorPos();
void setCursorPos(QPoint screenPixels);

// System metric, in pixels; also used as the height of a horizontal bar.
int scrollBarWidth();

// Ends a mouse press that began in a widget (a drag or a selection under way), as if the
// button had been released, so that a jump is not taken for a continuing drag.
void releaseMouse(QWidget* pressed);

// Hands an address to the system's default program when openableAddress() of the viewer
// allows it (a cleanly parsed http:// or https:// address with a host); returns whether it did.
bool openAddress(const QString& address);

} // namespace winsys
