#include "freespace.h"

#include <QFileInfo>

#include <limits>

#ifdef Q_OS_WIN
#include <QStorageInfo>
#else
#include <QFile>

#include <cerrno>
#include <sys/statvfs.h>
#endif

namespace transfer {
namespace {

// The folder a path lies in, or nothing when the path is already a root.
std::optional<QString> parentOf(const QString& absolutePath) {
    const QString parent = QFileInfo(absolutePath).absolutePath();
    if (parent.isEmpty() || parent == absolutePath)
        return std::nullopt;
    return parent;
}

} // namespace

std::optional<qint64> availableBytes(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
#ifdef Q_OS_WIN
        if (QFileInfo::exists(current)) {
            const QStorageInfo storage(current);
            if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0)
                return std::nullopt;
            return storage.bytesAvailable();
        }
#else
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
#endif
        const std::optional<QString> parent = parentOf(current);
        if (!parent)
            return std::nullopt;
        current = *parent;
    }
}

} // namespace transfer
