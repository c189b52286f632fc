#include "transferrun.h"

#include "transfertexts.h"

#include "logstore/storepaths.h"

#include <algorithm>

namespace transfer {
namespace {

// A look that could be made and found no normal file.
bool noFileFound(const std::optional<FileState>& state) {
    return state && !state->normalFile;
}

// Each folder once, in the order first met.
void addOnce(QStringList& folders, const QString& folder) {
    if (!folders.contains(folder))
        folders.append(folder);
}

} // namespace

QString lineOf(const TransferItem& item) {
    return item.relativeBase + QStringLiteral(".idx");
}

TransferItem transferItemOf(const ThreadRecord& record) {
    TransferItem item;
    item.server = record[ThreadRecord::Server];
    item.boardFolder = record[ThreadRecord::BoardFolder];
    item.threadKey = record[ThreadRecord::ThreadKey];
    item.relativeBase = storepaths::relativePathOf(record);
    return item;
}

TransferRun::TransferRun(Prompts& prompts, FileOperations& files)
    : m_prompts(prompts), m_files(files) {}

void TransferRun::fail(TransferError error) {
    m_errorMemory = errorNumber(error);
}

RunOutcome TransferRun::ended(RunEnd end) {
    m_outcome.end = end;
    m_outcome.errorMemory = m_errorMemory;
    return m_outcome;
}

RunOutcome TransferRun::run(TransferMode mode, const std::vector<ThreadRecord>& checked,
                            const QString& logRoot, const DestinationPaths& destination) {
    if (std::optional<RunOutcome> early = begin(mode, checked, logRoot, destination))
        return *early;
    return transfer();
}

std::optional<RunOutcome> TransferRun::begin(TransferMode mode,
                                             const std::vector<ThreadRecord>& checked,
                                             const QString& logRoot,
                                             const DestinationPaths& destination) {
    m_mode = mode;
    m_logRoot = logRoot;
    m_destination = destination;
    m_deleteEmptied = false;
    m_errorMemory = 0;
    m_outcome = RunOutcome();
    m_items.clear();
    m_done = 0;
    m_knownFolders.clear();
    m_clearedFolders.clear();
    m_removedFolders.clear();
    m_batch.clear();
    m_madeFolderParents.clear();
    m_listed.clear();
    m_listUnflushed = false;
    m_listReplaced = false;

    // A reading that fails is taken as too little space: the user is asked.
    const std::optional<qint64> space = readFreeSpace();
    if ((!space || *space < startSpaceLimit) && !m_prompts.askYesNo(text::lowSpace))
        return ended(RunEnd::LowSpaceDeclined);
    if (checked.empty())
        return ended(RunEnd::NothingChecked);
    if (!appendConfirmed())
        return ended(RunEnd::AppendDeclined);
    if (m_mode == TransferMode::Move && !moveConfirmed())
        return ended(RunEnd::MoveDeclined);

    ensureFolder(m_destination.destLogRoot);
    m_outcome.transferButtonsEnabled = false;
    for (const ThreadRecord& record : checked)
        m_items.push_back(transferItemOf(record));
    m_outcome.listLines = QStringList();

    const bool opened = m_files.openList(m_destination.destListPath);
    if (!opened)
        fail(TransferError::ListNotOpened);
    if (!opened || m_errorMemory != 0) {
        if (opened)
            m_files.closeList();
        m_outcome.infoText = text::readOnlyStop;
        return ended(RunEnd::ReadOnlyStop);
    }
    return std::nullopt;
}

RunOutcome TransferRun::transfer(const RunControl& control) {
    const int total = threadCount();
    // The results run from the favorite list's last line to its first; walking them backwards
    // appends the threads in the order the source list holds them.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        if (control.stop && control.stop->load()) {
            finishThreads();
            if (!m_files.closeList())
                fail(TransferError::ListNotClosed);
            showStopped();
            return ended(RunEnd::Stopped);
        }
        if (!transferThread(*it)) {
            // The threads copied before it are finished as they would have been.
            finishThreads();
            showSpaceFailure();
            return ended(RunEnd::SpaceFailure);
        }
        ++m_done;
        if (control.progress)
            control.progress(m_done, total);
    }
    finishThreads();
    if (!m_files.closeList())
        fail(TransferError::ListNotClosed);
    showOutcome();
    return ended(RunEnd::Finished);
}

std::optional<qint64> TransferRun::readFreeSpace() {
    const std::optional<qint64> bytes = m_files.freeSpace(m_destination.destLogRoot);
    if (!bytes)
        fail(TransferError::FreeSpaceUnreadable);
    return bytes;
}

bool TransferRun::appendConfirmed() {
    // A test that cannot be made is taken as "there": the user is asked rather than a list
    // being appended to unasked.
    const std::optional<FileState> list = m_files.fileState(m_destination.destListPath);
    if (!list)
        fail(TransferError::ListTestFailed);
    if (noFileFound(list))
        return true;
    if (m_prompts.askYesNo(m_destination.destListPath + text::listExistsSuffix))
        return true;
    m_prompts.message(text::chooseAgain);
    return false;
}

bool TransferRun::moveConfirmed() {
    m_prompts.message(text::backupNotice);
    if (!m_prompts.askYesNo(text::moveConfirm, text::moveConfirmTitle))
        return false;
    m_deleteEmptied = m_prompts.askYesNo(text::removeEmptied);
    return true;
}

void TransferRun::ensureFolder(const QString& folder) {
    if (m_knownFolders.contains(folder))
        return;
    const std::optional<FileState> state = m_files.fileState(folder);
    if (!state)
        fail(TransferError::FolderTestFailed);
    if (state && (state->folder || state->normalFile)) {
        m_knownFolders.insert(folder);
        return;
    }
    if (m_files.makeFolder(folder)) {
        m_knownFolders.insert(folder);
        // Its name lives in its parent, which must reach the medium before a moved thread
        // counts as safe below it.
        m_madeFolderParents.insert(storepaths::folderPart(folder));
    } else {
        fail(TransferError::FolderNotMade);
    }
}

void TransferRun::removeLeftovers(const QString& folder) {
    if (m_clearedFolders.contains(folder))
        return;
    m_clearedFolders.insert(folder);
    // Housekeeping only: a folder that cannot be listed fails at the copy that follows.
    const std::optional<QStringList> entries = m_files.listFolder(folder);
    if (!entries)
        return;
    for (const QString& name : *entries) {
        if (platform::isTemporaryName(name))
            m_files.deleteFile(folder + u'/' + name);
    }
}

bool TransferRun::transferThread(const TransferItem& item) {
    const auto pathOf = [&item](const QString& root, const QString& suffix) {
        return storepaths::threadFilePath(root, item.server, item.boardFolder, item.threadKey,
                                          suffix);
    };
    const QString idx = QStringLiteral(".idx");
    const QString dat = QStringLiteral(".dat");
    const std::optional<QString> sourceIndex = pathOf(m_logRoot, idx);
    const std::optional<QString> sourceLog = pathOf(m_logRoot, dat);
    const std::optional<QString> destIndex = pathOf(m_destination.destLogRoot, idx);
    const std::optional<QString> destLog = pathOf(m_destination.destLogRoot, dat);
    if (!sourceIndex || !sourceLog || !destIndex || !destLog) {
        fail(TransferError::UnsafeRecord);
        return true;
    }
    const ThreadPaths paths{*sourceIndex, *sourceLog, *destIndex, *destLog};

    // A thread without its files is passed over without a trace; a test that cannot be made
    // lets the thread through.
    const std::optional<FileState> log = m_files.fileState(paths.sourceLog);
    const std::optional<FileState> index = m_files.fileState(paths.sourceIndex);
    if (!log || !index)
        fail(TransferError::SourceTestFailed);
    if (noFileFound(log) || noFileFound(index))
        return true;

    const std::optional<qint64> space = readFreeSpace();
    const std::optional<qint64> length = log ? log->length : std::nullopt;
    if (!length)
        fail(TransferError::LengthUnreadable);
    if (!space || !length || *space < *length + threadSpaceMargin)
        return false;

    const QString destBoard = storepaths::folderPart(paths.destIndex);
    ensureFolder(storepaths::folderPart(destBoard));
    ensureFolder(destBoard);
    removeLeftovers(destBoard);

    if (m_batch.empty())
        m_batchClock.start();
    Pending pending{item, paths};
    const bool indexCopied = copyOne(paths.sourceIndex, paths.destIndex);
    const bool logCopied = copyOne(paths.sourceLog, paths.destLog);
    pending.copied = indexCopied && logCopied;
    m_batch.push_back(std::move(pending));
    if (static_cast<int>(m_batch.size()) >= m_batchLimit ||
        m_batchClock.elapsed() >= m_batchMilliseconds)
        finishBatch();
    return true;
}

void TransferRun::finishBatch() {
    if (m_batch.empty())
        return;
    const bool move = m_mode == TransferMode::Move;
    if (move)
        flushCopies();
    // Every thread's line is written, copied or not; a thread whose line fails keeps its sources.
    std::vector<bool> listed;
    listed.reserve(m_batch.size());
    for (const Pending& pending : m_batch)
        listed.push_back(writeLine(pending.item));
    const bool anyListed = std::find(listed.cbegin(), listed.cend(), true) != listed.cend();
    if (move && anyListed && mayDelete() && !m_files.flushList()) {
        // What reached the list before cannot be vouched for either.
        fail(TransferError::NotFlushed);
        m_listUnflushed = true;
    }
    // Lines that went into a file no longer at the list's path are lost to the user, for a
    // copy as well.
    if (anyListed)
        checkList();
    if (move) {
        bool deleted = false;
        for (size_t i = 0; i < m_batch.size(); ++i) {
            const Pending& pending = m_batch[i];
            // Asked again for each thread: a check may have stopped the deletions meanwhile.
            if (pending.durable && listed[i] && mayDelete())
                deleted = deleteSources(pending.paths) || deleted;
        }
        if (m_deleteEmptied)
            removeEmptiedFolders();
        // The list may have gone while the sources went: their lines must be where the user
        // will look.
        if (deleted)
            checkList();
    }
    m_batch.clear();
    m_madeFolderParents.clear();
}

void TransferRun::finishThreads() {
    finishBatch();
    if (!m_listed.isEmpty())
        checkList();
    // Whatever failed after it, a replaced list is what the user must hear of.
    if (m_listReplaced)
        fail(TransferError::ListReplaced);
}

void TransferRun::checkList() {
    if (m_files.listIsAtItsPath())
        return;
    m_listReplaced = true;
    if (!m_files.takeOverList(m_listed))
        fail(TransferError::LineNotWritten);
    fail(TransferError::ListReplaced);
}

void TransferRun::flushCopies() {
    // The files' bytes and the folders that hold their new names, at once.
    QStringList files;
    QStringList folders;
    for (const Pending& pending : m_batch) {
        if (!pending.copied)
            continue;
        files.append(pending.paths.destIndex);
        files.append(pending.paths.destLog);
        addOnce(folders, storepaths::folderPart(pending.paths.destIndex));
    }
    if (files.isEmpty())
        return;
    for (const QString& parent : std::as_const(m_madeFolderParents))
        addOnce(folders, parent);
    if (!m_files.flushCopies(files, folders)) {
        fail(TransferError::NotFlushed);
        return;
    }
    for (Pending& pending : m_batch)
        pending.durable = pending.copied;
}

bool TransferRun::copyOne(const QString& from, const QString& to) {
    // Not flushed here: a move flushes the whole group at once.
    switch (m_files.copyFile(from, to)) {
    case platform::CopyOutcome::Copied:
        return true;
    case platform::CopyOutcome::SameFile:
        fail(TransferError::CopyIsSource);
        return false;
    case platform::CopyOutcome::Failed:
        break;
    }
    fail(TransferError::CopyFailed);
    return false;
}

bool TransferRun::deleteSources(const ThreadPaths& paths) {
    // Gone already when the favorite list named the thread twice in one group.
    const std::optional<FileState> index = m_files.fileState(paths.sourceIndex);
    if (!index)
        fail(TransferError::SourceTestFailed);
    if (!index || !index->normalFile)
        return false;
    // Only an existing file has a length, so equal lengths also mean both copies are there.
    const std::optional<FileState> log = m_files.fileState(paths.sourceLog);
    const std::optional<FileState> destIndex = m_files.fileState(paths.destIndex);
    const std::optional<FileState> destLog = m_files.fileState(paths.destLog);
    const auto lengthOf = [](const std::optional<FileState>& state) {
        return state ? state->length : std::nullopt;
    };
    if (!index->length || !lengthOf(log) || lengthOf(destIndex) != index->length ||
        lengthOf(destLog) != lengthOf(log)) {
        fail(TransferError::CopyUnconfirmed);
        return false;
    }
    // An index file marked read-only and nothing else is the user's sign to keep the thread's
    // files. Attributes that cannot be read keep them too: what was copied stays in both trees.
    if (!index->attributes) {
        fail(TransferError::AttributesUnreadable);
        return false;
    }
    if (*index->attributes == attribute::ReadOnly)
        return false;
    // Exactly the two files that were copied; other files of the thread key were not.
    const bool indexDeleted = m_files.deleteFile(paths.sourceIndex);
    const bool logDeleted = m_files.deleteFile(paths.sourceLog);
    if (!indexDeleted || !logDeleted)
        fail(TransferError::DeleteRefused);
    return indexDeleted || logDeleted;
}

void TransferRun::removeEmptiedFolders() {
    // Once per folder and group, after the group's deletions: listing a board folder of
    // thousands of threads after every thread made a move's cost grow with its square.
    QStringList boards;
    QStringList servers;
    for (const Pending& pending : m_batch) {
        const QString board = storepaths::folderPart(pending.paths.sourceIndex);
        addOnce(boards, board);
        addOnce(servers, storepaths::folderPart(board));
    }
    for (const QString& board : std::as_const(boards))
        removeIfEmpty(board);
    for (const QString& server : std::as_const(servers))
        removeIfEmpty(server);
}

void TransferRun::removeIfEmpty(const QString& folder) {
    // A thread named twice in one group comes back to a folder already removed.
    if (m_removedFolders.contains(folder))
        return;
    // The first few entries tell: a folder still in use holds a thread's file among them.
    constexpr int glance = 8;
    std::optional<QStringList> entries = m_files.listFolder(folder, glance);
    // A killed run's temporary files do not make a folder worth keeping; all of them are
    // looked at only when the glance saw nothing else.
    const auto onlyLeftovers = [&entries] {
        return std::all_of(entries->cbegin(), entries->cend(), platform::isTemporaryName);
    };
    if (entries && entries->size() >= glance && onlyLeftovers())
        entries = m_files.listFolder(folder);
    if (!entries) {
        fail(TransferError::FolderUnreadable);
        return;
    }
    if (!onlyLeftovers())
        return;
    for (const QString& name : std::as_const(*entries))
        m_files.deleteFile(folder + u'/' + name);
    if (m_files.removeFolder(folder))
        m_removedFolders.insert(folder);
    else
        fail(TransferError::FolderNotRemoved);
}

bool TransferRun::writeLine(const TransferItem& item) {
    const QString line = lineOf(item);
    switch (m_files.appendListLine(line)) {
    case LineResult::Written:
        m_listed.append(line);
        return true;
    case LineResult::NotEncodable:
        fail(TransferError::LineNotEncodable);
        break;
    case LineResult::NotWritten:
        fail(TransferError::LineNotWritten);
        break;
    }
    return false;
}

void TransferRun::showSpaceFailure() {
    m_outcome.message = text::noSpace;
    if (!m_files.closeList())
        fail(TransferError::ListNotClosed);
    m_outcome.listEnabled = false;
    m_outcome.listLines = QStringList{text::failedItem};
    m_outcome.infoText = text::failedInfo;
    m_outcome.countsEmptied = true;
}

void TransferRun::showStopped() {
    QString info = text::stopped(m_mode == TransferMode::Move, m_done, threadCount());
    if (m_errorMemory != 0)
        info += text::lineBreak + text::errorPrefix + QString::number(m_errorMemory);
    m_outcome.infoText = info;
    if (m_mode == TransferMode::Move)
        m_outcome.message = text::moveDone;
}

void TransferRun::showOutcome() {
    if (m_errorMemory == 0) {
        m_outcome.listEnabled = false;
        m_outcome.listLines = QStringList{text::doneItem};
        m_outcome.infoText = text::doneInfo;
        m_outcome.countsEmptied = true;
    } else {
        m_outcome.infoText = text::errorPrefix + QString::number(m_errorMemory);
    }
    if (m_mode == TransferMode::Move)
        m_outcome.message = text::moveDone;
}

} // namespace transfer
