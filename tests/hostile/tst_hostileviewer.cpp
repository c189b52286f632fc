// Log files that a broken or hostile store could hold: loading, formatting, paging and
// searching them must finish with what can be shown, never crash or hang.

#include "logstore/threadlog.h"
#include "viewer/page.h"
#include "viewer/postformat.h"

#include "../common/storefixture.h"
#include "../common/testsystem.h"

#include <QtTest>

class TestHostileViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hundredMegabytesOfOneLine();
    void nulBytesAndInvalidCodePage();
    void logsThatAreNotFiles();
};

namespace {

ThreadRecord recordFor(const QString& key) {
    return makeRecord(QStringLiteral("0\t0\t0\tt\ts\tb\t") + key, 1);
}

// A text that holds NUL characters, whole.
template <size_t N> QString withNuls(const char16_t (&text)[N]) {
    return QString::fromUtf16(text, N - 1);
}

} // namespace

void TestHostileViewer::hundredMegabytesOfOneLine() {
    StoreFixture store;
    // One post of 100 MB full of markup the formatter rewrites, and no line end at all.
    QByteArray body;
    body.reserve(100 * 1024 * 1024 + 64);
    const QByteArray chunk = " <br> &amp;<a href=\"x\" target=\"_blank\">&gt;&gt;1</a>\x82\xa0";
    while (body.size() < 100 * 1024 * 1024)
        body += chunk;
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/1.dat"), "n,,d," + body);

    ThreadLog log;
    QVERIFY(LoadThreadLog(log, store.logRoot(), recordFor(QStringLiteral("1"))));
    QCOMPARE(log.lastPost, 1);
    QCOMPARE(log.line(1), threadlog::endMarker);
    // The post keeps its first megabyte: a popup over 100 MB of one line would not come up.
    QVERIFY(log.line(0).size() <= ThreadLog::MaxLineBytes);
    QVERIFY(log.line(0).size() > ThreadLog::MaxLineBytes / 2);
    const QString page = composePage(log, 0, 60);
    QVERIFY(page.startsWith(QStringLiteral("■ 1  名前：n  投稿日：d ■\r\n　　")));
    QVERIFY(page.contains(QStringLiteral("☆>>1あ")));
    QCOMPARE(FindPost(log, QStringLiteral("どこにもない"), 0), -1);
}

void TestHostileViewer::nulBytesAndInvalidCodePage() {
    StoreFixture store;
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/2.dat"),
                            QByteArray("n\0m,\xff,\x80\x82,body\0\x81\r\n\x82\r\n", 20));
    ThreadLog log;
    QVERIFY(LoadThreadLog(log, store.logRoot(), recordFor(QStringLiteral("2"))));
    QCOMPARE(log.lastPost, 2);
    const QString first = FormatPost(log, 0);
    QCOMPARE(first, withNuls(u"■ 1  名前： <\uFFFD> n\0m  投稿日：\uFFFD\uFFFD ■\r\n"
                             u"　　body\0\uFFFD\r\n\r\n"));
    // A lead byte cut off by the line end stands as one U+FFFD: the short line is a name alone.
    QCOMPARE(FormatPost(log, 1), QStringLiteral("■ 2  名前：\uFFFD  投稿日： ■\r\n　　\r\n\r\n"));
    QCOMPARE(FindPost(log, QString(QChar(0xFFFD)), 0), 0);
}

void TestHostileViewer::logsThatAreNotFiles() {
    StoreFixture store;
    const QString board = store.logRoot() + QStringLiteral("/s/b");
    QDir().mkpath(board + QStringLiteral("/dir.dat"));
    const QString why = testsystem::makeFifo(board + QStringLiteral("/fifo.dat"));
    if (testsystem::name() == u"posix")
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else if (!why.isEmpty())
        qInfo("not tried here: %s", qPrintable(why));
    ThreadLog log;
    log.lastPost = 7;
    for (const QString& key :
         {QStringLiteral("dir"), QStringLiteral("fifo"), QStringLiteral("missing"),
          QStringLiteral("../b/dir"), QStringLiteral("*")}) {
        QVERIFY2(!LoadThreadLog(log, store.logRoot(), recordFor(key)), qPrintable(key));
        QCOMPARE(log.lastPost, 7);
        QVERIFY(log.line(0).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestHostileViewer)
#include "tst_hostileviewer.moc"
