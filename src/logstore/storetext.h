#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Text files of the store: CP932 bytes, lines ended by CR LF or a lone CR.
namespace storetext {

// Byte-level split, before decoding (CR never occurs inside a double-byte character). CR LF
// or a bare CR breaks; a bare LF stays in the line. No trailing empty line for a final break.
QList<QByteArray> splitLines(QByteArrayView bytes);

// CP932 to UTF-16. Bytes that are not valid CP932 become U+FFFD; nothing is dropped.
QString decode(QByteArrayView bytes);

// UTF-16 to CP932, or nothing when some character has no CP932 form.
std::optional<QByteArray> encode(const QString& text);

// All lines of a file, decoded; nothing when the file cannot be opened.
std::optional<QStringList> readLines(const QString& path);

// The first line of a normal file, decoded; nothing when the file is missing, hidden (its name
// starts with "."), not a regular file, cannot be read, or is empty.
std::optional<QString> readFirstLine(const QString& path);

// Appends text and CR LF to a file, creating it when missing. Fails when the text has no
// CP932 form or the write does not complete.
bool appendLine(const QString& path, const QString& text);

} // namespace storetext
