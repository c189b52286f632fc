#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// Long work on a thread of its own, so that the window goes on answering: the work reports its
// progress, which reaches the window as a signal on its own thread (the latest report, however
// fast they come), and may be asked to stop; what it hands back at its end runs on the window's
// thread.
class WorkerThread : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(int done, int total)>;
    // Runs on the worker thread; returns what the window does once the work is done.
    using Work = std::function<std::function<void()>(const Progress& progress,
                                                     const std::atomic<bool>& stop)>;

    explicit WorkerThread(QObject* parent = nullptr);
    // Stops the work and waits for it; its end is dropped.
    ~WorkerThread() override;

    // Ignored while work runs.
    void start(Work work);
    // Asks the work to stop; its end still comes.
    void stop();
    // Asks the work to stop, waits for it and drops its end.
    void abandon();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void progress(int done, int total);

private:
    void report(int done, int total);
    void join();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    std::atomic<unsigned> m_generation{0}; // the end of abandoned work is not run
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    std::atomic<bool> m_reportQueued{false};
};
