/*
 * Opens a path without blocking, keeps the descriptor only if it belongs to a regular file, and
 * closes it on destruction. Reads repeat when a signal interrupts them; a short read is handed
 * back as it is.
 */
#include "regularfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFile::~RegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegularFile::open(const QString& path) {
    // O_NONBLOCK: a FIFO planted under an index name must not hang the search.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // Asked of the open descriptor rather than the path, so the file tested is the very one read
    // later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<qint64>(st.st_size);
    return true;
}

qint64 RegularFile::read(char* buffer, qint64 size) {
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, static_cast<size_t>(size));
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

qint64 RegularFile::readAt(qint64 offset, char* buffer, qint64 size) const {
    for (;;) {
        const ssize_t got =
            ::pread(m_fd, buffer, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

} // namespace platform
