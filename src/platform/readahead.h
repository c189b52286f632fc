#pragma once

#include <QString>

// Asking the system to bring a file into its cache before it is read, so that the reads of many
// files can be under way at once while the program reads them one by one.
namespace platform {

// The file's first bytes (at most that many) will be read soon. A hint: nothing is returned and
// a file that cannot be opened, or is not a regular file, is left alone. On POSIX the system is
// advised and reads on its own; Windows has no such advice, so the bytes are read there and
// dropped, which leaves them in its cache just the same.
void readAhead(const QString& path, qint64 bytes);

} // namespace platform
