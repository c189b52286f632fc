#include "logstore/storetext.h"
#include "logstore/threadlog.h"

#include "../common/storefixture.h"

#include <QRandomGenerator>
#include <QtTest>

class TestThreadLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loads_data();
    void loads();
    void linesAcrossReadBlocks();
    void lineEndsAtSliceEdges();
    void firstPostsOfALargeFile();
    void missingFileKeepsLastPost_data();
    void missingFileKeepsLastPost();
    void secondLoadReplacesEveryEntry();
    void loadsAfterLogsOfOtherSizes();
};

namespace {

constexpr auto record = &StoreFixture::record;

QByteArray numberedLines(int n) {
    QByteArray bytes;
    for (int i = 1; i <= n; ++i)
        bytes += "n,,d,post " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Loads bytes as the log of thread srv/board/123 of a store of its own.
bool loadFile(const QByteArray& bytes, ThreadLog& log) {
    StoreFixture store;
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/srv/board/123.dat"), bytes);
    return LoadThreadLog(
        log, store.logRoot(),
        record(QStringLiteral("srv"), QStringLiteral("board"), QStringLiteral("123")));
}

// Every entry after the marker must be empty.
bool onlyEmptyAfter(const ThreadLog& log, int from) {
    for (int i = from; i < ThreadLog::LineCount; ++i) {
        if (!log.line(i).isEmpty())
            return false;
    }
    return true;
}

} // namespace

void TestThreadLog::loads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lastPost");
    QTest::addColumn<QStringList>("firstLines"); // entries before the marker, from 0 on
    QTest::newRow("one line, no terminator")
        << QByteArray("a,b,c,d") << 1 << QStringList{QStringLiteral("a,b,c,d")};
    QTest::newRow("final CR LF") << QByteArray("x\r\n") << 1 << QStringList{QStringLiteral("x")};
    QTest::newRow("two final CR LF")
        << QByteArray("x\r\n\r\n") << 2 << QStringList{QStringLiteral("x"), QString()};
    QTest::newRow("lone CR ends, lone LF does not")
        << QByteArray("a\rb\nc\r\n") << 2
        << QStringList{QStringLiteral("a"), QStringLiteral("b\nc")};
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList{};
    // 81 97 81 4D is the comma stand-in; it stays as it is in the table.
    QTest::newRow("comma stand-in kept") << QByteArray("a\x81\x97\x81\x4d"
                                                       "b,,d,\x82\xa0\r\n")
                                         << 1 << QStringList{QStringLiteral("a＠｀b,,d,あ")};
    // The entry before the marker is checked as well: post 1005.
    QTest::newRow("1005 lines") << numberedLines(1005) << 1005
                                << QStringList{QStringLiteral("n,,d,post 1")};
    QTest::newRow("1006 lines") << numberedLines(1006) << 1005
                                << QStringList{QStringLiteral("n,,d,post 1")};
    QTest::newRow("1300 lines") << numberedLines(1300) << 1005
                                << QStringList{QStringLiteral("n,,d,post 1")};
}

void TestThreadLog::loads() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lastPost);
    QFETCH(QStringList, firstLines);
    ThreadLog log;
    QVERIFY(loadFile(bytes, log));
    QCOMPARE(log.lastPost, lastPost);
    for (int i = 0; i < firstLines.size(); ++i)
        QCOMPARE(log.line(i), firstLines[i]);
    if (lastPost > firstLines.size())
        QCOMPARE(log.line(lastPost - 1), QStringLiteral("n,,d,post %1").arg(lastPost));
    QCOMPARE(log.line(lastPost),
             QStringLiteral("Stowlet,,Stowlet ,  ★★ ★★★ ★★★ ★★★　ログここまで　★★★ ★★★ ★★★ ★★"));
    QVERIFY(onlyEmptyAfter(log, lastPost + 1));
}

// The file is read in blocks of growing size; line ends, CR LF pairs and cut posts fall
// anywhere in them. The table must hold what the whole file cut into lines gives.
void TestThreadLog::linesAcrossReadBlocks() {
    QByteArray bytes(65535, 'a');
    bytes += "\r\n"; // CR LF across the first block's end
    QRandomGenerator random(14);
    while (bytes.size() < 5 * 1024 * 1024) {
        const int kind = random.bounded(10);
        const qsizetype length = kind == 0   ? random.bounded(1000000, 2500000) // cut
                                 : kind == 1 ? ThreadLog::MaxLineBytes + random.bounded(-2, 3)
                                             : random.bounded(0, 30000);
        QByteArray line(length, 'x');
        line.append("\x82\xa0");
        bytes += line + (random.bounded(3) == 0 ? "\r" : "\r\n");
    }
    ThreadLog log;
    QVERIFY(loadFile(bytes, log));

    const QList<QByteArray> lines = storetext::splitLines(bytes);
    QVERIFY(lines.size() < ThreadLog::MaxPosts);
    QCOMPARE(log.lastPost, lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString expected = storetext::decode(
            QByteArrayView(lines[i]).first(std::min(lines[i].size(), ThreadLog::MaxLineBytes)));
        QVERIFY2(log.line(i) == expected, qPrintable(QString::number(i)));
    }
    QCOMPARE(log.line(log.lastPost), threadlog::endMarker);
    // What a cut post drops is not kept, however the file was read.
    qsizetype kept = 0;
    for (const QByteArray& line : lines)
        kept += std::min(line.size(), ThreadLog::MaxLineBytes) + 2;
    QVERIFY(log.keptBytes() <= kept);
}

// Past its first block a large log is read in slices on several threads; their edges lie on
// multiples of 64 KB. A line end just before, on or just after every such edge, a CR LF split
// by it, and a lone CR before one must give what the file cut into lines gives.
void TestThreadLog::lineEndsAtSliceEdges() {
    QRandomGenerator random(22);
    QByteArray bytes;
    for (int k = 1; k <= 200; ++k) {
        const qsizetype cr = qsizetype(k) * 65536 + random.bounded(-2, 2);
        bytes += QByteArray(cr - bytes.size(), 'x');
        bytes += random.bounded(3) == 0 ? "\r" : "\r\n";
    }
    ThreadLog log;
    QVERIFY(loadFile(bytes, log));
    const QList<QByteArray> lines = storetext::splitLines(bytes);
    QCOMPARE(log.lastPost, lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(log.line(i) == storetext::decode(lines[i]), qPrintable(QString::number(i)));
    QCOMPARE(log.keptBytes(), bytes.size());
}

// A file of many megabytes is read into a larger block than the first; only the kept posts
// stay in it.
void TestThreadLog::firstPostsOfALargeFile() {
    QByteArray bytes;
    for (int i = 1; i <= 1300; ++i)
        bytes += "n,,d,post " + QByteArray::number(i) + ' ' + QByteArray(4000, 'x') + "\r\n";
    ThreadLog log;
    QVERIFY(loadFile(bytes, log));
    QCOMPARE(log.lastPost, ThreadLog::MaxPosts);
    const QString tail = QStringLiteral(" ") + QString(4000, u'x');
    QCOMPARE(log.line(0), QStringLiteral("n,,d,post 1") + tail);
    QCOMPARE(log.line(1004), QStringLiteral("n,,d,post 1005") + tail);
    QCOMPARE(log.line(1005), threadlog::endMarker);
    QVERIFY(log.keptBytes() < bytes.indexOf("n,,d,post 1006"));
}

void TestThreadLog::missingFileKeepsLastPost_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("key");
    QTest::newRow("no such file") << "srv"
                                  << "board"
                                  << "999";
    QTest::newRow("hidden file") << "srv"
                                 << "board"
                                 << ".hidden";
    QTest::newRow("a folder") << "srv"
                              << "board"
                              << "dir";
    // "../b/k.dat" below the log root exists, but a record may not lead out of the tree.
    QTest::newRow("unsafe server") << ".."
                                   << "b"
                                   << "k";
    QTest::newRow("empty key") << "srv"
                               << "board"
                               << "";
}

void TestThreadLog::missingFileKeepsLastPost() {
    QFETCH(QString, server);
    QFETCH(QString, board);
    QFETCH(QString, key);
    StoreFixture store;
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/srv/board/.hidden.dat"), "a\r\n");
    QDir().mkpath(store.logRoot() + QStringLiteral("/srv/board/dir.dat"));
    StoreFixture::writeFile(store.root() + QStringLiteral("/b/k.dat"), "a\r\n");
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/srv/board/.dat"), "a\r\n");

    ThreadLog log;
    log.setLine(0, QStringLiteral("old"));
    log.lastPost = 7;
    QVERIFY(!LoadThreadLog(log, store.logRoot(), record(server, board, key)));
    QCOMPARE(log.lastPost, 7);
    QVERIFY(onlyEmptyAfter(log, 0));
}

void TestThreadLog::secondLoadReplacesEveryEntry() {
    StoreFixture store;
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/long.dat"), numberedLines(40));
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/short.dat"), "one\r\ntwo\r\n");
    ThreadLog log;
    QVERIFY(LoadThreadLog(log, store.logRoot(), record("s", "b", "long")));
    QCOMPARE(log.lastPost, 40);
    // A text read from a log is its own: the next load frees the bytes it came from.
    const QString earlier = log.line(39);
    QVERIFY(LoadThreadLog(log, store.logRoot(), record("s", "b", "short")));
    QCOMPARE(log.lastPost, 2);
    QCOMPARE(earlier, QStringLiteral("n,,d,post 40"));
    QCOMPARE(log.line(0), QStringLiteral("one"));
    QCOMPARE(log.line(1), QStringLiteral("two"));
    QCOMPARE(log.line(2), threadlog::endMarker);
    QVERIFY(onlyEmptyAfter(log, 3));
}

// A load reads into the memory the last log took: logs larger and smaller than it, and than the
// block the system gives in huge pages, one after another, each read whole and as it is.
void TestThreadLog::loadsAfterLogsOfOtherSizes() {
    StoreFixture store;
    const auto posts = [](int count, int bytes) {
        QByteArray log;
        for (int i = 1; i <= count; ++i)
            log += "n,,d,post " + QByteArray::number(i) + ' ' + QByteArray(bytes, 'x') + "\r\n";
        return log;
    };
    struct Step {
        const char* key;
        int count;
        int bytes;
    };
    const Step steps[] = {{"big", 1300, 4000}, {"tiny", 2, 10},   {"big", 1300, 4000},
                          {"mid", 1100, 1500}, {"missing", 0, 0}, {"big", 1300, 4000},
                          {"many", 900, 3000}, {"tiny", 2, 10}};
    for (const Step& step : {steps[0], steps[1], steps[3], steps[6]})
        StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/") +
                                    QString::fromLatin1(step.key) + QStringLiteral(".dat"),
                                posts(step.count, step.bytes));
    ThreadLog log;
    for (const Step& step : steps) {
        const bool loaded = LoadThreadLog(log, store.logRoot(), record("s", "b", step.key));
        QCOMPARE(loaded, step.count > 0);
        if (!loaded) {
            QVERIFY(onlyEmptyAfter(log, 0));
            continue;
        }
        const int kept = std::min(step.count, int(ThreadLog::MaxPosts));
        QCOMPARE(log.lastPost, kept);
        const QString tail = QStringLiteral(" ") + QString(step.bytes, u'x');
        QCOMPARE(log.line(0), QStringLiteral("n,,d,post 1") + tail);
        QCOMPARE(log.line(kept - 1), QStringLiteral("n,,d,post ") + QString::number(kept) + tail);
        QCOMPARE(log.line(kept), threadlog::endMarker);
        QVERIFY(onlyEmptyAfter(log, kept + 1));
        // A whole file, or up to the end of its last kept post.
        const qsizetype end = posts(kept, step.bytes).size() - (kept < step.count ? 2 : 0);
        QCOMPARE(log.keptBytes(), end);
    }
}

QTEST_GUILESS_MAIN(TestThreadLog)
#include "tst_threadlog.moc"
