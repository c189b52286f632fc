#include "classrun.h"

#include "byteranges.h"

#include "logstore/cp932spellings.h"
#include "logstore/storetext.h"

#include <QHash>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace classrun {
namespace {

// A class that takes more characters than this would be found in nearly every text, and
// asking the engine about each costs more than it could save.
constexpr qsizetype MostCharacters = 1024;
// The vector path tests each range of bytes sixteen at a time; with more ranges than this the
// byte-at-a-time path is as quick.
constexpr size_t MostVectorRanges = 10;

// Every character a byte sequence of the code page may stand for once folded (narrowFold), and
// which sequences stand for which.
struct Alphabet {
    QString chars;                                     // each once
    std::array<int, 256> single{};                     // index into chars, -1 for none
    std::vector<std::pair<unsigned, qsizetype>> pairs; // (first byte << 8 | second, index)
    QString joint; // characters of sequences that fold to more than one character
    qsizetype replacement = -1;
};

Alphabet makeAlphabet() {
    Alphabet a;
    QHash<char16_t, qsizetype> places;
    const auto indexOf = [&](const QString& folded) -> qsizetype {
        if (folded.size() != 1) {
            a.joint += folded;
            return -1;
        }
        const char16_t c = folded.front().unicode();
        const auto it = places.constFind(c);
        if (it != places.constEnd())
            return *it;
        a.chars += folded.front();
        return places[c] = a.chars.size() - 1;
    };
    for (int b = 0; b < 256; ++b) {
        const QString decoded = storetext::decode(QByteArray(1, static_cast<char>(b)));
        a.single[static_cast<size_t>(b)] =
            decoded.isEmpty() ? -1 : indexOf(textpattern::narrowFold(decoded));
    }
    for (char16_t c : cp932spellings::decodable()) {
        for (const QByteArray& s : cp932spellings::of(c)) {
            if (s.size() != 2)
                continue;
            const qsizetype at = indexOf(textpattern::narrowFold(QString(QChar(c))));
            if (at >= 0)
                a.pairs.push_back(
                    {static_cast<std::uint8_t>(s[0]) << 8u | static_cast<std::uint8_t>(s[1]), at});
        }
    }
    // A half-width letter and its sound mark fold into one character.
    for (unsigned letter = 0xA1; letter <= 0xDF; ++letter) {
        for (unsigned mark : {0xDEu, 0xDFu}) {
            const char pair[2] = {static_cast<char>(letter), static_cast<char>(mark)};
            const QString folded = textpattern::narrowFold(storetext::decode(QByteArray(pair, 2)));
            if (folded.size() == 1)
                a.pairs.push_back({letter << 8 | mark, indexOf(folded)});
        }
    }
    a.replacement = indexOf(QString(QChar(0xFFFD)));
    return a;
}

const Alphabet& alphabet() {
    static const Alphabet a = makeAlphabet();
    return a;
}

std::vector<ByteRun::Range> rangesOf(const std::array<bool, 256>& set) {
    std::array<ByteRun::Range, 128> runs{}; // 256 values hold at most 128 runs
    const size_t count = byteranges::rangesOf(set, runs.data(), runs.size());
    return {runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The byte-at-a-time search, going on with count characters of a run already behind and,
// when pairCovers, the first byte being the second of a pair.
template <typename Single, typename Pair>
qsizetype plainFrom(const char* data, qsizetype from, qsizetype end, int length, int count,
                    bool pairCovers, const Single& single, const Pair& pairAt) {
    for (qsizetype i = from; i < end; ++i) {
        const bool pairHere = i + 1 < end && pairAt(data + i);
        if (single(data[i]) || pairHere) {
            if (++count >= length)
                return i;
        } else if (!pairCovers) {
            count = 0; // a byte no character of the class can hold
        }
        pairCovers = pairHere;
    }
    return -1;
}

#ifdef __SSE2__
using byteranges::VectorRange;
using byteranges::vectorRange;
using byteranges::within;

int ones(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// Bits from k on that are set in a row: their count, up to 64 - k.
int runFrom(std::uint64_t x, int k) {
    const std::uint64_t rest = ~(x >> k);
    return rest == 0 ? 64 - k : std::min(64 - k, __builtin_ctzll(rest));
}

std::uint64_t bitsOf(int from, int count) {
    return (count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1) << from;
}
#endif

} // namespace

ByteRun::ByteRun(const textpattern::CharRun& run) : m_length(run.length) {
    const Alphabet& a = alphabet();
    const textpattern::Pattern atom(QStringLiteral("(?:") + run.atom + u')',
                                    textpattern::FieldMatchLimit);
    const std::optional<std::vector<qsizetype>> places =
        atom.singleMatches(a.chars, MostCharacters);
    if (!places || m_length < 1)
        return;
    std::vector<bool> member(static_cast<size_t>(a.chars.size()));
    for (qsizetype p : *places) {
        member[static_cast<size_t>(p)] = true;
        m_takes.set(a.chars[p].unicode());
    }
    if (member[static_cast<size_t>(a.replacement)])
        return;
    for (QChar c : a.joint) {
        if (m_takes[c.unicode()])
            return;
    }
    for (size_t b = 0; b < 256; ++b) {
        const int at = a.single[b];
        m_single[b] = at >= 0 && member[static_cast<size_t>(at)];
        m_inUnit[b] = m_inUnit[b] || m_single[b];
    }
    std::array<std::array<bool, 256>, 256> trails{};
    for (const auto& [code, at] : a.pairs) {
        if (!member[static_cast<size_t>(at)])
            continue;
        m_pair[code >> 6] |= std::uint64_t(1) << (code & 63);
        trails[code >> 8][code & 0xFF] = true;
        m_inUnit[code >> 8] = true;
        m_inUnit[code & 0xFF] = true;
    }
    m_singleRanges = rangesOf(m_single);
    size_t cost = m_singleRanges.size();
    for (size_t lead = 0; lead < 256; ++lead) {
        std::vector<Range> ranges = rangesOf(trails[lead]);
        if (ranges.empty())
            continue;
        cost += 1 + ranges.size();
        m_leads.push_back({static_cast<std::uint8_t>(lead), std::move(ranges)});
    }
    m_vector = cost <= MostVectorRanges;
    m_usable = true;
}

qsizetype ByteRun::findPlain(const char* data, qsizetype from, qsizetype end) const {
    return plainFrom(
        data, from, end, m_length, 0, false,
        [this](char b) { return m_single[static_cast<std::uint8_t>(b)]; },
        [this](const char* p) { return pairAt(p); });
}

#ifdef __SSE2__
namespace {

// The search 64 bytes at a time, given how to tell for 16 bytes x (and y, the same bytes one
// place on) which stand alone for a character of the class (one) and which begin a pair (two):
// where a character may begin (starts), where a pair begins (pairs), and so which bytes some
// character may hold (covered). A run is a row of covered bytes with at least length starts in
// it; count carries an open run into the next 64 bytes. The rest goes byte by byte (rest).
template <typename Classify, typename Rest>
qsizetype findBlocks(const char* data, qsizetype from, qsizetype end, int length,
                     const Classify& classify, const Rest& rest) {
    bool open = false;
    int count = 0;
    std::uint64_t pairCarry = 0;
    qsizetype w = from;
    for (; w + 65 <= end; w += 64) {
        std::uint64_t starts = 0;
        std::uint64_t pairs = 0;
        for (int k = 0; k < 4; ++k) {
            const char* p = data + w + 16 * k;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            __m128i one;
            __m128i two;
            classify(x, y, one, two);
            const auto bits = [](__m128i v) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
            };
            starts |= bits(_mm_or_si128(one, two)) << (16 * k);
            pairs |= bits(two) << (16 * k);
        }
        std::uint64_t covered = starts | pairs << 1 | pairCarry;
        pairCarry = pairs >> 63;
        if (open && (covered & 1)) {
            const int len = runFrom(covered, 0);
            count += ones(starts & bitsOf(0, len));
            if (count >= length)
                return w;
            if (len == 64)
                continue;
            covered &= ~bitsOf(0, len);
        }
        open = false;
        // Too few places in the block for a run, and none going on into the next: skip it.
        if (!(covered >> 63) && ones(starts) < length)
            continue;
        while (covered) {
            const int s = __builtin_ctzll(covered);
            const int len = runFrom(covered, s);
            const int c = ones(starts & bitsOf(s, len));
            if (c >= length)
                return w + s;
            if (s + len == 64) {
                open = true;
                count = c;
                break;
            }
            covered &= ~bitsOf(s, len);
        }
    }
    return rest(w, open ? count : 0, pairCarry != 0);
}

} // namespace
#endif

qsizetype ByteRun::find(const char* data, qsizetype from, qsizetype end) const {
#ifdef __SSE2__
    if (!m_vector)
        return findPlain(data, from, end);
    const auto rest = [&](qsizetype w, int count, bool pairCovers) {
        return plainFrom(
            data, w, end, m_length, count, pairCovers,
            [this](char b) { return m_single[static_cast<std::uint8_t>(b)]; },
            [this](const char* p) { return pairAt(p); });
    };
    // One range of single bytes and one lead byte with one range of second bytes (\d: 0-9
    // and the full-width digits), kept in registers throughout.
    if (m_singleRanges.size() == 1 && m_leads.size() == 1 && m_leads[0].trails.size() == 1) {
        const VectorRange single = vectorRange(m_singleRanges[0]);
        const __m128i lead = _mm_set1_epi8(static_cast<char>(m_leads[0].lead));
        const VectorRange trail = vectorRange(m_leads[0].trails[0]);
        return findBlocks(
            data, from, end, m_length,
            [&](__m128i x, __m128i y, __m128i& one, __m128i& two) {
                one = within(x, single);
                two = _mm_and_si128(_mm_cmpeq_epi8(x, lead), within(y, trail));
            },
            rest);
    }
    std::array<VectorRange, MostVectorRanges> singles{};
    for (size_t k = 0; k < m_singleRanges.size(); ++k)
        singles[k] = vectorRange(m_singleRanges[k]);
    struct VectorLead {
        __m128i lead;
        std::array<VectorRange, MostVectorRanges> trails;
        size_t count;
    };
    std::array<VectorLead, MostVectorRanges> leads{};
    for (size_t k = 0; k < m_leads.size(); ++k) {
        leads[k].lead = _mm_set1_epi8(static_cast<char>(m_leads[k].lead));
        leads[k].count = m_leads[k].trails.size();
        for (size_t t = 0; t < leads[k].count; ++t)
            leads[k].trails[t] = vectorRange(m_leads[k].trails[t]);
    }
    return findBlocks(
        data, from, end, m_length,
        [&](__m128i x, __m128i y, __m128i& one, __m128i& two) {
            one = _mm_setzero_si128();
            for (size_t r = 0; r < m_singleRanges.size(); ++r)
                one = _mm_or_si128(one, within(x, singles[r]));
            two = _mm_setzero_si128();
            for (size_t l = 0; l < m_leads.size(); ++l) {
                __m128i second = _mm_setzero_si128();
                for (size_t t = 0; t < leads[l].count; ++t)
                    second = _mm_or_si128(second, within(y, leads[l].trails[t]));
                two = _mm_or_si128(two, _mm_and_si128(_mm_cmpeq_epi8(x, leads[l].lead), second));
            }
        },
        rest);
#else
    return findPlain(data, from, end);
#endif
}

} // namespace classrun
