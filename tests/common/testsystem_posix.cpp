/*
 * Carries out the test helpers with plain POSIX calls, each on a path turned into the file
 * system's own bytes first. Makers answer an empty text on success and otherwise the failed call
 * with the system's reason, which the tests take as a failure on this system. What needs undoing,
 * a lowered descriptor limit or an open FIFO, belongs to a returned holder whose destructor undoes
 * it, so the caller keeps that holder as long as the effect is wanted.
 */
#include "testsystem.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsystem {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Reads errno, so call it straight after the failed call, before another one can overwrite the
// reason.
QString failure(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(" failed: ") +
           QString::fromLocal8Bit(strerror(errno));
}

} // namespace

// TESTSYSTEM_MADE_OR_SKIP compares with this very word: with another one, a maker's failure would
// turn into a skip.
QString name() {
    return QStringLiteral("posix");
}

std::optional<qint64> systemFreeBytes(const QString& path) {
    struct statvfs fs {};
    if (::statvfs(native(path).constData(), &fs) != 0)
        return std::nullopt;
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000
    // blocks of 4096 bytes give 4096000.
    return static_cast<qint64>(fs.f_bavail * fs.f_frsize);
}

QString makeSymlink(const QString& target, const QString& link) {
    // The target is stored as given and need not exist, so dangling links and loops can be made; a
    // relative one is resolved from the link's folder.
    return ::symlink(native(target).constData(), native(link).constData()) == 0
               ? QString()
               : failure("symlink");
}

QString makeHardLink(const QString& existing, const QString& link) {
    return ::link(native(existing).constData(), native(link).constData()) == 0 ? QString()
                                                                               : failure("link");
}

QString makeFifo(const QString& path) {
    return ::mkfifo(native(path).constData(), 0600) == 0 ? QString() : failure("mkfifo");
}

QString makeDeviceAlias(const QString& link) {
    return makeSymlink(QStringLiteral("/dev/zero"), link);
}

QString replaceFile(const QString& replacement, const QString& target) {
    return ::rename(native(replacement).constData(), native(target).constData()) == 0
               ? QString()
               : failure("rename");
}

bool setReadOnly(const QString& path, bool on) {
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        return false;
    // Setting clears all three write bits, clearing gives back only the owner's: 0664 becomes
    // 0444, then 0644.
    const mode_t mode =
        on ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    return ::chmod(native(path).constData(), mode & 07777) == 0;
}

QString setAttributeWord(const QString&, int) {
    return QStringLiteral("POSIX has no attribute words");
}

std::unique_ptr<Holder> limitOpenFiles(int spare, QString* why) {
    struct Limit : Holder {
        rlimit before{};
        ~Limit() override { ::setrlimit(RLIMIT_NOFILE, &before); }
    };
    auto limit = std::make_unique<Limit>();
    if (::getrlimit(RLIMIT_NOFILE, &limit->before) != 0) {
        *why = failure("getrlimit");
        return nullptr;
    }
    // A new descriptor is the lowest free one, refused when it would reach the limit; those in
    // use above the limit stay usable.
    std::vector<int> open;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(fds)) {
            if (e->d_name[0] != '.')
                open.push_back(std::atoi(e->d_name));
        }
        ::closedir(fds);
    }
    rlim_t free = 0;
    rlim_t below = 0;
    for (; free < static_cast<rlim_t>(spare); ++below) {
        if (std::find(open.begin(), open.end(), static_cast<int>(below)) == open.end())
            ++free;
    }
    rlimit lowered = limit->before;
    // Only the soft limit goes down. The hard one stays, so the destructor can raise the soft
    // limit again without privileges.
    lowered.rlim_cur = below;
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
        *why = failure("setrlimit");
        return nullptr;
    }
    return limit;
}

std::unique_ptr<Holder> makeFedFifo(const QString& path, const QByteArray& bytes, QString* why) {
    struct Writer : Holder {
        int fd = -1;
        ~Writer() override {
            if (fd >= 0)
                ::close(fd);
        }
    };
    if (::mkfifo(native(path).constData(), 0600) != 0) {
        *why = failure("mkfifo");
        return nullptr;
    }
    auto writer = std::make_unique<Writer>();
    // Opening for both ends neither waits for a reader nor fails for want of one. Without
    // blocking, bytes that do not fit the pipe give a short count and an error instead of a hang.
    writer->fd = ::open(native(path).constData(), O_RDWR | O_NONBLOCK);
    if (writer->fd < 0 ||
        ::write(writer->fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
        *why = failure("feeding the FIFO");
        return nullptr;
    }
    // While this descriptor is open, a reader that has drained the bytes sees no end of file and
    // would wait for more.
    return writer;
}

std::unique_ptr<Holder> holdWithoutSharing(const QString&, QString* why) {
    *why = QStringLiteral("POSIX has no sharing modes: an open file never stops a copy");
    return nullptr;
}

QString shortName(const QString&, QString* why) {
    *why = QStringLiteral("POSIX file systems have no short (8.3) names");
    return QString();
}

std::unique_ptr<DriveMapping> mapDrive(const QString&, QString* why) {
    *why = QStringLiteral("POSIX has no drive letters");
    return nullptr;
}

} // namespace testsystem
