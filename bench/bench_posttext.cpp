// Searching the posts of 5001 logs of 200 KB (1 GB) for a word, beside ripgrep doing the same
// over the same files with as many threads, both with a warm page cache (posttextlogs.h).
// STOWLET_BENCH_THREADS sets the number of threads.

#include "posttextlogs.h"
#include "ratio_reporter.h"

#include "search/parallelrun.h"
#include "search/posttext.h"
#include "search/searchrun.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace stowletbench::posttextlogs;

struct Word {
    const char* group;
    QString text;
    bool inTenth; // else found nowhere
    posttext::Mode mode = posttext::Mode::Folded;
    double goal = 0.3; // of the ratio to ripgrep
};
// The third is made of letters that every post holds (in IDs, "sage", links), so that the
// search cannot lean on one rare byte.
const Word Words[] = {{"nowhere", QStringLiteral("鳳凰堂"), false},
                      {"tenth", TenthWord, true},
                      {"latin", QStringLiteral("Stowlet"), false}};
// Regular expressions: a word with a class after it, three spellings of one word (both with a
// literal every match holds), and a run of twelve digits (no literal: every post is matched).
const Word Patterns[] = {
    {"pattern.class", TenthWord + QStringLiteral("[^、。]"), true, posttext::Mode::Pattern, 0.5},
    {"pattern.spellings", TenthWord + QStringLiteral("|きりんじ|ｷﾘﾝｼﾞ"), true,
     posttext::Mode::Pattern, 0.5},
    {"pattern.digits", QStringLiteral("\\d{12}"), false, posttext::Mode::Pattern, 1.0}};

int threadCount() {
    return envNumber("STOWLET_BENCH_THREADS",
                     static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

int searchPosts(const QString& word, int threads, posttext::Mode mode = posttext::Mode::Folded) {
    const posttext::Query query(word, mode);
    const QStringList& paths = logs().paths();
    parallelrun::Options options;
    options.threads = threads;
    const parallelrun::Outcome out = parallelrun::run(
        static_cast<int>(paths.size()),
        [&](int i) { return posttext::firstMatchInFile(paths[i], query); }, options);
    return static_cast<int>(out.matches.size());
}

// The whole search run of the window with 本文 as its one condition: favorite list, index
// files, logs (the same files, through links).
int searchRun(const QString& word, int threads) {
    ConditionPanel panel(nullptr, QStringLiteral("2026/12/24"));
    panel.startUp();
    panel.selectField(0, ChoicePostText);
    panel.setValueText(0, word);
    panel.selectCompare(0, 0);
    search::LogOptions options;
    options.threads = threads;
    const search::Outcome out =
        search::run(panel, logs().runFavoritePath(), logs().runLogFolder(), options);
    return out.message.isEmpty() ? out.table.resultCount() : -1;
}

int expectedMatches(const Word& word) {
    return word.inTenth ? (logCount() + 9) / 10 : 0;
}

void program(benchmark::State& state, const Word& word) {
    const int threads = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state)
        found = searchPosts(word.text, threads, word.mode);
    state.counters["matches"] = found;
    if (found != expectedMatches(word))
        state.SkipWithError("wrong number of matches");
}

void wholeRun(benchmark::State& state, const Word& word) {
    const int threads = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state)
        found = searchRun(word.text, threads);
    state.counters["matches"] = found;
    if (found != expectedMatches(word))
        state.SkipWithError("wrong number of matches");
}

void baseline(benchmark::State& state, const Word& word) {
    const int threads = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state)
        found = ripgrep(word.text, threads, word.mode != posttext::Mode::Pattern);
    state.counters["matches"] = found;
    if (found != expectedMatches(word))
        state.SkipWithError("ripgrep found another number of matches (is ripgrep installed?)");
}

long statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    }
    return -1;
}

// The first search of the process, tables and thread buffers included: how much it raises the
// peak resident size (the peak is reset to the current size just before).
void reportMemory(int threads) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::printf("PostText memory: cannot reset the peak resident size here\n");
        return;
    }
    clear.close();
    const long before = statusKilobytes("VmHWM:");
    const int found = searchPosts(TenthWord, threads);
    const long after = statusKilobytes("VmHWM:");
    const double mb = static_cast<double>(after - before) / 1024.0;
    std::printf(
        "PostText memory: %d logs, %d matches, peak resident size +%.1f MB (goal 30 MB) %s\n",
        logCount(), found, mb, mb <= 30 ? "met" : "MISSED");
}

// Registers measure(word) with n threads beside ripgrep doing the same; returns the group.
std::string besideRipgrep(const std::string& prefix,
                          void (*measure)(benchmark::State&, const Word&), const Word& word,
                          int n) {
    std::string group = prefix + word.group + ".j" + std::to_string(n);
    for (const auto& [name, function] : {std::pair{"/program", measure}, {"/baseline", baseline}})
        benchmark::RegisterBenchmark((group + name).c_str(), function, word)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return group;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // for ripgrep's process
    const int threads = threadCount();
    logs().warm();
    reportMemory(threads);
    std::fflush(stdout);

    // With as many threads as the machine has, and with one.
    std::vector<int> threadCounts = {threads};
    if (threads != 1)
        threadCounts.push_back(1);
    std::map<std::string, double> goals;
    for (const int n : threadCounts) {
        for (const Word& word : Words) {
            goals[besideRipgrep("PostText.", program, word, n)] = word.goal;
            // The window's run over the favorite list, index files included, beside the same
            // ripgrep.
            goals[besideRipgrep("PostText.run.", wholeRun, word, n)] = word.goal;
        }
    }
    // The patterns with as many threads as the machine has.
    for (const Word& word : Patterns)
        goals[besideRipgrep("PostText.", program, word, threads)] = word.goal;
    return stowletbench::runWithRatios(argc, argv, goals);
}
