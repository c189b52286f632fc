#pragma once

// Threads with bytes of their own in real trees, and what must hold of them after a move that
// something went wrong for.

#include "transferfixture.h"

#include <QDirIterator>
#include <QtTest>

namespace threadset {

// Threads of two servers and two boards, of different sizes, each with bytes of its own.
struct Thread {
    QString relative; // S/B/K
    QByteArray index, log;
    QByteArray line() const {
        QByteArray l = relative.toLatin1();
        l.replace('/', '\\');
        return l + ".idx\r\n";
    }
};

// indexExtra: bytes after the index line, as real index files carry.
inline QList<Thread> makeThreads(Trees& trees, int count, int logBytes, int indexExtra = 0) {
    QList<Thread> threads;
    for (int i = 0; i < count; ++i) {
        const QString server = QStringLiteral("srv") + QString::number(i % 2);
        const QString board = QStringLiteral("brd") + QString::number(i / 2 % 2);
        const QString key = QString::number(1700000000 + i);
        QByteArray log;
        while (log.size() < logBytes * (1 + i % 3))
            log += "post " + QByteArray::number(i) + " of thread " + key.toLatin1() + "\r\n";
        trees.addThread(server, board, key, log);
        const QString relative = server + u'/' + board + u'/' + key;
        QFile index(trees.source(relative + QStringLiteral(".idx")));
        if (indexExtra > 0 && index.open(QIODevice::Append))
            index.write(QByteArray(indexExtra, 'i') + "\r\n");
        index.close();
        threads.append({relative, readBytes(trees.source(relative + QStringLiteral(".idx"))), log});
    }
    return threads;
}

inline QList<ThreadRecord> recordsOf(const QList<Thread>& threads) {
    QList<ThreadRecord> records;
    for (const Thread& t : threads) {
        const QStringList parts = t.relative.split(u'/');
        records.append(Trees::record(parts[0], parts[1], parts[2]));
    }
    return records;
}

inline bool holds(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll() == bytes;
}

// Every thread is whole in the source tree, or whole in the destination tree and named by a
// line of the destination list (after a crash it may be both). The list holds whole lines only.
inline void checkNothingLost(const QList<Thread>& threads, const QString& logRoot,
                             const QString& destLogRoot, const QString& listPath) {
    QFile file(listPath);
    const QByteArray list = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QList<QByteArray> lines = list.split('\n');
    QVERIFY2(lines.takeLast().isEmpty(), "the list ends in half a line");
    for (const QByteArray& line : std::as_const(lines))
        QVERIFY2(line.endsWith('\r'), line.constData());
    for (const Thread& t : threads) {
        const auto whole = [&](const QString& root) {
            return holds(root + u'/' + t.relative + QStringLiteral(".idx"), t.index) &&
                   holds(root + u'/' + t.relative + QStringLiteral(".dat"), t.log);
        };
        const bool inSource = whole(logRoot);
        const bool inDest = whole(destLogRoot) && lines.contains(t.line().chopped(1));
        QVERIFY2(inSource || inDest, qPrintable(t.relative + QStringLiteral(" is lost")));
    }
}

inline QStringList leftoversBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QStringLiteral(".stowlet-")))
            found.append(path);
    }
    return found;
}

} // namespace threadset
