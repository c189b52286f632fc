/*
 * Runs one piece of work at a time on a std::thread and brings its progress and end back through
 * queued calls. A generation number tells calls of abandoned work from current ones.
 */
#include "workerthread.h"

#include <memory>

WorkerThread::WorkerThread(QObject* parent) : QObject(parent) {}

WorkerThread::~WorkerThread() {
    abandon();
}

void WorkerThread::start(Work work) {
    if (m_running)
        return;
    // Assigning to a thread that is still joinable would terminate the program.
    join();
    m_running = true;
    m_stop = false;
    const unsigned generation = ++m_generation;
    m_thread = std::thread([this, generation, work = std::move(work)] {
        const Progress progress = [this](int done, int total) { report(done, total); };
        auto end = std::make_shared<std::function<void()>>(work(progress, m_stop));
        QMetaObject::invokeMethod(
            this,
            [this, generation, end] {
                if (!m_running || generation != m_generation)
                    return;
                // Joined and marked idle first, so that the end may itself start new work.
                join();
                m_running = false;
                if (*end)
                    (*end)();
            },
            Qt::QueuedConnection);
    });
}

void WorkerThread::report(int done, int total) {
    m_done = done;
    m_total = total;
    // One report on its way at a time: the window shows the latest, not every one.
    if (m_reportQueued.exchange(true))
        return;
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            // Cleared before the values are read: a report arriving in between queues another
            // signal instead of being lost.
            m_reportQueued = false;
            if (m_running && generation == m_generation)
                Q_EMIT progress(m_done, m_total);
        },
        Qt::QueuedConnection);
}

void WorkerThread::stop() {
    if (m_running)
        m_stop = true;
}

void WorkerThread::abandon() {
    m_stop = true;
    // Raised before the wait, so an end already queued no longer matches.
    ++m_generation;
    join();
    m_running = false;
}

void WorkerThread::join() {
    if (m_thread.joinable())
        m_thread.join();
}
