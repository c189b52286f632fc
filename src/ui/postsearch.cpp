#include "postsearch.h"

PostSearch::PostSearch(QObject* parent) : QObject(parent) {}

PostSearch::~PostSearch() {
    abandon();
}

void PostSearch::start(search::Start start, const QString& logRoot) {
    if (m_running)
        return;
    join();
    m_running = true;
    m_cancel = false;
    const unsigned generation = ++m_generation;
    m_thread = std::thread([this, generation, start = std::move(start), logRoot, read = m_read] {
        search::LogOptions options;
        options.cancel = &m_cancel;
        options.read = read;
        options.progress = [this, generation](int done, int total) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, done, total] {
                    if (m_running && generation == m_generation)
                        Q_EMIT progress(done, total);
                },
                Qt::QueuedConnection);
        };
        auto outcome = std::make_shared<search::Outcome>(search::finish(start, logRoot, options));
        QMetaObject::invokeMethod(
            this,
            [this, generation, outcome] {
                if (!m_running || generation != m_generation)
                    return;
                join();
                m_running = false;
                Q_EMIT finished(*outcome);
            },
            Qt::QueuedConnection);
    });
}

void PostSearch::cancel() {
    if (m_running)
        m_cancel = true;
}

void PostSearch::abandon() {
    m_cancel = true;
    ++m_generation;
    join();
    m_running = false;
}

void PostSearch::join() {
    if (m_thread.joinable())
        m_thread.join();
}
