/*
 * Checks the way between cp932 bytes and text: cutting at line ends, decoding, encoding, and the
 * file functions that use them. storetext::decode is first held against fixed text, then serves as
 * the reference that fastdecode::decode must match on chosen and random rows. What cp932 lacks is
 * treated differently in each direction: bad bytes become U+FFFD on reading, while text without a
 * cp932 form is refused on writing.
 */
#include "logstore/fastdecode.h"
#include "logstore/storetext.h"

#include <QRandomGenerator>

#include <QTemporaryDir>
#include <QtTest>

class TestStoreText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitLines_data();
    void splitLines();
    void decode_data();
    void decode();
    void keepsEveryByteBelow80();
    void fastDecodeAgrees_data();
    void fastDecodeAgrees();
    void readsFilesAndFirstLines();
    void writesReadLinesBackByteForByte();
    void appendsCp932WithCrLf();
    void refusesUnencodableText();
};

using Lines = QList<QByteArray>;

// A CR ends a line and takes an LF right after it along; an LF without a CR is text. The end
// belongs to its line, so "a\r\nb\r\n" has two lines and no empty third, and an empty file has
// none while a single CR LF gives one empty line.
void TestStoreText::splitLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty file") << QByteArray() << Lines{};
    QTest::newRow("no terminator") << QByteArray("a") << Lines{"a"};
    QTest::newRow("final CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("two final CR LF") << QByteArray("a\r\n\r\n") << Lines{"a", ""};
    QTest::newRow("lone CR") << QByteArray("a\rb") << Lines{"a", "b"};
    QTest::newRow("lone LF stays") << QByteArray("a\nb\r\nc") << Lines{"a\nb", "c"};
    // The first CR ends "a" by itself; the second, with its LF, ends an empty line.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
    QTest::newRow("only CR LF") << QByteArray("\r\n") << Lines{""};
    // 83 5C is ソ: its second byte is a backslash, which must not split anything.
    QTest::newRow("5C trail byte")
        << QByteArray("\x83\x5c\r\n\x83\x5c") << Lines{"\x83\x5c", "\x83\x5c"};
}

void TestStoreText::splitLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QCOMPARE(storetext::splitLines(bytes), lines);
}

void TestStoreText::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("abc\\~") << QStringLiteral("abc\\~");
    // The code point is written out because U+301C looks much the same: cp932 as Windows maps it
    // gives U+FF5E, other Shift_JIS tables the wave dash.
    QTest::newRow("wave 81 60") << QByteArray("\x81\x60") << QString(QChar(0xFF5E));
    QTest::newRow("so 83 5C") << QByteArray("\x83\x5c") << QString(QChar(0x30BD));
    QTest::newRow("hiragana") << QByteArray("\x82\xa0\x82\xa2") << QStringLiteral("あい");
    // Decoding leaves the kana and its voiced mark as two characters; joining them is left to
    // folding::fold.
    QTest::newRow("half-width kana") << QByteArray("\xb6\xde") << QStringLiteral("ｶﾞ");
    QTest::newRow("NEC minus 81 7C") << QByteArray("\x81\x7c") << QString(QChar(0xFF0D));
    // Invalid bytes become U+FFFD and the valid bytes around them survive.
    QTest::newRow("invalid lead") << QByteArray("a\x80z") << QStringLiteral("a\uFFFDz");
    QTest::newRow("invalid FF") << QByteArray("\xff") << QStringLiteral("\uFFFD");
    QTest::newRow("cut pair") << QByteArray("a\x82") << QStringLiteral("a\uFFFD");
    // 00 cannot be a trail byte, so the lead byte alone becomes U+FFFD and the NUL after it
    // survives. The lengths keep the NUL from ending either string.
    QTest::newRow("bad trail") << QByteArray("\x82\x00z", 3) << QString::fromUtf16(u"\uFFFD\0z", 3);
    // 1A, 1C and 7F read as themselves, with or without a double-byte character in the line.
    QTest::newRow("controls alone") << QByteArray("\x1a\x1c\x7f") << QStringLiteral("\x1a\x1c\x7f");
    QTest::newRow("controls beside kana")
        << QByteArray("\x82\xa0\x1a\x1c\x7f\xb1") << QStringLiteral("あ\x1a\x1c\x7fｱ");
    QTest::newRow("control after cut pair")
        << QByteArray("\x82\x1a") << QStringLiteral("\uFFFD\x1a");
}

void TestStoreText::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(storetext::decode(bytes), text);
}

// CR, LF and NUL are among these bytes, so neither direction may give them a special meaning;
// cutting into lines is a separate step.
void TestStoreText::keepsEveryByteBelow80() {
    // Beside a double-byte character, so that the whole line goes through the converter.
    for (int b = 0; b < 0x80; ++b) {
        const QByteArray bytes = QByteArray("\x82\xa0") + char(b);
        const QString text = QStringLiteral("あ") + QChar(char16_t(b));
        QCOMPARE(storetext::decode(bytes), text);
        QCOMPARE(storetext::encode(text), bytes);
    }
}

void TestStoreText::fastDecodeAgrees_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Four double-byte characters. The last two, 83 5C and 95 5C, have the backslash as their
    // trail byte, so a decoder that takes bytes below 80 for ASCII without minding the lead byte
    // would fail.
    const QByteArray kanji("\x8a\xbf\x8e\x9a\x83\x5c\x95\x5c");
    const QByteArray ascii("<a href=\"../test/read.cgi/news/1/2\" target=\"_blank\">");
    QTest::newRow("ascii only, with controls") << QByteArray("a\x1a\x1c\x7f\tb", 6);
    QTest::newRow("long ascii around kanji") << ascii + kanji + ascii + ascii + kanji;
    QTest::newRow("controls among kanji") << kanji + QByteArray("\x1a\x1c\x7f\0", 4) + ascii;
    QTest::newRow("lead byte at the end") << ascii + kanji + "\x82";
    // The ASCII run begins with "<", 3C, below the trail bytes, which start at 40. So 82 stands
    // alone and "<" must not be swallowed, and the same goes for 9F before the space.
    QTest::newRow("lead byte before ascii") << ascii + "\x82" + ascii + "\x9f\x20";
    QTest::newRow("bytes cp932 lacks")
        << QByteArray("\x80\xa0\xfd\xfe\xff\x85\x40\xeb\x40\xf0\x40");
    QTest::newRow("half-width kana") << QByteArray("\xb6\xde\xdd\xca\xdf") + ascii;
    // Mixed bytes of every kind, ASCII in runs long and short.
    QRandomGenerator random(14);
    // The fixed seed gives the same 300 rows on each run, so a row that fails can be run again by
    // its name.
    for (int row = 0; row < 300; ++row) {
        QByteArray line;
        const int length = random.bounded(1, 200);
        // The length is a lower bound: the last piece added may carry the line past it.
        while (line.size() < length) {
            switch (random.bounded(6)) {
            case 0:
                line += ascii.left(random.bounded(1, ascii.size()));
                break;
            case 1:
                // Even offsets and even lengths take whole characters only. mid stops at the end
                // of the text: offset 6 with length 6 gives just the last character.
                line += kanji.mid(2 * random.bounded(4), 2 * random.bounded(1, 4));
                break;
            default:
                // Four draws in six land here and add one byte of any value, which makes cut
                // pairs, bad trail bytes and valid pairs by chance.
                line += static_cast<char>(random.bounded(256));
            }
        }
        QTest::newRow(qPrintable(QStringLiteral("mixed %1").arg(row))) << line;
    }
}

void TestStoreText::fastDecodeAgrees() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(fastdecode::decode(bytes), storetext::decode(bytes));
}

void TestStoreText::readsFilesAndFirstLines() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.idx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // CR LF, a lone CR and a lone LF in one file: the first two end lines, the LF stays inside the
    // third, which makes three lines.
    f.write("\x83\x5c\x81\x60\tx\r\nsecond\rthird\nstill\r\n");
    f.close();
    QCOMPARE(storetext::readLines(path),
             QStringList({QStringLiteral("ソ～\tx"), QStringLiteral("second"),
                          QStringLiteral("third\nstill")}));
    QCOMPARE(storetext::readFirstLine(path), QStringLiteral("ソ～\tx"));

    const QString empty = dir.filePath(QStringLiteral("empty.idx"));
    QFile e(empty);
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();
    // An empty file gives an empty list, a missing one no list at all, so a caller of readLines
    // can tell them apart. readFirstLine has no value for an empty file.
    QCOMPARE(storetext::readLines(empty), QStringList());
    QVERIFY(!storetext::readFirstLine(empty));
    QVERIFY(!storetext::readLines(dir.filePath(QStringLiteral("missing"))));

    // A first line longer than one read block, and one longer than the largest block.
    for (const qsizetype size : {10000, 700 * 1024}) {
        const QByteArray longLine(size, 'x');
        QFile l(dir.filePath(QStringLiteral("long.idx")));
        QVERIFY(l.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The line ends in a lone CR, so "tail" must not come along even when the end is found
        // many reads later.
        l.write(longLine + "\rtail");
        l.close();
        QCOMPARE(storetext::readFirstLine(l.fileName()), QString::fromLatin1(longLine));
    }
}

void TestStoreText::appendsCp932WithCrLf() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favorite.idx"));
    QVERIFY(storetext::appendLine(path, QStringLiteral("ソ\\板\\1.idx")));
    QVERIFY(storetext::appendLine(path, QStringLiteral("～")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first append creates the file and the second adds to it, each line closed by CR LF. 5C
    // stands here both as the trail byte of ソ and as the separator after it.
    QCOMPARE(f.readAll(), QByteArray("\x83\x5c\\\x94\xc2\\1.idx\r\n\x81\x60\r\n"));
}

void TestStoreText::writesReadLinesBackByteForByte() {
    // Each line ends in CR LF because appendLine writes that; a source with other line ends, or
    // without a final one, would not come back the same.
    const QByteArray bytes("\x83\x5c\x1a\\\x94\xc2\x1c\\1\x7f.idx\r\n"
                           "\x1a\x1c\x7f\x81\x60\r\n"
                           "\xb6\xde\x7f~\\\r\n");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.idx"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const std::optional<QStringList> lines = storetext::readLines(source);
    QVERIFY(lines);
    QCOMPARE(lines->size(), 3);
    // The text is checked as well, since a wrong decode undone by an equally wrong encode would
    // still give the same bytes.
    QCOMPARE(lines->at(0), QStringLiteral("ソ\x1a\\板\x1c\\1\x7f.idx"));
    const QString copy = dir.filePath(QStringLiteral("copy.idx"));
    for (const QString& line : *lines)
        QVERIFY(storetext::appendLine(copy, line));
    QFile c(copy);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), bytes);
}

void TestStoreText::refusesUnencodableText() {
    QVERIFY(!storetext::encode(QStringLiteral("a\U0001F600")));
    QVERIFY(!storetext::encode(QStringLiteral("한")));
    // Characters ICU would drop without a word instead of refusing.
    QVERIFY(!storetext::encode(QStringLiteral("あ\u200B")));
    QVERIFY(!storetext::encode(QStringLiteral("\uFEFFあ")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.idx"));
    // The refusal must come before the file is created, so that a failed append does not leave an
    // empty list behind.
    QVERIFY(!storetext::appendLine(path, QStringLiteral("한\\b\\1.idx")));
    QVERIFY(!QFile::exists(path));
}

// The guiless main sets up a QCoreApplication, so the test runs without a display. The moc file
// has to be included after it because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestStoreText)
#include "tst_storetext.moc"
