#pragma once

#include <QPoint>
#include <QUrl>
#include <QtGlobal>

class QWindow;

// The desktop calls the windows make.
namespace platform {

// Puts a shown native window above all others or out of that layer, without moving, sizing
// or activating it. True when the system did it itself; false when the caller should ask Qt
// (another system, or a Qt platform without native windows, such as offscreen).
bool setTopmostNatively(QWindow* window, bool on);

// The pointer in screen pixels.
QPoint cursorPos();

// Hands a checked web address to the user's default program.
bool openWebAddress(const QUrl& address);

// The system's default sound.
void beep();

// Lets the running instance this start hands over to, process pid, bring its own window to
// the front.
void allowHandoverToFront(qint64 pid);

// Makes a shown window the one the user works in, as far as the system allows it (Windows
// does once the start that handed over has allowed it).
void bringToFront(QWindow* window);

} // namespace platform
