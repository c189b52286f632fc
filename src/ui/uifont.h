#pragma once

#include <QFont>
#include <QStringList>

#include <functional>

// The windows' font. Their emoticons and the no-match picture were drawn for a proportional
// Japanese font with MS P Gothic's widths: that font where the machine has it, else IPA P
// Gothic, whose widths follow it, else another Japanese UI font.
namespace uifont {

// The families tried, best first, under each of the names a system may list them by.
QStringList chain();

// The families of the chain that installed says exist, in the chain's order.
QStringList installedFamilies(const QStringList& chain,
                              const std::function<bool(const QString&)>& installed);

// The windows' font: the first installed family of the chain, with the others behind it for
// the characters it lacks (without any of them, the system's default family), 12 pixels high:
// 9 points on the 96 dpi screen the window's twips were laid out for, and the window keeps
// that size in pixels on every screen.
QFont windowFont();

// The information box's font: the application's, a pixel smaller. Then the eight lines of a
// record fit the box, and its last two lines end left of the 最前面 box that sits over the
// box's lower right corner.
QFont infoBoxFont();

// Makes windowFont() the application's font; once at start-up, before any window is made.
void apply();

} // namespace uifont
