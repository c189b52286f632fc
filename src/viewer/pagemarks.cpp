/*
 * Finds posts that match a search and locates the hits within a composed page. PageMarks formats
 * the page's posts again one by one and shifts the hits postHits gives for each by the length of
 * the posts before it. This needs the page to be exactly those posts joined, or marks land on the
 * wrong characters.
 */
#include "pagemarks.h"

#include "logstore/folding.h"
#include "logstore/threadlog.h"
#include "viewer/page.h"
#include "viewer/postformat.h"

#include <algorithm>
#include <vector>

namespace {

QList<textpattern::Span> postHits(const QString& post, const SearchWord& search) {
    if (search.pattern)
        return search.pattern->hits(post);
    QList<textpattern::Span> spans;
    if (search.exact) {
        // Resuming behind each hit keeps spans apart: "aa" is marked once in "aaa". An empty word
        // would never advance, so PageMarks returns before getting here with one.
        for (qsizetype at = post.indexOf(search.word); at >= 0;
             at = post.indexOf(search.word, at + search.word.size()))
            spans.append({at, search.word.size()});
        return spans;
    }
    // Folding keeps one character for one but for a half-width letter with its sound mark,
    // so the places in the folded post lead back to the characters shown.
    const QString word = folding::fold(search.word);
    const QString folded = folding::fold(post);
    std::vector<qsizetype> sources;
    textpattern::narrowFold(post, &sources);
    // One source per folded character plus one for the end, which a hit closing the post reads
    // below.
    if (sources.size() != static_cast<size_t>(folded.size()) + 1)
        return spans;
    for (qsizetype at = folded.indexOf(word); at >= 0;
         at = folded.indexOf(word, at + word.size())) {
        const qsizetype start = sources[static_cast<size_t>(at)];
        // If a letter and its sound mark at 4 and 5 fold to one character at 4, sources 4 and 6
        // give length 2.
        spans.append({start, sources[static_cast<size_t>(at + word.size())] - start});
    }
    return spans;
}

} // namespace

int FindSearchWord(const ThreadLog& log, const SearchWord& search, int from) {
    if (!search.pattern)
        return FindPost(log, search.word, from, search.exact);
    if (from < 0 || from > log.lastPost || !search.pattern->isValid())
        return -1;
    for (int i = from; i <= log.lastPost; ++i) {
        if (search.pattern->search(FormatPost(log, i)) == textpattern::Answer::Match)
            return i;
    }
    return -1;
}

QList<textpattern::Span> PageMarks(const ThreadLog& log, int first, const QString& page,
                                   const SearchWord& search) {
    QList<textpattern::Span> marks;
    if (search.word.isEmpty() || (search.pattern && !search.pattern->isValid()))
        return marks;
    qsizetype offset = 0;
    // The same clamp as in composePage, so both start at the same post.
    for (int i = std::clamp(first, 0, log.lastPost); i <= log.lastPost && offset < page.size();
         ++i) {
        const QString post = FormatPost(log, i);
        for (const textpattern::Span& hit : postHits(post, search))
            marks.append({offset + hit.start, hit.length});
        offset += post.size();
    }
    return marks;
}

int boxPosition(const QString& page, qsizetype pagePosition) {
    qsizetype breaks = 0;
    const qsizetype end = std::min(pagePosition, page.size());
    // A break counts once its LF lies before the place: in "ab", CR LF, "cd", place 5 becomes 4.
    for (qsizetype k = 0; k + 1 < end; ++k) {
        if (page[k] == u'\r' && page[k + 1] == u'\n')
            ++breaks;
    }
    return static_cast<int>(pagePosition - breaks);
}
