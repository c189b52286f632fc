#include "copyfile.h"

#include "durablefile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sendfile.h>
#endif

namespace platform {
namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool copyContent(int in, int out, off_t length) {
    off_t done = 0;
#ifdef __linux__
    // The kernel moves the bytes; fall back to plain reads where it cannot.
    while (done < length) {
        const ssize_t sent = ::sendfile(out, in, nullptr, static_cast<size_t>(length - done));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            break;
        done += sent;
    }
    // A file that grew meanwhile is copied as long as it was; the run compares the lengths
    // before it deletes anything.
    if (done == length)
        return true;
#endif
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t written = 0; written < got;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<size_t>(got - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : path.left(slash == 0 ? 1 : slash);
}

} // namespace

CopyOutcome copyThroughTemporary(const QString& from, const QString& to,
                                 const std::function<QString()>& temporaryName, bool durable) {
    const QByteArray target = QFile::encodeName(to);
    const Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat source;
    if (in.fd < 0 || ::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode))
        return CopyOutcome::Failed;
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0) {
        // By identity, not by spelling: another form of the path, a link or a hard link to
        // the source is still the source.
        if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
            return CopyOutcome::SameFile;
        if (!S_ISREG(existing.st_mode))
            return CopyOutcome::Failed;
    } else if (errno != ENOENT) {
        return CopyOutcome::Failed;
    }

    const QString folder = folderOf(to);
    QByteArray temporary;
    int outFd = -1;
    for (int attempt = 0; attempt < 100 && outFd < 0; ++attempt) {
        temporary = QFile::encodeName(folder + u'/' + temporaryName());
        outFd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (outFd < 0 && errno != EEXIST)
            return CopyOutcome::Failed;
    }
    if (outFd < 0)
        return CopyOutcome::Failed;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    bool ok = copyContent(in.fd, outFd, source.st_size) && ::futimens(outFd, times) == 0 &&
              (!durable || ::fsync(outFd) == 0);
    ok = ::close(outFd) == 0 && ok; // a failed close can mean a failed write
    if (!ok || !replaceFile(QFile::decodeName(temporary), to)) {
        ::unlink(temporary.constData());
        return CopyOutcome::Failed;
    }
    if (durable && !flushFolder(folder))
        return CopyOutcome::Failed;
    return CopyOutcome::Copied;
}

} // namespace platform
