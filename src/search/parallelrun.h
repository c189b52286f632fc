#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Evaluates a test on every record of a run on a pool of worker threads, reporting progress
// and stopping on request; the matches come back in the records' own order whatever thread
// found them. Knows nothing of windows: the caller forwards progress where it likes.
namespace parallelrun {

// What the test of record i answers: nothing for no match, else a number to keep with the
// match (for the post search, the index of the first matching post; -1 when there is none
// to name).
using Test = std::function<std::optional<int>(int index)>;

struct Options {
    // Worker threads; 0 or less for one per core.
    int threads = 0;
    // Called on the calling thread with the number of records done so far and the total:
    // every interval while the run lasts, and once at its end.
    std::function<void(int done, int total)> progress;
    int progressIntervalMs = 50;
    // When set, the workers take no further record; a test may watch it too and give up
    // early (its answer then counts only when it is a match).
    const std::atomic<bool>* cancel = nullptr;
};

struct Match {
    int index;
    int value;
    bool operator==(const Match& o) const { return index == o.index && value == o.value; }
};

struct Outcome {
    std::vector<Match> matches; // ascending index
    int done = 0;               // records whose test ran to its end
    bool cancelled = false;
};

// Runs test(0) … test(total - 1), each exactly once unless cancelled, and blocks until all
// workers have finished. test must be safe to call from several threads at once.
Outcome run(int total, const Test& test, const Options& options = {});

} // namespace parallelrun
