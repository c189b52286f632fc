#include "popupkeys.h"

#include "viewer/navigation.h"

#include <QKeyEvent>

namespace popupkeys {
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

int keyCode(const QKeyEvent& event, const QString& platformName) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const bool digitKey = event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9;
    if (keypad && digitKey)
        return 0;
    const int digit = keypad ? -1 : physicalDigit(event, platformName);
    if (digit >= 0)
        return viewerkeys::Digit0 + digit;
    return viewerkeys::fromQtKey(event.key());
}

int shift(const QKeyEvent& event) {
    return viewerkeys::fromQtModifiers(event.modifiers());
}

} // namespace popupkeys
