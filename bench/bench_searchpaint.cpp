// What a user waits for after pressing 検索スタート: the search through the real main window,
// up to the result list's first paint, on a store of 5001 favorites. The baseline opens, reads
// and closes the same index files. Runs offscreen, then once more in a process of its own on a
// virtual X display.

#include "generatedstore.h"
#include "ratio_reporter.h"
#include "xvfb.h"

#include "searchwindow.h"

#include "logstore/sourcepaths.h"
#include "ui/application.h"

#include <QApplication>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

stowletbench::GeneratedStore& store() {
    static stowletbench::GeneratedStore s(5001);
    return s;
}

// Made on first use, gone before the application is.
std::unique_ptr<stowletbench::SearchWindow> theWindow;

stowletbench::SearchWindow& window() {
    if (!theWindow)
        theWindow = std::make_unique<stowletbench::SearchWindow>(store().favoritePath());
    return *theWindow;
}

// The press, then the events until the list has painted its results.
void pressAndWait(benchmark::State& state, int expected) {
    stowletbench::SearchWindow& w = window();
    for (auto _ : state) {
        if (!w.pressUntilPainted(expected)) {
            state.SkipWithError("the search did not list what it should");
            break;
        }
    }
    state.counters["results"] = w.form.list1()->count();
}

void programAll(benchmark::State& state) {
    window().choose("Combo1(0)", ChoiceAll);
    pressAndWait(state, 5001);
}

// A title that 52 of the 5001 threads have.
void programTitle(benchmark::State& state) {
    window().condition(ChoiceTitle, QStringLiteral("Part42"), 1); // を含む
    pressAndWait(state, 52);
}

// Only the unavoidable work: open each index file, read its first bytes, close it.
void baseline(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const QString& p : store().indexPaths())
        paths.push_back(p.toStdString());
    char buffer[4096];
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& p : paths) {
            const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            total += got > 0 ? static_cast<size_t>(got) : 0;
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = argv[0];
    const bool onX = argc > 1 && std::string(argv[1]) == "--on-x";
    if (onX) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const char* where = onX ? "X" : "offscreen";
    const std::string all = std::string("SearchPaintAll-") + where;
    const std::string title = std::string("SearchPaintTitle-") + where;
    int status = 0;
    {
        QApplication app(argc, argv);
        prepareJapaneseDesktop(app);
        benchmark::RegisterBenchmark((all + "/program").c_str(), programAll)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((all + "/baseline").c_str(), baseline)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((title + "/program").c_str(), programTitle)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((title + "/baseline").c_str(), baseline)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        status = stowletbench::runWithRatios(argc, argv, {{all, 2.0}, {title, 1.5}});
        theWindow.reset();
    }
    if (onX || status != 0)
        return status;
    std::fflush(stdout);
    const stowletbench::Xvfb x;
    if (!x.use()) {
        std::printf("\nXvfb did not start: the X run is skipped\n");
        return 0;
    }
    std::string command = "'" + self + "' --on-x";
    for (int i = 1; i < argc; ++i)
        command += std::string(" '") + argv[i] + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
