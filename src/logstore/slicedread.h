#pragma once

#include "platform/regularfile.h"

#include <cstddef>
#include <vector>

// Reads a stretch of a log on several threads at once, each finding the CR bytes of its own
// slice as it reads it. A popup on a log of 100 MB waited 9 to 11 ms for one thread to copy the
// file into memory and look through it for line ends; eight slices at a time took 3 to 4 ms.
namespace slicedread {

constexpr std::size_t MinSliceBytes = 2 * 1024 * 1024;
constexpr std::size_t MostSlices = 8;
// What one round reads at most: a broken log of one endless line takes this much memory
// beyond its kept bytes before its line is found too long.
constexpr std::size_t MostRoundBytes = 64 * 1024 * 1024;

struct Round {
    // Bytes put at the buffer's start, as the file holds them from the offset on; -1 when a
    // read failed.
    qint64 got = 0;
    // Where the CR bytes lie among them (from the buffer's start), in order: every one before
    // knownUpTo, which may be short of got when more CRs came than the caller asked for.
    std::vector<std::size_t> crs;
    std::size_t knownUpTo = 0;
};

// Reads up to size bytes (at most MostRoundBytes) of file from offset on into buffer, in up to
// MostSlices slices of at least MinSliceBytes, all at once. Only what the file gave without a gap
// counts: a slice that came back short (the file is shorter than it was, or being written) ends the
// round there. CRs are noted up to the first mostCrs of them.
Round read(const platform::RegularFile& file, qint64 offset, char* buffer, std::size_t size,
           std::size_t mostCrs);

} // namespace slicedread
