#include "needleset.h"

#include "byteranges.h"
#include "postbytes.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace needleset {
namespace {

// With more needles than this the vector pass compares more than the separate searches read.
constexpr qsizetype MostVectorNeedles = 12;
// The same for the bytes that may stand before an opener, as values or ranges of them: beyond
// a few, testing each costs more than the hits it saves (a Latin word's letters in both cases
// and widths make more than ten).
constexpr size_t MostBeforeTests = 4;

} // namespace

qsizetype NeedleSet::add(const QByteArray& needle) {
    Q_ASSERT(!needle.isEmpty());
    const qsizetype k = m_needles.indexOf(needle);
    if (k >= 0)
        return k;
    m_needles.append(needle);
    return m_needles.size() - 1;
}

bool NeedleSet::at(const char* data, qsizetype at, qsizetype end, qsizetype k) const {
    const QByteArray& n = m_needles[k];
    return end - at >= n.size() && std::memcmp(data + at, n.constData(), n.size()) == 0;
}

qsizetype NeedleSet::findEach(const char* data, qsizetype from, qsizetype end) const {
    qsizetype best = -1;
    for (const QByteArray& n : m_needles) {
        // Only a place before the best one so far is of use.
        const qsizetype to = best < 0 ? end : std::min(end, best + n.size() - 1);
        const qsizetype at = postbytes::find(data, from, to, n);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

qsizetype NeedleSet::find(const char* data, qsizetype from, qsizetype end) const {
    if (m_needles.isEmpty())
        return -1;
    const auto shortOnes = [](const QByteArray& n) { return n.size() == 1 || n.size() == 2; };
    if (m_needles.size() > MostVectorNeedles ||
        !std::all_of(m_needles.begin(), m_needles.end(), shortOnes))
        return findEach(data, from, end);
#ifdef __SSE2__
    // Each needle's bytes compared sixteen places at once: the first byte at p, the second at
    // p + 1.
    struct Needle {
        __m128i first;
        __m128i second;
        bool pair;
    };
    std::array<Needle, MostVectorNeedles> vectors{};
    const auto count = static_cast<size_t>(m_needles.size());
    for (size_t k = 0; k < count; ++k) {
        const QByteArray& n = m_needles[static_cast<qsizetype>(k)];
        vectors[k] = {_mm_set1_epi8(n[0]), _mm_set1_epi8(n.size() == 2 ? n[1] : char(-1)),
                      n.size() == 2};
    }
    const __m128i all = _mm_set1_epi8(-1);
    for (; from + 17 <= end; from += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
        __m128i hits = _mm_setzero_si128();
        for (size_t k = 0; k < count; ++k) {
            const Needle& v = vectors[k];
            const __m128i then = v.pair ? _mm_cmpeq_epi8(y, v.second) : all;
            hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(x, v.first), then));
        }
        const int bits = _mm_movemask_epi8(hits);
        if (bits)
            return from + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    for (; from < end; ++from) {
        for (qsizetype k = 0; k < m_needles.size(); ++k) {
            if (at(data, from, end, k))
                return from;
        }
    }
    return -1;
}

qsizetype findPreceded(const char* data, qsizetype from, qsizetype end, char a, char b,
                       const std::array<bool, 256>& before) {
    const auto preceded = [&](qsizetype q) {
        return before[static_cast<unsigned char>(data[q - 1])];
    };
    qsizetype q = from + 1;
#ifdef __SSE2__
    // Both bytes may stand every few bytes (tags, references): the byte before each is tested
    // sixteen places at a time too, against the lowest of before's bytes (a letter's lowest byte
    // is far above the space and '>' that stand before most tags), and against before's ranges
    // of bytes where there are few enough of them.
    std::array<byteranges::Range, MostBeforeTests> runs{};
    const size_t count = byteranges::rangesOf(before, runs.data(), runs.size());
    const bool vectorBefore = count <= runs.size();
    std::array<byteranges::VectorRange, MostBeforeTests> ranges{};
    for (size_t r = 0; vectorBefore && r < count; ++r)
        ranges[r] = byteranges::vectorRange(runs[r]);
    const __m128i floor = _mm_set1_epi8(static_cast<char>(count > 0 ? runs[0].lo : 255));
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    for (; q + 16 <= end; q += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + q));
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + q - 1));
        // Unsigned: at or above the floor when the larger of the two is the byte itself.
        hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_max_epu8(p, floor), p));
        if (vectorBefore) {
            __m128i in = _mm_setzero_si128();
            for (size_t r = 0; r < count; ++r)
                in = _mm_or_si128(in, byteranges::within(p, ranges[r]));
            hits = _mm_and_si128(hits, in);
        }
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hits)); bits; bits &= bits - 1) {
            const qsizetype at = q + __builtin_ctz(bits);
            if (preceded(at))
                return at;
        }
    }
#endif
    for (; q < end; ++q) {
        if ((data[q] == a || data[q] == b) && preceded(q))
            return q;
    }
    return -1;
}

} // namespace needleset
