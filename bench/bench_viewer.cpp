// Searching and paging the largest thread the viewer holds.

#include "generatedstore.h"
#include "ratio_reporter.h"

#include "logstore/folding.h"
#include "logstore/threadlog.h"
#include "search/postfind.h"
#include "viewer/page.h"

#include <QStringList>

#include <cstdlib>

namespace {

// 1005 posts as a busy thread has them: names with tags, anchors, links, breaks, references;
// loaded from a log file, as the popup has them.
const ThreadLog& bigLog() {
    // Made once and shared by all the benchmarks here, which only read it.
    static const ThreadLog log = [] {
        QStringList lines;
        for (int i = 0; i < ThreadLog::MaxPosts; ++i) {
            QString body = QStringLiteral("今日は雨です。気温は%1度、湿度は%2%。 <br> ")
                               .arg(i % 30)
                               .arg(40 + i % 50);
            // The remainders mix the kinds of post: number 15 gets both the anchor and the link, 9
            // only the anchor, 10 only the link, 11 neither.
            if (i % 3 == 0)
                body += QStringLiteral("<a href=\"../test/read.cgi/news/1734000003/%1\" "
                                       "target=\"_blank\">&gt;&gt;%1</a> そっちも雨なのか <br> ")
                            .arg(i);
            if (i % 5 == 0)
                body += QStringLiteral("詳しくは http://example.jp/tenki/%1 を見て &amp; "
                                       "&quot;傘&quot;を忘れずに <br>  <br> ")
                            .arg(i);
            body += QStringLiteral("ｶﾞﾝﾊﾞﾚ、まけるな＠｀きをつけて");
            // The body is joined on after the last arg(), so percent signs in it, as in the
            // humidity, cannot be taken for place markers. Minutes and IDs are padded with zeros:
            // post 7 has 12:07:00 and ID:Wx000007.
            lines.append(QStringLiteral("<b>名無しさん</b>＠お腹いっぱい。,%1,2026/12/%2(火) "
                                        "12:%3:00 ID:Wx%4,")
                             .arg(i % 4 ? QString() : QStringLiteral("sage"))
                             .arg(1 + i % 28)
                             .arg(i % 60, 2, 10, QLatin1Char('0'))
                             .arg(i, 6, 10, QLatin1Char('0')) +
                         body);
        }
        // Deleted when the lambda returns, so the loaded log has to do without its file from then
        // on.
        const QTemporaryDir dir;
        QDir().mkpath(dir.path() + QStringLiteral("/s/b"));
        stowletbench::writeBytes(dir.path() + QStringLiteral("/s/b/1.dat"),
                                 stowletbench::cp932(lines.join(QStringLiteral("\r\n"))));
        ThreadLog l;
        // The record's server s, board b and key 1 must spell the path written above, s/b/1.dat. A
        // log that fails to load or comes out short ends the process, since times for a smaller
        // thread would mean nothing.
        if (!LoadThreadLog(l, dir.path(), makeRecord(QStringLiteral("0\t0\t5\tt\ts\tb\t1"), 1)) ||
            l.lastPost != ThreadLog::MaxPosts)
            std::abort();
        return l;
    }();
    return log;
}

// Must stay absent from every generated post: a hit would end the baseline's loop early and no
// longer measure a pass over the whole thread.
const QString missingWord = QStringLiteral("どこにもない言葉");

// What Ctrl+F runs.
void findProgram(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(postfind::findPost(bigLog(), missingWord, 0));
}

// The unavoidable work: fold every raw line once and search it.
void findBaseline(benchmark::State& state) {
    // The word is folded once, outside the loop; the lines are folded again in every iteration, as
    // that is the work being measured.
    const QString folded = folding::fold(missingWord);
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i <= bigLog().lastPost && found < 0; ++i) {
            if (folding::fold(bigLog().line(i)).contains(folded))
                found = i;
        }
        // Uses the result, so that the compiler cannot drop the search as dead code.
        benchmark::DoNotOptimize(found);
    }
}

void composeFiftyOnePosts(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(::composePage(bigLog(), 0, 1000));
}

} // namespace

BENCHMARK(findProgram)->Name("FindPost/program")->Unit(benchmark::kMillisecond);
BENCHMARK(findBaseline)->Name("FindPost/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(composeFiftyOnePosts)->Name("ShowPage/compose-51-posts")->Unit(benchmark::kMicrosecond);

// Only FindPost has a baseline and so a goal for the ratio; the page composition just reports its
// own time.
int main(int argc, char** argv) {
    return stowletbench::runWithRatios(argc, argv, {{"FindPost", 3.0}});
}
