#pragma once

// A store whose threads all sit on one board, srv.example.jp/board, for the window tests, and
// a stand-in for the system's browser.

#include "../common/storefixture.h"

#include <QList>
#include <QObject>
#include <QUrl>

class BoardStore : public StoreFixture {
public:
    static QByteArray record(const QByteArray& key, const QByteArray& title) {
        return indexLine({{3, title}, {4, "srv.example.jp"}, {5, "board"}, {6, key}});
    }
    // Writes the thread's index file and log; returns its favorite line.
    QByteArray addThread(const QByteArray& key, const QByteArray& title, const QByteArray& log) {
        return writeThread(logRoot(), "srv.example.jp", "board", key, record(key, title), log);
    }
    // An index file without a log.
    QByteArray addIndexOnly(const QByteArray& key, const QByteArray& title) {
        return addIndex("srv.example.jp", "board", key, record(key, title));
    }
};

// Records the addresses handed to the system instead of opening them.
class AddressRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};
