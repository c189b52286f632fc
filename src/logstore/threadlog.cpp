#include "threadlog.h"

#include "storepaths.h"
#include "storetext.h"

#include <QFile>

#include <algorithm>

bool LoadThreadLog(ThreadLog& log, const QString& logRoot, const ThreadRecord& record) {
    // The previous thread is gone even when nothing new can be read.
    log.logLines = QStringList(ThreadLog::LineCount);

    const std::optional<QString> path =
        storepaths::threadFilePath(logRoot, record, QStringLiteral(".dat"));
    if (!path || !storepaths::isNormalFile(*path))
        return false;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    const QList<QByteArray> lines = storetext::splitLines(bytes);
    const int count = static_cast<int>(std::min<qsizetype>(lines.size(), ThreadLog::MaxPosts));
    for (int i = 0; i < count; ++i)
        log.logLines[i] = storetext::decode(
            QByteArrayView(lines[i]).first(std::min(lines[i].size(), ThreadLog::MaxLineBytes)));
    log.logLines[count] = threadlog::endMarker;
    log.lastPost = count;
    return true;
}
