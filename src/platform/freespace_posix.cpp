#include "freespace.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <sys/statvfs.h>

namespace platform {

std::optional<qint64> availableBytes(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(current).constData(), &fs) == 0) {
            // f_bavail counts the blocks an unprivileged user may take, in f_frsize units.
            const unsigned long long bytes =
                static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
            constexpr auto most =
                static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
            return static_cast<qint64>(bytes > most ? most : bytes);
        }
        // Only a missing path is measured further up; any other error is a failed reading.
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent.isEmpty() || parent == current)
            return std::nullopt;
        current = parent;
    }
}

} // namespace platform
