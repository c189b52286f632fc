#pragma once

// A throw-away store in a temporary folder, written from raw bytes so that the code under
// test never produces its own fixtures.

#include "logstore/threadrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QTemporaryDir>

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class StoreFixture {
public:
    StoreFixture() : m_root(m_dir.path()) {}

    QString root() const { return m_root; }
    QString favoritePath() const { return m_root + QStringLiteral("/favorite.idx"); }
    QString logRoot() const { return m_root + QStringLiteral("/log"); }

    // Writes a file below the store root, creating its folders.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // The record of the thread S/B/K, as far as its files' places go.
    static ThreadRecord record(const QString& server, const QString& board, const QString& key) {
        ThreadRecord r;
        r[ThreadRecord::Server] = server;
        r[ThreadRecord::BoardFolder] = board;
        r[ThreadRecord::ThreadKey] = key;
        return r;
    }

    // A 21-field index line; fields not given are "0".
    static QByteArray indexLine(const QMap<int, QByteArray>& fields) {
        QList<QByteArray> parts;
        for (int i = 0; i < 21; ++i)
            parts.append(fields.value(i, QByteArrayLiteral("0")));
        return parts.join('\t');
    }

    // Writes log/S/B/K.idx holding the given first line, and returns the favorite line.
    QByteArray addIndex(const QByteArray& server, const QByteArray& board, const QByteArray& key,
                        const QByteArray& firstLine) {
        return writeThread(logRoot(), server, board, key, firstLine);
    }

    // Writes S/B/K.idx holding firstLine below logRoot (names in UTF-8), and S/B/K.dat holding
    // log unless it is null; returns the thread's favorite line.
    static QByteArray writeThread(const QString& logRoot, const QByteArray& server,
                                  const QByteArray& board, const QByteArray& key,
                                  const QByteArray& firstLine, const QByteArray& log = {}) {
        const QString base =
            logRoot + QLatin1Char('/') + QString::fromUtf8(server + '/' + board + '/' + key);
        writeFile(base + QStringLiteral(".idx"), firstLine + "\r\n");
        if (!log.isNull())
            writeFile(base + QStringLiteral(".dat"), log);
        return server + '\\' + board + '\\' + key + ".idx";
    }

    void writeFavorite(const QList<QByteArray>& lines) {
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + "\r\n";
        writeFile(favoritePath(), bytes);
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
};
