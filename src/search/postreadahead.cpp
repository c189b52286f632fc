#include "postreadahead.h"

#include "logstore/favoritelist.h"
#include "logstore/indexline.h"
#include "logstore/storepaths.h"
#include "platform/firstline.h"
#include "platform/readahead.h"

#include <algorithm>
#include <system_error>

namespace {

// How far ahead of the workers the threads may be, in threads of the store: their logs are in
// the cache by then, so this bounds what waits there (a log of a full thread is about 200 KB).
// The first search over the benchmark's 5001 logs of 200 KB (1 GB) on a cold cache took
// 545-595 ms without the threads, 460-590 with them, and ripgrep 430-565: each reads the disk
// about as fast as it gives (any number of readers took 430-600 ms for the gigabyte), so the
// window, the threads and the batch (tried 1 to 8 threads, batches of 1 to 32, windows of 64 to
// 1000) change little; they keep the index files off the workers' way.
constexpr int window = 128;
constexpr int threadCount = 4;
// The index files a thread reads at once (platform::readFirstLines).
constexpr int batch = 16;
// Threads that found themselves too far ahead wait until the workers have moved on this much.
constexpr int slack = 32;
// Of each log, as much as most logs hold; the system reads on ahead of a longer one by itself.
constexpr qint64 logBytes = 1024 * 1024;

} // namespace

PostReadAhead::PostReadAhead(const QString& logRoot, const QStringList& favoriteLines)
    : m_logRoot(logRoot), m_lines(favoriteLines) {
    try {
        for (int t = 0; t < threadCount && t < favoriteLines.size(); ++t)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the workers read all the same.
    }
}

PostReadAhead::~PostReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_moved.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void PostReadAhead::reached(int k) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (k <= m_reached)
        return;
    m_reached = k;
    // A wake is a system call on the worker's thread: only for threads that wait, once they
    // have room for a batch.
    if (m_waiting > 0 && m_next + slack <= m_reached + window)
        m_moved.notify_all();
}

void PostReadAhead::work() {
    const int count = static_cast<int>(m_lines.size());
    const QByteArray root = storepaths::nativeRootOf(m_logRoot);
    std::vector<QByteArray> paths(static_cast<size_t>(batch));
    std::vector<QByteArray> lines(static_cast<size_t>(batch));
    std::vector<platform::FirstLineRead> reads;
    std::vector<int> items;
    for (;;) {
        int first;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop && m_next < count && m_next >= m_reached + window) {
                ++m_waiting;
                m_moved.wait(lock, [&] {
                    return m_stop || m_next >= count || m_next + slack <= m_reached + window;
                });
                --m_waiting;
            }
            if (m_stop || m_next >= count)
                return;
            // Items the workers have passed are in the cache already.
            first = std::max(m_next, m_reached + 1);
            m_next = std::min(count, first + batch);
            if (first >= count)
                return;
        }
        // The index files of the batch are read at once, as the search's walk reads them.
        reads.clear();
        items.clear();
        for (int k = first; k < m_next && k < first + batch; ++k) {
            const size_t i = static_cast<size_t>(k - first);
            if (indexline::indexPathOf(root, m_lines[count - 1 - k], paths[i])) {
                reads.push_back({&paths[i], &lines[i], false});
                items.push_back(k);
            }
        }
        platform::readFirstLines(reads.data(), static_cast<int>(reads.size()));
        for (size_t r = 0; r < reads.size(); ++r) {
            if (!reads[r].found)
                continue;
            const int n = count - 1 - items[r];
            indexline::LazyFields fields(*reads[r].line, favoritelist::entryNumber(count, n));
            const std::optional<QString> log = storepaths::threadFilePath(
                m_logRoot, fields[ThreadRecord::Server].toString(),
                fields[ThreadRecord::BoardFolder].toString(),
                fields[ThreadRecord::ThreadKey].toString(), QStringLiteral(".dat"));
            if (log)
                platform::readAhead(*log, logBytes);
        }
    }
}
