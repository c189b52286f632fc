#include "postfind.h"

#include "logstore/threadlog.h"
#include "posttext.h"
#include "viewer/page.h"

#include <algorithm>
#include <vector>

namespace postfind {

int findPost(const ThreadLog& log, const QString& word, int from, bool exact) {
    if (word.isEmpty() || from < 0 || from > log.lastPost)
        return -1;
    const std::vector<ThreadLog::Span>& spans = log.postSpans();
    const int filePosts = std::min(static_cast<int>(spans.size()), log.lastPost);
    if (from < filePosts) {
        // A search that finds nothing in 1005 posts took 1.9 ms with every post decoded,
        // formatted and folded (0.5 ms for decoding and folding the raw lines alone), and takes
        // 0.01 ms so. The first search of a process also builds the byte tables of the code
        // page, once, shared with the search of the posts: 18 ms here.
        const posttext::Query query(word, exact ? posttext::Mode::Exact : posttext::Mode::Folded);
        std::vector<posttext::LineSpan> lines;
        lines.reserve(static_cast<size_t>(filePosts - from));
        for (int i = from; i < filePosts; ++i) {
            const ThreadLog::Span& span = spans[static_cast<size_t>(i)];
            lines.push_back({span.start, span.start + span.size});
        }
        if (const std::optional<int> found =
                posttext::firstMatchInLines(log.postBytes().data(), lines, from, query))
            return *found;
        from = filePosts;
    }
    // The end marker, and every post of a log made in memory, the plain way.
    return FindPost(log, word, from, exact);
}

} // namespace postfind
