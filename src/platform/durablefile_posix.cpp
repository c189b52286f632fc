#include "durablefile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

int openForFlush(const QString& path, int flags) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool flushDescriptor(int fd) {
    return fd >= 0 && ::fsync(fd) == 0;
}

bool flushPath(const QString& path, int flags) {
    const int fd = openForFlush(path, flags);
    const bool flushed = flushDescriptor(fd);
    if (fd >= 0 && ::close(fd) != 0)
        return false;
    return flushed;
}

FileIdentity identityOf(const struct stat& st) {
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

} // namespace

bool startFlush(const QString& path) {
#ifdef Q_OS_LINUX
    const int fd = openForFlush(path, O_RDONLY | O_NONBLOCK);
    const bool started = fd >= 0 && ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    if (fd >= 0)
        ::close(fd);
    return started;
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool flushFile(const QString& path) {
    // Reading is enough: fsync flushes the file, not the descriptor's writes.
    return flushPath(path, O_RDONLY | O_NONBLOCK);
}

bool flushFile(QFileDevice& open) {
    return open.isOpen() && (!(open.openMode() & QIODevice::WriteOnly) || open.flush()) &&
           flushDescriptor(open.handle());
}

bool flushFolder(const QString& path) {
    return flushPath(path, O_RDONLY | O_DIRECTORY);
}

bool replaceFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool openForAppending(QFile& file, const QString& path) {
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

std::optional<FileIdentity> identityOf(QFileDevice& open) {
    struct stat st;
    if (open.handle() < 0 || ::fstat(open.handle(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

} // namespace platform
