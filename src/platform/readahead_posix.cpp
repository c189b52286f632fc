#include "readahead.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void readAhead(const QString& path, qint64 bytes) {
    // O_NONBLOCK: a FIFO does not hold the open; advice on anything but a file does nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    (void)::posix_fadvise(fd, 0, static_cast<off_t>(bytes), POSIX_FADV_WILLNEED);
    ::close(fd);
}

} // namespace platform
