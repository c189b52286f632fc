/*
 * Runs the helper programs behind the window tests: Xvfb as the display, openbox on it when
 * wanted, and xdotool for input and focus queries. startServer must come first, because it sets
 * DISPLAY, which the later programs inherit through the environment. The two long-lived children
 * are forked by spawn and ended by the destructor, while each xdotool call is a short process that
 * is waited for.
 */
#include "xsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int startTimeoutMs = 20000;

// Starts argv[0] from PATH; the child ends when the test does, even when the test crashes.
// keepFd stays open in the child, every other descriptor but 0-2 is closed by exec.
pid_t spawn(const QList<QByteArray>& args, int keepFd = -1) {
    // Read before the fork, so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that ends after prctl. If it ended earlier, the child
    // already has another parent and leaves here.
    if (getppid() != parent)
        _exit(127);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        if (qEnvironmentVariableIsEmpty("STOWLET_X_VERBOSE"))
            dup2(devnull, STDERR_FILENO);
    }
    // Clears the close-on-exec flag, which the pipe in startServer is created with; otherwise Xvfb
    // could not write its display number.
    if (keepFd >= 0)
        fcntl(keepFd, F_SETFD, 0);
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
    // from the test process.
    _exit(127);
}

// Asks the child to end and waits until it has, leaving no zombie. The guard matters because kill
// treats 0 and -1 as groups of processes; setting pid to -1 makes a second call do nothing.
void stop(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

bool exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

// openbox is a client of the server, so it goes first; the folder goes last, when openbox no
// longer writes to it.
XSession::~XSession() {
    stop(m_openbox);
    stop(m_server);
    if (!m_scratch.isEmpty())
        QDir(QString::fromLocal8Bit(m_scratch)).removeRecursively();
}

bool XSession::startServer(QString* error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Xvfb picks a free display itself and writes its number once it accepts clients.
    m_server = spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0",
                      "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                     fds[1]);
    // With the parent's copy of the write end closed, read returns 0 as soon as Xvfb dies, instead
    // of the loop waiting out the whole timeout.
    close(fds[1]);
    QByteArray number;
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, n);
        if (number.contains('\n'))
            break;
    }
    close(fds[0]);
    number = number.trimmed();
    // An empty number covers a timeout as well as a program that could not be run, since both
    // leave the pipe without output.
    if (m_server < 0 || number.isEmpty()) {
        *error = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        stop(m_server);
        return false;
    }
    // The line "7\n" becomes ":7".
    qputenv("DISPLAY", ":" + number);
    return true;
}

bool XSession::startOpenbox(QString* error) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char scratch[] = "/tmp/stowlet-openbox-XXXXXX";
    if (!mkdtemp(scratch)) {
        *error = QStringLiteral("no scratch folder for openbox");
        return false;
    }
    m_scratch = scratch;
    // Its settings and logs stay out of the user's home; it reports being ready through
    // the command it runs once it manages the display.
    qputenv("XDG_CONFIG_HOME", m_scratch);
    qputenv("XDG_CACHE_HOME", m_scratch);
    const QByteArray ready = m_scratch + "/ready";
    m_openbox = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready});
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!QFile::exists(QString::fromLocal8Bit(ready))) {
        if (deadline.hasExpired() || exited(m_openbox)) {
            m_openbox = -1;
            *error = QStringLiteral("openbox did not start (is the openbox package installed?)");
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

QByteArray XSession::xdotool(const QStringList& args, bool* ok) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    const bool ran =
        p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = ran;
    return p.readAllStandardOutput().trimmed();
}

// Asks xdotool anew each time. A failed run and output that is not a decimal number both give 0.
quint64 XSession::focusWindow() {
    bool ok = false;
    const QByteArray id = xdotool({QStringLiteral("getwindowfocus")}, &ok);
    return ok ? id.toULongLong() : 0;
}
