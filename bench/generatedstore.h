/*
 * Builds a complete store on disk for the benchmarks: a favorite list, one index file per line of
 * it and, if asked for, a log beside each index file. The constructor does all the writing, and
 * afterwards the object only hands out paths. All content follows from the thread's number through
 * remainders, so equal arguments give equal files and the benchmarks can rely on fixed match
 * counts. The files live in a temporary folder that the object owns. The two free functions serve
 * the constructor and also benchmarks that write a log of their own.
 */
#pragma once

// A generated store of many favorite threads, as a heavy user's store looks.

#include "logstore/storetext.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace stowletbench {

// The path must hold a slash: what stands before the last one is created as a folder, so
// /x/s/b/1.dat first makes /x/s/b. An existing file is replaced; one that cannot be opened is left
// unwritten, and nothing is reported.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Text that cannot be encoded gives an empty array, so the fixed texts below must stay within the
// encoding.
inline QByteArray cp932(const QString& text) {
    return storetext::encode(text).value_or(QByteArray());
}

// Paths taken from a store are good only while it lives, which is why the benchmarks keep theirs
// in static variables.
class GeneratedStore {
public:
    // threads: number of favorite lines; logBytes: size of each .dat (0 for none);
    // indexLineBytes: at least this long a first index line, the memo filled up (0: short).
    explicit GeneratedStore(int threads, int logBytes = 0, int indexLineBytes = 0) {
        // Three servers and four boards have no common divisor, so the remainders reach all 12
        // pairs: thread 3 is on the first server and the fourth board.
        const QStringList servers = {QStringLiteral("anago.bbs.example.jp"),
                                     QStringLiteral("hayabusa.bbs.example.jp"),
                                     QStringLiteral("kohada.bbs.example.jp")};
        const QStringList boards = {QStringLiteral("kankon"), QStringLiteral("news"),
                                    QStringLiteral("pc"), QStringLiteral("anime")};
        const QStringList words = {
            QStringLiteral("既婚男性が語るスレ"), QStringLiteral("今日の天気"),
            QStringLiteral("ｶﾞﾝﾀﾞﾑ新作"),         QStringLiteral("キーボード談義"),
            QStringLiteral("家計のやりくり"),     QStringLiteral("Linuxツール")};
        QByteArray favorite;
        // One whole line of a log, repeated below until the size is reached. It must not be empty,
        // or that loop would never end.
        QByteArray post = cp932(
            QStringLiteral("名無しさん＠お腹いっぱい。,sage,2026/12/10(木) 20:00:01 ID:Lnx00001,"
                           "今日は雨です。 <br> <a href=\"../test/read.cgi/news/1/2\" "
                           "target=\"_blank\">&gt;&gt;2</a> "
                           "そっちも雨なのか &amp; 寒い\r\n"));
        for (int i = 0; i < threads; ++i) {
            const QString server = servers[i % servers.size()];
            const QString board = boards[i % boards.size()];
            // Different for every thread, so files in the same board folder never overwrite each
            // other.
            const QString key = QString::number(1700000000 + i);
            // The search benchmarks count on these remainders: of 5001 threads, 52 have i % 97
            // equal to 42 and so a title with Part42.
            const QString title =
                words[i % words.size()] + QStringLiteral(" Part") + QString::number(i % 97);
            // Days stop at 28 so that the date exists in every month; thread 13 gets 2026/02/14.
            const QString date = QStringLiteral("2026/%1/%2 12:34:56")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            // The order is the format: fields are found by position, counted from 0, with server,
            // board and key at 4 to 6 and the memo at 17.
            const QStringList fields = {QStringLiteral("1"),
                                        i % 10 == 0 ? QStringLiteral("112") : QStringLiteral("0"),
                                        QString::number(2 + i % 7),
                                        title,
                                        server,
                                        board,
                                        key,
                                        QStringLiteral("1700000000"),
                                        QString::number(i % 1001),
                                        QString::number(i * 180),
                                        date,
                                        date,
                                        QStringLiteral("既婚男性"),
                                        QStringLiteral("0"),
                                        QStringLiteral("0"),
                                        QStringLiteral("0"),
                                        QStringLiteral("0"),
                                        i % 3 == 0 ? QStringLiteral("あとで読む") : QString(),
                                        QStringLiteral("0"),
                                        QStringLiteral("0"),
                                        QStringLiteral("0")};
            QByteArray line = cp932(fields.join(u'\t'));
            // Compares encoded bytes, not characters. With the default of 0 no line is ever filled
            // up.
            if (line.size() < indexLineBytes) {
                // A long memo of Japanese text, as users paste into it.
                QStringList padded = fields;
                // Keep the run of digits at three: a pattern in bench_search.cpp looks for four in
                // a row and must find none.
                const QString filler = QStringLiteral("メモ：次スレは９８０が立てる。");
                const qsizetype fillerBytes = cp932(filler).size();
                // The division rounds down and the added one makes up for it: the filler takes 30
                // bytes, so a gap of 100 gives 3 + 1 = 4 copies, 120 bytes.
                padded[17] += filler.repeated((indexLineBytes - line.size()) / fillerBytes + 1);
                line = cp932(padded.join(u'\t'));
            }
            const QString base = logRoot() + u'/' + server + u'/' + board + u'/' + key;
            // Real index files carry more than the first line.
            writeBytes(base + QStringLiteral(".idx"),
                       line + "\r\n" + QByteArray(700, 'x') + "\r\n");
            if (logBytes > 0) {
                QByteArray log;
                while (log.size() < logBytes)
                    log += post;
                // Cuts the log to the exact size, so its last post may break off anywhere, even
                // inside a two-byte character.
                log.truncate(logBytes);
                writeBytes(base + QStringLiteral(".dat"), log);
            }
            // The list separates its parts with backslashes, while the files on disk are under the
            // same names with slashes.
            favorite +=
                cp932(server + u'\\' + board + u'\\' + key + QStringLiteral(".idx")) + "\r\n";
            m_indexPaths.append(base + QStringLiteral(".idx"));
        }
        writeBytes(favoritePath(), favorite);
    }

    QString root() const { return m_dir.path(); }
    QString favoritePath() const { return root() + QStringLiteral("/favorite.idx"); }
    QString logRoot() const { return root() + QStringLiteral("/log"); }
    const QStringList& indexPaths() const { return m_indexPaths; }

private:
    // Removes the folder and everything in it on destruction, including what a benchmark has added
    // under root().
    QTemporaryDir m_dir;
    QStringList m_indexPaths;
};

} // namespace stowletbench
