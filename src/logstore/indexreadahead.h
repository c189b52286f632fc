#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace indexline {

// Reads the first lines of the index files that favorite lines name, on a few threads of its
// own, ahead of one reader that takes them strictly in order: from the list's last line to
// its first, as the search walks it. A first search after the machine started finds nothing
// in the system's cache, and one file after another waits for the disk each time; each thread
// has a batch of reads under way at once (platform::readFirstLines), which keeps the disk busy.
// On a warm cache the opens, which cost more than all the rest of the walk, leave the walking
// thread.
//
// Only the reading moves: each line is what TreeReader::firstLineOf gives for it, and the
// caller still evaluates one line after the other on its own thread. What it cost and gave,
// on the benchmarks' store of 5001 favorites (15 cores, a virtual disk):
// - cold cache, the index files read one after another: 460-580 ms; 16 threads each reading
//   one file at a time: 85-95 ms; 8 threads advising and reading 32 files at a time: 40-46 ms
//   (this class). Threads that only advised, ahead of the walk's own reads, gave 33-45 ms
//   cold but slowed the warm walk by a fifth (27 to 33 ms), their opens contending with its.
// - warm cache: the reads alone 27 ms on one thread, 8 ms on 8 threads; the title search's
//   walk then waits only for its own evaluation.
class IndexReadAhead {
public:
    // Starts the threads (threads <= 0: a number that suits the disk) on favoriteLines, which
    // must outlive the object.
    IndexReadAhead(const QString& logRoot, const QStringList& favoriteLines, int threads = 0);
    // Stops the threads, which finish the read each is doing.
    ~IndexReadAhead();
    IndexReadAhead(const IndexReadAhead&) = delete;
    IndexReadAhead& operator=(const IndexReadAhead&) = delete;

    // What TreeReader::firstLineOf gives for the k-th line of the walk, favorite line
    // count - 1 - k, waiting for it when it is not read yet. k must be 0 at the first call and
    // one more at each further call. The view holds until the next call.
    std::optional<QByteArrayView> next(int k);

private:
    struct Slot {
        int item = -1; // the walk item whose line the slot holds; -1 while empty
        bool found = false;
        QByteArray line;
    };

    int takeBatch(); // the first item of the next batch to read, or -1 when none is left
    void work();

    const QStringList& m_lines;
    const QByteArray m_root;
    std::vector<Slot> m_slots; // item k lives in slot k % size while it is ahead
    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_freed;
    int m_nextItem = 0; // the next item a thread takes
    int m_taken = 0;    // the item the walk reads now; those below it are done with
    bool m_stop = false;
    bool m_waiting = false; // the walk waits for its item
    int m_freedWaiters = 0;
    std::vector<std::thread> m_threads;
};

} // namespace indexline
