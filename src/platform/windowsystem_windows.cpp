#include "windowsystem.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

namespace winsys {
namespace {

// Only Qt's windows platform has real window handles; elsewhere (offscreen) winId() is a
// counter that may name some other thread's window.
bool nativeWindows() {
    return QGuiApplication::platformName() == u"windows";
}

} // namespace

bool setTopmostNatively(QWindow* window, bool on) {
    if (!window || !nativeWindows() || !window->handle())
        return false;
    return SetWindowPos(reinterpret_cast<HWND>(window->winId()), on ? HWND_TOPMOST : HWND_NOTOPMOST,
                        0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE) != 0;
}

QPoint cursorPos() {
    POINT p{};
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The system's pixels are Qt's only when Qt does not scale.
    if (!nativeWindows() || !screen || screen->devicePixelRatio() != 1.0 || !GetCursorPos(&p))
        return QCursor::pos();
    return QPoint(p.x, p.y);
}

bool openAddress(const QUrl& address) {
    // Without Windows' own desktop (offscreen), Qt's handlers take the address, as on POSIX.
    if (!nativeWindows())
        return QDesktopServices::openUrl(address);
    const std::wstring text = address.toString(QUrl::FullyEncoded).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void beep() {
    MessageBeep(MB_OK);
}

void allowHandoverToFront(qint64 pid) {
    // Windows lets only the foreground process hand the foreground on; this start is it.
    AllowSetForegroundWindow(static_cast<DWORD>(pid));
}

namespace {

// Under Wine a window manager of the X display, not Windows, decides which window has the
// keyboard, and it gives it to a window as the window is mapped; asking Windows for the
// foreground only changes Wine's own idea of it.
bool underWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

} // namespace

void bringToFront(QWindow* window) {
    if (!window || !nativeWindows() || !window->handle())
        return;
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    if (IsIconic(hwnd))
        ShowWindow(hwnd, SW_RESTORE);
    if (underWine()) {
        ShowWindow(hwnd, SW_HIDE);
        ShowWindow(hwnd, SW_SHOW);
    }
    // Allowed by the start that handed over, which held the foreground.
    SetForegroundWindow(hwnd);
}

} // namespace winsys
