#pragma once

#include "threadrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <optional>

// The first line of an index file as the search reads it: raw bytes, cut into fields at TAB
// bytes and decoded field by field, only where a condition or a match needs it. TAB and CR
// never occur inside a CP932 double-byte character, so the cuts fall where they fall in the
// decoded line.
namespace indexline {

// The bytes of a normal file's first line, without its terminator; nothing when the file is
// missing, hidden (its name starts with "."), not a regular file, cannot be read, or is empty.
std::optional<QByteArray> readFirstLineBytes(const QString& path);

// Fields 0 to 20 of a line as byte slices (missing ones empty, extra ones dropped) and the
// entry number as field 21. Decoded fields are kept, so each is decoded at most once. The
// line must outlive the object.
class LazyFields {
public:
    LazyFields(const QByteArray& line, const QString& entryNoText);

    QStringView operator[](int f);

    // The record of a match: a copy of the line's bytes, the fields decoded so far, the rest
    // decoded when read.
    ThreadRecord record();

private:
    QByteArrayView m_line;
    std::array<QByteArrayView, ThreadRecord::LineFieldCount> m_raw{};
    std::array<QString, ThreadRecord::LineFieldCount> m_decoded;
    std::bitset<ThreadRecord::LineFieldCount> m_done;
    QString m_entryNo;
};

} // namespace indexline
