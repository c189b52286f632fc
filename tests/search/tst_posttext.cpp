/*
 * Tests the search for the first post of a log that shows a word or matches a pattern. Tables of
 * small logs fix the expected post index; after that, generated logs are run through both the fast
 * search and the slow one that formats each post, and the two must agree. The popup's search is
 * compared with FindPost in the same way. The random generators have fixed seeds, so a failure
 * comes back on the next run, and each comparison of generated logs counts its matches, because
 * two searches that find nothing also agree.
 */
#include "search/posttext.h"

#include "logstore/folding.h"
#include "logstore/storetext.h"
#include "logstore/threadlog.h"
#include "search/parallelrun.h"
#include "search/postfind.h"
#include "viewer/page.h"
#include "viewer/postformat.h"

#include "../common/plainpostsearch.h"
#include "../common/storefixture.h"

#include <QRandomGenerator>
#include <QtTest>

using posttext::Mode;

// The test tables store their cells as meta-type values, so addColumn and QFETCH can handle a Mode
// only once it is declared here, outside any namespace.
Q_DECLARE_METATYPE(posttext::Mode)

class TestPostText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsFirstMatchingPost_data();
    void findsFirstMatchingPost();
    void unreadableLogsMatchNothing();
    void largeLogs_data();
    void largeLogs();
    void popupOpensOnTheSamePost();
    void cancelStopsInsideALog();
    void workerThreadsAgreeWithOneThread();
    void prefilterNeverLosesAMatch();
    void patternPrefilterNeverLosesAMatch();
    void classRunPrefilterNeverLosesAMatch();
    void patterns_data();
    void patterns();
    void popupSearchAgreesWithThePlainOne();
};

namespace {

// Shortens the calls: record("s", "b", "1") goes with the file /s/b/1.dat below the log root.
constexpr auto record = &StoreFixture::record;

// Each copy ends in CR LF, so whatever is appended starts a new post: after lines(1004, ...) the
// next text has index 1004.
QByteArray lines(int n, const QByteArray& line) {
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += line + "\r\n";
    return bytes;
}

// Post indexes start at 0, so -1 cannot be mistaken for a match, and QCOMPARE prints plain numbers
// when it fails.
int asIndex(const std::optional<int>& r) {
    return r.value_or(-1);
}

} // namespace

void TestPostText::findsFirstMatchingPost_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("expected"); // post index, -1 for none

    // CP932 bytes, two for each full-width letter and one for each half-width katakana or sound
    // mark. The words are given as Unicode, so each row also tests the way between the two.
    const QByteArray fullLowerStowlet = "\x82\x93\x82\x94\x82\x8f\x82\x97\x82\x8c\x82\x85\x82\x94";
    const QByteArray halfGundam = "\xb6\xde\xdd\xc0\xde\xd1";     // ｶﾞﾝﾀﾞﾑ
    const QByteArray gundam = "\x83\x4b\x83\x93\x83\x5f\x83\x80"; // ガンダム
    const QByteArray cat = "\x94\x4c";                            // 猫
    const QString stowlet = QStringLiteral("Stowlet");

    // A log line is a list of fields divided by commas, with the name first, the date third and
    // the text of the post fourth.
    QTest::newRow("folded: full-width lower case") << "n,,d," + fullLowerStowlet + "\r\n"
                                                   << stowlet << Mode::Folded << 0;
    QTest::newRow("exact: full-width is not ASCII") << "n,,d," + fullLowerStowlet + "\r\n"
                                                    << stowlet << Mode::Exact << -1;
    QTest::newRow("exact: same spelling")
        << QByteArray("n,,d,a Stowlet b\r\n") << stowlet << Mode::Exact << 0;
    QTest::newRow("exact: case counts")
        << QByteArray("n,,d,stowlet\r\n") << stowlet << Mode::Exact << -1;
    // Six half-width characters stand against four full-width ones: folding must join a letter and
    // its sound mark into one character, so lengths cannot be compared before it.
    QTest::newRow("folded: half-width katakana by a full-width word")
        << "n,,d," + halfGundam + "\r\n"
        << QStringLiteral("ガンダム") << Mode::Folded << 0;
    QTest::newRow("exact: half-width katakana stays apart")
        << "n,,d," + halfGundam + "\r\n"
        << QStringLiteral("ガンダム") << Mode::Exact << -1;
    QTest::newRow("folded: full-width katakana by a half-width word")
        << "n,,d," + gundam + "\r\n"
        << QStringLiteral("ｶﾞﾝﾀﾞﾑ") << Mode::Folded << 0;
    // A break tag turns into a line break, so unlike the link tags below it keeps its two sides
    // apart.
    QTest::newRow("a line break in the post splits the word")
        << QByteArray("n,,d,ab <br> cd\r\n") << QStringLiteral("abcd") << Mode::Folded << -1;
    // The bytes of the word stand in the file with only a line end and the header fields between
    // them, but a match has to lie within one post.
    QTest::newRow("two posts split the word")
        << QByteArray("n,,d,xxab\r\nn,,d,cdyy\r\n") << QStringLiteral("abcd") << Mode::Exact << -1;
    QTest::newRow("first of several matching posts")
        << "n,,d,none\r\nn,,d,a " + cat + " b\r\nn,,d," + cat + "\r\n"
        << QStringLiteral("猫") << Mode::Folded << 1;
    // Link tags are taken out when a post is shown, so "abcd" is visible although the raw bytes
    // never hold it in one piece. A test on raw bytes has to allow for this or it would drop the
    // post.
    QTest::newRow("a stripped link joins the text around it")
        << QByteArray("n,,d,ab<a href=\"../x/1\" target=\"_blank\">cd</a>\r\n")
        << QStringLiteral("abcd") << Mode::Exact << 0;
    QTest::newRow("so does a link tag written as references")
        << QByteArray("n,,d,ab&lt;a href=\"../x/1\" target=\"_blank\"&gt;cd\r\n")
        << QStringLiteral("abcd") << Mode::Folded << 0;
    QTest::newRow("so does a closing tag alone")
        << QByteArray("n,,d,ab</a>cd\r\n") << QStringLiteral("ＡＢＣＤ") << Mode::Folded << 0;
    // The raw bytes hold the letter, a closing tag, the mark and the final letter. The tag has to
    // go first; only then can letter and mark fold into the one character of the word.
    QTest::newRow("even between a half-width letter and its sound mark")
        << QByteArray("n,,d,x\xb6</a>\xde\xdd\r\n") << QStringLiteral("ガン") << Mode::Folded << 0;
    QTest::newRow("the address of a link is not shown")
        << QByteArray("n,,d,<a href=\"../read.cgi/1\" target=\"_blank\">&gt;&gt;5</a>\r\n")
        << QStringLiteral("read.cgi") << Mode::Folded << -1;
    QTest::newRow("link text of references")
        << QByteArray("n,,d,<a href=\"../read.cgi/1\" target=\"_blank\">&gt;&gt;5</a>\r\n")
        << QStringLiteral(">>5") << Mode::Exact << 0;
    // The shown text has a star where the reference stood, so the word can contain a character
    // that is nowhere in the raw bytes.
    QTest::newRow("a reference shows as a star")
        << QByteArray("n,,d,a&amp;b\r\n") << QStringLiteral("a☆b") << Mode::Exact << 0;
    QTest::newRow("the name of a reference is gone")
        << QByteArray("n,,d,a&amp;b\r\n") << QStringLiteral("amp") << Mode::Folded << -1;
    // A real comma would end the field, so the log holds this pair of characters in its place, and
    // the search has to find the comma that is shown.
    QTest::newRow("comma stand-in shows as a comma")
        << QByteArray("n,,d,x\x81\x97\x81\x4dy\r\n") << QStringLiteral("x,y") << Mode::Exact << 0;
    // The header shows the index plus one: post 1 is headed with number 2.
    QTest::newRow("the header is searched too")
        << QByteArray("a,,d,x\r\nb,,d,y\r\n") << QStringLiteral("■ 2") << Mode::Exact << 1;
    QTest::newRow("bold tags leave the name")
        << QByteArray("<b>ab</b>cd,,d,x\r\n") << QStringLiteral("abcd") << Mode::Exact << 0;
    // 0x81 begins a two-byte character, but the space after it cannot complete one. Decoding must
    // pick up again at the right byte or the cat behind it would be lost.
    QTest::newRow("invalid bytes do not hide a match") << "n,,d,\x85\x40\xfd\x81 " + cat + "\r\n"
                                                       << QStringLiteral("猫") << Mode::Exact << 0;
    // CP932 has several byte pairs for this sign. Encoding the word gives just one of them, so a
    // search for those bytes alone would miss the others.
    QTest::newRow("IBM form of a sign")
        << QByteArray("n,,d,\xfa\x54\r\n") << QStringLiteral("￢") << Mode::Exact << 0;
    QTest::newRow("NEC form of a sign")
        << QByteArray("n,,d,\x87\x9a\r\n") << QStringLiteral("∵") << Mode::Folded << 0;
    // A log keeps 1005 posts, with the indexes 0 to 1004. Here 1004 lines come first, so the cat
    // is in the last kept post; one more line in the next row pushes it out.
    QTest::newRow("last kept post") << lines(1004, "n,,d,x") + "n,,d," + cat + "\r\n"
                                    << QStringLiteral("猫") << Mode::Exact << 1004;
    QTest::newRow("posts after the kept ones") << lines(1005, "n,,d,x") + "n,,d," + cat + "\r\n"
                                               << QStringLiteral("猫") << Mode::Exact << -1;
    QTest::newRow("the end marker is not a post")
        << QByteArray("n,,d,x\r\n") << QStringLiteral("ログここまで") << Mode::Folded << -1;
    // An empty word finds nothing, instead of matching at the start of the first post.
    QTest::newRow("empty value") << QByteArray("n,,d,x\r\n") << QString() << Mode::Folded << -1;
    // CP932 has no bytes for this character. The invalid bytes in the log must not be taken for it
    // either.
    QTest::newRow("a character no log holds")
        << QByteArray("n,,d,\xff\xfe\r\n") << QStringLiteral("😀") << Mode::Exact << -1;
}

void TestPostText::findsFirstMatchingPost() {
    QFETCH(QByteArray, log);
    QFETCH(QString, value);
    QFETCH(Mode, mode);
    QFETCH(int, expected);
    const posttext::Query query(value, mode);
    // The slow search goes first: if it fails, the expectation or the formatting is in doubt; if
    // only the next line fails, it is the fast search.
    QCOMPARE(asIndex(posttext::firstMatchSlow(log, query)), expected);
    QCOMPARE(asIndex(posttext::firstMatch(log, query)), expected);
    StoreFixture store;
    const QString path = store.logRoot() + QStringLiteral("/s/b/1.dat");
    StoreFixture::writeFile(path, log);
    // The same bytes read from disk, so the reading of the file is covered by each row as well.
    QCOMPARE(asIndex(posttext::firstMatchInFile(path, query)), expected);
}

// The four records name a log that does not exist, one whose key starts with a dot, one that is a
// directory, and one whose parts climb out of the log folder. The files written here contain the
// searched letter, so a result would mean that one of them had been read.
void TestPostText::unreadableLogsMatchNothing() {
    StoreFixture store;
    const posttext::Query query(QStringLiteral("x"), Mode::Folded);
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/.2.dat"), "n,,d,x\r\n");
    StoreFixture::writeFile(store.root() + QStringLiteral("/secret.dat"), "n,,d,x\r\n");
    QDir().mkpath(store.logRoot() + QStringLiteral("/s/b/3.dat"));
    QVERIFY(!posttext::firstMatchOfRecord(store.logRoot(), record("s", "b", "1"), query));
    QVERIFY(!posttext::firstMatchOfRecord(store.logRoot(), record("s", "b", ".2"), query));
    QVERIFY(!posttext::firstMatchOfRecord(store.logRoot(), record("s", "b", "3"), query));
    QVERIFY(!posttext::firstMatchOfRecord(store.logRoot(), record("..", "..", "secret"), query));
}

void TestPostText::largeLogs_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    const QByteArray cat = "\x94\x4c"; // 猫
    // The CR of the first line ends a read block, its LF opens the next.
    const QByteArray filler = "n,,d," + QByteArray(posttext::ReadBlockBytes - 1 - 5, 'x');
    // The filler is 5 bytes of fields plus ReadBlockBytes - 6 letters, which makes ReadBlockBytes
    // - 1, so the CR is the last byte of the block. Counting the LF as a second line end would
    // move the target from post 1 to 2.
    QTest::newRow("CR LF across blocks") << filler + "\r\ntarget,,d,z\r\n"
                                         << QStringLiteral("名前：target") << 1;
    // At the end of the block the reader cannot know yet whether an LF follows. None does, so the
    // first letter of the next block must be kept; the word includes the label before the name to
    // make sure that the name is whole.
    QTest::newRow("lone CR across blocks") << filler + "\rtarget,,d,z\r\n"
                                           << QStringLiteral("名前：target") << 1;
    // Five bytes longer than the limit for a line, so anything appended lies beyond the part that
    // is kept.
    const QByteArray overlong = "n,,d," + QByteArray(ThreadLog::MaxLineBytes, 'y');
    QTest::newRow("the cut-off end of an overlong post is not shown")
        << overlong + cat + "\r\nn,,d," + cat + "\r\n"
        << QStringLiteral("猫") << 1;
    // The cat stands within the limit this time, so cutting the line must not lose what comes
    // before the cut.
    QTest::newRow("the beginning of an overlong post is")
        << "n,,d," + cat + overlong + "\r\nn,,d,x\r\n"
        << QStringLiteral("猫") << 0;
    // More than twice the limit, yet still one post: the excess must be skipped up to the line end
    // and not start posts of its own. The last line has no line end and counts all the same, as
    // post 2.
    QTest::newRow("posts after an overlong one keep their numbers")
        << overlong + overlong + "\r\nn,,d,x\r\nn,,d," + cat << QStringLiteral("猫") << 2;
    // Each filler line has 1007 bytes with its line end, about a megabyte in all. The count of
    // kept posts has to carry on from block to block, so that the cat at index 1005 stays out.
    QTest::newRow("kept posts over many blocks")
        << lines(1005, "n,,d," + QByteArray(1000, 'z')) + "n,,d," + cat + "\r\n"
        << QStringLiteral("猫") << -1;
}

void TestPostText::largeLogs() {
    QFETCH(QByteArray, log);
    QFETCH(QString, value);
    QFETCH(int, expected);
    const posttext::Query query(value, Mode::Exact);
    QCOMPARE(asIndex(posttext::firstMatchSlow(log, query)), expected);
    QCOMPARE(asIndex(posttext::firstMatch(log, query)), expected);
}

// The popup's own search, started at the first post, lands on the post the search reports.
void TestPostText::popupOpensOnTheSamePost() {
    StoreFixture store;
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/1.dat"),
                            "a,,d,x\r\nb,,d,\xb6\xde\xdd\xc0\xde\xd1 <br> y\r\nc,,d,z\r\n");
    const ThreadRecord r = record("s", "b", "1");
    ThreadLog log;
    QVERIFY(LoadThreadLog(log, store.logRoot(), r));
    // The words reach their posts in different ways: by the width of the katakana, by the case of
    // a letter, by the name in the header and by the post number.
    for (const QString& word : {QStringLiteral("ガンダム"), QStringLiteral("Y"),
                                QStringLiteral("名前：C"), QStringLiteral("■ 1")}) {
        const posttext::Query query(word, Mode::Folded);
        QCOMPARE(asIndex(posttext::firstMatchOfRecord(store.logRoot(), r, query)),
                 FindPost(log, word, 0));
    }
}

void TestPostText::cancelStopsInsideALog() {
    // The only match stands blocks after the start, past many lines that hold its anchor.
    const QByteArray log =
        lines(900, "n,,d,\x94\x4c " + QByteArray(1000, 'z')) + "n,,d,\x94\x4c\x8c\xa2\r\n"; // 猫犬
    const posttext::Query query(QStringLiteral("猫犬"), Mode::Exact);
    std::atomic<bool> cancel{false};
    // Shows first that the match is there and that a flag which is not set changes nothing;
    // otherwise the -1 below could have another cause.
    QCOMPARE(asIndex(posttext::firstMatch(log, query, &cancel)), 900);
    // Set before the call and not from another thread, so the result does not depend on timing.
    cancel = true;
    QCOMPARE(asIndex(posttext::firstMatch(log, query, &cancel)), -1);
}

// Many logs searched at once on worker threads (each with its own converters and buffers)
// give the answers of the plain search, in record order.
void TestPostText::workerThreadsAgreeWithOneThread() {
    StoreFixture store;
    QList<ThreadRecord> records;
    QList<QByteArray> logs;
    for (int i = 0; i < 60; ++i) {
        const QString key = QString::number(1000 + i);
        // The lines hold the first half of the word followed by a break, so they look promising
        // but do not match. The lengths differ from log to log, from 50 to 463 lines, which
        // spreads the work unevenly.
        QByteArray log = lines(50 + i * 7, "n,,d,\xb6\xde\xdd <br> x");
        // The full word comes last: log 4 has 50 + 4 * 7 = 78 lines before it, so its match is
        // post 78.
        if (i % 4 == 0)
            log += "n,,d,\x83\x4b\x83\x93\x83\x5f\x83\x80\r\n"; // ガンダム
        // Every fifth log has no file. Record 8 is one of them although its turn for the full word
        // has come too, so it must give no match.
        if (i % 5 != 3)
            StoreFixture::writeFile(
                store.logRoot() + QStringLiteral("/s/b/") + key + QStringLiteral(".dat"), log);
        records.append(record(QStringLiteral("s"), QStringLiteral("b"), key));
        // A missing file is stood for by empty bytes, in which the slow search finds nothing
        // either.
        logs.append(i % 5 != 3 ? log : QByteArray());
    }
    const posttext::Query query(QStringLiteral("ｶﾞﾝﾀﾞﾑ"), Mode::Folded);
    std::vector<parallelrun::Match> expected;
    for (int i = 0; i < records.size(); ++i) {
        // The position in the list becomes the match index, the same number that the run hands to
        // its test function.
        if (const std::optional<int> post = posttext::firstMatchSlow(logs[i], query))
            expected.push_back({i, *post});
    }
    QVERIFY(!expected.empty());
    parallelrun::Options options;
    options.threads = 6;
    const parallelrun::Outcome out = parallelrun::run(
        static_cast<int>(records.size()),
        [&](int i) { return posttext::firstMatchOfRecord(store.logRoot(), records[i], query); },
        options);
    QVERIFY(out.matches == expected);
}

namespace {

// Pieces of raw log lines: markup the formatter rewrites, characters with several widths,
// cases or byte forms, bytes that are not CP932, and the three kinds of line ends.
const QList<QByteArray>& pieces() {
    // The comma is listed three times so that lines often have enough fields to be a post. Tags
    // come whole and in halves, so broken ones arise by chance, and a lone lead byte may join with
    // the first byte of the piece that follows.
    static const QList<QByteArray> list = {"a",
                                           "B",
                                           "s",
                                           "S",
                                           "t",
                                           "1",
                                           "ab",
                                           " ",
                                           "x",
                                           ",",
                                           ",",
                                           ",",
                                           ";",
                                           "&",
                                           "<",
                                           ">",
                                           "\x82\x60",
                                           "\x82\x81",
                                           "\x82\x93",
                                           "\x82\x72",
                                           "\x82\x50", // Ａａｓ Ｓ１
                                           "\xb6",
                                           "\xde",
                                           "\xdf",
                                           "\xca",
                                           "\xb1",
                                           "\xdd", // ｶﾞﾟﾊｱﾝ
                                           "\x83\x4a",
                                           "\x83\x4b",
                                           "\x83\x6e",
                                           "\x83\x70",
                                           "\x83\x41", // カガハパア
                                           "\x82\xa0",
                                           "\x82\xa9",
                                           "\x94\x4c",
                                           "\x8c\xa2", // あか猫犬
                                           "\x81\x60",
                                           "\x81\x7c",
                                           "\x81\x40",
                                           "\x81\xe6",
                                           "\x87\x9a", // ～－　∵∵
                                           "\x81\xca",
                                           "\xfa\x54",
                                           "\xee\xf9",
                                           "\x81\x99",
                                           "\x81\xa1", // ￢￢￢☆■
                                           "\x96\xbc",
                                           "\x91\x4f",
                                           "\x93\xfa", // 名前日
                                           "<br>",
                                           " <br> ",
                                           "&lt;",
                                           "&gt;",
                                           "&amp;",
                                           "&lt;br&gt;",
                                           "<a href=\"",
                                           "\" target=\"_blank\">",
                                           "\" TARGET=\"_BLANK\">",
                                           "\" target=\"_blank\"&gt;",
                                           "&lt;a href=\"",
                                           "<a href=\"u\" target=\"_blank\">",
                                           "&lt;a href=\"u\" Target=\"_blank\"&gt;",
                                           "<a href=\"\" target=\"_blank\"&gt;",
                                           "</",
                                           "</a>",
                                           "<b>",
                                           "</b>",
                                           "\x81\x97\x81\x4d",
                                           "\x81\x97",
                                           "\x81\x4d", // ＠｀
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           "\x85\x40",
                                           "\xfd",
                                           "\x81",
                                           "\xa0",
                                           "\x80",
                                           "\x1a",
                                           "\x7f",
                                           "\xff"};
    return list;
}

// The count of lines is a minimum: some pieces are line ends themselves and split a line further.
// A line may also come out empty.
QByteArray randomLog(QRandomGenerator& rng, int lineCount, int padding) {
    QByteArray log;
    for (int l = 0; l < lineCount; ++l) {
        const int n = rng.bounded(30);
        for (int k = 0; k < n; ++k)
            log += pieces()[rng.bounded(pieces().size())];
        // Padding makes the large logs long enough to span read blocks; with 0 the lines consist
        // of pieces alone.
        if (padding > 0)
            log += QByteArray(rng.bounded(padding), 'p');
        log += "\r\n";
    }
    return log;
}

// Changes width and case of letters and katakana, as a user might type the word.
QString retyped(QRandomGenerator& rng, const QString& word) {
    // Letters with a sound mark become two characters in half width, so a retyped word can be
    // longer than the one it came from.
    static const QList<QPair<QString, QString>> kana = {
        {QStringLiteral("カ"), QStringLiteral("ｶ")}, {QStringLiteral("ガ"), QStringLiteral("ｶﾞ")},
        {QStringLiteral("ハ"), QStringLiteral("ﾊ")}, {QStringLiteral("パ"), QStringLiteral("ﾊﾟ")},
        {QStringLiteral("ア"), QStringLiteral("ｱ")}, {QStringLiteral("ン"), QStringLiteral("ﾝ")}};
    QString out;
    for (QChar c : word) {
        char16_t u = c.unicode();
        // Full-width letters lie 0xFEE0 above their ASCII forms: 0xFF21 becomes 0x41, an A. The
        // range also covers the few signs between the two alphabets; these fail the letter test
        // below and are added unchanged, since that path uses c and not u.
        if (u >= 0xFF21 && u <= 0xFF5A)
            u = static_cast<char16_t>(u - 0xFEE0);
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) {
            // Upper and lower case of an ASCII letter differ in the bit 0x20 alone, so 0x41 with
            // the bit set is 0x61. It is set or cleared at random, whatever the case was.
            u = static_cast<char16_t>(rng.bounded(2) ? (u | 0x20) : (u & ~0x20));
            if (rng.bounded(2))
                u = static_cast<char16_t>(u + 0xFEE0);
            out += QChar(u);
            continue;
        }
        // Katakana go one way only, from full to half width; a half-width letter stays as it is,
        // because it may belong with the mark after it.
        QString replaced = QString(c);
        for (const auto& [full, half] : kana) {
            if (c == full.front() && rng.bounded(2))
                replaced = half;
        }
        out += replaced;
    }
    return out;
}

} // namespace

// Over many generated logs the fast search, with its byte prefilter, answers as the plain
// one that decodes and formats every post.
void TestPostText::prefilterNeverLosesAMatch() {
    QRandomGenerator rng(20261224);
    int matches = 0;
    int checks = 0;
    for (int round = 0; round < 4000; ++round) {
        const bool large = round % 100 == 0; // longer than one read block and the kept posts
        const QByteArray log = randomLog(rng, large ? 1100 : 1 + rng.bounded(12), large ? 500 : 0);
        const QList<QByteArray> lines = storetext::splitLines(log);
        for (int q = 0; q < 6; ++q) {
            QString word;
            // Words 0 to 3 are cut from a post and 1 and 3 of them retyped; 4 and 5 are built from
            // one to three pieces and may occur nowhere.
            if (q < 4 && !lines.isEmpty()) {
                // Part of a post as shown, so that there is something to find.
                const int i =
                    rng.bounded(static_cast<int>(std::min<qsizetype>(lines.size(), 1005)));
                // Formatted with the post's own index, so a word cut from the header carries the
                // right number. The header also makes sure that the text is not empty, which the
                // choice of a position below needs.
                const QString shown = FormatPost(storetext::decode(lines[i]), i);
                const int at = rng.bounded(shown.size());
                word = shown.mid(at, 1 + rng.bounded(8));
                if (q % 2)
                    word = retyped(rng, word);
            } else {
                for (int k = 1 + rng.bounded(3); k > 0; --k)
                    word += storetext::decode(pieces()[rng.bounded(pieces().size())]);
            }
            // Both modes get the same word. A retyped one often matches only when folded, and then
            // the exact search must find nothing in both versions.
            for (Mode mode : {Mode::Folded, Mode::Exact}) {
                const posttext::Query query(word, mode);
                const std::optional<int> slow = posttext::firstMatchSlow(log, query);
                const std::optional<int> fast = posttext::firstMatch(log, query);
                if (slow != fast) {
                    // Printed before QCOMPARE, which leaves the function when it fails. The log is
                    // written in hex because it holds invalid bytes; 600 characters are its first
                    // 200 bytes.
                    qWarning() << "log" << log.toHex(' ').left(600) << "word" << word << "folded"
                               << (mode == Mode::Folded);
                }
                QCOMPARE(asIndex(fast), asIndex(slow));
                matches += slow.has_value();
                ++checks;
            }
        }
    }
    // The generated words must find something often enough for the comparison to mean much.
    QVERIFY2(matches > checks / 4, qPrintable(QString::number(matches)));
}

namespace {

// A piece of shown text as a pattern that matches it literally: ASCII signs escaped, the rest
// as typed (so that a half-width letter and its sound mark stay together).
QString literally(const QString& text) {
    QString out;
    for (QChar c : text) {
        // A dot becomes a backslash and a dot. Letters and digits must stay bare, since a
        // backslash before a d would turn it into the class of digits.
        if (c.unicode() < 0x80 && !c.isLetterOrNumber())
            out += u'\\';
        out += c;
    }
    return out;
}

// Patterns around words: alternations, classes, quantifiers, groups, quotes, none at all.
QString randomPattern(QRandomGenerator& rng, const QString& a, const QString& b) {
    switch (rng.bounded(10)) {
    case 0:
        return a;
    case 1:
        // Either word is enough for a match, so a filter that asked for the first alone would lose
        // posts.
        return a + u'|' + b;
    case 2:
        return QStringLiteral("(") + a + QStringLiteral("|") + b + QStringLiteral(")\\d*");
    case 3:
        return a + QStringLiteral(".?") + b;
    case 4:
        return QStringLiteral("[^x]") + a;
    case 5:
        // Neither word is used, so this pattern offers no literal to look for.
        return QStringLiteral("\\d{2}");
    case 6:
        // The second word is optional: a post with the first alone still matches, and only the
        // first may be required.
        return a + QStringLiteral("(?:") + b + QStringLiteral(")?");
    case 7:
        return QStringLiteral("^.*") + a;
    case 8:
        // The plus applies to the last character of the word, not to the whole of it.
        return QStringLiteral("\\w") + a + QStringLiteral("+");
    default:
        // The bar binds weakest, so the lookahead and the end anchor belong to the first word,
        // while the second may stand anywhere.
        return QStringLiteral("(?=.)") + a + QStringLiteral("$|") + b;
    }
}

} // namespace

// The same for patterns: the lines the literals a match must hold let through, as the
// plain search that formats and matches every post.
void TestPostText::patternPrefilterNeverLosesAMatch() {
    QRandomGenerator rng(20261225);
    int matches = 0;
    int checks = 0;
    for (int round = 0; round < 2500; ++round) {
        const bool large = round % 100 == 0;
        const QByteArray log = randomLog(rng, large ? 1100 : 1 + rng.bounded(12), large ? 500 : 0);
        const QList<QByteArray> lines = storetext::splitLines(log);
        for (int q = 0; q < 4; ++q) {
            QString words[2];
            for (QString& word : words) {
                // About three words in four come from a post; the rest are single pieces.
                if (rng.bounded(4) > 0 && !lines.isEmpty()) {
                    const int i =
                        rng.bounded(static_cast<int>(std::min<qsizetype>(lines.size(), 1005)));
                    const QString shown = FormatPost(storetext::decode(lines[i]), i);
                    word = shown.mid(rng.bounded(shown.size()), 1 + rng.bounded(6));
                    if (rng.bounded(2))
                        word = retyped(rng, word);
                } else {
                    word = storetext::decode(pieces()[rng.bounded(pieces().size())]);
                }
                // Escaping comes after the retyping, which thus works on the characters of the
                // word and not on its backslashes.
                word = literally(word);
            }
            const posttext::Query query(randomPattern(rng, words[0], words[1]), Mode::Pattern);
            bool limitHit = false;
            const std::optional<int> fast = posttext::firstMatch(log, query, nullptr, &limitHit);
            // When the engine gives up on a post, the fast search ends without an answer, so there
            // is nothing to compare. Such a round is not counted as a check either.
            if (limitHit)
                continue;
            const std::optional<int> slow = posttext::firstMatchSlow(log, query);
            if (slow != fast)
                qWarning() << "log" << log.toHex(' ').left(600) << "pattern" << query.target();
            QCOMPARE(asIndex(fast), asIndex(slow));
            matches += slow.has_value();
            ++checks;
        }
    }
    QVERIFY2(matches > checks / 4, qPrintable(QString::number(matches)));
}

// Ctrl+F and F3 with the byte test answer as FindPost, which formats every post: from every
// post, folded and exact, over generated logs loaded as the popup loads them, the end marker
// and a log made in memory included.
void TestPostText::popupSearchAgreesWithThePlainOne() {
    QRandomGenerator rng(20261225);
    StoreFixture store;
    const QString path = store.logRoot() + QStringLiteral("/s/b/1.dat");
    int matches = 0;
    int checks = 0;
    for (int round = 0; round < 300; ++round) {
        const bool large = round % 50 == 0; // more lines than are kept
        const QByteArray bytes = randomLog(rng, large ? 1100 : 1 + rng.bounded(12), 0);
        // Each round overwrites the same file, so the log must be loaded afresh after it.
        StoreFixture::writeFile(path, bytes);
        ThreadLog log;
        QVERIFY(LoadThreadLog(log, store.logRoot(), record("s", "b", "1")));
        // Happens in rounds 7, 67, 127, 187 and 247. The first post then no longer has the text
        // that the file holds for it, and the search must go by the log in memory.
        if (round % 60 == 7)
            log.setLine(0, QStringLiteral("set in memory"));
        for (int q = 0; q < 8; ++q) {
            QString word;
            if (q < 6) {
                // Part of a post as shown, the end marker's among them.
                const int i = rng.bounded(log.lastPost + 1);
                const QString shown = FormatPost(log, i);
                word = shown.mid(rng.bounded(shown.size()), 1 + rng.bounded(8));
                if (q % 2)
                    word = retyped(rng, word);
            } else {
                for (int k = 1 + rng.bounded(3); k > 0; --k)
                    word += storetext::decode(pieces()[rng.bounded(pieces().size())]);
            }
            // The upper bound is exclusive, so the start runs from -1 to lastPost + 1, one step
            // outside the posts at either end.
            const int from = rng.bounded(-1, log.lastPost + 2);
            for (const bool exact : {false, true}) {
                const int plain = FindPost(log, word, from, exact);
                if (postfind::findPost(log, word, from, exact) != plain)
                    qWarning() << "log" << bytes.toHex(' ').left(600) << "word" << word << "from"
                               << from << "exact" << exact;
                QCOMPARE(postfind::findPost(log, word, from, exact), plain);
                matches += plain >= 0;
                ++checks;
            }
        }
    }
    // Up to 4800 checks are made, 300 rounds with 8 words in 2 modes, and a quarter of them must
    // find a post.
    QVERIFY2(matches > checks / 4, qPrintable(QString::number(matches)));
}

// The same for patterns without a literal, whose posts are let through by a run of one
// class's characters: over logs thick with digits, letters and kana of both widths, and with
// the markup that the formatter takes out between them or replaces.
void TestPostText::classRunPrefilterNeverLosesAMatch() {
    // Short runs of digits and letters stand beside tags, so a run long enough for a pattern often
    // forms only once a tag between two pieces is gone.
    const QList<QByteArray> pieces = {"1",
                                      "23",
                                      "4567",
                                      "\x82\x4f",
                                      "\x82\x58", // ０９
                                      "a",
                                      "Z",
                                      "\x82\x81",
                                      "\x82\x60", // ａＡ
                                      "\xb6",
                                      "\xde",
                                      "\xca",
                                      "\xdf",
                                      "\x83\x4b",
                                      "\x83\x41", // ｶﾞﾊﾟガア
                                      "\x94\x4c",
                                      "<b>",
                                      "</b>",
                                      "</a>",
                                      "<a href=\"1\" target=\"_blank\">",
                                      "&lt;a href=\"2\" target=\"_blank\"&gt;",
                                      "&gt;",
                                      "&amp;",
                                      "&1;",
                                      ",",
                                      ",",
                                      " <br> ",
                                      "<br>",
                                      "\x81\x97\x81\x4d", // ＠｀
                                      " ",
                                      "-",
                                      "\x85\x40",
                                      "\x81",
                                      "\x1a",
                                      "\r\n",
                                      "\r\n"};
    // Every one of them must be searched by its class run, or the test would test nothing.
    const QStringList patterns = {QStringLiteral("\\d{5}"),
                                  QStringLiteral("[0-9]{6,}x?"),
                                  QStringLiteral("\\d{3}\\d{2}"),
                                  QStringLiteral("[a-z]{4}"),
                                  QStringLiteral("[a-z]{3}\\d"),
                                  QStringLiteral("\\d{5}|[a-z]{5}"),
                                  QStringLiteral("[ガ-ゴ]{2}"),
                                  QStringLiteral("[ア-ン]{3}$"),
                                  QStringLiteral("(\\d{5}|ZZ\\d{6})+")};
    QRandomGenerator rng(20261227);
    int matches = 0;
    int checks = 0;
    for (const QString& pattern : patterns) {
        // One query serves all 600 logs of its pattern, so a search must leave nothing behind in
        // it that changes the next.
        const posttext::Query query(pattern, Mode::Pattern);
        // No alternatives means that no literal is required. The last pattern does contain two
        // letters, but in one branch only, and the x of the second is optional.
        QVERIFY2(query.alternatives().empty() && query.classRun(), qPrintable(pattern));
        for (int round = 0; round < 600; ++round) {
            QByteArray log;
            // Six of the 600 rounds for each pattern have more lines than a log keeps.
            const int lineCount = round % 100 == 0 ? 1100 : 1 + rng.bounded(6);
            for (int l = 0; l < lineCount; ++l) {
                for (int n = rng.bounded(40); n > 0; --n)
                    log += pieces[rng.bounded(pieces.size())];
                log += "\r\n";
            }
            const std::optional<int> slow = posttext::firstMatchSlow(log, query);
            const std::optional<int> fast = posttext::firstMatch(log, query);
            if (slow != fast)
                qWarning() << "log" << log.toHex(' ').left(600) << "pattern" << pattern;
            QCOMPARE(asIndex(fast), asIndex(slow));
            matches += slow.has_value();
            ++checks;
        }
    }
    // Bounded on both sides: of the 5400 checks more than 1350 and fewer than 4050 must match.
    // With too few matches a lost one would hardly show, and with too many the filter would have
    // next to nothing to refuse.
    QVERIFY2(matches > checks / 4 && matches < checks * 3 / 4,
             qPrintable(QString::number(matches)));
}

void TestPostText::patterns_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("expected");
    const QByteArray gundam = "\x83\x4b\x83\x93\x83\x5f\x83\x80"; // ガンダム
    // A pattern in full width finds the half-width spelling, so its literals must be looked for in
    // both widths.
    QTest::newRow("a spelling in half width")
        << QByteArray("n,,d,x\r\nn,,d,\xb6\xde\xdd\xc0\xde\xd1\r\n")
        << QStringLiteral("ガンダム|gundam") << 1;
    QTest::newRow("the literal alone is not enough")
        << "n,,d," + gundam + "x\r\nn,,d," + gundam + "\x82\x52\r\n"
        << QStringLiteral("ガンダム\\d") << 1; // the full-width 3 after the second
    // Both texts start with four digits, but a post is matched together with its header, which
    // stands before them, so the anchor fails.
    QTest::newRow("no literal: every post")
        << QByteArray("n,,d,12345\r\nn,,d,\x82\x50\x82\x51\x82\x52\x82\x53\r\n")
        << QStringLiteral("^\\d{4}") << -1;
    QTest::newRow("header lines are searched")
        << QByteArray("n,,2026/01/01 ID:abc,x\r\n") << QStringLiteral("ID:\\w+") << 0;
    QTest::newRow("a link joins the text around it")
        << QByteArray("n,,d,ab<a href=\"../x/1\" target=\"_blank\">cd</a>\r\n")
        << QStringLiteral("b(c)d") << 0;
    QTest::newRow("even a half-width letter and its sound mark")
        << QByteArray("n,,d,x\xb6</a>\xde\xdd\r\n") << QStringLiteral("ガン|犬") << 0;
    // The closing tag is taken out when the post is shown, which joins 123 and 45 into the five
    // digits. A count over the raw bytes has to continue across the tag.
    QTest::newRow("a run of digits across a tag")
        << QByteArray("n,,d,123</a>45\r\nn,,d,123<b>45\r\n") << QStringLiteral("\\d{5}") << 0;
    // The x is there, but no log can hold the second character, so the pattern as a whole cannot
    // match.
    QTest::newRow("a literal no post shows")
        << QByteArray("n,,d,x\r\n") << QStringLiteral("x😀") << -1;
    // An invalid pattern matches nothing; it is not tried as plain text, although the post holds
    // that very character.
    QTest::newRow("a pattern that does not compile")
        << QByteArray("n,,d,(\r\n") << QStringLiteral("(") << -1;
}

void TestPostText::patterns() {
    QFETCH(QByteArray, log);
    QFETCH(QString, pattern);
    QFETCH(int, expected);
    const posttext::Query query(pattern, Mode::Pattern);
    QCOMPARE(asIndex(posttext::firstMatchSlow(log, query)), expected);
    QCOMPARE(asIndex(posttext::firstMatch(log, query)), expected);
    // A post on which the engine gives up ends the search of the log, with nothing found.
    const QByteArray stall = "n,,d," + QByteArray(40, 'a') + "!\r\nn,,d,ab\r\n";
    // The group can split 40 letters into ones and twos in more than a hundred million ways, and
    // the engine reaches its limit while trying them. The second post contains a b and would
    // match, so an empty result shows that the search did not go on to it, and the flag tells this
    // apart from an ordinary miss.
    bool limitHit = false;
    QVERIFY(!posttext::firstMatch(
        stall, posttext::Query(QStringLiteral("(a|aa)+!$|b"), Mode::Pattern), nullptr, &limitHit));
    QVERIFY(limitHit);
}

QTEST_GUILESS_MAIN(TestPostText)
#include "tst_posttext.moc"
