#include "threadrecord.h"

ThreadRecord makeRecord(const QString& indexLine, int entryNo) {
    ThreadRecord record;
    qsizetype start = 0;
    for (int f = 0; f < ThreadRecord::LineFieldCount; ++f) {
        const qsizetype tab = indexLine.indexOf(QChar(u'\t'), start);
        if (tab < 0) {
            record.fields[static_cast<size_t>(f)] = indexLine.mid(start);
            break;
        }
        record.fields[static_cast<size_t>(f)] = indexLine.mid(start, tab - start);
        start = tab + 1;
    }
    record[ThreadRecord::EntryNo] = QString::number(entryNo);
    return record;
}
