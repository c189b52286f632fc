/*
 * Passes the name to isWindowsFileName() and returns its answer unchanged.
 */
#include "filenames.h"

#include "nativepath.h"

namespace platform {

bool isPlainName(QStringView name) {
    return isWindowsFileName(name);
}

} // namespace platform
