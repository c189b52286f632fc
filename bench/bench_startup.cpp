// From process start to the main window on screen, beside the smallest Qt Widgets program.
// Both run as their own processes on the offscreen platform unless DISPLAY is set.

#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void runProbe(benchmark::State& state, const char* name) {
    const QString probe = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
    QTemporaryDir home; // no single-instance socket of a running Stowlet is met
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
BENCHMARK(baseline)->Name("Startup/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return stowletbench::runWithRatios(argc, argv, {{"Startup", 1.5}});
}
