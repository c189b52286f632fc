#include "threadrecord.h"

IndexFields splitIndexLine(const QString& indexLine, const QString& entryNoText) {
    IndexFields out;
    const QStringView line(indexLine);
    qsizetype start = 0;
    for (int f = 0; f < ThreadRecord::LineFieldCount; ++f) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0) {
            out.fields[static_cast<size_t>(f)] = line.sliced(start);
            break;
        }
        out.fields[static_cast<size_t>(f)] = line.sliced(start, tab - start);
        start = tab + 1;
    }
    out.fields[ThreadRecord::EntryNo] = entryNoText;
    return out;
}

ThreadRecord makeRecord(const IndexFields& fields) {
    ThreadRecord record;
    for (size_t f = 0; f < fields.fields.size(); ++f)
        record.fields[f] = fields.fields[f].toString();
    return record;
}

ThreadRecord makeRecord(const QString& indexLine, int entryNo) {
    return makeRecord(splitIndexLine(indexLine, QString::number(entryNo)));
}
