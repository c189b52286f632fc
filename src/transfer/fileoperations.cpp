#include "fileoperations.h"

#include "logstore/storetext.h"
#include "platform/durablefile.h"
#include "platform/fileentries.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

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

FileOperations::FileOperations() = default;
FileOperations::~FileOperations() = default;

std::optional<FileState> FileOperations::fileState(const QString& path) {
    const std::optional<platform::EntryState> entry = platform::entryState(path);
    if (!entry)
        return std::nullopt;
    FileState state;
    state.normalFile = entry->kind == platform::EntryKind::NormalFile;
    state.folder = entry->kind == platform::EntryKind::Folder;
    if (entry->length >= 0)
        state.length = entry->length;
    if (entry->kind != platform::EntryKind::Missing)
        state.attributes = entry->attributes;
    return state;
}

bool FileOperations::flushCopies(const QStringList& files, const QStringList& folders) {
    QFile none;
    return platform::flushGroup(files, folders, m_list ? *m_list : none);
}

bool FileOperations::openList(const QString& path) {
    closeList();
    m_lineEndPending = false;
    // A list marked read-only stays as it is, also for a user the system would let write it
    // (root, or root under Wine).
    if (const std::optional<int> word = platform::attributeWord(path);
        word && (*word & attribute::ReadOnly))
        return false;
    const bool existed = QFileInfo::exists(path);
    auto file = std::make_unique<QFile>();
    // Unbuffered, so that a failed line cannot be written later from a buffer.
    if (!platform::openForAppending(*file, path))
        return false;
    const qint64 size = file->size();
    m_lineEndPending = size > 0 && !endsWithLineEnd(path, size);
    m_listIdentity = platform::identityOf(*file);
    m_firstWrittenAt = size;
    m_written.clear();
    m_listNameFlushed = existed;
    m_list = std::move(file);
    m_listPath = path;
    return true;
}

bool FileOperations::flushList() {
    if (!m_list || !platform::flushFile(*m_list))
        return false;
    if (!m_listNameFlushed)
        m_listNameFlushed = platform::flushFolder(QFileInfo(m_listPath).absolutePath());
    return m_listNameFlushed;
}

std::optional<QSet<QByteArray>> FileOperations::linesOfTheList(qint64 from) {
    QFile reader(m_listPath);
    // Through its path, so that what is read is the file there; it must be the open one.
    if (!reader.open(QIODevice::ReadOnly) || platform::identityOf(reader) != m_listIdentity ||
        !reader.seek(from))
        return std::nullopt;
    QSet<QByteArray> lines;
    for (const QByteArray& line : storetext::splitLines(reader.readAll()))
        lines.insert(line);
    return lines;
}

bool FileOperations::listIsAtItsPath() {
    if (!m_list || !m_listIdentity || platform::isDeleted(*m_list))
        return false;
    const std::optional<platform::FileIdentity> atPath = platform::identityOf(m_listPath);
    if (!atPath || *atPath != *m_listIdentity)
        return false;
    if (m_written.isEmpty())
        return true;
    // A program that writes the list anew in place keeps its identity but not the lines, so
    // the lines this run wrote are looked for where it wrote them and after.
    const std::optional<QSet<QByteArray>> lines = linesOfTheList(m_firstWrittenAt);
    return lines && std::all_of(m_written.cbegin(), m_written.cend(),
                                [&](const QByteArray& line) { return lines->contains(line); });
}

bool FileOperations::takeOverList(const QStringList& lines) {
    const QString path = m_listPath;
    std::vector<QByteArray> encoded;
    for (const QString& line : lines) {
        if (std::optional<QByteArray> bytes = storetext::encode(line))
            encoded.push_back(std::move(*bytes));
    }
    // Another program may replace it again while this runs: then once more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        closeList();
        if (!openList(path))
            return false;
        const std::optional<QSet<QByteArray>> held = linesOfTheList(0);
        if (!held)
            continue;
        bool written = true;
        for (const QByteArray& line : encoded) {
            if (!held->contains(line))
                written = appendListBytes(line) && written;
        }
        if (written && flushList() && listIsAtItsPath())
            return true;
    }
    return false;
}

LineResult FileOperations::appendListLine(const QString& text) {
    if (!m_list)
        return LineResult::NotWritten;
    const std::optional<QByteArray> encoded = storetext::encode(text);
    if (!encoded)
        return LineResult::NotEncodable;
    return appendListBytes(*encoded) ? LineResult::Written : LineResult::NotWritten;
}

bool FileOperations::appendListBytes(const QByteArray& line) {
    QByteArray bytes;
    if (m_lineEndPending)
        bytes += "\r\n";
    bytes += line;
    bytes += "\r\n";
    const qint64 before = m_list->size();
    if (m_list->write(bytes) != bytes.size()) {
        m_list->resize(before);
        m_list->unsetError();
        return false;
    }
    m_written.append(line);
    m_lineEndPending = false;
    return true;
}

bool FileOperations::closeList() {
    if (!m_list)
        return true;
    m_list->close();
    const bool closed = m_list->error() == QFileDevice::NoError;
    m_list.reset();
    m_listIdentity.reset();
    return closed;
}

} // namespace transfer
