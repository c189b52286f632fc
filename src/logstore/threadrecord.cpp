/*
 * Turns tab-separated index lines into records by two routes. Text is split into views that are
 * copied out at once, while raw bytes are kept with their spans and decoded per field on first
 * access, with one pending bit per field telling which still wait.
 */
#include "threadrecord.h"

#include "fastdecode.h"

IndexFields splitIndexLine(const QString& indexLine, const QString& entryNoText) {
    IndexFields out;
    const QStringView line(indexLine);
    qsizetype start = 0;
    for (int f = 0; f < ThreadRecord::LineFieldCount; ++f) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0) {
            // The last field runs to the line's end: "a", TAB, "b" fills fields 0 and 1 and leaves
            // 2 to 20 empty.
            out.fields[static_cast<size_t>(f)] = line.sliced(start);
            break;
        }
        out.fields[static_cast<size_t>(f)] = line.sliced(start, tab - start);
        start = tab + 1;
    }
    out.fields[ThreadRecord::EntryNo] = entryNoText;
    return out;
}

ThreadRecord::ThreadRecord(QByteArray line, const Spans& spans, QString entryNo)
    : m_line(std::move(line)), m_spans(spans) {
    for (int f = 0; f < LineFieldCount; ++f)
        m_pending.set(static_cast<size_t>(f));
    m_fields[EntryNo] = std::move(entryNo);
}

void ThreadRecord::set(int f, QString text) {
    // Without this, the next read would decode the old bytes over the new text.
    m_pending.reset(static_cast<size_t>(f));
    m_fields[static_cast<size_t>(f)] = std::move(text);
}

void ThreadRecord::decodeIfPending(int f) const {
    const auto i = static_cast<size_t>(f);
    if (i >= m_pending.size() || !m_pending[i])
        return;
    const auto [start, length] = m_spans[i];
    m_fields[i] = fastdecode::decode(QByteArrayView(m_line).sliced(start, length));
    m_pending.reset(i);
}

ThreadRecord makeRecord(const IndexFields& fields) {
    ThreadRecord record;
    for (int f = 0; f < ThreadRecord::FieldCount; ++f)
        record.set(f, fields[f].toString());
    return record;
}

ThreadRecord makeRecord(const QString& indexLine, int entryNo) {
    // The number's temporary string lives until this full expression ends, so field 21's view is
    // still valid while it is copied.
    return makeRecord(splitIndexLine(indexLine, QString::number(entryNo)));
}
