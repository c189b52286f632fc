#pragma once

// A virtual X display of the test's own, optionally with a window manager, started before
// the application connects to it; and real input sent to it with xdotool.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Starts Xvfb on a display number nobody uses and points DISPLAY at it. On failure
    // returns false and says why in error.
    bool startServer(QString* error);
    // Starts openbox on that display and returns once it manages windows.
    bool startOpenbox(QString* error);

    // Runs xdotool with args on the display; its output, trimmed. ok tells whether it ran
    // and succeeded.
    static QByteArray xdotool(const QStringList& args, bool* ok = nullptr);
    // The X window that has the keyboard focus, 0 when unknown.
    static quint64 focusWindow();

private:
    pid_t m_server = -1;
    pid_t m_openbox = -1;
    QByteArray m_scratch; // a folder for openbox's files, removed at the end
};
