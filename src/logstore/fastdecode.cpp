#include "fastdecode.h"

#include "storetext.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fastdecode {
namespace {

bool isLead(std::uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool isTrail(std::uint8_t b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
bool isControl(std::uint8_t b) {
    return b < 0x20 || b == 0x7F;
}

// What storetext::decode gives for each character, where it gives one UTF-16 unit; 0 where
// it gives anything else (then the line is decoded whole).
struct Tables {
    std::array<char16_t, 256> single{};                // bytes 0x80 to 0xFF that stand alone
    std::array<std::array<char16_t, 256>, 256> pair{}; // [lead][trail], 0 for no trail
    std::array<bool, 256> lead{};
    bool asciiIsItself = true; // printable ASCII decodes to itself among other bytes
};

const Tables& tables() {
    static const Tables t = [] {
        Tables t;
        for (int b = 0; b < 256; ++b)
            t.lead[static_cast<size_t>(b)] = isLead(static_cast<std::uint8_t>(b));
        // Every character is decoded once in a row of its kind; a row whose length does not
        // come out as one unit a character is decoded character by character instead.
        const auto fill = [](const QByteArray& prefix, const QByteArray& row, int width,
                             auto store) {
            const QString text = storetext::decode(prefix + row);
            const int count = static_cast<int>(row.size() / width);
            if (text.size() == prefix.size() / 2 + count) {
                for (int i = 0; i < count; ++i)
                    store(i, text[prefix.size() / 2 + i].unicode());
                return;
            }
            for (int i = 0; i < count; ++i) {
                const QString one = storetext::decode(prefix + row.mid(i * width, width));
                store(i, one.size() == prefix.size() / 2 + 1 ? one.back().unicode() : 0);
            }
        };
        // Single bytes are read after あ, so that they are decoded as in a line of CP932.
        const QByteArray hiragana("\x82\xa0");
        QByteArray singles;
        std::vector<std::uint8_t> singleBytes;
        for (int b = 0x20; b < 0x100; ++b) {
            if (b < 0x7F || (b >= 0x80 && !isLead(static_cast<std::uint8_t>(b)))) {
                singles.append(static_cast<char>(b));
                singleBytes.push_back(static_cast<std::uint8_t>(b));
            }
        }
        fill(hiragana, singles, 1, [&](int i, char16_t u) {
            const std::uint8_t b = singleBytes[static_cast<size_t>(i)];
            if (b < 0x80)
                t.asciiIsItself = t.asciiIsItself && u == b;
            else
                t.single[b] = u;
        });
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLead(static_cast<std::uint8_t>(lead)))
                continue;
            QByteArray row;
            std::vector<std::uint8_t> trails;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isTrail(static_cast<std::uint8_t>(trail)))
                    continue;
                row.append(static_cast<char>(lead));
                row.append(static_cast<char>(trail));
                trails.push_back(static_cast<std::uint8_t>(trail));
            }
            fill(QByteArray(), row, 2, [&](int i, char16_t u) {
                t.pair[static_cast<size_t>(lead)][trails[static_cast<size_t>(i)]] = u;
            });
        }
        return t;
    }();
    return t;
}

// Widens the ASCII at in[i] onwards into out[o] onwards while it lasts, advancing both. Sets
// control when a control byte was among it. out has room for as many units as in has bytes
// and o <= i, so whole blocks of 16 may be stored.
void widenAscii(const std::uint8_t* in, qsizetype n, qsizetype& i, char16_t* out, qsizetype& o,
                bool& control) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(v, zero));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        // Bytes of 0x80 and more compare below the space too; they are masked off.
        const unsigned controls = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del))));
        if (high == 0) {
            control = control || controls != 0;
            i += 16;
            o += 16;
            continue;
        }
        const int ascii = __builtin_ctz(high);
        control = control || (controls & ((1u << ascii) - 1)) != 0;
        i += ascii;
        o += ascii;
        return;
    }
#endif
    for (; i < n && in[i] < 0x80; ++i, ++o) {
        control = control || isControl(in[i]);
        out[o] = in[i];
    }
}

} // namespace

QString decode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return QString();
    const Tables& t = tables();
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    // CP932 never yields more UTF-16 units than it has bytes.
    QString text(n, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype o = 0;
    bool control = false;
    bool other = false;
    for (qsizetype i = 0; i < n;) {
        widenAscii(in, n, i, out, o, control);
        // Here the ASCII stopped at the end or at a byte of 0x80 or more.
        other = other || i < n;
        while (i < n && in[i] >= 0x80) {
            const std::uint8_t b = in[i];
            char16_t u = 0;
            if (t.lead[b]) {
                if (i + 1 < n)
                    u = t.pair[b][in[i + 1]];
                i += 2;
            } else {
                u = t.single[b];
                i += 1;
            }
            if (u == 0)
                return storetext::decode(bytes);
            out[o++] = u;
        }
    }
    if (other && (control || !t.asciiIsItself))
        return storetext::decode(bytes);
    text.truncate(o);
    // Kanji take one unit for two bytes: give back what the guess held too much.
    if (text.capacity() > o + o / 8 + 64)
        text.squeeze();
    return text;
}

} // namespace fastdecode
