#include "transferrun.h"

#include "filecopy.h"
#include "transfertexts.h"

#include "logstore/storepaths.h"

#include <algorithm>

namespace transfer {
namespace {

bool isMissing(const std::optional<bool>& found) {
    return found.has_value() && !*found;
}

// A record holding only the fields that name a thread's files.
ThreadRecord namesOf(const TransferItem& item) {
    ThreadRecord record;
    record[ThreadRecord::Server] = item.server;
    record[ThreadRecord::BoardFolder] = item.boardFolder;
    record[ThreadRecord::ThreadKey] = item.threadKey;
    return record;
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
    m_mode = mode;
    m_logRoot = logRoot;
    m_destination = destination;
    m_deleteEmptied = false;
    m_errorMemory = 0;
    m_outcome = RunOutcome();
    m_items.clear();
    m_knownFolders.clear();
    m_clearedFolders.clear();
    m_removedFolders.clear();
    m_batch.clear();
    m_madeFolderParents.clear();
    m_listInDoubt = false;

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

    // The results run from the favorite list's last line to its first; walking them backwards
    // appends the threads in the order the source list holds them.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        if (!transferThread(*it)) {
            // The threads copied before it are finished as they would have been.
            finishBatch();
            showSpaceFailure();
            return ended(RunEnd::SpaceFailure);
        }
    }
    finishBatch();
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
    const std::optional<bool> found = m_files.fileExists(m_destination.destListPath);
    if (!found)
        fail(TransferError::ListTestFailed);
    if (isMissing(found))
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
    const std::optional<bool> found = m_files.entryExists(folder);
    if (!found)
        fail(TransferError::FolderTestFailed);
    if (found == true) {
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
        if (isTemporaryName(name))
            m_files.deleteFile(folder + u'/' + name);
    }
}

bool TransferRun::transferThread(const TransferItem& item) {
    const ThreadRecord names = namesOf(item);
    const QString idx = QStringLiteral(".idx");
    const QString dat = QStringLiteral(".dat");
    const std::optional<QString> sourceIndex = storepaths::threadFilePath(m_logRoot, names, idx);
    const std::optional<QString> sourceLog = storepaths::threadFilePath(m_logRoot, names, dat);
    const std::optional<QString> destIndex =
        storepaths::threadFilePath(m_destination.destLogRoot, names, idx);
    const std::optional<QString> destLog =
        storepaths::threadFilePath(m_destination.destLogRoot, names, dat);
    if (!sourceIndex || !sourceLog || !destIndex || !destLog) {
        fail(TransferError::UnsafeRecord);
        return true;
    }
    const ThreadPaths paths{*sourceIndex, *sourceLog, *destIndex, *destLog};

    // A thread without its files is passed over without a trace; a test that cannot be made
    // lets the thread through.
    const std::optional<bool> logFound = m_files.fileExists(paths.sourceLog);
    const std::optional<bool> indexFound = m_files.fileExists(paths.sourceIndex);
    if (!logFound || !indexFound)
        fail(TransferError::SourceTestFailed);
    if (isMissing(logFound) || isMissing(indexFound))
        return true;

    const std::optional<qint64> space = readFreeSpace();
    const std::optional<qint64> length = m_files.fileLength(paths.sourceLog);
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
    if (move && anyListed && !m_listInDoubt && !m_files.flushList()) {
        // What reached the list before cannot be vouched for either.
        fail(TransferError::NotFlushed);
        m_listInDoubt = true;
    }
    // Lines that went into a file no longer at the list's path are lost to the user, for a
    // copy as well: the run must not end as a success.
    if (anyListed && !m_listInDoubt && !m_files.listIsAtItsPath()) {
        fail(TransferError::ListReplaced);
        m_listInDoubt = true;
    }
    if (move) {
        for (size_t i = 0; i < m_batch.size(); ++i) {
            const Pending& pending = m_batch[i];
            if (pending.durable && listed[i] && !m_listInDoubt)
                deleteSources(pending.paths);
            if (m_deleteEmptied) {
                const QString sourceBoard = storepaths::folderPart(pending.paths.sourceIndex);
                removeIfEmpty(sourceBoard);
                removeIfEmpty(storepaths::folderPart(sourceBoard));
            }
        }
    }
    m_batch.clear();
    m_madeFolderParents.clear();
}

void TransferRun::flushCopies() {
    // The files' bytes first, then the folders that hold their new names. All the writes are
    // started before the first flush waits, so that they go out together.
    for (const Pending& pending : m_batch) {
        if (pending.copied) {
            m_files.startFlush(pending.paths.destIndex);
            m_files.startFlush(pending.paths.destLog);
        }
    }
    QSet<QString> boards;
    for (Pending& pending : m_batch) {
        if (!pending.copied)
            continue;
        pending.durable =
            m_files.flushFile(pending.paths.destIndex) && m_files.flushFile(pending.paths.destLog);
        if (!pending.durable)
            fail(TransferError::NotFlushed);
        boards.insert(storepaths::folderPart(pending.paths.destIndex));
    }
    QSet<QString> failedBoards;
    for (const QString& board : std::as_const(boards)) {
        if (!m_files.flushFolder(board)) {
            fail(TransferError::NotFlushed);
            failedBoards.insert(board);
        }
    }
    bool parentsFlushed = true;
    for (const QString& parent : std::as_const(m_madeFolderParents)) {
        if (boards.contains(parent)) {
            parentsFlushed = parentsFlushed && !failedBoards.contains(parent);
            continue;
        }
        if (!m_files.flushFolder(parent)) {
            fail(TransferError::NotFlushed);
            parentsFlushed = false;
        }
    }
    for (Pending& pending : m_batch) {
        pending.durable = pending.durable && parentsFlushed &&
                          !failedBoards.contains(storepaths::folderPart(pending.paths.destIndex));
    }
}

bool TransferRun::copyOne(const QString& from, const QString& to) {
    // Not flushed here: a move flushes the whole group at once.
    switch (m_files.copyFile(from, to, false)) {
    case CopyResult::Copied:
        return true;
    case CopyResult::SameFile:
        fail(TransferError::CopyIsSource);
        return false;
    case CopyResult::Failed:
        break;
    }
    fail(TransferError::CopyFailed);
    return false;
}

bool TransferRun::copiesConfirmed(const ThreadPaths& paths) {
    // Only an existing file has a length, so equal lengths also mean both copies are there.
    const std::optional<qint64> lengths[] = {
        m_files.fileLength(paths.sourceIndex), m_files.fileLength(paths.destIndex),
        m_files.fileLength(paths.sourceLog), m_files.fileLength(paths.destLog)};
    for (const std::optional<qint64>& length : lengths) {
        if (!length)
            return false;
    }
    return *lengths[0] == *lengths[1] && *lengths[2] == *lengths[3];
}

void TransferRun::deleteSources(const ThreadPaths& paths) {
    // Gone already when the favorite list named the thread twice in one group.
    const std::optional<bool> indexFound = m_files.fileExists(paths.sourceIndex);
    if (!indexFound)
        fail(TransferError::SourceTestFailed);
    if (isMissing(indexFound))
        return;
    if (!copiesConfirmed(paths)) {
        fail(TransferError::CopyUnconfirmed);
        return;
    }
    // An index file marked read-only and nothing else is the user's sign to keep the thread's
    // files. Attributes that cannot be read keep them too: what was copied stays in both trees.
    const std::optional<int> word = m_files.attributes(paths.sourceIndex);
    if (!word) {
        fail(TransferError::AttributesUnreadable);
        return;
    }
    if (*word == attribute::ReadOnly)
        return;
    // Exactly the two files that were copied; other files of the thread key were not.
    if (!m_files.deleteFile(paths.sourceIndex))
        fail(TransferError::DeleteRefused);
    if (!m_files.deleteFile(paths.sourceLog))
        fail(TransferError::DeleteRefused);
}

void TransferRun::removeIfEmpty(const QString& folder) {
    // A thread named twice in one group comes back to a folder already removed.
    if (m_removedFolders.contains(folder))
        return;
    const std::optional<QStringList> entries = m_files.listFolder(folder);
    if (!entries) {
        fail(TransferError::FolderUnreadable);
        return;
    }
    // A killed run's temporary files do not make a folder worth keeping.
    for (const QString& name : *entries) {
        if (!isTemporaryName(name))
            return;
    }
    for (const QString& name : *entries)
        m_files.deleteFile(folder + u'/' + name);
    if (m_files.removeFolder(folder))
        m_removedFolders.insert(folder);
    else
        fail(TransferError::FolderNotRemoved);
}

bool TransferRun::writeLine(const TransferItem& item) {
    switch (m_files.appendListLine(lineOf(item))) {
    case LineResult::Written:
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
