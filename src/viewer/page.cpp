/*
 * Builds the popup's page text from a run of posts and searches posts for a word. Both work on
 * what FormatPost returns, formatted afresh for each post visited, so a search compares the same
 * text the page shows.
 */
#include "page.h"

#include "logstore/folding.h"
#include "logstore/numbers.h"
#include "logstore/threadlog.h"
#include "viewer/postformat.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int maxPagePosts = 51;

int toInt16(double value) {
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<std::int16_t>::min()),
                                       double(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

// A box 6000 twips high with a 17-pixel bar and 180-twip lines gives (6000 - 255) / 180 = 31.9, so
// 32.
int linesThatFit(double textHeightTwips, int scrollBarWidthPx, double lineHeightTwips) {
    const double h = numbers::roundHalfEven(textHeightTwips);
    const double barTwips = toInt16(double(scrollBarWidthPx) * 15);
    const double l = std::max(1.0, numbers::roundHalfEven(lineHeightTwips));
    return toInt16(numbers::roundHalfEven((h - barTwips) / l));
}

QString composePage(const ThreadLog& log, int first, int linesThatFit) {
    first = std::clamp(first, 0, log.lastPost);
    QString page;
    int breaks = 0; // every post ends with CR LF, so no pair straddles two posts
    for (int i = first; i < first + maxPagePosts; ++i) {
        const QString post = FormatPost(log, i);
        page += post;
        breaks += CountLineBreaks(post);
        // Tested after the append, so even a count of zero yields one post; stopping at lastPost
        // keeps the index inside the log.
        if (breaks > linesThatFit || i == log.lastPost)
            break;
    }
    return page;
}

int FindPost(const ThreadLog& log, const QString& word, int from, bool exact) {
    if (word.isEmpty() || from < 0 || from > log.lastPost)
        return -1;
    if (exact) {
        for (int i = from; i <= log.lastPost; ++i) {
            if (FormatPost(log, i).contains(word))
                return i;
        }
        return -1;
    }
    // Word and post are both folded, or a word typed in another case would miss.
    const QString folded = folding::fold(word);
    for (int i = from; i <= log.lastPost; ++i) {
        if (folding::fold(FormatPost(log, i)).contains(folded))
            return i;
    }
    return -1;
}
