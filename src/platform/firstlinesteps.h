#pragma once

// The part of reading a first line that both systems share: growing reads until a CR.

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace platform::firstline {

// Appends reads to line until it holds a CR (cut there) or the file ends. size is the file's
// length as opened; readSome(into, count, offset) returns the bytes read or -1.
template <typename ReadSome> bool readOn(QByteArray& line, qint64 size, ReadSome readSome) {
    // Whatever the file's size says, one read takes at most this much at a time, so that a
    // huge file without a CR is read in steps.
    constexpr qsizetype maxBlock = 256 * 1024;
    qsizetype block = std::clamp<qsizetype>(size + 1 - line.size(), 2048, maxBlock);
    for (;;) {
        const qsizetype before = line.size();
        line.resize(before + block);
        const qint64 got = readSome(line.data() + before, block, before);
        if (got < 0)
            return false;
        line.resize(before + static_cast<qsizetype>(got));
        if (got == 0)
            break;
        const auto* cr = static_cast<const char*>(
            std::memchr(line.constData() + before, '\r', static_cast<size_t>(got)));
        if (cr) {
            line.resize(cr - line.constData());
            return true;
        }
        block = std::min(block * 2, maxBlock);
    }
    return !line.isEmpty();
}

} // namespace platform::firstline
