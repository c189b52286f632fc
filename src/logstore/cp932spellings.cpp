/*
 * Turns the decoder round: short byte sequences are run through storetext::decode and filed under
 * the character they give. Both public functions read one table, built on the first call to either
 * and constant afterwards, so the references they return stay good while the program runs.
 */
#include "cp932spellings.h"

#include "storetext.h"

#include <QHash>

#include <algorithm>

namespace cp932spellings {
namespace {

struct Table {
    QHash<char16_t, QList<QByteArray>> spellings;
    QList<char16_t> chars;
};

bool worthKeeping(const QString& decoded) {
    if (decoded.size() != 1)
        return false;
    const char16_t c = decoded.front().unicode();
    return c >= 0x20 && c != 0x7F && c != 0xFFFD;
}

// Single bytes are added before pairs, so each character's list has its one-byte spellings first.
Table build() {
    Table t;
    const auto add = [&t](const QByteArray& bytes) {
        const QString decoded = storetext::decode(bytes);
        if (worthKeeping(decoded))
            t.spellings[decoded.front().unicode()].append(bytes);
    };
    // CR never stands inside a line, so no sequence holding it is of use.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r')
            add(QByteArray(1, static_cast<char>(b)));
    }
    // Not every first byte here starts a pair: B1 B2 decodes to two half-width katakana, and
    // worthKeeping drops it for its length.
    for (int lead = 0x80; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            if (trail != '\r') {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                add(QByteArray(pair, 2));
            }
        }
    }
    t.chars = t.spellings.keys();
    // QHash gives its keys in no set order.
    std::sort(t.chars.begin(), t.chars.end());
    return t;
}

const Table& table() {
    static const Table t = build();
    return t;
}

} // namespace

const QList<QByteArray>& of(char16_t c) {
    static const QList<QByteArray> none;
    const auto it = table().spellings.constFind(c);
    return it == table().spellings.constEnd() ? none : *it;
}

const QList<char16_t>& decodable() {
    return table().chars;
}

} // namespace cp932spellings
