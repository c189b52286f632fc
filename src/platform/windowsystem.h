#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QtGlobal>

class QAbstractScrollArea;
class QComboBox;
class QListWidget;
class QWidget;
class QWindow;

// The few direct calls into the window system that the windows make, on every system: what
// Qt does alike everywhere in windowsystem.cpp, the rest in windowsystem_<system>.cpp.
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

// Hands an address that openableAddress() of the viewer allowed to the user's default
// program; returns whether it did.
bool openAddress(const QUrl& checked);

// The system's default sound.
void beep();

// Lets the running instance this start hands over to, process pid, bring its own window to
// the front.
void allowHandoverToFront(qint64 pid);

// Makes a shown window the one the user works in, as far as the system allows it (Windows
// does once the start that handed over has allowed it).
void bringToFront(QWindow* window);

// Puts a shown native window above all others or out of that layer, without moving, sizing
// or activating it. True when the system did it itself; false when SetTopmost must ask Qt
// (another system, or a Qt platform without native windows, such as offscreen).
bool setTopmostNatively(QWindow* window, bool on);

} // namespace winsys
