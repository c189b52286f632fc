/*
 * Checks what a press on the page text leads to, how a caret position is converted, and which
 * addresses may be opened. For a press, a usable post number at the caret wins, and an address on
 * the caret's line is considered after that. Carets count CR LF as two characters, and
 * caretInPageText produces them from positions that count a break as one. openableAddress is
 * tested on its own, with complete addresses and with malformed ones.
 */
#include "viewer/pageclick.h"

#include <QtTest>

class TestPageClick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolve_data();
    void resolve();
    void caretFromSingleBreaks_data();
    void caretFromSingleBreaks();
    void openable_data();
    void openable();
};

void TestPageClick::resolve_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("post");        // -1: no jump
    QTest::addColumn<QString>("address"); // empty: nothing to open

    // The digit stands at index 2, so carets 2 and 3 touch it from either side. The number shown
    // is one more than the index, hence 3 leads to post 2.
    const QString header = QStringLiteral("■ 3  名前：n  投稿日：d ■\r\n");
    // Caret 0 gives nothing, even with a number directly after it.
    QTest::newRow("caret 0") << QStringLiteral("5") << 0 << -1 << "";
    QTest::newRow("before the header number") << header << 2 << 2 << "";
    QTest::newRow("after the header number") << header << 3 << 2 << "";
    QTest::newRow("number at the very start") << QStringLiteral("5 x") << 1 << 4 << "";
    // Caret 1 stands before the first mark, so the marks lead to the number as well as its digits
    // do.
    QTest::newRow("on the anchor marks") << QStringLiteral("　>>12 x") << 1 << 11 << "";
    QTest::newRow("full-width marks") << QStringLiteral("x＞＞7") << 1 << 6 << "";
    QTest::newRow("range from its first number") << QStringLiteral(">>12-14") << 3 << 11 << "";
    // Caret 6 is inside the 14, yet the jump goes to the start of the range: 12 - 1 = 11.
    QTest::newRow("range from its second number") << QStringLiteral(">>12-14") << 6 << 11 << "";
    QTest::newRow("range just after it") << QStringLiteral(">>12-14 x") << 7 << 11 << "";
    QTest::newRow("minus with no digit before") << QStringLiteral("x -5") << 3 << -1 << "";
    // The test passes 30 as the last index, so 31 is the highest number that jumps (31 - 1 = 30)
    // and 32 gives nothing.
    QTest::newRow("last post plus one") << QStringLiteral(">>31") << 2 << 30 << "";
    QTest::newRow("beyond the marker") << QStringLiteral(">>32") << 2 << -1 << "";
    QTest::newRow("zero") << QStringLiteral(">>0") << 2 << -1 << "";
    // A number that overflows must count as no post, not wrap round to one in range.
    QTest::newRow("too long for any number")
        << QStringLiteral("99999999999999999999999") << 3 << -1 << "";
    // The number wins over the address around it, so 7 jumps to post 6. In the next row 70 is
    // beyond 31, and the press falls back to the address.
    QTest::newRow("digits in an address in range")
        << QStringLiteral("http://a.jp/read/7") << 17 << 6 << "";
    QTest::newRow("digits in an address out of range")
        << QStringLiteral("http://a.jp/read/70") << 17 << -1 << "http://a.jp/read/70";
    // The address starts at index 4. Caret 3 is still before it, while caret 4 in the next row
    // counts as on it.
    QTest::newRow("press before the address") << QStringLiteral("see http://a.jp") << 3 << -1 << "";
    QTest::newRow("press on its first character")
        << QStringLiteral("see http://a.jp") << 4 << -1 << "http://a.jp";
    QTest::newRow("ttp gets an h") << QStringLiteral("ttp://a.jp/x") << 5 << -1 << "http://a.jp/x";
    QTest::newRow("www gets a scheme")
        << QStringLiteral("go www.a.jp") << 5 << -1 << "http://www.a.jp";
    QTest::newRow("https with www")
        << QStringLiteral("https://www.a.jp/x") << 10 << -1 << "http://www.a.jp/x";
    QTest::newRow("https with www, pressed on the scheme")
        << QStringLiteral("https://www.a.jp/x") << 2 << -1 << "";
    QTest::newRow("https without www") << QStringLiteral("https://a.jp/x") << 10 << -1 << "";
    // The first address on the line is taken, and a press anywhere from its start to the end of
    // the line opens it, even past its own end.
    QTest::newRow("second address opens the first")
        << QStringLiteral("http://a.jp ttp://b.jp") << 15 << -1 << "http://a.jp";
    QTest::newRow("text attached")
        << QStringLiteral("http://a.jp/です。次") << 3 << -1 << "http://a.jp/です。次";
    QTest::newRow("ends at an ASCII space only")
        << QStringLiteral("http://a.jp/x　y z") << 3 << -1 << "http://a.jp/x　y";
    QTest::newRow("address on another line")
        << QStringLiteral("http://a.jp\r\nplain") << 15 << -1 << "";
    // The caret's line starts at index 3, after CR LF, and the address at 10. Wide spaces and
    // words before it do not matter.
    QTest::newRow("address on the caret's line")
        << QStringLiteral("x\r\n 　　see ttp://b.jp\r\ny") << 12 << -1 << "http://b.jp";
    QTest::newRow("caret at the end of the line")
        << QStringLiteral("http://a.jp\r\nb") << 11 << -1 << "http://a.jp";
    QTest::newRow("caret at the end of the text")
        << QStringLiteral("x www.a.jp") << 10 << -1 << "http://www.a.jp";
    // The text is 11 characters long, so 11 would still be a caret at its end, but 12 is outside.
    QTest::newRow("caret beyond the text") << QStringLiteral("http://a.jp") << 12 << -1 << "";
}

void TestPageClick::resolve() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, post);
    QFETCH(QString, address);
    const PageClick click = resolvePageClick(text, caret, 30);
    // A failed QCOMPARE leaves the slot, so the post or address is compared only once the kind is
    // right.
    if (post >= 0) {
        QCOMPARE(click.kind, PageClick::JumpToPost);
        QCOMPARE(click.post, post);
    } else if (!address.isEmpty()) {
        QCOMPARE(click.kind, PageClick::OpenAddress);
        QCOMPARE(click.address, address);
    } else {
        QCOMPARE(click.kind, PageClick::Nothing);
    }
}

void TestPageClick::caretFromSingleBreaks_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("caret");
    // "ab" CR LF CR LF "c": Qt counts "ab", a break, a break, "c".
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("end of first line") << 2 << 2;
    // One break lies before position 3, so the caret is 3 + 1 = 4. Two lie before position 4, so
    // it is 4 + 2 = 6.
    QTest::newRow("start of the empty line") << 3 << 4;
    QTest::newRow("start of the last line") << 4 << 6;
    QTest::newRow("end") << 5 << 7;
    // A position past the end is held to the text length, 7.
    QTest::newRow("beyond the end") << 9 << 7;
}

void TestPageClick::caretFromSingleBreaks() {
    QFETCH(int, position);
    QFETCH(int, caret);
    QCOMPARE(caretInPageText(QStringLiteral("ab\r\n\r\nc"), position), caret);
}

void TestPageClick::openable_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << "http://a.jp/read.cgi/x/1?y=2#z" << true;
    QTest::newRow("https") << "https://a.jp/" << true;
    QTest::newRow("text attached") << "http://a.jp/です。次" << true;
    QTest::newRow("no host") << "http://" << false;
    QTest::newRow("empty host") << "http:///etc/passwd" << false;
    QTest::newRow("other scheme") << "file:///etc/passwd" << false;
    QTest::newRow("space in host") << "http://a b.jp/" << false;
    QTest::newRow("bad port") << "http://a.jp:x/" << false;
    QTest::newRow("https with query") << "https://example.jp/a?b=c&d=%20" << true;
    // The scheme is accepted in either case; QUrl keeps it in lower case, which the comparison in
    // openable relies on.
    QTest::newRow("upper-case scheme") << "HTTP://example.jp/" << true;
    QTest::newRow("ftp") << "ftp://example.jp/file" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "www.example.jp" << false;
    QTest::newRow("leading space") << " http://example.jp/" << false;
    QTest::newRow("line break") << "http://example.jp/\n--x" << false;
    QTest::newRow("option-like") << "-http://example.jp/" << false;
}

void TestPageClick::openable() {
    QFETCH(QString, address);
    QFETCH(bool, opens);
    const std::optional<QUrl> url = openableAddress(address);
    QCOMPARE(url.has_value(), opens);
    // A refused address leaves no QUrl to read. Comparing four letters lets both http and https
    // pass.
    if (url)
        QCOMPARE(url->scheme().left(4), QStringLiteral("http"));
}

QTEST_GUILESS_MAIN(TestPageClick)
#include "tst_pageclick.moc"
