#pragma once

// The post-text benchmarks' logs: 5001 logs of 200 KB (1 GB) as the board writes them, one in
// every ten holding TenthWord, generated once into STOWLET_BENCH_POSTTEXT_DIR (default: a folder
// under /tmp named after their number) and reused while their stamp matches; and a store of
// their own for the whole search run. STOWLET_BENCH_POSTTEXT_LOGS picks fewer logs for a quick
// run.

#include "logstore/storetext.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace stowletbench::posttextlogs {

constexpr qsizetype LogBytes = 200 * 1024;
// Changes whenever the generated logs change, so that an old folder is made anew.
const QByteArray Stamp = "posttext logs v2";

// In one log of every ten, never anywhere else.
const QString TenthWord = QStringLiteral("麒麟児");

inline int envNumber(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

inline int logCount() {
    return envNumber("STOWLET_BENCH_POSTTEXT_LOGS", 5001);
}

inline QByteArray cp932(const QString& text) {
    return storetext::encode(text).value_or(QByteArray());
}

// Posts as the board writes them: name, mail, date with ID, body with breaks, links to
// other posts and references.
class LogWriter {
public:
    LogWriter() {
        const QStringList phrases = {
            QStringLiteral("今日は雨です。"),
            QStringLiteral("そっちも雨なのか"),
            QStringLiteral("うちの嫁が作るカレーは甘口"),
            QStringLiteral("それは釣りだろ"),
            QStringLiteral("ｶﾞﾝﾀﾞﾑの新作を見た"),
            QStringLiteral("ソースはどこ？"),
            QStringLiteral("Linuxでも動くよ"),
            QStringLiteral("ＰＣを新しくした"),
            QStringLiteral("家計のやりくりが大変"),
            QStringLiteral("週末は実家に帰省する予定"),
            QStringLiteral("www"),
            QStringLiteral("（´・ω・｀）"),
            QStringLiteral("確かにそうかもしれない"),
            QStringLiteral("駅前の店は閉店したらしい"),
            QStringLiteral("子供の運動会で筋肉痛"),
            QStringLiteral("キーボードを買い替えたい"),
            QStringLiteral("次スレはまだか"),
            QStringLiteral("ageるな"),
            QStringLiteral("会社の飲み会が面倒"),
            QStringLiteral("それな"),
        };
        for (const QString& p : phrases)
            m_phrases.append(cp932(p));
        m_names = {cp932(QStringLiteral("名無しさん＠お腹いっぱい。")),
                   cp932(QStringLiteral("<b>既婚男性</b>")), cp932(QStringLiteral("名無しさん"))};
        m_reference = cp932(QStringLiteral("&gt;&gt;"));
        m_date = cp932(QStringLiteral("2026/12/10(木) 20:"));
        m_title = cp932(QStringLiteral("既婚男性が語るスレ Part42"));
    }

    QByteArray log(int index, bool withTenthWord) const {
        QRandomGenerator rng(static_cast<quint32>(index) * 2654435761u + 1);
        const int wordLine = withTenthWord ? rng.bounded(900) : -1;
        const QByteArray word = cp932(TenthWord);
        QByteArray out;
        out.reserve(LogBytes + 1024);
        for (int line = 0; out.size() < LogBytes; ++line) {
            out += m_names[rng.bounded(m_names.size())];
            out += rng.bounded(3) ? QByteArray(",sage,") : QByteArray(",,");
            out += m_date;
            out += QByteArray::number(10 + rng.bounded(50)) + ':' +
                   QByteArray::number(10 + rng.bounded(50)) + " ID:";
            for (int k = 0; k < 8; ++k)
                out +=
                    "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ0123456789/+"[rng.bounded(60)];
            out += ',';
            if (rng.bounded(4) == 0) {
                const QByteArray n = QByteArray::number(1 + rng.bounded(line + 1));
                out += "<a href=\"../test/read.cgi/news/1700000000/" + n + "\" target=\"_blank\">" +
                       m_reference + n + "</a> ";
            }
            const int parts = 4 + rng.bounded(6);
            for (int p = 0; p < parts; ++p) {
                if (p > 0)
                    out += rng.bounded(3) ? QByteArray(" <br> ") : QByteArray(" ");
                if (line == wordLine && p == parts / 2)
                    out += word;
                out += m_phrases[rng.bounded(m_phrases.size())];
                if (rng.bounded(12) == 0)
                    out += " &amp; ";
            }
            // The first post also carries the thread's title, as the board writes it.
            out += line == 0 ? "," + m_title + "\r\n" : QByteArray(",\r\n");
        }
        return out;
    }

private:
    QList<QByteArray> m_phrases;
    QList<QByteArray> m_names;
    QByteArray m_reference;
    QByteArray m_date;
    QByteArray m_title;
};

class LogFolder {
public:
    LogFolder() {
        const int count = logCount();
        QString dir = QString::fromLocal8Bit(qgetenv("STOWLET_BENCH_POSTTEXT_DIR"));
        if (dir.isEmpty())
            dir = QDir::tempPath() + QStringLiteral("/stowlet-bench-posttext-") +
                  QString::number(count);
        m_dir = dir;
        for (int i = 0; i < count; ++i)
            m_paths.append(m_dir + QStringLiteral("/log/s/b/") + QString::number(1700000000 + i) +
                           QStringLiteral(".dat"));
        writeLogs();
        writeRunStore();
    }

    const QStringList& paths() const { return m_paths; }
    QString logFolder() const { return m_dir + QStringLiteral("/log"); }
    QString runLogFolder() const { return m_dir + QStringLiteral("/runstore/log"); }
    QString runFavoritePath() const { return m_dir + QStringLiteral("/runstore/favorite.idx"); }

    // Reads every file once so that both sides find them in the page cache.
    void warm() const {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (const QString& p : m_paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                while (f.read(block.data(), block.size()) > 0) {
                }
        }
    }

private:
    void writeLogs() {
        const int count = static_cast<int>(m_paths.size());
        const QByteArray stamp = Stamp + ' ' + QByteArray::number(count);
        QFile stampFile(m_dir + QStringLiteral("/stamp"));
        if (stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == stamp &&
            QFile::exists(m_paths.back()))
            return;
        stampFile.close();
        std::fprintf(stderr, "Writing %d logs of %lld KB into %s ...\n", count,
                     static_cast<long long>(LogBytes / 1024), qPrintable(m_dir));
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir + QStringLiteral("/log/s/b"));
        const LogWriter writer;
        for (int i = 0; i < count; ++i) {
            QFile f(m_paths[i]);
            if (!f.open(QIODevice::WriteOnly) || f.write(writer.log(i, i % 10 == 0)) < 0) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(m_paths[i]));
                std::exit(1);
            }
        }
        if (!stampFile.open(QIODevice::WriteOnly) || stampFile.write(stamp) != stamp.size())
            std::exit(1);
    }

    // A store of its own for the whole search run: an index file per thread and a favorite
    // list naming them all, the logs linked in, so that ripgrep's folder stays as it was.
    void writeRunStore() const {
        const int count = static_cast<int>(m_paths.size());
        const QString board = runLogFolder() + QStringLiteral("/s/b/");
        if (QFile::exists(runFavoritePath()) &&
            QFile::exists(board + QString::number(1700000000 + count - 1) + QStringLiteral(".dat")))
            return;
        QDir(m_dir + QStringLiteral("/runstore")).removeRecursively();
        QDir().mkpath(board);
        QByteArray favorite;
        for (int i = 0; i < count; ++i) {
            const QByteArray key = QByteArray::number(1700000000 + i);
            QList<QByteArray> fields(21, "0");
            fields[3] = "thread " + key;
            fields[4] = "s";
            fields[5] = "b";
            fields[6] = key;
            QFile f(board + QString::fromLatin1(key) + QStringLiteral(".idx"));
            if (!f.open(QIODevice::WriteOnly) || f.write(fields.join('\t') + "\r\n") < 0 ||
                !QFile::link(m_paths[i], board + QString::fromLatin1(key) + QStringLiteral(".dat")))
                std::exit(1);
            favorite += "s\\b\\" + key + ".idx\r\n";
        }
        QFile f(runFavoritePath());
        if (!f.open(QIODevice::WriteOnly) || f.write(favorite) != favorite.size())
            std::exit(1);
    }

    QString m_dir;
    QStringList m_paths;
};

inline LogFolder& logs() {
    static LogFolder f;
    return f;
}

// ripgrep over the logs with as many threads, as the post search's floor: the number of logs
// it names, or -1. A word as a fixed string (-F), a pattern as ripgrep's regular expression.
inline int ripgrep(const QString& word, int threads, bool fixed = true) {
    QProcess rg;
    QStringList args{QStringLiteral("-l"),        QStringLiteral("-i"), QStringLiteral("-E"),
                     QStringLiteral("shift_jis"), QStringLiteral("-j"), QString::number(threads)};
    if (fixed)
        args.append(QStringLiteral("-F"));
    rg.start(QStringLiteral("rg"),
             args + QStringList{QStringLiteral("-e"), word, logs().logFolder()});
    if (!rg.waitForFinished(-1) || rg.exitStatus() != QProcess::NormalExit)
        return -1;
    return static_cast<int>(rg.readAllStandardOutput().count('\n'));
}

} // namespace stowletbench::posttextlogs
