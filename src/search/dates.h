#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates in the short form of a Japanese system: yyyy/mm/dd.
namespace dates {

// A calendar date written as year, month and day joined by "/" (or "-"); nothing otherwise.
std::optional<QDate> read(QStringView text);

// A typed date; only the full ten-character form (2002/01/01) is taken.
std::optional<QDate> readEntered(QStringView text);

// Today as the field selectors offer it.
QString todayText();

} // namespace dates
