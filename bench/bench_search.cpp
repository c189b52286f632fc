// The search over a store of the largest size the favorite list allows.

#include "generatedstore.h"
#include "ratio_reporter.h"

#include "search/searchrun.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

stowletbench::GeneratedStore& store() {
    static stowletbench::GeneratedStore s(5001);
    return s;
}

// Every first index line 16 KB long: a memo pasted full.
stowletbench::GeneratedStore& longLineStore() {
    static stowletbench::GeneratedStore s(5001, 0, 16 * 1024);
    return s;
}

std::vector<std::string> nativePaths(const QStringList& paths) {
    std::vector<std::string> out;
    for (const QString& p : paths)
        out.push_back(QFile::encodeName(p).toStdString());
    return out;
}

// A title "を含む" and a date condition, as a user narrows a search.
void prepareTitleAndDate(ConditionPanel& panel) {
    panel.startUp();
    panel.selectField(0, ChoiceTitle);
    panel.setValueText(0, QStringLiteral("スレ"));
    panel.selectCompare(0, 1);
    panel.setAnd(1, true);
    panel.selectField(1, ChoiceLastFetched);
    panel.setValueText(1, QStringLiteral("2026/06/01"));
    panel.selectCompare(1, 0);
}

// A title pattern and the same date condition.
void prepareTitlePattern(ConditionPanel& panel) {
    prepareTitleAndDate(panel);
    panel.setValueText(0, QStringLiteral("スレ.*part\\s*[1-4]\\d$"));
    panel.selectCompare(0, TextComparePattern);
}

// A memo pattern and the same date condition: a third of the memos say あとで読む.
void prepareMemoPattern(ConditionPanel& panel) {
    prepareTitleAndDate(panel);
    panel.selectField(0, ChoiceMemo);
    panel.setValueText(0, QStringLiteral("あとで\\s*読"));
    panel.selectCompare(0, TextComparePattern);
}

// A memo pattern that no memo holds, with no text every match holds: each 16 KB memo holds
// runs of three full-width digits (９８０), one short of the four the pattern asks for.
void prepareLongMemoPattern(ConditionPanel& panel) {
    panel.startUp();
    panel.selectField(0, ChoiceMemo);
    panel.setValueText(0, QStringLiteral("\\d{4}"));
    panel.selectCompare(0, TextComparePattern);
}

// 全て: every thread is a match.
void prepareAll(ConditionPanel& panel) {
    panel.startUp();
    panel.selectField(0, ChoiceAll);
}

void runSearch(benchmark::State& state, const stowletbench::GeneratedStore& s,
               void (*prepare)(ConditionPanel&) = prepareTitleAndDate) {
    ConditionPanel panel(nullptr, QStringLiteral("2026/12/22"));
    prepare(panel);
    int matches = 0;
    for (auto _ : state) {
        const search::Outcome out = search::run(panel, s.favoritePath(), s.logRoot());
        matches = out.table.resultCount();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

void program(benchmark::State& state) {
    runSearch(state, store());
}

// Only the unavoidable work: open each index file, read its first line, close it.
void baseline(benchmark::State& state) {
    const std::vector<std::string> paths = nativePaths(store().indexPaths());
    for (auto _ : state) {
        size_t total = 0;
        std::string line;
        for (const std::string& p : paths) {
            std::ifstream in(p, std::ios::binary);
            std::getline(in, line, '\r');
            total += line.size();
        }
        benchmark::DoNotOptimize(total);
    }
}

void titlePatternProgram(benchmark::State& state) {
    runSearch(state, store(), prepareTitlePattern);
}

void memoPatternProgram(benchmark::State& state) {
    runSearch(state, store(), prepareMemoPattern);
}

void longLinesMemoPatternProgram(benchmark::State& state) {
    runSearch(state, longLineStore(), prepareLongMemoPattern);
}

void longLinesProgram(benchmark::State& state) {
    runSearch(state, longLineStore());
}

void longLinesAllProgram(benchmark::State& state) {
    runSearch(state, longLineStore(), prepareAll);
}

// The C loop: open, read up to the first CR, close; nothing decoded, nothing kept.
void longLinesBaseline(benchmark::State& state) {
    const std::vector<std::string> paths = nativePaths(longLineStore().indexPaths());
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& p : paths) {
            const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            size_t have = 0;
            for (;;) {
                const ssize_t got = ::read(fd, buffer.data() + have, buffer.size() - have);
                if (got <= 0)
                    break;
                const void* cr = std::memchr(buffer.data() + have, '\r', static_cast<size_t>(got));
                have += static_cast<size_t>(got);
                if (cr != nullptr || have == buffer.size())
                    break;
            }
            ::close(fd);
            total += have;
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(program)->Name("Search/program")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Name("Search/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(titlePatternProgram)->Name("SearchTitlePattern/program")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Name("SearchTitlePattern/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(memoPatternProgram)->Name("SearchMemoPattern/program")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Name("SearchMemoPattern/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(longLinesMemoPatternProgram)
    ->Name("SearchLongLinesMemoPattern/program")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(longLinesBaseline)
    ->Name("SearchLongLinesMemoPattern/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(longLinesProgram)->Name("SearchLongLines/program")->Unit(benchmark::kMillisecond);
BENCHMARK(longLinesBaseline)->Name("SearchLongLines/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(longLinesAllProgram)->Name("SearchLongLinesAll/program")->Unit(benchmark::kMillisecond);
BENCHMARK(longLinesBaseline)->Name("SearchLongLinesAll/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return stowletbench::runWithRatios(argc, argv,
                                       {{"Search", 1.5},
                                        {"SearchTitlePattern", 1.5},
                                        {"SearchMemoPattern", 1.5},
                                        {"SearchLongLines", 2.0},
                                        {"SearchLongLinesAll", 2.0},
                                        {"SearchLongLinesMemoPattern", 2.0}});
}
