#include "postreadahead.h"

#include "logstore/favoritelist.h"
#include "logstore/indexline.h"
#include "logstore/storepaths.h"
#include "platform/readahead.h"

#include <algorithm>
#include <system_error>

namespace {

// How far ahead of the workers the threads may be, in threads of the store: their logs are in
// the cache by then, so this bounds what waits there (a log of a full thread is about 200 KB).
constexpr int window = 128;
constexpr int threadCount = 4;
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
    indexline::TreeReader reader(m_logRoot);
    for (;;) {
        int k;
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
            k = m_next = std::max(m_next, m_reached + 1);
            ++m_next;
            if (k >= count)
                return;
        }
        const int n = count - 1 - k;
        const std::optional<QByteArrayView> line = reader.firstLineOf(m_lines[n]);
        if (!line)
            continue;
        indexline::LazyFields fields(*line, favoritelist::entryNumber(count, n));
        const std::optional<QString> log = storepaths::threadFilePath(
            m_logRoot, fields[ThreadRecord::Server].toString(),
            fields[ThreadRecord::BoardFolder].toString(),
            fields[ThreadRecord::ThreadKey].toString(), QStringLiteral(".dat"));
        if (log)
            platform::readAhead(*log, logBytes);
    }
}
