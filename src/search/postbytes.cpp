#include "postbytes.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace postbytes {
namespace {

// Where the two bytes a b next occur in data[from, end), or -1. The first byte of a double-byte
// character is often one of a few (hiragana all begin with 0x82), so a byte-wise search would
// stop all the time; both bytes are compared sixteen places at once instead.
qsizetype findPair(const char* data, qsizetype from, qsizetype end, char a, char b) {
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    for (; from + 17 <= end; from += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
        const int hits =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(y, vb)));
        if (hits)
            return from + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    for (; from + 1 < end; ++from) {
        if (data[from] == a && data[from + 1] == b)
            return from;
    }
    return -1;
}

// findAnyPair takes 32 places at once where the processor has AVX2, asked at run time, so that
// the program still runs on any x86-64: for "Stowlet" in the benchmark's logs of 200 KB that
// took a fourth off the time a log took. Not on Windows, where GCC keeps the stack aligned
// for 16-byte registers only and would spill the 32-byte ones out of line.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define STOWLET_HAVE_AVX2_PATH 1

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// findAnyPair's pass; returns where it stopped: at the first hit, or where fewer than 33 bytes
// are left.
__attribute__((target("avx2"))) qsizetype
anyPairAvx2(const char* data, qsizetype from, qsizetype end, const std::vector<BytePair>& pairs) {
    constexpr size_t most = 8;
    __m256i firsts[most], firstMasks[most], seconds[most], secondMasks[most];
    const size_t n = pairs.size();
    for (size_t i = 0; i < n; ++i) {
        firsts[i] = _mm256_set1_epi8(static_cast<char>(pairs[i].first));
        firstMasks[i] = _mm256_set1_epi8(static_cast<char>(pairs[i].firstMask));
        seconds[i] = _mm256_set1_epi8(static_cast<char>(pairs[i].second));
        secondMasks[i] = _mm256_set1_epi8(static_cast<char>(pairs[i].secondMask));
    }
    for (; from + 33 <= end; from += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + from));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + from + 1));
        __m256i any = _mm256_setzero_si256();
        for (size_t i = 0; i < n; ++i) {
            const __m256i a = _mm256_cmpeq_epi8(_mm256_or_si256(x, firstMasks[i]), firsts[i]);
            const __m256i b = _mm256_cmpeq_epi8(_mm256_or_si256(y, secondMasks[i]), seconds[i]);
            any = _mm256_or_si256(any, _mm256_and_si256(a, b));
        }
        if (const auto hits = static_cast<unsigned>(_mm256_movemask_epi8(any)))
            return from + __builtin_ctz(hits);
    }
    return from;
}

#endif

} // namespace

std::vector<BytePair> pairsOf(const Run& run, qsizetype k) {
    const auto pairOf = [](char a, char b) {
        const auto letterMask = [](char c) -> unsigned char {
            const auto u = static_cast<unsigned char>(c | 0x20);
            return u >= 'a' && u <= 'z' ? 0x20 : 0;
        };
        const unsigned char am = letterMask(a);
        const unsigned char bm = letterMask(b);
        return BytePair{static_cast<unsigned char>(a | am), am, static_cast<unsigned char>(b | bm),
                        bm};
    };
    std::vector<BytePair> pairs;
    const auto add = [&pairs](const BytePair& p) {
        const auto same = [&p](const BytePair& q) {
            return q.first == p.first && q.firstMask == p.firstMask && q.second == p.second &&
                   q.secondMask == p.secondMask;
        };
        if (std::none_of(pairs.begin(), pairs.end(), same))
            pairs.push_back(p);
    };
    for (const QByteArray& s : run[k]) {
        if (s.size() >= 2) {
            add(pairOf(s[0], s[1]));
            continue;
        }
        for (const QByteArray& t : run[k + 1])
            add(pairOf(s[0], t[0]));
    }
    return pairs;
}

qsizetype findAnyPair(const char* data, qsizetype from, qsizetype end,
                      const std::vector<BytePair>& pairs) {
    const auto matchAt = [&](qsizetype p) {
        for (const BytePair& pair : pairs) {
            if ((static_cast<unsigned char>(data[p]) | pair.firstMask) == pair.first &&
                (static_cast<unsigned char>(data[p + 1]) | pair.secondMask) == pair.second)
                return true;
        }
        return false;
    };
#ifdef STOWLET_HAVE_AVX2_PATH
    if (hasAvx2() && pairs.size() <= 8) {
        from = anyPairAvx2(data, from, end, pairs);
        if (from + 33 <= end)
            return from;
    }
#endif
#ifdef __SSE2__
    // The pairs' bytes and masks spread over a register each, made once.
    constexpr size_t most = 8;
    if (pairs.size() <= most) {
        __m128i firsts[most], firstMasks[most], seconds[most], secondMasks[most];
        const size_t n = pairs.size();
        for (size_t i = 0; i < n; ++i) {
            firsts[i] = _mm_set1_epi8(static_cast<char>(pairs[i].first));
            firstMasks[i] = _mm_set1_epi8(static_cast<char>(pairs[i].firstMask));
            seconds[i] = _mm_set1_epi8(static_cast<char>(pairs[i].second));
            secondMasks[i] = _mm_set1_epi8(static_cast<char>(pairs[i].secondMask));
        }
        for (; from + 17 <= end; from += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
            __m128i any = _mm_setzero_si128();
            for (size_t i = 0; i < n; ++i) {
                const __m128i a = _mm_cmpeq_epi8(_mm_or_si128(x, firstMasks[i]), firsts[i]);
                const __m128i b = _mm_cmpeq_epi8(_mm_or_si128(y, secondMasks[i]), seconds[i]);
                any = _mm_or_si128(any, _mm_and_si128(a, b));
            }
            if (const int hits = _mm_movemask_epi8(any))
                return from + __builtin_ctz(static_cast<unsigned>(hits));
        }
    }
#endif
    for (; from + 1 < end; ++from) {
        if (matchAt(from))
            return from;
    }
    return -1;
}

qsizetype find(const char* data, qsizetype from, qsizetype end, const QByteArray& s) {
    if (s.size() == 2)
        return findPair(data, from, end, s[0], s[1]);
    const char first = s[0];
    while (from < end) {
        const void* hit = std::memchr(data + from, first, static_cast<size_t>(end - from));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char*>(hit) - data;
        if (end - at >= s.size() && std::memcmp(data + at, s.constData(), s.size()) == 0)
            return at;
        from = at + 1;
    }
    return -1;
}

namespace {

// Whether data[from, end) starts with token, ASCII letters in any case.
bool startsWithNoCase(const char* data, qsizetype from, qsizetype end, const char* token) {
    for (; *token; ++token, ++from) {
        if (from >= end)
            return false;
        const auto a = static_cast<unsigned char>(data[from]);
        const auto b = static_cast<unsigned char>(*token);
        if (a != b && !(b >= 'a' && b <= 'z' && a == b - 0x20))
            return false;
    }
    return true;
}

qsizetype indexOf(QByteArrayView bytes, QByteArrayView token, qsizetype from) {
    return from > bytes.size() ? -1 : bytes.indexOf(token, from);
}

// Appends bytes without any token (left to right, as the formatter's replacement does). The
// tokens begin with '<', which never stands inside a double-byte character, so a match in the
// bytes is a match in the text.
void appendWithout(QByteArray& out, QByteArrayView bytes, QByteArrayView token) {
    qsizetype pos = 0;
    for (qsizetype at; (at = indexOf(bytes, token, pos)) >= 0; pos = at + token.size())
        out += bytes.sliced(pos, at - pos);
    out += bytes.sliced(pos);
}

// The end of the first link close at or after from, in either form it may take before the
// references are decoded, or -1.
qsizetype linkCloseEnd(QByteArrayView bytes, qsizetype from) {
    const char* data = bytes.data();
    const qsizetype end = bytes.size();
    while (from < end) {
        const void* hit = std::memchr(data + from, '"', static_cast<size_t>(end - from));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char*>(hit) - data;
        static constexpr char close[] = "\" target=\"_blank\"";
        const qsizetype after = at + qsizetype(sizeof close) - 1;
        if (startsWithNoCase(data, at, end, close)) {
            if (after < end && data[after] == '>')
                return after + 1;
            if (bytes.sliced(after).startsWith("&gt;"))
                return after + 4;
        }
        from = at + 1;
    }
    return -1;
}

} // namespace

void visibleBytes(QByteArrayView line, QByteArray& out, QByteArray& scratch) {
    qsizetype cut[3];
    qsizetype pos = 0;
    for (qsizetype& c : cut) {
        c = indexOf(line, ",", pos);
        if (c < 0)
            c = line.size();
        pos = std::min(c + 1, line.size());
    }
    out.clear();
    scratch.clear();
    appendWithout(scratch, line.first(cut[0]), "<b>");
    appendWithout(out, scratch, "</b>");
    out += '\r';
    out +=
        line.sliced(std::min(cut[0] + 1, line.size()), std::max<qsizetype>(0, cut[2] - cut[0] - 1));
    out += '\r';
    const qsizetype bodyStart = std::min(cut[2] + 1, line.size());
    qsizetype bodyEnd = indexOf(line, ",", bodyStart);
    if (bodyEnd < 0)
        bodyEnd = line.size();
    scratch.clear();
    appendWithout(scratch, line.sliced(bodyStart, bodyEnd - bodyStart), "</a>");
    // Links: from an opening tag (written out or as a reference) to the next close; a tag
    // without a close ends the stripping.
    const QByteArrayView body = scratch;
    pos = 0;
    for (;;) {
        const qsizetype plain = indexOf(body, "<a href=\"", pos);
        const qsizetype escaped = indexOf(body, "&lt;a href=\"", pos);
        const qsizetype open = plain < 0 ? escaped : escaped < 0 ? plain : std::min(plain, escaped);
        if (open < 0)
            break;
        const qsizetype close = linkCloseEnd(body, open);
        if (close < 0)
            break;
        out += body.sliced(pos, open - pos);
        pos = close;
    }
    out += body.sliced(pos);
}

bool runAt(const char* data, qsizetype pos, qsizetype end, const Run& run, qsizetype k) {
    if (k == run.size())
        return true;
    for (const QByteArray& s : run[k]) {
        if (end - pos >= s.size() && std::memcmp(data + pos, s.constData(), s.size()) == 0 &&
            runAt(data, pos + s.size(), end, run, k + 1))
            return true;
    }
    return false;
}

bool holdsRun(QByteArrayView bytes, const Run& run) {
    const char* data = bytes.data();
    const qsizetype end = bytes.size();
    for (const QByteArray& first : run.front()) {
        for (qsizetype at = find(data, 0, end, first); at >= 0;
             at = find(data, at + 1, end, first)) {
            if (runAt(data, at + first.size(), end, run, 1))
                return true;
        }
    }
    return false;
}

bool runBefore(const char* data, qsizetype start, qsizetype pos, const Run& run, qsizetype k) {
    if (k < 0)
        return true;
    for (const QByteArray& s : run[k]) {
        if (pos - start >= s.size() &&
            std::memcmp(data + pos - s.size(), s.constData(), s.size()) == 0 &&
            runBefore(data, start, pos - s.size(), run, k - 1))
            return true;
    }
    return false;
}

} // namespace postbytes
