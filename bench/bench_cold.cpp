// The first search after the machine started, when none of the store is in the system's cache:
// the page cache is dropped before every repetition (as root: sync, then
// /proc/sys/vm/drop_caches). A press of 検索スタート in the real main window (offscreen) up to
// the painted results, with a title query over 5001 favorites beside 16 threads reading the same
// index files, and with a 本文 query over the 5001 logs of 200 KB beside ripgrep.
// Where the cache cannot be dropped the benchmark says why and measures nothing.

#include "generatedstore.h"
#include "posttextlogs.h"
#include "ratio_reporter.h"
#include "searchwindow.h"

#include "ui/application.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using stowletbench::posttextlogs::logs;

// Empty when the page cache was dropped, else the system's reason.
std::string dropPageCache() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("/proc/sys/vm/drop_caches: ") + std::strerror(errno);
    const bool written = ::write(fd, "3", 1) == 1;
    const int error = errno;
    ::close(fd);
    return written ? std::string() : std::string("drop_caches: ") + std::strerror(error);
}

// A folder on a file system that keeps its files in memory has no cache to drop.
std::string onDisk(const QString& folder) {
    struct statfs fs {};
    constexpr long tmpfsMagic = 0x01021994;
    constexpr long ramfsMagic = 0x858458f6;
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return QFile::encodeName(folder).toStdString() + ": " + std::strerror(errno);
    if (fs.f_type == tmpfsMagic || fs.f_type == ramfsMagic)
        return QFile::encodeName(folder).toStdString() +
               " lies on a file system in memory, which a dropped cache does not empty";
    return std::string();
}

stowletbench::GeneratedStore& titleStore() {
    static stowletbench::GeneratedStore s(5001);
    return s;
}

std::unique_ptr<stowletbench::SearchWindow> theWindow;

stowletbench::SearchWindow& window() {
    if (!theWindow)
        theWindow = std::make_unique<stowletbench::SearchWindow>(titleStore().favoritePath());
    return *theWindow;
}

int threads() {
    return QThread::idealThreadCount();
}

// Drops the cache outside the time; false (the benchmark skipped with the reason) when it
// cannot. before runs outside the time too, after the drop.
bool dropped(benchmark::State& state, const std::function<std::string()>& before = {}) {
    state.PauseTiming();
    std::string why = dropPageCache();
    if (why.empty() && before)
        why = before();
    state.ResumeTiming();
    if (!why.empty())
        state.SkipWithError(why.c_str());
    return why.empty();
}

// Each repetition: the cache dropped, then one press, until its results are painted.
void pressCold(benchmark::State& state, int expected) {
    stowletbench::SearchWindow& w = window();
    for (auto _ : state) {
        if (!dropped(state))
            break;
        if (!w.pressUntilPainted(expected)) {
            state.SkipWithError("the search did not list what it should");
            break;
        }
    }
}

// A title that 52 of the 5001 threads have.
void titleProgram(benchmark::State& state) {
    window().pick(titleStore().favoritePath());
    window().condition(ChoiceTitle, QStringLiteral("Part42"), 1); // を含む
    pressCold(state, 52);
}

// The floor: 16 threads taking the index files one after another, each opened, read up to 4 KB
// (the whole file) and closed.
void titleFloor(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const QString& p : titleStore().indexPaths())
        paths.push_back(QFile::encodeName(p).toStdString());
    for (auto _ : state) {
        if (!dropped(state))
            break;
        std::atomic<size_t> next{0};
        std::atomic<size_t> total{0};
        std::vector<std::thread> readers;
        readers.reserve(16);
        for (int t = 0; t < 16; ++t)
            readers.emplace_back([&] {
                char buffer[4096];
                for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
                    const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd < 0)
                        continue;
                    const ssize_t got = ::read(fd, buffer, sizeof buffer);
                    ::close(fd);
                    total += got > 0 ? static_cast<size_t>(got) : 0;
                }
            });
        for (std::thread& r : readers)
            r.join();
        benchmark::DoNotOptimize(total.load());
    }
}

// The word in one log of every ten, with 本文 "を含む", through the same window.
void postTextProgram(benchmark::State& state) {
    window().pick(logs().runFavoritePath());
    window().condition(ChoicePostText, stowletbench::posttextlogs::TenthWord, 0);
    pressCold(state, (stowletbench::posttextlogs::logCount() + 9) / 10);
}

void postTextFloor(benchmark::State& state) {
    const int expected = (stowletbench::posttextlogs::logCount() + 9) / 10;
    // ripgrep's own program comes from the disk warm, as Stowlet's is already running.
    const auto warmRipgrep = []() -> std::string {
        QProcess version;
        version.start(QStringLiteral("rg"), {QStringLiteral("--version")});
        if (!version.waitForFinished(-1) || version.exitCode() != 0)
            return "ripgrep did not run (is it installed?)";
        return std::string();
    };
    for (auto _ : state) {
        if (!dropped(state, warmRipgrep))
            break;
        if (stowletbench::posttextlogs::ripgrep(stowletbench::posttextlogs::TenthWord, threads()) !=
            expected) {
            state.SkipWithError("ripgrep found another number of matches");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string why = dropPageCache();
    if (why.empty())
        why = onDisk(QDir::tempPath());
    if (!why.empty()) {
        std::printf("Cold-cache benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        prepareJapaneseDesktop(app);
        logs(); // written before any time is taken
        titleStore();
        const auto add = [](const char* name, void (*run)(benchmark::State&)) {
            benchmark::RegisterBenchmark(name, run)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        add("ColdTitle/program", titleProgram);
        add("ColdTitle/parallel-read-16", titleFloor);
        add("ColdPostText/program", postTextProgram);
        add("ColdPostText/ripgrep", postTextFloor);
        status = stowletbench::runWithRatios(
            argc, argv, {{"ColdTitle/parallel-read-16", 1.3}, {"ColdPostText/ripgrep", 0.5}});
        theWindow.reset();
    }
    return status;
}
