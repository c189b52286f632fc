// The search over a store of the largest size the favorite list allows.

#include "generatedstore.h"
#include "ratio_reporter.h"

#include "search/searchrun.h"

#include <fstream>
#include <string>

namespace {

stowletbench::GeneratedStore& store() {
    static stowletbench::GeneratedStore s(5001);
    return s;
}

void program(benchmark::State& state) {
    ConditionPanel panel(nullptr, QStringLiteral("2026/12/22"));
    panel.startUp();
    panel.selectField(0, ChoiceTitle);
    panel.setValueText(0, QStringLiteral("スレ"));
    panel.selectCompare(0, 1);
    panel.setAnd(1, true);
    panel.selectField(1, ChoiceLastFetched);
    panel.setValueText(1, QStringLiteral("2026/06/01"));
    panel.selectCompare(1, 0);
    int matches = 0;
    for (auto _ : state) {
        const search::Outcome out = search::run(panel, store().favoritePath(), store().logRoot());
        matches = out.table.resultCount;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

// Only the unavoidable work: open each index file, read its first line, close it.
void baseline(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const QString& p : store().indexPaths())
        paths.push_back(p.toStdString());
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

} // namespace

BENCHMARK(program)->Name("Search/program")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Name("Search/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return stowletbench::runWithRatios(argc, argv, {{"Search", 1.5}});
}
