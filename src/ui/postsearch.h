#pragma once

#include "search/searchrun.h"

#include <QObject>

class WorkerThread;

// A search that reads logs, run on a worker thread so that the window stays responsive while
// the logs are read. Progress and the outcome come back as signals on the window's thread.
class PostSearch : public QObject {
    Q_OBJECT

public:
    explicit PostSearch(QObject* parent = nullptr);

    // Runs the rest of a begun search; ignored while one runs.
    void start(search::Start start, const QString& logRoot);
    // Asks the running search to stop; it still reports its outcome.
    void cancel();
    // Stops the running search and waits for its end; its outcome is dropped.
    void abandon();
    bool isRunning() const;

    // How logs are read; tests put a slow or counting reader here.
    void setReader(search::PostReader read) { m_read = std::move(read); }

Q_SIGNALS:
    void progress(int done, int total);
    void finished(const search::Outcome& outcome);

private:
    WorkerThread* m_worker;
    search::PostReader m_read;
};
