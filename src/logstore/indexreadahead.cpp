#include "indexreadahead.h"

#include "indexline.h"
#include "storepaths.h"

#include "platform/firstline.h"

#include <algorithm>
#include <system_error>

namespace indexline {
namespace {

// How far the threads may run ahead of the walk. Each slot keeps one first line (and the
// buffer it was read into), so this bounds the memory however long the list.
constexpr int window = 512;
// Each thread takes this many files at a time and has their reads under way together
// (platform::readFirstLines): on a cold cache 8 threads of 32 files kept the disk busiest.
constexpr int batchSize = 32;
constexpr int defaultThreads = 8;
// Threads that found the window full wait until this many slots are free again, so that the
// walk wakes them once a batch rather than once a line (each wake is a system call on the
// walk's thread).
constexpr int slack = 2 * batchSize;

} // namespace

IndexReadAhead::IndexReadAhead(const QString& logRoot, const QStringList& favoriteLines,
                               int threads)
    : m_lines(favoriteLines), m_root(storepaths::nativeRootOf(logRoot)),
      m_slots(static_cast<size_t>(std::min<qsizetype>(window, favoriteLines.size()))) {
    if (threads <= 0)
        threads = defaultThreads;
    const qsizetype batches = (favoriteLines.size() + batchSize - 1) / batchSize;
    threads = static_cast<int>(std::min<qsizetype>(threads, batches));
    try {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: next() then reads what no thread takes.
    }
}

IndexReadAhead::~IndexReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_freed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

int IndexReadAhead::takeBatch() {
    const int count = static_cast<int>(m_lines.size());
    const int size = static_cast<int>(m_slots.size());
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto room = [&] { return m_taken + size - m_nextItem; };
    while (!m_stop && m_nextItem < count && room() < std::min(batchSize, count - m_nextItem)) {
        ++m_freedWaiters;
        m_freed.wait(
            lock, [&] { return m_stop || m_nextItem >= count || room() >= std::min(slack, size); });
        --m_freedWaiters;
    }
    if (m_stop || m_nextItem >= count)
        return -1;
    const int first = m_nextItem;
    m_nextItem = std::min(count, first + batchSize);
    return first;
}

void IndexReadAhead::work() {
    const int count = static_cast<int>(m_lines.size());
    const int size = static_cast<int>(m_slots.size());
    std::vector<QByteArray> paths(batchSize);
    std::vector<platform::FirstLineRead> reads;
    std::vector<int> items;
    for (int first; (first = takeBatch()) >= 0;) {
        const int end = std::min(count, first + batchSize);
        // The slots of the batch are free: the walk is done with the items they held before.
        reads.clear();
        items.clear();
        for (int k = first; k < end; ++k) {
            Slot& slot = m_slots[static_cast<size_t>(k % size)];
            slot.found = false;
            QByteArray& path = paths[static_cast<size_t>(k - first)];
            if (indexPathOf(m_root, m_lines[count - 1 - k], path)) {
                reads.push_back({&path, &slot.line, false});
                items.push_back(k);
            }
        }
        platform::readFirstLines(reads.data(), static_cast<int>(reads.size()));
        for (size_t r = 0; r < reads.size(); ++r)
            m_slots[static_cast<size_t>(items[r] % size)].found = reads[r].found;
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int k = first; k < end; ++k)
            m_slots[static_cast<size_t>(k % size)].item = k;
        if (m_waiting)
            m_filled.notify_one();
    }
}

std::optional<QByteArrayView> IndexReadAhead::next(int k) {
    const int count = static_cast<int>(m_lines.size());
    if (k < 0 || k >= count)
        return std::nullopt;
    const int size = static_cast<int>(m_slots.size());
    Slot& slot = m_slots[static_cast<size_t>(k % size)];
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_taken = k; // the item before is done with, and its slot free
        if (m_freedWaiters > 0 && m_taken + size - m_nextItem >= std::min(slack, size))
            m_freed.notify_all();
        if (slot.item != k && m_threads.empty()) {
            // No thread could be started: the walk reads for itself.
            m_nextItem = k + 1;
            QByteArray path;
            slot.found = indexPathOf(m_root, m_lines[count - 1 - k], path) &&
                         platform::readFirstLine(path, slot.line);
            slot.item = k;
        }
        m_waiting = true;
        m_filled.wait(lock, [&] { return slot.item == k; });
        m_waiting = false;
    }
    if (!slot.found)
        return std::nullopt;
    return QByteArrayView(slot.line);
}

} // namespace indexline
