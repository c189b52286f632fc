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

// The path of the index file of favoriteLine below nativeRoot (storepaths::nativeRootOf), in
// the caller's buffer; false where TreeReader gives nothing without reading (a path that leads
// outside the tree, a hidden name).
bool indexPathOf(const QByteArray& nativeRoot, QStringView favoriteLine, QByteArray& path);

// Reads the first lines of the index files that favorite lines name in one log tree, one file
// after another, keeping its path and line buffers from file to file.
class TreeReader {
public:
    explicit TreeReader(const QString& logRoot);

    // What readFirstLineBytes gives for storepaths::indexPathOfLine of the line, and nothing
    // where that gives no path. The view holds until the next call.
    std::optional<QByteArrayView> firstLineOf(const QString& favoriteLine);

private:
    QByteArray m_root; // in the form platform::readFirstLine takes
    QByteArray m_path;
    QByteArray m_line;
};

// Fields 0 to 20 of a line as byte slices (missing ones empty, extra ones dropped) and the
// entry number as field 21. The line is cut at its TABs only as far as the fields read so
// far, and decoded fields are kept, so each is decoded at most once. The line must outlive
// the object.
class LazyFields {
public:
    LazyFields(QByteArrayView line, int entryNo);
    LazyFields(QByteArrayView line, QString entryNoText);

    QStringView operator[](int f);
    // The bytes of field f (0 to 20), not decoded.
    QByteArrayView raw(int f);

    // The record of a match: a copy of the line's bytes, the fields decoded so far, the rest
    // decoded when read.
    ThreadRecord record();

private:
    void cutUpTo(int f);
    const QString& entryNoText();

    QByteArrayView m_line;
    std::array<QByteArrayView, ThreadRecord::LineFieldCount> m_raw{};
    int m_cut = 0;        // fields cut so far
    qsizetype m_next = 0; // where the next field starts; -1 past the last TAB
    std::array<QString, ThreadRecord::LineFieldCount> m_decoded;
    std::bitset<ThreadRecord::LineFieldCount> m_done;
    int m_entryNo = 0;
    QString m_entryNoText; // made when first read
    bool m_entryNoMade = false;
};

} // namespace indexline
