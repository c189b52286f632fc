/*
 * A relative path is resolved against the current folder first, because Windows takes the extended
 * form literally.
 */
#include "winpath.h"

#include "nativepath.h"

#include <QFileInfo>

namespace platform {

std::wstring widePath(const QString& path) {
    const QString absolute =
        QFileInfo(path).isAbsolute() ? path : QFileInfo(path).absoluteFilePath();
    return extendedPath(absolute).toStdWString();
}

} // namespace platform
