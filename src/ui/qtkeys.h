#pragma once

#include <QGuiApplication>
#include <QString>

class QKeyEvent;

// The program's key codes for Qt's keys, read in this one place: the key-down codes and
// modifier value of the popup (viewerkeys numbering) and the character codes the key filter
// of the text boxes sees.
namespace qtkeys {

// The code for a Qt key, 0 for keys the popup does not know. A digit typed with Shift
// arrives from Qt as the shifted symbol of the layout; keyCode() reads the digit key itself.
int fromQtKey(int qtKey);
// Shift 1 + Ctrl 2 + Alt 4.
int fromQtModifiers(Qt::KeyboardModifiers modifiers);

// The popup's key code for a key event. The digits of the main keyboard count by their key,
// not by the symbol typed: with Shift, Qt reports "#" or "!" for the digit keys, yet Shift+3
// must still be digit 3. Keypad digits are other keys. platformName says how to read the
// native key number.
int keyCode(const QKeyEvent& event, const QString& platformName = QGuiApplication::platformName());
int shift(const QKeyEvent& event);

// The character code a key press types, as a key-press handler sees it (Backspace 8,
// Ctrl+letter its control code, a paste 22), or -1 when it types none.
int typedCode(const QKeyEvent& event);

} // namespace qtkeys
