// The index files read ahead on threads of their own must reach the walk exactly as one reader
// reading them in order gives them, whatever the threads and however the walk ends.

#include "logstore/indexline.h"
#include "logstore/indexreadahead.h"

#include "../common/storefixture.h"
#include "../common/testsystem.h"

#include <QtTest>

class TestIndexReadAhead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameLinesAsOneReader_data();
    void sameLinesAsOneReader();
    void walkEndingEarly();
    void outOfFileDescriptors();
};

namespace {

// A store of count favorite lines, longer than the threads' window, with what a real store
// holds besides good files: missing files, hidden names, lines leading out of the tree, empty
// files, folders, first lines longer than one read, lines without a line end.
QStringList writeMixedStore(StoreFixture& store, int count) {
    QList<QByteArray> lines;
    const QString board = store.logRoot() + QStringLiteral("/s/b/");
    for (int i = 0; i < count; ++i) {
        const QByteArray key = QByteArray::number(i);
        const QString path = board + QString::fromLatin1(key) + QStringLiteral(".idx");
        if (i % 7 == 3) {
            lines.append("s\\b\\" + key + ".idx"); // missing
        } else if (i % 11 == 5) {
            StoreFixture::writeFile(board + QStringLiteral(".") + QString::fromLatin1(key) +
                                        QStringLiteral(".idx"),
                                    "hidden\r\n");
            lines.append("s\\b\\." + key + ".idx");
        } else if (i % 13 == 6) {
            lines.append("..\\b\\" + key + ".idx");
        } else if (i % 17 == 8) {
            StoreFixture::writeFile(path, QByteArray());
            lines.append("s\\b\\" + key + ".idx");
        } else if (i % 19 == 9) {
            QDir().mkpath(path);
            lines.append("s\\b\\" + key + ".idx");
        } else if (i % 97 == 10) {
            StoreFixture::writeFile(path, "long\t" + QByteArray(100 * 1024, 'x') + "\r\nnext");
            lines.append("s\\b\\" + key + ".idx");
        } else if (i % 23 == 11) {
            StoreFixture::writeFile(path, "no line end " + key);
            lines.append("s\\b\\" + key + ".idx");
        } else {
            lines.append(store.addIndex("s", "b", key, StoreFixture::indexLine({{3, key}})));
        }
    }
    QStringList text;
    for (const QByteArray& line : lines)
        text.append(QString::fromLatin1(line));
    return text;
}

// What one reader gives for each walk item k, favorite line count - 1 - k.
std::vector<std::optional<QByteArray>> oneReader(const StoreFixture& store,
                                                 const QStringList& lines) {
    indexline::TreeReader reader(store.logRoot());
    std::vector<std::optional<QByteArray>> walk;
    for (qsizetype n = lines.size() - 1; n >= 0; --n) {
        const std::optional<QByteArrayView> line = reader.firstLineOf(lines[n]);
        walk.push_back(line ? std::optional<QByteArray>(line->toByteArray()) : std::nullopt);
    }
    return walk;
}

void compareWalk(const StoreFixture& store, const QStringList& lines,
                 const std::vector<std::optional<QByteArray>>& expected, int threads) {
    indexline::IndexReadAhead ahead(store.logRoot(), lines, threads);
    for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
        const std::optional<QByteArrayView> got = ahead.next(k);
        const std::optional<QByteArray>& want = expected[static_cast<size_t>(k)];
        QCOMPARE(got.has_value(), want.has_value());
        if (got)
            QCOMPARE(got->toByteArray(), *want);
    }
}

} // namespace

void TestIndexReadAhead::sameLinesAsOneReader_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::newRow("one line, the default threads") << 1 << 0;
    QTest::newRow("less than a batch, three threads") << 20 << 3;
    QTest::newRow("many windows, one thread") << 1300 << 1;
    QTest::newRow("many windows, the default threads") << 1300 << 0;
    QTest::newRow("many windows, more threads than batches") << 1300 << 64;
}

void TestIndexReadAhead::sameLinesAsOneReader() {
    QFETCH(int, count);
    QFETCH(int, threads);
    StoreFixture store;
    const QStringList lines = writeMixedStore(store, count);
    compareWalk(store, lines, oneReader(store, lines), threads);
}

void TestIndexReadAhead::walkEndingEarly() {
    // A walk that stops (the window closed during a search) must not wait for the threads to
    // read the rest, nor leave one waiting for room.
    StoreFixture store;
    const QStringList lines = writeMixedStore(store, 3000);
    for (const int taken : {0, 1, 700}) {
        QElapsedTimer timer;
        timer.start();
        {
            indexline::IndexReadAhead ahead(store.logRoot(), lines);
            for (int k = 0; k < taken; ++k)
                (void)ahead.next(k);
        }
        QVERIFY2(timer.elapsed() < 30000, "the threads did not end");
    }
}

void TestIndexReadAhead::outOfFileDescriptors() {
    // A thread opens a batch of files at once. A process short of descriptors must still read
    // every file that is there, rather than take those it could not open for missing.
    StoreFixture store;
    const QStringList lines = writeMixedStore(store, 200);
    const std::vector<std::optional<QByteArray>> expected = oneReader(store, lines);
    QString why;
    const std::unique_ptr<testsystem::Holder> limit = testsystem::limitOpenFiles(6, &why);
    if (!limit)
        QSKIP(qPrintable(why));
    compareWalk(store, lines, expected, 1);
}

QTEST_GUILESS_MAIN(TestIndexReadAhead)
#include "tst_indexreadahead.moc"
