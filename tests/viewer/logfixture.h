#pragma once

#include "logstore/threadlog.h"

#include <QStringList>

// A loaded log made in memory: the given lines, then the end marker.
inline ThreadLog makeLog(const QStringList& lines) {
    ThreadLog log;
    for (int i = 0; i < lines.size(); ++i)
        log.setLine(i, lines[i]);
    log.lastPost = static_cast<int>(lines.size());
    log.setLine(log.lastPost, threadlog::endMarker);
    return log;
}

// n posts whose bodies are one line each ("name i,,date,body i").
inline ThreadLog makeLog(int n) {
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines.append(QStringLiteral("name %1,,date,body %1").arg(i + 1));
    return makeLog(lines);
}
