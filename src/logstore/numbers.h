#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Numbers as the store's text fields and the user's entries hold them.
namespace numbers {

// Banker's rounding (2.5 -> 2, 3.5 -> 4), as every fraction-to-integer step here needs.
double roundHalfEven(double value);

// Surrounding spaces, an optional sign, digits with an optional decimal fraction; anything
// else is not a number.
std::optional<double> read(QStringView text);

// read(), rounded half to even; nothing when it is not a number or leaves the 32-bit range.
std::optional<std::int32_t> readWhole(QStringView text);

} // namespace numbers
