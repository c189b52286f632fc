/*
 * Passes cursor, address and sound to Qt; topmost and foreground get no native call, so the
 * topmost layer rests on the flag SetTopmost sets.
 */
#include "windowsystem.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>

namespace winsys {

bool setTopmostNatively(QWindow*, bool) {
    return false;
}

QPoint cursorPos() {
    return QCursor::pos();
}

bool openAddress(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

void beep() {
    QApplication::beep();
}

void allowHandoverToFront(qint64) {}

void bringToFront(QWindow*) {}

} // namespace winsys
