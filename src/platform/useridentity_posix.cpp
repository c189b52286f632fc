/*
 * Gives the real, not the effective, user id in decimal, such as "1000".
 */
#include "useridentity.h"

#include <unistd.h>

namespace platform {

QString userIdentity() {
    return QString::number(::getuid());
}

} // namespace platform
