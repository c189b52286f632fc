#pragma once

// Turns fuzzer bytes into the program's inputs.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzinput {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Every pair of bytes is one UTF-16 code unit, lone surrogates included.
inline QString utf16(const uint8_t* data, size_t size) {
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(text.data(), data, size / 2 * 2);
    return text;
}

// Splits off the first byte as a small selector.
inline uint8_t takeByte(const uint8_t*& data, size_t& size) {
    if (size == 0)
        return 0;
    const uint8_t b = data[0];
    ++data;
    --size;
    return b;
}

} // namespace fuzzinput
