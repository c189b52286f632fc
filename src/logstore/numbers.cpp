/*
 * Turns text into a double through a strict check of its characters, and into a 32-bit integer by
 * rounding that double half to even.
 */
#include "numbers.h"

#include <cmath>
#include <limits>

namespace numbers {

// The program never leaves the default rounding mode, which rounds halves to even.
double roundHalfEven(double value) {
    return std::nearbyint(value);
}

std::optional<double> read(QStringView text) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text[i] == u' ')
        ++i;
    while (end > i && text[end - 1] == u' ')
        --end;
    if (i == end)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(end - i);
    if (text[i] == u'+' || text[i] == u'-') {
        ascii.append(static_cast<char>(text[i].unicode()));
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
        ascii.append(static_cast<char>(c));
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = ascii.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> readWhole(QStringView text) {
    const std::optional<double> value = read(text);
    if (!value)
        return std::nullopt;
    const double rounded = roundHalfEven(*value);
    // Tested after rounding and before the cast, which is undefined for a value out of range:
    // 2147483647.4 rounds down and passes, 2147483647.5 rounds to 2147483648 and is refused.
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

} // namespace numbers
