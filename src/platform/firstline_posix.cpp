#include "firstline.h"

#include "firstlinesteps.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QByteArray pathBytes(const QString& path) {
    return QFile::encodeName(path);
}

namespace {

// An index file is nearly always far smaller than this, and one pread at its start reads it
// whole.
constexpr qsizetype firstBlock = 64 * 1024;

int openForLine(const QByteArray& pathBytes) {
    // O_NONBLOCK: a FIFO planted under an index name must not hang the search.
    return ::open(pathBytes.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool readOpened(int fd, QByteArray& line) {
    // pread fails on FIFOs, sockets and terminals, and a device that reads endlessly fills the
    // block; a regular file gives less only when it has ended, so a short block that holds a
    // CR needs no fstat to tell that the file is regular.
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

} // namespace

bool readFirstLine(const QByteArray& pathBytes, QByteArray& line) {
    const int fd = openForLine(pathBytes);
    if (fd < 0)
        return false;
    const bool found = readOpened(fd, line);
    ::close(fd);
    return found;
}

void readFirstLines(FirstLineRead* reads, int count) {
    // With every file of the batch open and advised before the first read, the disk has all
    // their first blocks to fetch at once; read one by one, each waited for the disk in turn.
    // On a cold cache 8 threads of 32 files each read the 5001 index files of the benchmark's
    // store in 40-46 ms, against 90-95 ms for 16 threads reading one file at a time; on a warm
    // cache the advice costs one system call per file.
    constexpr int most = 64;
    int fds[most];
    for (int done = 0; done < count; done += most) {
        const int n = std::min(most, count - done);
        FirstLineRead* batch = reads + done;
        for (int i = 0; i < n; ++i) {
            fds[i] = openForLine(*batch[i].pathBytes);
            // A process out of file descriptors reads the file alone below, rather than
            // taking it for missing.
            if (fds[i] < 0 && (errno == EMFILE || errno == ENFILE))
                fds[i] = -2;
            else if (fds[i] >= 0)
                (void)::posix_fadvise(fds[i], 0, firstBlock, POSIX_FADV_WILLNEED);
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i] >= 0) {
                batch[i].found = readOpened(fds[i], *batch[i].line);
                ::close(fds[i]);
            } else {
                batch[i].found = false;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i] == -2)
                batch[i].found = readFirstLine(*batch[i].pathBytes, *batch[i].line);
        }
    }
}

} // namespace platform
