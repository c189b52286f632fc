/*
 * Reads dates strictly from left to right: each step moves one shared position on, and the first
 * part that does not fit ends the reading with nothing. Month and day may have one digit in read,
 * but not in readEntered.
 */
#include "dates.h"

namespace dates {
namespace {

// Reads up to maxDigits digits at pos and moves pos past them.
std::optional<int> readDigits(QStringView text, qsizetype& pos, int maxDigits) {
    int value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        // One digit too many fails instead of stopping, so "20021/01/01" is refused at its fifth
        // digit; the limit also keeps value from overflowing.
        if (++digits > maxDigits)
            return std::nullopt;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QDate> read(QStringView text) {
    qsizetype pos = 0;
    const std::optional<int> year = readDigits(text, pos, 4);
    if (!year || pos >= text.size() || (text[pos] != u'/' && text[pos] != u'-'))
        return std::nullopt;
    // The second separator must equal this one: "2002/01-01" is refused.
    const QChar sep = text[pos++];
    const std::optional<int> month = readDigits(text, pos, 2);
    if (!month || pos >= text.size() || text[pos] != sep)
        return std::nullopt;
    ++pos;
    const std::optional<int> day = readDigits(text, pos, 2);
    if (!day || pos != text.size() || *year < 100)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    // Refuses days the calendar lacks, such as 2002/02/30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> readEntered(QStringView text) {
    if (text.size() != 10)
        return std::nullopt;
    return read(text);
}

QString todayText() {
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace dates
