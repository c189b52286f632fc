/*
 * Runs the log-reading part of a search on a worker thread and turns its progress and result into
 * signals.
 */
#include "postsearch.h"

#include "workerthread.h"

#include <memory>

PostSearch::PostSearch(QObject* parent) : QObject(parent), m_worker(new WorkerThread(this)) {
    connect(m_worker, &WorkerThread::progress, this, &PostSearch::progress);
}

void PostSearch::start(search::Start start, const QString& logRoot) {
    // The job holds its own copies of the search, the log root and the reader, so a later
    // setReader() does not touch a running search.
    m_worker->start([this, start = std::move(start), logRoot, read = m_read](
                        const WorkerThread::Progress& progress, const std::atomic<bool>& stop) {
        search::LogOptions options;
        options.cancel = &stop;
        options.read = read;
        options.progress = progress;
        auto outcome = std::make_shared<search::Outcome>(search::finish(start, logRoot, options));
        // Returned instead of run here, so the job does not emit the signal itself; the shared
        // pointer lets the closure be copied without copying the outcome.
        return [this, outcome] { Q_EMIT finished(*outcome); };
    });
}

void PostSearch::cancel() {
    m_worker->stop();
}

void PostSearch::abandon() {
    m_worker->abandon();
}

bool PostSearch::isRunning() const {
    return m_worker->isRunning();
}
