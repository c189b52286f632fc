#pragma once

#include <QGuiApplication>
#include <QString>

class QKeyEvent;

// The popup's key code and modifier value (viewerkeys numbering) for a Qt key event.
namespace popupkeys {

// The digits of the main keyboard count by their key, not by the symbol typed: with Shift,
// Qt reports "#" or "!" for the digit keys, yet Shift+3 must still be digit 3. Keypad digits
// are other keys. platformName says how to read the native key number.
int keyCode(const QKeyEvent& event, const QString& platformName = QGuiApplication::platformName());
int shift(const QKeyEvent& event);

} // namespace popupkeys
