// Copying a thousand threads into another log tree; moves are measured in bench_move.

#include "generatedstore.h"
#include "ratio_reporter.h"
#include "yesprompts.h"

#include "search/searchrun.h"
#include "transfer/fileoperations.h"
#include "transfer/transferrun.h"

#include <filesystem>

namespace {

// Sets the copying work per iteration too, since the search takes every generated thread: 1000
// logs of 200 KB are about 200 MB.
constexpr int threads = 1000;

// Built on first use and kept until the process ends, so both benchmarks read one source tree.
// Copying leaves that tree as it was, and each iteration can start from it again.
stowletbench::GeneratedStore& store() {
    static stowletbench::GeneratedStore s(threads, 200 * 1024);
    return s;
}

const ResultTable& results() {
    // The lambda runs once; both benchmarks then walk the same records in the same order.
    static const ResultTable table = [] {
        ConditionPanel panel(nullptr, QStringLiteral("2026/12/22"));
        panel.startUp();
        panel.selectField(0, ChoiceAll);
        return search::run(panel, store().favoritePath(), store().logRoot()).table;
    }();
    return table;
}

// Lies inside the store's temporary folder, so the last copy goes when the store is destroyed.
QString destinationRoot() {
    return store().root() + QStringLiteral("/dest");
}

// Each iteration has to start with an empty destination, or later ones would meet the files of the
// one before. A folder that does not exist yet is no error for remove_all, so the first call works
// too.
void removeDestination() {
    std::filesystem::remove_all(destinationRoot().toStdString());
    std::filesystem::create_directories(destinationRoot().toStdString());
}

void program(benchmark::State& state) {
    // Fetched ahead of the loop to keep generating and searching the store out of the measured
    // time.
    const ResultTable& table = results();
    transfer::DestinationPaths dest;
    dest.destListPath = destinationRoot() + QStringLiteral("/favorite.idx");
    dest.destFolder = destinationRoot();
    dest.destLogRoot = destinationRoot() + QStringLiteral("/log");
    for (auto _ : state) {
        state.PauseTiming();
        removeDestination();
        state.ResumeTiming();
        stowletbench::YesPrompts prompts;
        transfer::FileOperations files;
        transfer::TransferRun run(prompts, files);
        const transfer::RunOutcome out =
            run.run(transfer::TransferMode::Copy, table.resultRecords, store().logRoot(), dest);
        if (out.errorMemory != 0)
            state.SkipWithError("the copy run failed");
    }
}

// The unavoidable work: the same files copied into the same layout.
void baseline(benchmark::State& state) {
    const ResultTable& table = results();
    namespace fs = std::filesystem;
    const fs::path source = store().logRoot().toStdString();
    const fs::path target = (destinationRoot() + QStringLiteral("/log")).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        removeDestination();
        state.ResumeTiming();
        for (const ThreadRecord& r : table.resultRecords) {
            const fs::path board = fs::path(r[ThreadRecord::Server].toStdString()) /
                                   r[ThreadRecord::BoardFolder].toStdString();
            // Called for every record though the 1000 threads share 12 board folders; a folder
            // that exists is left alone.
            fs::create_directories(target / board);
            // Both files exist for each thread because the store is made with a log size above 0;
            // copy_file would throw on a missing one.
            for (const char* ext : {".idx", ".dat"}) {
                const std::string name = r[ThreadRecord::ThreadKey].toStdString() + ext;
                fs::copy_file(source / board / name, target / board / name,
                              fs::copy_options::overwrite_existing);
            }
        }
    }
}

} // namespace

// Wall-clock time, because CPU time would leave out any waiting for the disk.
BENCHMARK(program)->Name("Transfer/program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baseline)->Name("Transfer/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return stowletbench::runWithRatios(argc, argv, {{"Transfer", 1.3}});
}
