/*
 * Worker threads draw record numbers from one shared counter until it reaches the total or
 * cancelling is asked for, and put each answer in its record's own slot. The calling thread tests
 * nothing itself: it waits, reports progress, joins the workers and only then gathers the matches
 * by walking the slots in order.
 */
#include "parallelrun.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace parallelrun {

Outcome run(int total, const Test& test, const Options& options) {
    Outcome outcome;
    if (total <= 0) {
        if (options.progress)
            options.progress(0, std::max(total, 0));
        return outcome;
    }
    const auto cancelled = [&options] {
        return options.cancel && options.cancel->load(std::memory_order_relaxed);
    };
    // One slot per record, written by exactly one worker: no lock needed for the answers.
    std::vector<std::optional<int>> answers(static_cast<size_t>(total));
    // Bytes rather than bool, because vector<bool> packs its flags into shared words and workers
    // marking neighbouring records would race.
    std::vector<char> finished(static_cast<size_t>(total), 0);
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable wake;
    int running = 0;

    const auto work = [&] {
        for (;;) {
            if (cancelled())
                break;
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= total)
                break;
            const std::optional<int> answer = test(i);
            if (answer || !cancelled()) {
                answers[static_cast<size_t>(i)] = answer;
                finished[static_cast<size_t>(i)] = 1;
                done.fetch_add(1, std::memory_order_relaxed);
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        wake.notify_all();
    };

    int threads = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    threads = std::clamp(threads, 1, total);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    // Set before any thread starts, since a worker may finish and count itself out while others
    // are still being created.
    running = threads;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);

    {
        std::unique_lock<std::mutex> lock(mutex);
        const auto interval = std::chrono::milliseconds(std::max(1, options.progressIntervalMs));
        while (running > 0) {
            wake.wait_for(lock, interval, [&running] { return running == 0; });
            if (running > 0 && options.progress) {
                // Released during the callback, so that a slow one does not hold up workers that
                // are finishing.
                lock.unlock();
                options.progress(done.load(std::memory_order_relaxed), total);
                lock.lock();
            }
        }
    }
    for (std::thread& t : pool)
        t.join();

    for (int i = 0; i < total; ++i) {
        if (finished[static_cast<size_t>(i)] && answers[static_cast<size_t>(i)])
            outcome.matches.push_back({i, *answers[static_cast<size_t>(i)]});
    }
    outcome.done = done.load();
    // Cancelling after the last record is done does not count: with 10 of 10 done the outcome is
    // complete.
    outcome.cancelled = cancelled() && outcome.done < total;
    if (options.progress)
        options.progress(outcome.done, total);
    return outcome;
}

} // namespace parallelrun
