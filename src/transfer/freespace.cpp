/*
 * Makes the path absolute, a relative one against the current directory, before the platform
 * measures the free space.
 */
#include "freespace.h"

#include "platform/freespace.h"

#include <QFileInfo>

#include <limits>

namespace transfer {

std::optional<qint64> availableBytes(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return platform::availableBytes(QFileInfo(path).absoluteFilePath());
}

} // namespace transfer
