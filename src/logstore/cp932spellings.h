#pragma once

#include <QByteArray>
#include <QList>

// Every byte sequence of the store's code page that decodes to a given character, taken from
// the decoder itself so that both always agree. Lets a search test raw bytes for a character
// before it pays for decoding them.
namespace cp932spellings {

// The one- and two-byte sequences that decode, each on its own, to c; empty when none does.
// Control characters and U+FFFD are left out: they are not worth looking for in raw bytes.
const QList<QByteArray>& of(char16_t c);

// Every character that some sequence decodes to, in ascending order.
const QList<char16_t>& decodable();

} // namespace cp932spellings
