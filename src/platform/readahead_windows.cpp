/*
 * Reads the start of a file through one reused block of at most 256 KiB, stopping at the requested
 * count or the file's size.
 */
#include "readahead.h"

#include "regularfile.h"

#include <QByteArray>

#include <algorithm>

namespace platform {

void readAhead(const QString& path, qint64 bytes) {
    RegularFile file;
    if (!file.open(path))
        return;
    QByteArray block(static_cast<qsizetype>(std::min<qint64>(bytes, 256 * 1024)),
                     Qt::Uninitialized);
    for (qint64 left = std::min(bytes, file.size()); left > 0;) {
        const qint64 got = file.read(block.data(), std::min<qint64>(left, block.size()));
        // Also ends the loop if the file shrank after it was opened.
        if (got <= 0)
            return;
        left -= got;
    }
}

} // namespace platform
