/*
 * Answers true for whatever name comes in, even an empty one.
 */
#include "filenames.h"

namespace platform {

bool isPlainName(QStringView) {
    return true;
}

} // namespace platform
