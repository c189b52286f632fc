/*
 * Answers questions about files through the platform layer and keeps one destination list open for
 * appending. openList() sets up the state the other list methods share: the open file, its path
 * and identity, whether a line end is owed and whether the list's name still has to be flushed.
 * appendListLine() and flushList() settle those two debts, and closeList() ends the session.
 * Without an open list, appending, flushing and the path check report failure.
 */
#include "localfileoperations.h"

#include "filecopy.h"
#include "freespace.h"
#include "logstore/storetext.h"
#include "platform/durablefile.h"
#include "platform/fileentries.h"

#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

// Whether a non-empty file ends with CR LF or a lone CR; false when that cannot be read, so
// that a line end is written rather than two lines merged.
bool endsWithLineEnd(const QString& path, qint64 size) {
    QFile file(path);
    // A file of one byte is read from its start, so the tail may be shorter than two bytes.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size >= 2 ? size - 2 : 0))
        return false;
    const QByteArray tail = file.read(2);
    if (tail.isEmpty())
        return false;
    // A lone LF does not count: a list ending in "b\n" still gets CR LF before the next line.
    return tail.endsWith('\r') || tail == QByteArrayLiteral("\r\n");
}

} // namespace

// A list still open is closed by its QFile with no result given; call closeList() first to learn
// of a failure.
LocalFileOperations::~LocalFileOperations() = default;

std::optional<bool> LocalFileOperations::fileExists(const QString& path) {
    const std::optional<platform::EntryKind> kind = platform::entryKind(path);
    // No answer is kept apart from false, so a caller can tell a failed look from a missing file.
    if (!kind)
        return std::nullopt;
    return *kind == platform::EntryKind::NormalFile;
}

std::optional<bool> LocalFileOperations::entryExists(const QString& path) {
    const std::optional<platform::EntryKind> kind = platform::entryKind(path);
    if (!kind)
        return std::nullopt;
    return *kind == platform::EntryKind::NormalFile || *kind == platform::EntryKind::Folder;
}

bool LocalFileOperations::makeFolder(const QString& path) {
    return platform::makeFolder(path);
}

CopyResult LocalFileOperations::copyFile(const QString& from, const QString& to, bool durable) {
    return copyReplacing(from, to, durable);
}

std::optional<qint64> LocalFileOperations::fileLength(const QString& path) {
    return platform::regularFileLength(path);
}

std::optional<int> LocalFileOperations::attributes(const QString& path) {
    return platform::attributeWord(path);
}

bool LocalFileOperations::deleteFile(const QString& path) {
    return platform::deleteFile(path);
}

std::optional<QStringList> LocalFileOperations::listFolder(const QString& path) {
    return platform::listFolder(path);
}

bool LocalFileOperations::removeFolder(const QString& path) {
    return platform::removeEmptyFolder(path);
}

void LocalFileOperations::startFlush(const QString& path) {
    platform::startFlush(path);
}

bool LocalFileOperations::flushFile(const QString& path) {
    return platform::flushFile(path);
}

bool LocalFileOperations::flushFolder(const QString& path) {
    return platform::flushFolder(path);
}

bool LocalFileOperations::openList(const QString& path) {
    // Any earlier list is let go first, so when this open fails no list is open and
    // appendListLine() gives NotWritten.
    closeList();
    m_lineEndPending = false;
    // A list marked read-only stays as it is, also for a user the system would let write it
    // (root, or root under Wine).
    if (const std::optional<int> word = platform::attributeWord(path);
        word && (*word & attribute::ReadOnly))
        return false;
    // Looked at before the open, which creates a missing file and would make the answer always
    // true.
    const bool existed = QFileInfo::exists(path);
    auto file = std::make_unique<QFile>();
    // Unbuffered, so that a failed line cannot be written later from a buffer.
    if (!platform::openForAppending(*file, path))
        return false;
    const qint64 size = file->size();
    m_lineEndPending = size > 0 && !endsWithLineEnd(path, size);
    m_listIdentity = platform::identityOf(*file);
    m_listNameFlushed = existed;
    m_list = std::move(file);
    m_listPath = path;
    return true;
}

bool LocalFileOperations::flushList() {
    if (!m_list || !platform::flushFile(*m_list))
        return false;
    // A new file's name is held by its folder, which needs a flush of its own. Success is
    // remembered; a failed flush is tried again at the next call.
    if (!m_listNameFlushed)
        m_listNameFlushed = platform::flushFolder(QFileInfo(m_listPath).absolutePath());
    return m_listNameFlushed;
}

bool LocalFileOperations::listIsAtItsPath() {
    if (!m_list || !m_listIdentity)
        return false;
    // The path is looked up anew each time: a file renamed over the list has another identity,
    // although the path is the same.
    const std::optional<platform::FileIdentity> atPath = platform::identityOf(m_listPath);
    return atPath && *atPath == *m_listIdentity;
}

LineResult LocalFileOperations::appendListLine(const QString& text) {
    if (!m_list)
        return LineResult::NotWritten;
    const std::optional<QByteArray> encoded = storetext::encode(text);
    if (!encoded)
        return LineResult::NotEncodable;
    // The owed line end, the text and its own line end go out in one write. With a 5-byte list
    // "a.idx" and the text "b.idx" that is 2 + 5 + 2 = 9 bytes, so the list grows to 14.
    QByteArray bytes;
    if (m_lineEndPending)
        bytes += "\r\n";
    bytes += *encoded;
    bytes += "\r\n";
    const qint64 before = m_list->size();
    if (m_list->write(bytes) != bytes.size()) {
        // Back to the size before the write. The owed line end stays pending, so the next line
        // brings it again.
        m_list->resize(before);
        m_list->unsetError();
        return LineResult::NotWritten;
    }
    m_lineEndPending = false;
    return LineResult::Written;
}

bool LocalFileOperations::closeList() {
    if (!m_list)
        return true;
    m_list->close();
    // Read before the reset below, which destroys the file object and its error with it.
    const bool closed = m_list->error() == QFileDevice::NoError;
    m_list.reset();
    m_listIdentity.reset();
    return closed;
}

std::optional<qint64> LocalFileOperations::freeSpace(const QString& path) {
    return availableBytes(path);
}

} // namespace transfer
