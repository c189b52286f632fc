#pragma once

#include <QString>

namespace platform {

// A text that names the user running this program, the same in every session of that user.
QString userIdentity();

} // namespace platform
