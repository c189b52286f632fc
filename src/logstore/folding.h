#pragma once

#include <QString>

// Folding for searches that ignore letter case and character width: every half-width
// character becomes its full-width form, then letters become upper case. Hiragana and
// katakana stay apart.
namespace folding {

QString fold(QStringView text);

} // namespace folding
