/*
 * Answers the desktop calls through Qt; raising, handing over and fronting windows have no native
 * step here, so setTopmostNatively() returns false.
 */
#include "desktop.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>

namespace platform {

bool setTopmostNatively(QWindow*, bool) {
    return false;
}

QPoint cursorPos() {
    return QCursor::pos();
}

bool openWebAddress(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

void beep() {
    QApplication::beep();
}

void allowHandoverToFront(qint64) {}

void bringToFront(QWindow*) {}

} // namespace platform
