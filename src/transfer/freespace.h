#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace transfer {

// Bytes available to the current user on the file system that holds the path; a path that
// does not exist yet is measured at its nearest existing ancestor. Nothing for an empty path
// or a file system that cannot be read: a failed reading is never taken for 0.
std::optional<qint64> availableBytes(const QString& path);

// The free-space reading as text: availableBytes() with the locale's digit grouping.
std::optional<QString> freeSpaceText(const QString& path,
                                     const QLocale& locale = QLocale::system());

// A byte count as text, whole, grouped as the locale groups digits.
QString formatByteCount(qint64 bytes, const QLocale& locale = QLocale::system());

// Reads a free-space text back under the same locale; nothing when it is not a whole number,
// which the callers treat as a failed reading.
std::optional<qint64> readByteCount(const QString& text, const QLocale& locale = QLocale::system());

} // namespace transfer
