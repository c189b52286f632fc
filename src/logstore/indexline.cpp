/*
 * Reads the first line of index files and cuts it into tab-separated fields on demand. TreeReader
 * turns a favorite line into a path under its root and reads into a buffer it reuses, so the view
 * it returns lasts only until the next firstLineOf. LazyFields works on such a view without owning
 * it: tabs are searched only as far as the field asked for, and each field is decoded at most
 * once. A ThreadRecord made from it has its own copy of the bytes.
 */
#include "indexline.h"

#include "fastdecode.h"
#include "storepaths.h"

#include "platform/fileentries.h"
#include "platform/firstline.h"

#include <cstring>

namespace indexline {

std::optional<QByteArray> readFirstLineBytes(const QString& path) {
    if (platform::hasDotName(path))
        return std::nullopt;
    QByteArray line;
    if (!platform::readFirstLine(platform::pathBytes(path), line))
        return std::nullopt;
    return line;
}

bool indexPathOf(const QByteArray& nativeRoot, QStringView favoriteLine, QByteArray& path) {
    if (!storepaths::nativeIndexPathOfLine(nativeRoot, favoriteLine, path))
        return false;
    // Both path forms keep '/' and '.' as they are, so the name is hidden here as in the
    // QString path.
    const qsizetype slash = path.lastIndexOf('/');
    // Looks at the first character after the last slash: "s/b/.1.idx" is refused, "s/b/1.idx"
    // passes.
    return path.size() <= slash + 1 || path[slash + 1] != '.';
}

TreeReader::TreeReader(const QString& logRoot) : m_root(storepaths::nativeRootOf(logRoot)) {}

std::optional<QByteArrayView> TreeReader::firstLineOf(const QString& favoriteLine) {
    if (!indexPathOf(m_root, favoriteLine, m_path) || !platform::readFirstLine(m_path, m_line))
        return std::nullopt;
    return QByteArrayView(m_line);
}

LazyFields::LazyFields(QByteArrayView line, int entryNo) : m_line(line), m_entryNo(entryNo) {}

// With the text given, entryNoText never formats a number.
LazyFields::LazyFields(QByteArrayView line, QString entryNoText)
    : m_line(line), m_entryNoText(std::move(entryNoText)), m_entryNoMade(true) {}

// Picks up where the last call stopped. For "a<tab>b", field 0 is "a" and m_next becomes 2; field
// 1 takes the rest and m_next becomes -1, after which further calls do nothing and later fields
// keep their initial value.
void LazyFields::cutUpTo(int f) {
    const char* data = m_line.data();
    const qsizetype size = m_line.size();
    for (; m_cut <= f && m_next >= 0; ++m_cut) {
        // After a trailing tab m_next equals the size: the search is skipped and the last field is
        // empty.
        const auto* tab = static_cast<const char*>(
            size > m_next ? std::memchr(data + m_next, '\t', static_cast<size_t>(size - m_next))
                          : nullptr);
        auto& raw = m_raw[static_cast<size_t>(m_cut)];
        if (!tab) {
            raw = m_line.sliced(m_next);
            m_next = -1;
        } else {
            raw = m_line.sliced(m_next, tab - data - m_next);
            m_next = tab - data + 1;
        }
    }
}

const QString& LazyFields::entryNoText() {
    if (!m_entryNoMade) {
        m_entryNoText = QString::number(m_entryNo);
        m_entryNoMade = true;
    }
    return m_entryNoText;
}

// The view points into this object, so it must not outlive it. Field numbers out of range give an
// empty view.
QStringView LazyFields::operator[](int f) {
    if (f == ThreadRecord::EntryNo)
        return entryNoText();
    if (f < 0 || f >= ThreadRecord::LineFieldCount)
        return {};
    const auto i = static_cast<size_t>(f);
    if (!m_done[i]) {
        cutUpTo(f);
        m_decoded[i] = fastdecode::decode(m_raw[i]);
        m_done[i] = true;
    }
    return m_decoded[i];
}

QByteArrayView LazyFields::raw(int f) {
    if (f < 0 || f >= ThreadRecord::LineFieldCount)
        return {};
    cutUpTo(f);
    return m_raw[static_cast<size_t>(f)];
}

ThreadRecord LazyFields::record() {
    cutUpTo(ThreadRecord::LineFieldCount - 1);
    // Spans are offsets from the start of the line, so they hold in the copy too; null fields keep
    // a zeroed span.
    ThreadRecord::Spans spans{};
    for (size_t f = 0; f < m_raw.size(); ++f) {
        if (!m_raw[f].isNull())
            spans[f] = {m_raw[f].data() - m_line.data(), m_raw[f].size()};
    }
    // An exact copy: the read buffer may be much larger than the line.
    ThreadRecord record(m_line.toByteArray(), spans, entryNoText());
    for (size_t f = 0; f < m_raw.size(); ++f) {
        if (m_done[f])
            record.set(static_cast<int>(f), m_decoded[f]);
    }
    return record;
}

} // namespace indexline
