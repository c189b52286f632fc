#pragma once

#include <QString>

#include <optional>

namespace platform {

// Bytes available to the current user on the file system that holds a path (a relative one
// from the current folder); a path that does not exist yet is measured where it would be made.
// On Windows that is the drive of the path ("D:", "\\server\share"); a missing or not-ready
// drive is a failed reading. Nothing for an empty path or a reading that fails: a failure is
// never taken for 0.
std::optional<qint64> availableBytes(const QString& path);

} // namespace platform
