#pragma once

#include <QString>

#include <optional>

namespace transfer {

// Bytes available to the current user on the file system that holds the path; a path that
// does not exist yet is measured at its nearest existing ancestor. Nothing for an empty path
// or a file system that cannot be read: a failed reading is never taken for 0.
std::optional<qint64> availableBytes(const QString& path);

} // namespace transfer
