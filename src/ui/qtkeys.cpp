#include "qtkeys.h"

#include "shell/numerickeyfilter.h"
#include "viewer/navigation.h"

#include <QKeyEvent>

namespace qtkeys {
namespace {

// The digit of a main-keyboard digit key read from the platform's key number, or -1.
int physicalDigit(const QKeyEvent& event, const QString& platformName) {
    // Windows: virtual keys '0' to '9' name the digit row whatever the layout and the
    // modifiers.
    if (platformName == u"windows") {
        const quint32 vk = event.nativeVirtualKey();
        if (vk >= 0x30 && vk <= 0x39)
            return static_cast<int>(vk - 0x30);
        return -1;
    }
    // X11 and Wayland report xkb key codes: 10 to 18 are the keys "1" to "9" of a PC
    // keyboard and 19 is "0". Other platforms number their keys differently.
    if (platformName == u"xcb" || platformName.startsWith(u"wayland")) {
        const quint32 code = event.nativeScanCode();
        if (code >= 10 && code <= 18)
            return static_cast<int>(code - 9);
        if (code == 19)
            return 0;
    }
    return -1;
}

} // namespace

int fromQtKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return viewerkeys::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return viewerkeys::Enter;
    case Qt::Key_Escape:
        return viewerkeys::Esc;
    case Qt::Key_Space:
        return viewerkeys::Space;
    case Qt::Key_PageUp:
        return viewerkeys::PageUp;
    case Qt::Key_PageDown:
        return viewerkeys::PageDown;
    case Qt::Key_End:
        return viewerkeys::End;
    case Qt::Key_Home:
        return viewerkeys::Home;
    case Qt::Key_Left:
        return viewerkeys::Left;
    case Qt::Key_Up:
        return viewerkeys::Up;
    case Qt::Key_Right:
        return viewerkeys::Right;
    case Qt::Key_Down:
        return viewerkeys::Down;
    default:
        break;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // Qt numbers these as their ASCII capitals
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    return 0;
}

int fromQtModifiers(Qt::KeyboardModifiers modifiers) {
    int shift = viewerkeys::None;
    if (modifiers & Qt::ShiftModifier)
        shift |= viewerkeys::ShiftKey;
    if (modifiers & Qt::ControlModifier)
        shift |= viewerkeys::Ctrl;
    if (modifiers & Qt::AltModifier)
        shift |= viewerkeys::Alt;
    return shift;
}

int keyCode(const QKeyEvent& event, const QString& platformName) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const bool digitKey = event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9;
    if (keypad && digitKey)
        return 0;
    const int digit = keypad ? -1 : physicalDigit(event, platformName);
    if (digit >= 0)
        return viewerkeys::Digit0 + digit;
    return fromQtKey(event.key());
}

int shift(const QKeyEvent& event) {
    return fromQtModifiers(event.modifiers());
}

int typedCode(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste))
        return keycode::CtrlV;
    const int key = fromQtKey(event.key());
    if (key == viewerkeys::Backspace)
        return keycode::Backspace;
    // Letters keep their ASCII capitals.
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= 'A' && key <= 'Z')
        return key - 'A' + 1;
    const QString text = event.text();
    if (text.isEmpty())
        return -1;
    const char32_t c = text.toUcs4().value(0);
    if (c < 0x20 || c == 0x7F)
        return -1; // Enter, Tab, Esc: the dialog and the focus chain handle them
    return static_cast<int>(c);
}

} // namespace qtkeys
