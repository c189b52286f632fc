#include "freespace.h"

#include <QFileInfo>

#include "nativepath.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <limits>

namespace platform {

std::optional<qint64> availableBytes(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // The drive's reading, whatever folder of it the path names or whether it exists yet.
    const QString drive = driveName(absolutePath);
    if (drive.isEmpty())
        return std::nullopt;
    const std::wstring root = (drive + u'\\').toStdWString();
    ULARGE_INTEGER forUser{};
    // Quotas count: this is what the current user may still write.
    if (!GetDiskFreeSpaceExW(root.c_str(), &forUser, nullptr, nullptr))
        return std::nullopt;
    constexpr quint64 most = static_cast<quint64>(std::numeric_limits<qint64>::max());
    return static_cast<qint64>(forUser.QuadPart > most ? most : forUser.QuadPart);
}

} // namespace platform
