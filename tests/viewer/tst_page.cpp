/*
 * Checks three viewer functions against tables: how many text lines fit in a box, which posts make
 * up a page, and which post a search finds. Qt Test runs a slot once per row of the slot with the
 * same name plus _data. QFETCH reads a row by column name and type, so a column and its QFETCH
 * must be changed together. Posts are counted from 0, and the end marker takes the index after the
 * last post.
 */
#include "viewer/page.h"
#include "viewer/postformat.h"

#include "logfixture.h"

#include <QtTest>

class TestPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesThatFit_data();
    void linesThatFit();
    void composePage_data();
    void composePage();
    void findPost_data();
    void findPost();
};

namespace {

// Posts first to last of log, formatted.
QString posts(const ThreadLog& log, int first, int last) {
    // The expected text is built with FormatPost too, so the page test proves which posts are
    // shown and in what order, not how a post is formatted.
    QString text;
    for (int i = first; i <= last; ++i)
        text += FormatPost(log, i);
    return text;
}

} // namespace

void TestPage::linesThatFit_data() {
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("bar");
    QTest::addColumn<double>("line");
    QTest::addColumn<int>("lines");
    QTest::newRow("plain") << 3000.0 << 17 << 180.0 << 15;                   // 2745 / 180 = 15.25
    QTest::newRow("half goes down to even") << 555.0 << 1 << 216.0 << 2;     // 540 / 216 = 2.5
    QTest::newRow("half goes up to even") << 771.0 << 1 << 216.0 << 4;       // 756 / 216 = 3.5
    QTest::newRow("height rounded first") << 2999.5 << 0 << 1000.0 << 3;     // 3000 / 1000
    QTest::newRow("line height rounded first") << 1000.0 << 0 << 199.5 << 5; // 1000 / 200
    // The result is rounded to the nearest whole number and not raised to 0: about -0.86 becomes
    // -1.
    QTest::newRow("box lower than its bar") << 100.0 << 17 << 180.0 << -1;   // -155 / 180
    // 3000 * 15 = 45000 is cut to 32767 rather than wrapped, and 40000 - 32767 = 7233. The height
    // is not cut.
    QTest::newRow("bar times 15 held to 16 bits") << 40000.0 << 3000 << 1.0 << 7233;
    // A line height of 0 gives the same result as 1, so there is no division by zero.
    QTest::newRow("line height zero") << 300.0 << 0 << 0.0 << 300;
}

void TestPage::linesThatFit() {
    QFETCH(double, height);
    QFETCH(int, bar);
    QFETCH(double, line);
    QFETCH(int, lines);
    // Without the leading :: the name would find this slot instead of the function under test.
    QCOMPARE(::linesThatFit(height, bar, line), lines);
}

void TestPage::composePage_data() {
    QTest::addColumn<int>("postCount"); // one-line posts: three line breaks each
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("linesThatFit");
    QTest::addColumn<int>("lastShown");
    QTest::newRow("short thread all on one page") << 4 << 0 << 100 << 4;
    QTest::newRow("end marker alone") << 4 << 4 << 100 << 4;
    QTest::newRow("first beyond the marker") << 4 << 9 << 100 << 4;
    QTest::newRow("post higher than the box alone") << 10 << 2 << 1 << 2;
    QTest::newRow("no room at all") << 10 << 0 << -5 << 0;
    // The post that passes the limit is still shown. The breaks add up to 3, 6 and 9, and 9 > 6
    // ends the page after post 2; in the next row 6 > 5 ends it after post 1.
    QTest::newRow("filled exactly goes on") << 10 << 0 << 6 << 2; // 6 is not more than 6
    QTest::newRow("one line short") << 10 << 0 << 5 << 1;
    // Posts 10 to 60 have only 153 breaks, so here the number of posts ends the page, not the
    // room.
    QTest::newRow("at most 51 posts") << 200 << 10 << 10000 << 60;
}

void TestPage::composePage() {
    QFETCH(int, postCount);
    QFETCH(int, first);
    QFETCH(int, linesThatFit);
    QFETCH(int, lastShown);
    const ThreadLog log = makeLog(postCount);
    QCOMPARE(::composePage(log, first, linesThatFit),
             posts(log, std::min(first, log.lastPost), lastShown));
}

void TestPage::findPost_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("empty word") << "" << 0 << -1;
    QTest::newRow("from below 0") << "abc" << -1 << -1;
    QTest::newRow("from beyond the marker") << "ログ" << 6 << -1;
    QTest::newRow("from the top post itself") << "abc" << 0 << 0;
    QTest::newRow("from a later post") << "abc" << 1 << 1;
    QTest::newRow("lower case finds full width upper") << "xyz" << 0 << 2;
    QTest::newRow("half-width kana finds full width") << "ｶﾀｶﾅ" << 0 << 3;
    // The search starts at 4 because post 3 holds this very word and would match.
    QTest::newRow("katakana does not find hiragana") << "カタカナ" << 4 << -1;
    QTest::newRow("hiragana") << "かたかな" << 0 << 4;
    // The header shows the index plus one, so the number 5 is found in post 4.
    QTest::newRow("header is searched") << "5  名前" << 0 << 4;
    QTest::newRow("end marker is searched") << "ログここまで" << 0 << 5;
    QTest::newRow("not there") << "nothing" << 0 << -1;
}

void TestPage::findPost() {
    QFETCH(QString, word);
    QFETCH(int, from);
    QFETCH(int, found);
    const ThreadLog log = makeLog({
        QStringLiteral("n,,d,ABC"),
        QStringLiteral("n,,d,xabcx"),
        QStringLiteral("n,,d,ＸＹＺ"),
        QStringLiteral("n,,d,カタカナ"),
        QStringLiteral("n,,d,かたかな"),
    });
    QCOMPARE(FindPost(log, word, from), found);
}

QTEST_GUILESS_MAIN(TestPage)
#include "tst_page.moc"
