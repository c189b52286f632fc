#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace transfer {

// The system's regional settings for numbers, as a plain locale: the system locale object
// asks the platform again on every call, which is slow for a reading taken per thread.
QLocale numberLocale();

// Bytes available to the current user on the file system that holds the path; a path that
// does not exist yet is measured at its nearest existing ancestor. Nothing for an empty path
// or a file system that cannot be read: a failed reading is never taken for 0.
std::optional<qint64> availableBytes(const QString& path);

// The free-space reading as text: availableBytes() with the locale's digit grouping.
std::optional<QString> freeSpaceText(const QString& path, const QLocale& locale = numberLocale());

// A byte count as text, whole, grouped as the locale groups digits.
QString formatByteCount(qint64 bytes, const QLocale& locale = numberLocale());

// Reads a free-space text back under the same locale; nothing when it is not a whole number,
// which the callers treat as a failed reading.
std::optional<qint64> readByteCount(const QString& text, const QLocale& locale = numberLocale());

} // namespace transfer
