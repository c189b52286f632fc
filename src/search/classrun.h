#pragma once

#include "byteranges.h"
#include "logstore/textpattern.h"

#include <QByteArrayView>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

// A run of one class's characters that every match of a pattern holds (twelve digits of either
// width for \d{12}), looked for in raw CP932 bytes, so that text which cannot hold it is never
// decoded. Every byte sequence that decodes, and folds as patterns fold text, to a character
// the class takes counts as one; a place is only ever wrongly taken for a possible run, never
// the reverse.
namespace classrun {

class ByteRun {
public:
    // Not usable when the class takes very many characters (the search would gain nothing),
    // U+FFFD (the stand-in for bytes that are not CP932), or a character that a byte sequence
    // gives only together with others.
    explicit ByteRun(const textpattern::CharRun& run);

    bool usable() const { return m_usable; }
    int length() const { return m_length; }
    // Whether the class takes c, a character in the narrowFold form.
    bool takes(char16_t c) const { return m_takes[c]; }
    // For each byte value, whether it is part of a byte sequence that stands for a character
    // the class takes.
    const std::array<bool, 256>& unitBytes() const { return m_inUnit; }

    // A place in data[from, end) inside bytes that may hold length() characters of the class
    // in a row, or -1 where none may. A place is in the line (between CRs) of its run.
    qsizetype find(const char* data, qsizetype from, qsizetype end) const;
    // The same a byte at a time: what find must agree with.
    qsizetype findPlain(const char* data, qsizetype from, qsizetype end) const;

    // Byte values lo to hi.
    using Range = byteranges::Range;
    // Double-byte sequences with a lead byte and trail bytes in ranges.
    struct Lead {
        std::uint8_t lead;
        std::vector<Range> trails;
    };

private:
    bool pairAt(const char* p) const {
        const unsigned code = static_cast<unsigned>(static_cast<std::uint8_t>(p[0])) << 8 |
                              static_cast<std::uint8_t>(p[1]);
        return (m_pair[code >> 6] >> (code & 63)) & 1;
    }

    bool m_usable = false;
    int m_length = 0;
    std::bitset<65536> m_takes;
    std::array<bool, 256> m_single{};         // bytes that stand alone for a character
    std::array<std::uint64_t, 1024> m_pair{}; // two bytes that stand together for one
    std::array<bool, 256> m_inUnit{};
    // The same as ranges, for the vector path; empty when there are too many to be quick.
    std::vector<Range> m_singleRanges;
    std::vector<Lead> m_leads;
    bool m_vector = false;
};

} // namespace classrun
