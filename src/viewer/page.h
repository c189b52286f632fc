#pragma once

#include <QString>

class ThreadLog;

// Building the popup's page text from a run of posts, and finding a post by a word.

// Text lines the box can show: its height less a horizontal scroll bar (taken as tall as the
// system's vertical bar is wide), over one line's height, all in twips and rounded half to
// even. The 16-bit clamps mirror the integer sizes involved; a line height under 1 is 1.
int linesThatFit(double textHeightTwips, int scrollBarWidthPx, double lineHeightTwips);

// Formatted posts from first (clamped into the log) onward, appended until the box would be
// overfull, the end marker is in, or the 51-post cap is hit. Never empty; the last post may
// run past the bottom of the box.
QString composePage(const ThreadLog& log, int first, int linesThatFit);

// Searches the formatted posts forward from from (end marker included) with the folded
// comparison: case and half/full width ignored, kana kinds kept apart; exact compares code
// unit by code unit instead. -1 for an empty word, a start outside the log, or no hit.
int FindPost(const ThreadLog& log, const QString& word, int from, bool exact = false);
