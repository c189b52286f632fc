#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates in the short form of a Japanese system: yyyy/mm/dd.
namespace dates {

// A calendar date written as year, month and day joined by "/" (or "-"); nothing otherwise.
std::optional<QDate> read(QStringView text);

// An entered date: a valid date of exactly 10 characters, such as 2002/01/01.
std::optional<QDate> readEntered(QStringView text);

// Today as the field selectors offer it.
QString todayText();

} // namespace dates
