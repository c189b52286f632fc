#include "localfileoperations.h"

#include "filecopy.h"
#include "freespace.h"
#include "logstore/storetext.h"
#include "platform/fileentries.h"

namespace transfer {

namespace {

// Whether a non-empty file ends with CR LF or a lone CR; false when that cannot be read, so
// that a line end is written rather than two lines merged.
bool endsWithLineEnd(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size >= 2 ? size - 2 : 0))
        return false;
    const QByteArray tail = file.read(2);
    if (tail.isEmpty())
        return false;
    return tail.endsWith('\r') || tail == QByteArrayLiteral("\r\n");
}

} // namespace

LocalFileOperations::LocalFileOperations(const QLocale& locale) : m_locale(locale) {}

LocalFileOperations::~LocalFileOperations() = default;

std::optional<bool> LocalFileOperations::fileExists(const QString& path) {
    const std::optional<platform::EntryKind> kind = platform::entryKind(path);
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

bool LocalFileOperations::openList(const QString& path) {
    closeList();
    m_lineEndPending = false;
    // A list marked read-only stays as it is, also for a user the system would let write it
    // (root, or root under Wine).
    if (const std::optional<int> word = platform::attributeWord(path);
        word && (*word & attribute::ReadOnly))
        return false;
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so that a failed line cannot be written later from a buffer.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 size = file->size();
    m_lineEndPending = size > 0 && !endsWithLineEnd(path, size);
    m_list = std::move(file);
    return true;
}

LineResult LocalFileOperations::appendListLine(const QString& text) {
    if (!m_list)
        return LineResult::NotWritten;
    const std::optional<QByteArray> encoded = storetext::encode(text);
    if (!encoded)
        return LineResult::NotEncodable;
    QByteArray bytes;
    if (m_lineEndPending)
        bytes += "\r\n";
    bytes += *encoded;
    bytes += "\r\n";
    const qint64 before = m_list->size();
    if (m_list->write(bytes) != bytes.size()) {
        m_list->resize(before);
        m_list->unsetError();
        return LineResult::NotWritten;
    }
    m_lineEndPending = false;
    return LineResult::Written;
}

bool LocalFileOperations::isListLineEncodable(const QString& text) {
    return storetext::encode(text).has_value();
}

bool LocalFileOperations::closeList() {
    if (!m_list)
        return true;
    m_list->close();
    const bool closed = m_list->error() == QFileDevice::NoError;
    m_list.reset();
    return closed;
}

std::optional<QString> LocalFileOperations::freeSpaceText(const QString& path) {
    return transfer::freeSpaceText(path, m_locale);
}

} // namespace transfer
