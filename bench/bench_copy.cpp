// A copy run of 1000 threads into an empty log tree, beside `cp -a` and `rsync -a` of the same
// tree run as processes; once with logs of 20 KB and once with logs of 200 KB.

#include "generatedstore.h"
#include "ratio_reporter.h"
#include "runprocess.h"
#include "yesprompts.h"

#include "search/searchrun.h"
#include "transfer/fileoperations.h"
#include "transfer/transferrun.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each store holds this many threads, so one copy takes about 20 MB of logs at 20 KB each and
// about 200 MB at 200 KB each.
constexpr int threads = 1000;

struct CopyStore {
    // The search with ChoiceAll fills the table with the records the program copies, to match cp
    // and rsync, which take the whole log tree. It runs here so that no copy's time includes it.
    explicit CopyStore(int logBytes) : store(threads, logBytes) {
        ConditionPanel panel(nullptr, QStringLiteral("2026/12/22"));
        panel.startUp();
        panel.selectField(0, ChoiceAll);
        table = search::run(panel, store.favoritePath(), store.logRoot()).table;
    }
    QString destination() const { return store.root() + QStringLiteral("/dest"); }
    // Emptied before every copy, outside the time measured.
    void clearDestination() const {
        // remove_all treats a missing folder as nothing to do, so the first call works like the
        // later ones.
        std::filesystem::remove_all(destination().toStdString());
        std::filesystem::create_directories(destination().toStdString());
    }

    stowletbench::GeneratedStore store;
    ResultTable table;
};

// Builds the store for a size on first use and keeps it, so that the program, cp and rsync copy
// the same source; 20 gives logs of 20480 bytes.
CopyStore& copyStore(int kilobytes) {
    static std::map<int, std::unique_ptr<CopyStore>> stores;
    auto& s = stores[kilobytes];
    if (!s)
        s = std::make_unique<CopyStore>(kilobytes * 1024);
    return *s;
}

void program(benchmark::State& state, int kilobytes) {
    CopyStore& s = copyStore(kilobytes);
    const transfer::DestinationPaths dest =
        transfer::destinationFor(s.destination() + QStringLiteral("/favorite.idx"));
    for (auto _ : state) {
        state.PauseTiming();
        s.clearDestination();
        state.ResumeTiming();
        // Made anew inside the time for each copy, so that these objects carry nothing over from
        // one repetition to the next.
        stowletbench::YesPrompts prompts;
        transfer::FileOperations files;
        transfer::TransferRun run(prompts, files);
        const transfer::RunOutcome out =
            run.run(transfer::TransferMode::Copy, s.table.resultRecords, s.store.logRoot(), dest);
        if (out.errorMemory != 0)
            state.SkipWithError("the copy run failed");
    }
}

// The same tree copied by a tool, as its own process.
void tool(benchmark::State& state, int kilobytes, const char* name) {
    CopyStore& s = copyStore(kilobytes);
    const std::string from = s.store.logRoot().toStdString();
    const std::string to = (s.destination() + QStringLiteral("/log")).toStdString();
    // Both commands put the tree at dest/log. For cp that folder must not exist yet, or the copy
    // would land one level deeper inside it; clearing the destination sees to that. For rsync the
    // slash after the source means its contents, and without it the tree would land one level
    // deeper too.
    const std::vector<std::string> command =
        std::string(name) == "cp" ? std::vector<std::string>{"cp", "-a", from, to}
                                  : std::vector<std::string>{"rsync", "-a", from + "/", to + "/"};
    for (auto _ : state) {
        state.PauseTiming();
        s.clearDestination();
        state.ResumeTiming();
        if (!stowletbench::runProcess(command)) {
            state.SkipWithError("the tool did not run");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, double> goals;
    for (const int kilobytes : {20, 200}) {
        const std::string group = "Copy-" + std::to_string(kilobytes) + "KB";
        benchmark::RegisterBenchmark((group + "/program").c_str(), program, kilobytes)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // Real time is needed because cp and rsync work in child processes, whose CPU time is not
        // counted for the benchmark's thread.
        benchmark::RegisterBenchmark((group + "/cp-a").c_str(), tool, kilobytes, "cp")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((group + "/rsync-a").c_str(), tool, kilobytes, "rsync")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        goals[group + "/cp-a"] = 1.3;
        goals[group + "/rsync-a"] = 1.0;
    }
    return stowletbench::runWithRatios(argc, argv, goals);
}
