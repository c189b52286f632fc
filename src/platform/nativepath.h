#pragma once

#include <QString>
#include <QStringView>

// Path spellings of the store's home system, as plain text (the same on every build, so that
// the rules are tested everywhere).
namespace platform {

// The drive a path lies on: "D:" for a path on drive D, "\\server\share" for a network path
// (either slash); empty for anything else, such as a POSIX path.
QString driveName(const QString& path);

// The form the wide-character file calls take for an absolute path: backslashes, "." and ".."
// resolved, and the "\\?\" prefix ("\\?\UNC\server\share\…" for a network path), so that a
// path over 260 characters works. Anything else comes back with backslashes only.
QString extendedPath(const QString& absolutePath);

// Whether a name could stand as it is in a folder of the store's home system: not a device
// name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension), no
// trailing dot or space (which that system drops) and none of the characters <>:"/\|?*.
bool isWindowsFileName(QStringView name);

} // namespace platform
