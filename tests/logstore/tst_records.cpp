/*
 * Checks the way from a raw index line to a ThreadRecord, and beside it the favorite list reader
 * and the number parser. makeRecord takes a decoded line and an entry number, while
 * indexline::LazyFields reaches the same fields from undecoded bytes; the two are compared field
 * by field. The favorite list tests read files written through StoreFixture.
 */
#include "logstore/favoritelist.h"
#include "logstore/indexline.h"
#include "logstore/numbers.h"
#include "logstore/storetext.h"
#include "logstore/threadrecord.h"

#include "../common/storefixture.h"

#include <QtTest>

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordOfAWellFormedLine();
    void recordsOfShortAndLongLines();
    void bytesCutAtTabsAsTheDecodedLine_data();
    void bytesCutAtTabsAsTheDecodedLine();
    void favoriteListEntryNumbers();
    void favoriteListLimits();
    void numbers_data();
    void numbers();
};

void TestRecords::recordOfAWellFormedLine() {
    QStringList fields;
    // The line supplies fields 0 to 20. The entry number comes from the second argument of
    // makeRecord and not from the text.
    for (int i = 0; i < 21; ++i)
        fields.append(QStringLiteral("f%1").arg(i));
    fields[1] = QStringLiteral("112");
    fields[9] = QString(); // empty fields between two TABs are fields
    const ThreadRecord r = makeRecord(fields.join(u'\t'), 7);
    QCOMPARE(r[ThreadRecord::Status], QStringLiteral("112"));
    QCOMPARE(r[9], QString());
    QCOMPARE(r[20], QStringLiteral("f20"));
    QCOMPARE(r[ThreadRecord::EntryNo], QStringLiteral("7"));
}

void TestRecords::recordsOfShortAndLongLines() {
    const ThreadRecord shortRecord = makeRecord(QStringLiteral("a\tb\tc"), 3);
    QCOMPARE(shortRecord[2], QStringLiteral("c"));
    // QCOMPARE takes a null and an empty QString as equal, so a field past the end of the line
    // only has to read as having no text.
    QCOMPARE(shortRecord[3], QString());
    QCOMPARE(shortRecord[ThreadRecord::LastFetched], QString());
    QCOMPARE(shortRecord[ThreadRecord::EntryNo], QStringLiteral("3"));

    QStringList many;
    for (int i = 0; i < 30; ++i)
        many.append(QString::number(i));
    // With thirty fields the text has something to offer beyond field 20, yet the entry number
    // must still be the 9 passed in.
    const ThreadRecord longRecord = makeRecord(many.join(u'\t'), 9);
    QCOMPARE(longRecord[20], QStringLiteral("20"));
    QCOMPARE(longRecord[ThreadRecord::EntryNo], QStringLiteral("9"));

    const ThreadRecord empty = makeRecord(QString(), 1);
    QCOMPARE(empty[0], QString());
    QCOMPARE(empty[ThreadRecord::EntryNo], QStringLiteral("1"));
}

// Rows where a cut at raw tab bytes could part from a cut of the decoded text. A tab is no valid
// trail byte in cp932, so after a lead byte such as 81 it must still end the field.
void TestRecords::bytesCutAtTabsAsTheDecodedLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("cp932 and half-width kana")
        << QByteArray("1\t0\t5\t\x83\x5c\x83\x8c\xb6\xde\xdd\t\x95\x5c\t\x81\x60");
    QTest::newRow("lead byte before a tab") << QByteArray("\x81\t\x83\t\x9f\tx\xe0");
    QTest::newRow("lead byte at the end") << QByteArray("a\tb\x82");
    QTest::newRow("bytes cp932 lacks") << QByteArray("\x80\t\xa0\x85\x40\t\xfd\xfe\xff\t\xf0\x40");
    // The length 9 is needed: without it the constructor would stop at the first NUL and the row
    // would hold just "a".
    QTest::newRow("nul bytes") << QByteArray("a\0b\t\0\t\x83\0\t", 9);
    QTest::newRow("empty fields") << QByteArray("\t\t\t\x83\x5c\t\t");
    QTest::newRow("no tab") << QByteArray("\x83\x5c\x83\x8c");
    // Fields 0 to 19 are the plain numbers, so the first 83 5C is field 20. The two fields after
    // it must not disturb the record or its entry number.
    QTest::newRow("more than 21 fields")
        << QByteArray("0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19"
                      "\t\x83\x5c\t21\t\x83\x5c");
}

// The search cuts the raw line and decodes field by field, and its records decode the rest
// when read; they must hold what the whole decoded line gives, after the read buffer is gone.
void TestRecords::bytesCutAtTabsAsTheDecodedLine() {
    QFETCH(QByteArray, line);
    const ThreadRecord whole = makeRecord(storetext::decode(line), 12);
    ThreadRecord cut;
    {
        QByteArray buffer = line;
        indexline::LazyFields lazy(buffer, QStringLiteral("12"));
        // Reading fields 0, 3, 6 and so on first means that record() is called when some fields
        // have been read and others have not.
        for (int f = 0; f < ThreadRecord::FieldCount; f += 3)
            QCOMPARE(lazy[f].toString(), whole[f]);
        cut = lazy.record();
        buffer.fill('\t');
    }
    // The copy is made before a field of the record is read, and in each pass the copy is read
    // first, so it must be able to give the unread fields without help from the original.
    const ThreadRecord copy = cut;
    for (int f = 0; f < ThreadRecord::FieldCount; ++f) {
        QCOMPARE(copy[f], whole[f]);
        QCOMPARE(cut[f], whole[f]);
    }
}

void TestRecords::favoriteListEntryNumbers() {
    StoreFixture store;
    store.writeFavorite({"a\\b\\1.idx", "a\\b\\2.idx", "a\\b\\3.idx"});
    const favoritelist::Read list = favoritelist::read(store.favoritePath());
    QVERIFY(list.lines);
    QCOMPARE(list.lines->size(), 3);
    // The number falls as the second argument rises: of three lines, 0 gives 3 and 2 gives 1, so
    // the lowest entry number is 1.
    QCOMPARE(favoritelist::entryNumber(3, 0), 3);
    QCOMPARE(favoritelist::entryNumber(3, 1), 2);
    QCOMPARE(favoritelist::entryNumber(3, 2), 1);
}

void TestRecords::favoriteListLimits() {
    StoreFixture store;
    // A list of exactly MaxLines lines is still read. Repeated lines count one by one, for one
    // more line makes the list too long although it holds only two different texts.
    QList<QByteArray> lines(favoritelist::MaxLines, QByteArrayLiteral("a\\b\\1.idx"));
    store.writeFavorite(lines);
    QVERIFY(favoritelist::read(store.favoritePath()).lines);

    lines.append("a\\b\\2.idx");
    store.writeFavorite(lines);
    const favoritelist::Read tooLong = favoritelist::read(store.favoritePath());
    // A list over the limit is refused whole: lines stays unset and the message gives both
    // numbers, instead of the lines that would fit being returned.
    QVERIFY(!tooLong.lines);
    QVERIFY(tooLong.message.contains(QStringLiteral("5002")));
    QVERIFY(tooLong.message.contains(QStringLiteral("5001")));

    const favoritelist::Read missing =
        favoritelist::read(store.root() + QStringLiteral("/gone.idx"));
    QVERIFY(!missing.lines);
    QVERIFY(missing.message.contains(QStringLiteral("gone.idx")));
}

void TestRecords::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("whole");
    QTest::newRow("plain") << QStringLiteral("112") << true << 112;
    QTest::newRow("spaces and sign") << QStringLiteral("  -3 ") << true << -3;
    QTest::newRow("plus") << QStringLiteral("+4") << true << 4;
    // A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2. Plain
    // rounding away from zero would fail here.
    QTest::newRow("half to even down") << QStringLiteral("2.5") << true << 2;
    QTest::newRow("half to even up") << QStringLiteral("3.5") << true << 4;
    QTest::newRow("negative half") << QStringLiteral("-2.5") << true << -2;
    QTest::newRow("fraction only") << QStringLiteral(".6") << true << 1;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("spaces") << QStringLiteral("   ") << false << 0;
    QTest::newRow("letters") << QStringLiteral("12a") << false << 0;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0;
    QTest::newRow("sign alone") << QStringLiteral("-") << false << 0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false << 0;
    QTest::newRow("full-width digit") << QStringLiteral("１") << false << 0;
}

void TestRecords::numbers() {
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, whole);
    QCOMPARE(numbers::readWhole(text).has_value(), isNumber);
    // The 0 in the refused rows only fills the column; it is not compared.
    if (isNumber)
        QCOMPARE(*numbers::readWhole(text), whole);
    // The ends of the int range: 2147483648 is one too large and gives no value, while -2147483648
    // still fits. The expected value is written as a subtraction because the literal 2147483648
    // does not fit in an int.
    QVERIFY(!numbers::readWhole(QStringLiteral("2147483648")));
    QCOMPARE(numbers::readWhole(QStringLiteral("-2147483648")), -2147483647 - 1);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
