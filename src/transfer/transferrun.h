#pragma once

#include "destination.h"
#include "fileoperations.h"
#include "transfererrors.h"

#include "logstore/threadrecord.h"
#include "prompts/prompts.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace transfer {

// The index of the pressed transfer button: MoveStart(0) copies, MoveStart(1) moves.
enum class TransferMode { Copy = 0, Move = 1 };

// One checked result, as the run transfers it.
struct TransferItem {
    QString server;
    QString boardFolder;
    QString threadKey;
    QString relativeBase; // server\boardFolder\threadKey, as the destination list holds it
};

TransferItem transferItemOf(const ThreadRecord& record);
// The item's line in the destination list.
QString lineOf(const TransferItem& item);

// Where a run ended.
enum class RunEnd {
    LowSpaceDeclined, // No to the low-space question: nothing changed
    NothingChecked,   // no result checked: nothing changed, nothing shown
    AppendDeclined,   // No to appending to the existing list: nothing changed
    MoveDeclined,     // No to the move confirmation: nothing changed
    ReadOnlyStop,     // the list could not be opened, or an earlier step failed: nothing copied
    SpaceFailure,     // too little space for a thread: the threads before it stay done
    Stopped,          // the user stopped it: the threads before stay done, the rest untouched
    Finished,         // every checked thread handled; errorMemory says whether all went well
};

// How a run ended and what the main window shows afterwards. A control whose field is empty
// stays as it was.
struct RunOutcome {
    RunEnd end = RunEnd::Finished;
    int errorMemory = 0; // the number of the last failure, 0 for none (see transfererrors.h)
    std::optional<bool> transferButtonsEnabled; // MoveStart(0) and MoveStart(1)
    std::optional<QStringList> listLines;       // List1 holds these status lines, unchecked
    std::optional<bool> listEnabled;
    std::optional<QString> infoText; // Text1
    bool countsEmptied = false;      // Label3 and Label5 emptied
    // A box with only OK, shown once the window shows the rest.
    std::optional<QString> message;
};

// How the threads of a run report and are stopped, wherever they run.
struct RunControl {
    // Called on the running thread after each thread with the threads handled so far and all
    // of them.
    std::function<void(int done, int total)> progress;
    // Once set, no further thread is begun: the threads copied so far are finished as their
    // group would have been (flushed, listed and, for a move, deleted), so that every thread
    // is whole in one tree and listed.
    const std::atomic<bool>* stop = nullptr;
};

// The copy or move of the checked results into the destination log tree. It asks the user and
// reaches the file system only through the two interfaces it is given, and returns what the
// main window must show. begin() asks every question and runs on the window's thread;
// transfer() asks nothing, so that the window may run it on a thread of its own.
//
// The source is never put at risk: a thread whose server, board folder or thread key is unsafe
// is left alone and counts as a failure; a move deletes a thread's .idx and .dat (and nothing
// else) only after both copies exist with their sources' full lengths, and keeps them when the
// index file is marked read-only alone.
//
// A moved thread must be, at every moment and whatever kills the process or the power, either
// complete in the source tree or complete in the destination tree with its line on the medium
// in the destination list. Flushing each file on its own would make a move of thousands of
// small threads crawl, so threads go in groups: the run copies up to batchLimit threads (or
// those copied within batchMilliseconds), flushes them and their folders at once, appends their
// lines and flushes the list, checks that the list is still the file at its path, and only
// then deletes the group's sources; then it checks the list again. The browser that owns the
// list may replace or remove it at any moment: whenever a check finds that, the lines of every
// thread the run has listed go into the file now at the path (made anew if there is none),
// no source is deleted any more, and the run ends with error 20. A thread whose line or flush
// fails keeps its sources. A copy writes the same lines in the same groups but flushes nothing.
class TransferRun {
public:
    static constexpr qint64 startSpaceLimit = 10'000'000;
    static constexpr qint64 threadSpaceMargin = 10'000;
    // Each group costs a flush of the copies and one of the list, some 4 and 3 ms on ext4
    // beyond the writing itself: with 64 threads a group, a move of 5000 threads spent a second
    // on them. A killed run leaves at most one group in both trees, and a slow disk still ends
    // a group every half second.
    static constexpr int batchLimit = 1024;
    static constexpr qint64 batchMilliseconds = 500;

    TransferRun(Prompts& prompts, FileOperations& files);

    // The questions and checks before the first copy. checked: the checked results of the last
    // search, in the result list's order; logRoot that search's log folder; destination the
    // chosen destination. Gives the outcome when the run ends here, else nothing, and
    // transfer() does the rest.
    std::optional<RunOutcome> begin(TransferMode mode, const std::vector<ThreadRecord>& checked,
                                    const QString& logRoot, const DestinationPaths& destination);
    // The threads, then the end. Asks nothing.
    RunOutcome transfer(const RunControl& control = {});
    // Both, one after the other.
    RunOutcome run(TransferMode mode, const std::vector<ThreadRecord>& checked,
                   const QString& logRoot, const DestinationPaths& destination);

    // The threads transfer() goes through.
    int threadCount() const { return static_cast<int>(m_items.size()); }

    // Other group limits, for tests that stop a run between groups or need groups made by
    // count alone however slowly the machine copies.
    void setBatchLimit(int threads, qint64 milliseconds = batchMilliseconds) {
        m_batchLimit = std::max(1, threads);
        m_batchMilliseconds = milliseconds;
    }

private:
    struct ThreadPaths {
        QString sourceIndex, sourceLog, destIndex, destLog;
    };
    // A thread copied and waiting for its group's flush.
    struct Pending {
        TransferItem item;
        ThreadPaths paths;
        bool copied = false;  // both copies succeeded
        bool durable = false; // and reached the medium with their names
    };

    void fail(TransferError error);
    RunOutcome ended(RunEnd end);
    std::optional<qint64> readFreeSpace();
    bool appendConfirmed();
    bool moveConfirmed();
    void ensureFolder(const QString& folder);
    void removeLeftovers(const QString& folder);
    // False when the thread stopped the run for lack of space.
    bool transferThread(const TransferItem& item);
    bool copyOne(const QString& from, const QString& to);
    void finishBatch();
    // The group so far, then the list's last check.
    void finishThreads();
    void flushCopies();
    // True when a source file was deleted.
    bool deleteSources(const ThreadPaths& paths);
    void removeEmptiedFolders();
    void removeIfEmpty(const QString& folder);
    bool writeLine(const TransferItem& item);
    bool mayDelete() const { return !m_listUnflushed && !m_listReplaced; }
    // Whether the list is still the file at its path; when not, the run takes the file now
    // there over and deletes nothing more.
    void checkList();
    void showSpaceFailure();
    void showStopped();
    void showOutcome();

    Prompts& m_prompts;
    FileOperations& m_files;

    TransferMode m_mode = TransferMode::Copy;
    QString m_logRoot;
    DestinationPaths m_destination;
    bool m_deleteEmptied = false;
    int m_errorMemory = 0;
    RunOutcome m_outcome;
    std::vector<TransferItem> m_items;
    int m_done = 0; // threads handled by transfer()
    // Destination folders this run has found or made; most threads share their board folder.
    QSet<QString> m_knownFolders;
    // Destination folders this run has cleared of a killed run's temporary files.
    QSet<QString> m_clearedFolders;
    // Source folders this run has removed.
    QSet<QString> m_removedFolders;

    int m_batchLimit = batchLimit;
    std::vector<Pending> m_batch;
    qint64 m_batchMilliseconds = batchMilliseconds;
    QElapsedTimer m_batchClock;
    // Folders holding folders made since the last flush.
    QSet<QString> m_madeFolderParents;
    // Every line written to the list, in order: what a replaced list must be given again.
    QStringList m_listed;
    // A flush of the list failed: what reached it cannot be vouched for, nothing is deleted.
    bool m_listUnflushed = false;
    // A check found another file at the list's path (or none): nothing is deleted any more.
    bool m_listReplaced = false;
};

} // namespace transfer
