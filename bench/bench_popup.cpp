// A right press on a result of a huge log: the thread log loaded and the popup's first page
// composed, beside a bare read of what has to be read; and the resident size it takes.

#include "hugelogs.h"
#include "ratio_reporter.h"

#include "logstore/threadlog.h"
#include "viewer/page.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int pageLines = 40;

// The members depend on their order: root comes from dir, and the paths from root. Each record's
// last three fields have to match its path, since LoadThreadLog gets only the root and the record:
// s, b and 1 stand for /s/b/1.dat.
struct Logs {
    QTemporaryDir dir;
    QString root = dir.path();
    ThreadRecord longPosts = makeRecord(QStringLiteral("0\t0\t5\tt\ts\tb\t1"), 1);
    ThreadRecord shortPosts = makeRecord(QStringLiteral("0\t0\t5\tt\ts\tb\t2"), 2);
    std::string longPath = QFile::encodeName(root + QStringLiteral("/s/b/1.dat")).toStdString();
    std::string shortPath = QFile::encodeName(root + QStringLiteral("/s/b/2.dat")).toStdString();
    Logs() {
        QDir().mkpath(root + QStringLiteral("/s/b"));
        stowletbench::writeHugeLog(QString::fromStdString(longPath), 1005);
        stowletbench::writeHugeLog(QString::fromStdString(shortPath), 500000);
    }
};

Logs& logs() {
    static Logs l;
    return l;
}

// Each repetition loads into a new ThreadLog, so that no posts are left from the one before, and
// the time includes freeing it. The callers take the record from logs(), which writes both files
// before the loop starts.
void openPopup(benchmark::State& state, const ThreadRecord& record) {
    for (auto _ : state) {
        ThreadLog log;
        if (!LoadThreadLog(log, logs().root, record))
            state.SkipWithError("the log did not load");
        benchmark::DoNotOptimize(composePage(log, 0, pageLines));
    }
}

using stowletbench::bareRead;

void longProgram(benchmark::State& state) {
    openPopup(state, logs().longPosts);
}
void longBaseline(benchmark::State& state) {
    // Allocated once before the loop, so that the time is that of reading alone.
    std::vector<char> buffer(1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(logs().longPath, 0, buffer));
}
void shortProgram(benchmark::State& state) {
    openPopup(state, logs().shortPosts);
}
void shortBaseline(benchmark::State& state) {
    // Blocks of 64 KB: the 1005 lines take about 210 KB, and no more is read than that needs.
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(logs().shortPath, ThreadLog::MaxPosts, buffer));
}

// Finds the line that starts with the key, which must include the colon, and returns its first
// number: "VmRSS:   1234 kB" gives 1234. Returns -1 when the file cannot be opened or has no such
// line.
long statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    }
    return -1;
}

struct Peak {
    double keptMB = 0;
    double overStartMB = 0;
};
// One row for each memory benchmark that got through, in the order they ran; main prints them as a
// table.
std::vector<std::pair<std::string, Peak>> peaks;

// The growth of the peak resident size while the log is loaded and its page composed,
// beside the size of what the log keeps (the CP932 bytes of its posts).
void peakMemory(benchmark::State& state, const char* name, const ThreadRecord& record) {
    logs();
    Peak peak;
    for (auto _ : state) {
        // Writing 5 here makes Linux set VmHWM back to the current resident size. Otherwise it
        // would still hold the highest point of earlier benchmarks or of writing the logs.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        // QFile buffers the write, so it is closing that hands the 5 to the kernel; this has to
        // come before the start size is read.
        clear.close();
        const long start = statusKb("VmRSS:");
        ThreadLog log;
        if (!LoadThreadLog(log, logs().root, record))
            state.SkipWithError("the log did not load");
        benchmark::DoNotOptimize(composePage(log, 0, pageLines));
        peak.keptMB = double(log.keptBytes()) / 1048576.0;
        // VmHWM keeps the highest point even after the composed page is freed. A start of 51200 KB
        // and a peak of 153600 KB give 100 MB.
        peak.overStartMB = (statusKb("VmHWM:") - start) / 1024.0;
    }
    state.counters["kept_MB"] = peak.keptMB;
    state.counters["peak_over_start_MB"] = peak.overStartMB;
    peaks.emplace_back(name, peak);
}

void longMemory(benchmark::State& state) {
    peakMemory(state, "PopupLongPosts", logs().longPosts);
}
void shortMemory(benchmark::State& state) {
    peakMemory(state, "PopupShortPosts", logs().shortPosts);
}

} // namespace

BENCHMARK(longProgram)->Name("PopupLongPosts/program")->Unit(benchmark::kMillisecond);
BENCHMARK(longBaseline)->Name("PopupLongPosts/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(shortProgram)->Name("PopupShortPosts/program")->Unit(benchmark::kMillisecond);
BENCHMARK(shortBaseline)->Name("PopupShortPosts/baseline")->Unit(benchmark::kMillisecond);
// One iteration and one repetition, whatever the command line asks for, so that the function runs
// once and adds a single row to peaks.
BENCHMARK(longMemory)->Name("PopupMemory/long-posts")->Iterations(1)->Repetitions(1);
BENCHMARK(shortMemory)->Name("PopupMemory/short-posts")->Iterations(1)->Repetitions(1);

int main(int argc, char** argv) {
    const int status = stowletbench::runWithRatios(
        argc, argv, {{"PopupLongPosts", 5.0}, {"PopupShortPosts", 2.0}});
    std::printf("\n%-28s %10s %10s %s\n", "peak over start", "MB", "goal MB", "");
    // The goal is what the log keeps plus 30 MB: with 100 MB kept, a growth of up to 130 MB meets
    // it. The result is only printed and does not change the exit status, which comes from the
    // ratios.
    for (const auto& [name, peak] : peaks)
        std::printf("%-28s %10.1f %10.1f %s\n", name.c_str(), peak.overStartMB, peak.keptMB + 30,
                    peak.overStartMB <= peak.keptMB + 30 ? "met" : "MISSED");
    return status;
}
