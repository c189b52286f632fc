/*
 * Adds no option, so the engine's own defaults decide how patterns run.
 */
#include "regexengine.h"

namespace platform {

QString regexEngineOptions() {
    return QString();
}

} // namespace platform
