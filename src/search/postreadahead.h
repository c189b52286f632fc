#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// For a search of the posts: a few threads of its own read the index files, a batch at a time,
// and ask the system to bring each thread's log into its cache, a little ahead of the workers
// that search them. On a
// cold cache a worker would otherwise wait for its index file and then for the first block of
// its log before reading on; with the reads asked for early, the disk has many under way.
// Nothing it reads is used but the cache: the workers read every file themselves, so what they
// find cannot differ.
class PostReadAhead {
public:
    // favoriteLines must outlive the object; the walk takes them from the last to the first.
    PostReadAhead(const QString& logRoot, const QStringList& favoriteLines);
    // Stops the threads, which finish the file each is doing.
    ~PostReadAhead();
    PostReadAhead(const PostReadAhead&) = delete;
    PostReadAhead& operator=(const PostReadAhead&) = delete;

    // A worker begins walk item k: the threads stay a bounded distance ahead of the furthest.
    void reached(int k);

private:
    void work();

    const QString m_logRoot;
    const QStringList& m_lines;
    std::mutex m_mutex;
    std::condition_variable m_moved;
    int m_next = 0;    // the next walk item a thread takes
    int m_reached = 0; // the furthest item a worker has begun
    bool m_stop = false;
    int m_waiting = 0; // threads waiting for the workers to move on
    std::vector<std::thread> m_threads;
};
