#include "indexline.h"

#include "fastdecode.h"

#include "platform/fileentries.h"
#include "platform/regularfile.h"

#include <algorithm>

namespace indexline {

std::optional<QByteArray> readFirstLineBytes(const QString& path) {
    if (platform::hasDotName(path))
        return std::nullopt;
    QByteArray bytes;
    // Whatever the file's size says, one read takes at most this much at a time, so that a
    // huge file without a CR is read in steps as before.
    constexpr qsizetype maxBlock = 256 * 1024;
    qsizetype block = 2048;
    // Thousands of index files are read per search: plain system calls and, for a file of
    // normal size, a single read.
    platform::RegularFile file;
    if (!file.open(path))
        return std::nullopt;
    block = std::clamp<qsizetype>(static_cast<qsizetype>(file.size()) + 1, block, maxBlock);
    const auto readSome = [&file](char* into, qsizetype size) { return file.read(into, size); };
    for (;;) {
        const qsizetype before = bytes.size();
        bytes.resize(before + block);
        const qint64 got = readSome(bytes.data() + before, block);
        if (got < 0)
            return std::nullopt;
        bytes.truncate(before + static_cast<qsizetype>(got));
        if (got == 0)
            break;
        const qsizetype cr = bytes.indexOf('\r', before);
        if (cr >= 0) {
            bytes.truncate(cr);
            return bytes;
        }
        block = std::min(block * 2, maxBlock);
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

LazyFields::LazyFields(const QByteArray& line, const QString& entryNoText)
    : m_line(line), m_entryNo(entryNoText) {
    const QByteArrayView bytes(line);
    qsizetype start = 0;
    for (int f = 0; f < ThreadRecord::LineFieldCount; ++f) {
        const qsizetype tab = bytes.indexOf('\t', start);
        if (tab < 0) {
            m_raw[static_cast<size_t>(f)] = bytes.sliced(start);
            break;
        }
        m_raw[static_cast<size_t>(f)] = bytes.sliced(start, tab - start);
        start = tab + 1;
    }
}

QStringView LazyFields::operator[](int f) {
    if (f == ThreadRecord::EntryNo)
        return m_entryNo;
    if (f < 0 || f >= ThreadRecord::LineFieldCount)
        return {};
    const auto i = static_cast<size_t>(f);
    if (!m_done[i]) {
        m_decoded[i] = fastdecode::decode(m_raw[i]);
        m_done[i] = true;
    }
    return m_decoded[i];
}

ThreadRecord LazyFields::record() {
    ThreadRecord::Spans spans{};
    for (size_t f = 0; f < m_raw.size(); ++f) {
        if (!m_raw[f].isNull())
            spans[f] = {m_raw[f].data() - m_line.data(), m_raw[f].size()};
    }
    // An exact copy: the read buffer may be much larger than the line.
    ThreadRecord record(m_line.toByteArray(), spans, m_entryNo);
    for (size_t f = 0; f < m_raw.size(); ++f) {
        if (m_done[f])
            record.set(static_cast<int>(f), m_decoded[f]);
    }
    return record;
}

} // namespace indexline
