#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// A set of byte values as the runs of consecutive values it holds, and such a run tested
// sixteen bytes at a time.
namespace byteranges {

struct Range {
    std::uint8_t lo;
    std::uint8_t hi;
};

// Writes the set's runs, lowest first, into out as far as room goes; returns how many there are.
inline size_t rangesOf(const std::array<bool, 256>& set, Range* out, size_t room) {
    size_t count = 0;
    for (size_t b = 0; b < 256; ++b) {
        if (!set[b])
            continue;
        size_t e = b;
        while (e + 1 < 256 && set[e + 1])
            ++e;
        if (count < room)
            out[count] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(e)};
        ++count;
        b = e;
    }
    return count;
}

#ifdef __SSE2__
struct VectorRange {
    __m128i lo;
    __m128i span;
};

inline VectorRange vectorRange(Range r) {
    return {_mm_set1_epi8(static_cast<char>(r.lo)), _mm_set1_epi8(static_cast<char>(r.hi - r.lo))};
}

// 0xFF for each byte of x within r, 0 for the others.
inline __m128i within(__m128i x, const VectorRange& r) {
    const __m128i t = _mm_sub_epi8(x, r.lo);
    return _mm_cmpeq_epi8(_mm_min_epu8(t, r.span), t);
}
#endif

} // namespace byteranges
