// The resident size of Stowlet at its largest beside the smallest Qt Widgets program, each in a
// process of its own on a virtual X display the benchmark starts.

#include "xvfb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs memory_probe from the benchmark's own folder and returns the number of KB it prints. A
// failed start, a nonzero exit code or more than five minutes gives -1, and output that is no
// number gives 0.
long residentOf(const QStringList& arguments) {
    QTemporaryDir home; // no single-instance socket of a running Stowlet is met
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display the probe could not open its windows through X, so it draws offscreen.
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setWorkingDirectory(home.path());
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/memory_probe"),
                arguments);
    if (!probe.waitForFinished(300000) || probe.exitCode() != 0)
        return -1;
    return probe.readAllStandardOutput().trimmed().toLong();
}

// Kept outside the benchmark because main prints them after the run.
long stowletKb = 0;
long emptyKb = 0;

void resident(benchmark::State& state) {
    for (auto _ : state) {
        stowletKb = residentOf({});
        emptyKb = residentOf({QStringLiteral("--empty")});
    }
    // Catches both the -1 of a failed probe and the 0 of unreadable output.
    if (stowletKb <= 0 || emptyKb <= 0)
        state.SkipWithError("a probe did not come up");
    state.counters["stowlet_MB"] = stowletKb / 1024.0;
    state.counters["empty_window_MB"] = emptyKb / 1024.0;
    state.counters["difference_MB"] = (stowletKb - emptyKb) / 1024.0;
}

} // namespace

BENCHMARK(resident)->Name("Memory/file-dialog-5001-results-and-a-1005-post-popup")->Iterations(1);

int main(int argc, char** argv) {
    // Declared first in main, so that it outlives the probes that use its display.
    const stowletbench::Xvfb x;
    if (!x.use())
        std::printf("Xvfb did not start: measured offscreen instead\n");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Compared unrounded: 30.04 is printed as 30.0 and still misses the goal.
    const double difference = (stowletKb - emptyKb) / 1024.0;
    std::printf("\nresident size: %.1f MB beside %.1f MB for an empty window, %.1f MB more "
                "(goal: at most 30 MB more) %s\n",
                stowletKb / 1024.0, emptyKb / 1024.0, difference,
                difference <= 30 ? "met" : "MISSED");
    return 0;
}
