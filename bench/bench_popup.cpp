// A right press on a result of a huge log: the thread log loaded and the popup's first page
// composed, beside a bare read of what has to be read; and the resident size it takes.

#include "generatedstore.h"
#include "ratio_reporter.h"

#include "logstore/threadlog.h"
#include "viewer/page.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr qsizetype logBytes = 100 * 1024 * 1024;
constexpr int pageLines = 40;

QByteArray post(int n, int bodyBytes) {
    QByteArray body;
    const QByteArray piece = stowletbench::cp932(
        QStringLiteral("今日は雨です。 <br> <a href=\"../test/read.cgi/news/1/2\" "
                       "target=\"_blank\">&gt;&gt;2</a> そっちも雨なのか &amp; 寒い <br> "));
    while (body.size() < bodyBytes)
        body += piece;
    return stowletbench::cp932(
               QStringLiteral("名無しさん＠お腹いっぱい。,sage,2026/12/10(木) 20:00:01 ID:Lnx%1,")
                   .arg(n)) +
           body + "\r\n";
}

// A log of about logBytes bytes made of posts of one size.
void writeLog(const QString& path, int posts) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const int bodyBytes = static_cast<int>(logBytes / posts) - 80;
    for (int i = 0; i < posts; ++i)
        f.write(post(i, bodyBytes));
}

struct Logs {
    QTemporaryDir dir;
    QString root = dir.path();
    ThreadRecord longPosts = makeRecord(QStringLiteral("0\t0\t5\tt\ts\tb\t1"), 1);
    ThreadRecord shortPosts = makeRecord(QStringLiteral("0\t0\t5\tt\ts\tb\t2"), 2);
    std::string longPath = QFile::encodeName(root + QStringLiteral("/s/b/1.dat")).toStdString();
    std::string shortPath = QFile::encodeName(root + QStringLiteral("/s/b/2.dat")).toStdString();
    Logs() {
        QDir().mkpath(root + QStringLiteral("/s/b"));
        writeLog(QString::fromStdString(longPath), 1005);
        writeLog(QString::fromStdString(shortPath), 500000);
    }
};

Logs& logs() {
    static Logs l;
    return l;
}

void openPopup(benchmark::State& state, const ThreadRecord& record) {
    for (auto _ : state) {
        ThreadLog log;
        if (!LoadThreadLog(log, logs().root, record))
            state.SkipWithError("the log did not load");
        benchmark::DoNotOptimize(ComposePage(log, 0, pageLines));
    }
}

// Reads the file in blocks until its end, or until lines line ends have passed.
size_t bareRead(const std::string& path, int lines) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<char> buffer(1024 * 1024);
    size_t total = 0;
    int seen = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
        if (lines > 0) {
            const char* p = buffer.data();
            const char* end = p + got;
            while (seen < lines && (p = static_cast<const char*>(std::memchr(p, '\r', end - p))))
                ++seen, ++p;
            if (seen >= lines)
                break;
        }
    }
    ::close(fd);
    return total;
}

void longProgram(benchmark::State& state) {
    openPopup(state, logs().longPosts);
}
void longBaseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(logs().longPath, 0));
}
void shortProgram(benchmark::State& state) {
    openPopup(state, logs().shortPosts);
}
void shortBaseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(logs().shortPath, ThreadLog::MaxPosts));
}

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
std::vector<std::pair<std::string, Peak>> peaks;

// The growth of the peak resident size while the log is loaded and its page composed,
// beside the size of the text the log keeps (UTF-16).
void peakMemory(benchmark::State& state, const char* name, const ThreadRecord& record) {
    logs();
    Peak peak;
    for (auto _ : state) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        clear.close();
        const long start = statusKb("VmRSS:");
        ThreadLog log;
        if (!LoadThreadLog(log, logs().root, record))
            state.SkipWithError("the log did not load");
        benchmark::DoNotOptimize(ComposePage(log, 0, pageLines));
        qsizetype kept = 0;
        for (const QString& line : log.logLines)
            kept += line.size() * 2;
        peak.keptMB = kept / 1048576.0;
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
BENCHMARK(longMemory)->Name("PopupMemory/long-posts")->Iterations(1)->Repetitions(1);
BENCHMARK(shortMemory)->Name("PopupMemory/short-posts")->Iterations(1)->Repetitions(1);

int main(int argc, char** argv) {
    const int status = stowletbench::runWithRatios(
        argc, argv, {{"PopupLongPosts", 5.0}, {"PopupShortPosts", 2.0}});
    std::printf("\n%-28s %10s %10s %s\n", "peak over start", "MB", "goal MB", "");
    for (const auto& [name, peak] : peaks)
        std::printf("%-28s %10.1f %10.1f %s\n", name.c_str(), peak.overStartMB, peak.keptMB + 30,
                    peak.overStartMB <= peak.keptMB + 30 ? "met" : "MISSED");
    return status;
}
