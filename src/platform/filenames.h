#pragma once

#include <QStringView>

namespace platform {

// Whether the file system takes a name as it stands. Windows treats device names (CON,
// NUL.dat …) as devices and drops a trailing dot or space, so a file of such a name would not
// be the file meant; POSIX takes every name.
bool isPlainName(QStringView name);

} // namespace platform
