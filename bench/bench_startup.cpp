// From process start to the main window's first paint on X, beside a window with one Japanese
// label (the fonts cost that much in any program) and the smallest Qt Widgets program. Each
// runs as a process of its own, on a virtual X display the benchmark starts.

#include "ratio_reporter.h"
#include "xvfb.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void runProbe(benchmark::State& state, const char* name) {
    const QString probe = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
    QTemporaryDir home; // no single-instance socket of a running Stowlet is met
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.path());
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(probe, {});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the probe did not come up");
            break;
        }
    }
}

void program(benchmark::State& state) {
    runProbe(state, "startup_probe");
}
void baseline(benchmark::State& state) {
    runProbe(state, "minimal_probe");
}
void fonts(benchmark::State& state) {
    runProbe(state, "label_probe");
}

} // namespace

BENCHMARK(program)->Name("Startup/program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fonts)->Name("Startup/one-japanese-label")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baseline)->Name("Startup/empty-window")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    const stowletbench::Xvfb x;
    if (!x.use())
        std::printf("Xvfb did not start: measured offscreen instead\n");
    QCoreApplication app(argc, argv);
    return stowletbench::runWithRatios(
        argc, argv, {{"Startup/one-japanese-label", 1.3}, {"Startup/empty-window", 0}});
}
