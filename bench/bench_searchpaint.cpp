// What a user waits for after pressing 検索スタート: the search through the real main window,
// up to the result list's first paint, on a store of 5001 favorites. The baseline opens, reads
// and closes the same index files. Runs offscreen, then once more in a process of its own on a
// virtual X display.

#include "generatedstore.h"
#include "ratio_reporter.h"
#include "xvfb.h"

#include "../tests/common/scriptedprompts.h"
#include "logstore/sourcepaths.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/module1.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

stowletbench::GeneratedStore& store() {
    static stowletbench::GeneratedStore s(5001);
    return s;
}

// Notes the list's paints; the paint has completed once the event loop that delivered it is
// done with the update.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

struct Window {
    Module1 module;
    ScriptedPrompts prompts;
    Form1 form{module, prompts};
    PaintWatch watch;

    Window() {
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        prompts.setNextFile(store().favoritePath());
        form.Cmd1_Click();
        form.list1()->viewport()->installEventFilter(&watch);
    }
    void choose(const char* name, int index) {
        form.findChild<QComboBox*>(QLatin1String(name))->setCurrentIndex(index);
    }
};

// Made on first use, gone before the application is.
std::unique_ptr<Window> theWindow;

Window& window() {
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

// The press, then the events until the list has painted its results.
void pressAndWait(benchmark::State& state, int expected) {
    Window& w = window();
    auto* start = w.form.findChild<QPushButton*>(QStringLiteral("CmdStart"));
    for (auto _ : state) {
        QTest::mouseClick(start, Qt::LeftButton);
        w.watch.painted = false;
        while (!w.watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (w.form.list1()->count() != expected)
        state.SkipWithError("the search did not list what it should");
    state.counters["results"] = w.form.list1()->count();
}

void programAll(benchmark::State& state) {
    Window& w = window();
    w.choose("Combo1(0)", ChoiceAll);
    pressAndWait(state, 5001);
}

// A title that 52 of the 5001 threads have.
void programTitle(benchmark::State& state) {
    Window& w = window();
    w.choose("Combo1(0)", ChoiceTitle);
    w.form.findChild<QComboBox*>(QStringLiteral("Combo2(0)"))
        ->setEditText(QStringLiteral("Part42"));
    w.choose("Combo3(0)", 1); // を含む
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
