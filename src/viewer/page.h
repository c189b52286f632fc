#pragma once

#include <QString>

struct ThreadLog;

// A page of the popup: consecutive formatted posts, as many as the text box shows, and the
// search through the formatted posts.

// How many lines the page text box shows: (H - W * 15) / L rounded half to even, where H is
// the text box's height in twips, W the system's scroll-bar width in pixels (standing for the
// height of the box's horizontal scroll bar) and L the height of one line of the box's font
// in twips. H and L are rounded to whole numbers first; W * 15 and the result are held to the
// 16-bit range, and an L below 1 counts as 1.
int LinesThatFit(double textHeightTwips, int scrollBarWidthPx, double lineHeightTwips);

// The page that begins with post first (held to 0 to lastPost): posts first, first + 1, ...
// until the text has more line breaks than linesThatFit, the end marker is reached, or 51
// posts are in. So it holds at least one post; its last one may be cut off by the box.
QString ComposePage(const ThreadLog& log, int first, int linesThatFit);

// The first post at or after from whose display text holds word, ignoring letter case and
// full/half width (not hiragana/katakana); the end marker counts. -1 when word is empty,
// from lies outside 0 to lastPost, or no post holds it.
int FindPost(const ThreadLog& log, const QString& word, int from);
