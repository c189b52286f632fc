/*
 * Supplies the PCRE2 verb against JIT, honoured only at a pattern's very start.
 */
#include "regexengine.h"

namespace platform {

QString regexEngineOptions() {
    return QStringLiteral("(*NO_JIT)");
}

} // namespace platform
