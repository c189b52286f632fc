// Copying and moving a thousand threads into another log tree.

#include "generatedstore.h"
#include "ratio_reporter.h"
#include "yesprompts.h"

#include "search/searchrun.h"
#include "transfer/localfileoperations.h"
#include "transfer/transferrun.h"

#include <QFile>

#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int threads = 1000;

stowletbench::GeneratedStore& store() {
    static stowletbench::GeneratedStore s(threads, 200 * 1024);
    return s;
}

const ResultTable& results() {
    static const ResultTable table = [] {
        ConditionPanel panel(nullptr, QStringLiteral("2026/12/22"));
        panel.startUp();
        panel.selectField(0, ChoiceAll);
        return search::run(panel, store().favoritePath(), store().logRoot()).table;
    }();
    return table;
}

QString destinationRoot() {
    return store().root() + QStringLiteral("/dest");
}

void removeDestination() {
    std::filesystem::remove_all(destinationRoot().toStdString());
    std::filesystem::create_directories(destinationRoot().toStdString());
}

void program(benchmark::State& state) {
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
        transfer::LocalFileOperations files;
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
            fs::create_directories(target / board);
            for (const char* ext : {".idx", ".dat"}) {
                const std::string name = r[ThreadRecord::ThreadKey].toStdString() + ext;
                fs::copy_file(source / board / name, target / board / name,
                              fs::copy_options::overwrite_existing);
            }
        }
    }
}

// Moves: the threads go back and forth between two trees, a and b, so that no iteration has to
// rebuild its source. Both benchmarks share the store and the side it is on.
constexpr int moveLogBytes = 16 * 1024;

struct MoveStore {
    stowletbench::GeneratedStore store{threads, moveLogBytes};
    ResultTable table;
    bool onA = true;

    MoveStore() {
        ConditionPanel panel(nullptr, QStringLiteral("2026/12/22"));
        panel.startUp();
        panel.selectField(0, ChoiceAll);
        table = search::run(panel, store.favoritePath(), store.logRoot()).table;
        std::filesystem::create_directories(side(true).toStdString());
        std::filesystem::create_directories(side(false).toStdString());
        std::filesystem::rename(store.logRoot().toStdString(),
                                (side(true) + QStringLiteral("/log")).toStdString());
    }
    QString side(bool a) const {
        return store.root() + (a ? QStringLiteral("/a") : QStringLiteral("/b"));
    }
    QString from() const { return side(onA) + QStringLiteral("/log"); }
    QString to() const { return side(!onA) + QStringLiteral("/log"); }
    // The destination starts without a list, as a first move into a tree does.
    void prepare() const { QFile::remove(side(!onA) + QStringLiteral("/favorite.idx")); }
};

MoveStore& moveStore() {
    static MoveStore s;
    return s;
}

void moveProgram(benchmark::State& state) {
    MoveStore& m = moveStore();
    for (auto _ : state) {
        state.PauseTiming();
        m.prepare();
        const transfer::DestinationPaths dest =
            transfer::destinationFor(m.side(!m.onA) + QStringLiteral("/favorite.idx"));
        state.ResumeTiming();
        // Both sides keep their emptied folders.
        stowletbench::YesPrompts prompts(true);
        transfer::LocalFileOperations files;
        transfer::TransferRun run(prompts, files);
        const transfer::RunOutcome out =
            run.run(transfer::TransferMode::Move, m.table.resultRecords, m.from(), dest);
        m.onA = !m.onA;
        if (out.errorMemory != 0)
            state.SkipWithError("the move run failed");
    }
}

bool flushPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The unavoidable work of a move that no crash can lose: copy 64 threads, flush each copy and
// each folder they went into once, then delete their sources.
void moveBaseline(benchmark::State& state) {
    MoveStore& m = moveStore();
    namespace fs = std::filesystem;
    constexpr size_t group = 64;
    for (auto _ : state) {
        state.PauseTiming();
        m.prepare();
        state.ResumeTiming();
        const fs::path source = m.from().toStdString();
        const fs::path target = m.to().toStdString();
        std::vector<fs::path> copied;
        std::vector<fs::path> sources;
        std::set<fs::path> folders;
        const auto finish = [&] {
            for (const fs::path& file : copied)
                flushPath(file.string(), O_RDONLY);
            for (const fs::path& folder : folders)
                flushPath(folder.string(), O_RDONLY | O_DIRECTORY);
            for (const fs::path& file : sources)
                fs::remove(file);
            copied.clear();
            sources.clear();
            folders.clear();
        };
        for (const ThreadRecord& r : m.table.resultRecords) {
            const fs::path board = fs::path(r[ThreadRecord::Server].toStdString()) /
                                   r[ThreadRecord::BoardFolder].toStdString();
            fs::create_directories(target / board);
            folders.insert(target / board);
            for (const char* ext : {".idx", ".dat"}) {
                const std::string name = r[ThreadRecord::ThreadKey].toStdString() + ext;
                fs::copy_file(source / board / name, target / board / name,
                              fs::copy_options::overwrite_existing);
                copied.push_back(target / board / name);
                sources.push_back(source / board / name);
            }
            if (copied.size() >= 2 * group)
                finish();
        }
        finish();
        m.onA = !m.onA;
    }
}

} // namespace

BENCHMARK(program)->Name("Transfer/program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baseline)->Name("Transfer/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(moveProgram)->Name("Move/program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(moveBaseline)->Name("Move/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return stowletbench::runWithRatios(argc, argv, {{"Transfer", 1.3}, {"Move", 1.3}});
}
