#include "firstline.h"

#include "firstlinesteps.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QByteArray pathBytes(const QString& path) {
    return QFile::encodeName(path);
}

bool readFirstLine(const QByteArray& pathBytes, QByteArray& line) {
    // O_NONBLOCK: a FIFO planted under an index name must not hang the search.
    const int fd = ::open(pathBytes.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    // An index file is nearly always far smaller than this, and one pread at its start reads
    // it whole. pread fails on FIFOs, sockets and terminals, and a device that reads endlessly
    // fills the block; a regular file gives less only when it has ended, so a short block that
    // holds a CR needs no fstat to tell that the file is regular.
    constexpr qsizetype firstBlock = 64 * 1024;
    line.resize(firstBlock);
    const ssize_t first = ::pread(fd, line.data(), static_cast<size_t>(firstBlock), 0);
    if (first < 0)
        return false;
    line.resize(static_cast<qsizetype>(first));
    if (first < firstBlock) {
        const auto* cr = static_cast<const char*>(
            std::memchr(line.constData(), '\r', static_cast<size_t>(first)));
        if (cr) {
            line.resize(cr - line.constData());
            return true;
        }
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return firstline::readOn(
        line, static_cast<qint64>(st.st_size), [fd](char* into, qsizetype count, qsizetype at) {
            return static_cast<qint64>(::pread(fd, into, static_cast<size_t>(count), at));
        });
}

} // namespace platform
