#include "dates.h"

#include <QStringList>

namespace dates {
namespace {

std::optional<int> readDigits(const QString& part, int maxDigits) {
    if (part.isEmpty() || part.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<QDate> read(const QString& text) {
    const QChar sep = text.contains(u'/') ? QChar(u'/') : QChar(u'-');
    const QStringList parts = text.split(sep);
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<int> year = readDigits(parts[0], 4);
    const std::optional<int> month = readDigits(parts[1], 2);
    const std::optional<int> day = readDigits(parts[2], 2);
    if (!year || !month || !day || *year < 100)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> readEntered(const QString& text) {
    if (text.size() != 10)
        return std::nullopt;
    return read(text);
}

QString todayText() {
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace dates
