#pragma once

#include "destination.h"
#include "fileoperations.h"
#include "freespace.h"
#include "transfererrors.h"
#include "transferwindow.h"

#include "logstore/resulttable.h"

#include <QLocale>
#include <QSet>
#include <QString>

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
    Finished,         // every checked thread handled; errorMemory says whether all went well
};

struct RunOutcome {
    RunEnd end = RunEnd::Finished;
    int errorMemory = 0; // the number of the last failure, 0 for none (see transfererrors.h)
};

// The copy or move of the checked results into the destination log tree. It talks to the
// main window and to the file system only through the two interfaces it is given.
//
// The source is never put at risk: a thread whose server, board folder or thread key is unsafe
// is left alone and counts as a failure; a move deletes a thread's .idx and .dat (and nothing
// else) only after both copies exist with their sources' full lengths, and keeps them when the
// index file is marked read-only alone or when the thread's line cannot be written in the
// list's code page.
class TransferRun {
public:
    static constexpr qint64 startSpaceLimit = 10'000'000;
    static constexpr qint64 threadSpaceMargin = 10'000;

    // locale: the one the file operations write free space in, to read it back.
    TransferRun(TransferWindow& window, FileOperations& files,
                const QLocale& locale = numberLocale());

    // results and logRoot are the last search's; destination the chosen destination.
    RunOutcome run(TransferMode mode, const ResultTable& results, const QString& logRoot,
                   const DestinationPaths& destination);

private:
    struct ThreadPaths {
        QString sourceIndex, sourceLog, destIndex, destLog;
    };

    void fail(TransferError error);
    RunOutcome ended(RunEnd end) const;
    std::optional<qint64> readFreeSpace();
    bool anyItemChecked() const;
    bool appendConfirmed();
    bool moveConfirmed();
    void ensureFolder(const QString& folder);
    void collect(const ResultTable& results);
    // False when the thread stopped the run for lack of space.
    bool transferThread(const TransferItem& item);
    bool copyOne(const QString& from, const QString& to);
    bool copiesConfirmed(const ThreadPaths& paths);
    void deleteSources(const ThreadPaths& paths);
    void removeIfEmpty(const QString& folder);
    void writeLine(const TransferItem& item);
    void showSpaceFailure();
    void showOutcome();

    TransferWindow& m_window;
    FileOperations& m_files;
    QLocale m_locale;

    TransferMode m_mode = TransferMode::Copy;
    QString m_logRoot;
    DestinationPaths m_destination;
    bool m_deleteEmptied = false;
    int m_errorMemory = 0;
    std::vector<TransferItem> m_items;
    // Destination folders this run has found or made; most threads share their board folder.
    QSet<QString> m_knownFolders;
};

} // namespace transfer
