#include "copyfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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
    // Closes now: a failed close can mean a failed write.
    bool close() { return ::close(std::exchange(fd, -1)) == 0; }
};

bool copyBytes(int in, int out, off_t length) {
    off_t done = 0;
#ifdef __linux__
    // The kernel moves the bytes (or shares them, where the file system can); plain reads
    // where it cannot.
    bool rangeCopies = true;
    while (done < length) {
        const ssize_t sent = rangeCopies
                                 ? ::copy_file_range(in, nullptr, out, nullptr,
                                                     static_cast<size_t>(length - done), 0)
                                 : ::sendfile(out, in, nullptr, static_cast<size_t>(length - done));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && rangeCopies && done == 0) {
            rangeCopies = false;
            continue;
        }
        if (sent <= 0)
            break;
        done += sent;
    }
    // A file that grew meanwhile is copied as long as it was; the move compares the lengths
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

// The source's bytes and modification time into out, which is closed.
bool writeCopy(int in, Fd& out, const struct stat& source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    const bool ok = copyBytes(in, out.fd, source.st_size) && ::futimens(out.fd, times) == 0;
    return out.close() && ok;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash == 0 ? 1 : slash);
}

#ifdef O_TMPFILE
// Whether files without a name can be given one here: that needs /proc or the right to link
// by descriptor, which a process either has or not.
std::atomic<bool> unnamedFilesLinkable{true};

bool linkUnnamed(int fd, const QByteArray& name) {
    // By the descriptor itself where the system allows it (Linux 6.10 on, or with the right to
    // read any folder), else through /proc, which costs a lookup of its own.
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EPERM && errno != ENOENT)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}
#endif

// Writes the copy under a temporary name in the target's folder, then renames it over the
// target.
CopyOutcome copyThroughTemporary(int in, const struct stat& source, const QByteArray& target) {
    const QByteArray folder = folderOf(target);
    QByteArray temporary;
    int outFd = -1;
    for (int attempt = 0; attempt < 100 && outFd < 0; ++attempt) {
        temporary = folder + '/' + QFile::encodeName(temporaryName());
        outFd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (outFd < 0 && errno != EEXIST)
            return CopyOutcome::Failed;
    }
    if (outFd < 0)
        return CopyOutcome::Failed;
    Fd out(outFd);
    if (!writeCopy(in, out, source) || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

} // namespace

CopyOutcome copyFile(const QString& from, const QString& to) {
    const QByteArray target = QFile::encodeName(to);
    const Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat source;
    if (in.fd < 0 || ::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode))
        return CopyOutcome::Failed;
    // A target that is there is the source itself by identity (another form of the path, a
    // link, a hard link), something that is no file, or a file to replace: nothing for those.
    const auto refusal = [&]() -> std::optional<CopyOutcome> {
        struct stat existing;
        if (::stat(target.constData(), &existing) != 0)
            return errno == ENOENT ? std::nullopt : std::optional(CopyOutcome::Failed);
        if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
            return CopyOutcome::SameFile;
        if (!S_ISREG(existing.st_mode))
            return CopyOutcome::Failed;
        return std::nullopt;
    };

#ifdef O_TMPFILE
    // The copy is written into a file without a name and linked in under the target's once
    // whole: cheaper than a temporary name and its rename (on ext4 about 57 against 74 µs a
    // file), and a crash leaves nothing behind. Only a target that is there already, which the
    // link refuses, is looked at and then replaced through a temporary name.
    if (unnamedFilesLinkable) {
        Fd out(::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (out.fd >= 0) {
            const int fd = out.fd;
            const struct timespec times[2] = {source.st_atim, source.st_mtim};
            if (!copyBytes(in.fd, fd, source.st_size) || ::futimens(fd, times) != 0)
                return CopyOutcome::Failed;
            if (linkUnnamed(fd, target))
                return out.close() ? CopyOutcome::Copied : CopyOutcome::Failed;
            if (errno == EEXIST) {
                if (const std::optional<CopyOutcome> refused = refusal())
                    return *refused;
                const QByteArray temporary =
                    folderOf(target) + '/' + QFile::encodeName(temporaryName());
                if (!linkUnnamed(fd, temporary))
                    return CopyOutcome::Failed;
                if (!out.close() || ::rename(temporary.constData(), target.constData()) != 0) {
                    ::unlink(temporary.constData());
                    return CopyOutcome::Failed;
                }
                return CopyOutcome::Copied;
            }
            // No /proc and no right to link by descriptor: never here, so the copy is made
            // again under a temporary name, now and from now on.
            if (errno != EPERM && errno != ENOENT && errno != EACCES)
                return CopyOutcome::Failed;
            unnamedFilesLinkable = false;
            if (::lseek(in.fd, 0, SEEK_SET) != 0)
                return CopyOutcome::Failed;
        }
        // File systems without unnamed files (FAT, network shares) take the temporary name.
    }
#endif
    if (const std::optional<CopyOutcome> refused = refusal())
        return *refused;
    return copyThroughTemporary(in.fd, source, target);
}

} // namespace platform
