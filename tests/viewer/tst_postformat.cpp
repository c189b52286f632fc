/*
 * Checks how a stored line of comma-separated fields (name, mail, date, body) becomes the text of
 * a numbered post, and checks the three helpers that replace tokens, cut out spans and count line
 * breaks. Data slots fill tables of inputs and expected results, and the matching test slots run
 * once for each row. The expected posts are built from a few shared string constants, so a change
 * to the layout has to be made there and in the rows that spell out their text in full. The helper
 * tables pin down the edge cases that the post rows depend on, such as runs of breaks and spans
 * with no end.
 */
#include "logstore/threadlog.h"
#include "viewer/postformat.h"

#include <QtTest>

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus "_data", so both names must change together. formatsLoadedEntries has no table
// and runs once.
class TestPostFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatPost_data();
    void formatPost();
    void formatsLoadedEntries();
    void replaceToken_data();
    void replaceToken();
    void stripSpans_data();
    void stripSpans();
    void countLineBreaks_data();
    void countLineBreaks();
};

namespace {

// The number is fixed at 1, so post() fits rows with index 0; rows with another index spell out
// their header.
const QString header1 = QStringLiteral("■ 1  名前：");
const QString bodyStart = QStringLiteral("\r\n　　");
// Differs from bodyStart by an ASCII space before the two full-width ones, so later body lines do
// not start with the same characters as the first.
const QString nextLine = QStringLiteral("\r\n 　　");
const QString postEnd = QStringLiteral("\r\n\r\n");

// The text of post 1 with the given name, date and body lines, without mail.
QString post(const QString& name, const QString& date, const QString& body) {
    return header1 + name + QStringLiteral("  投稿日：") + date + QStringLiteral(" ■") + bodyStart +
           body + postEnd;
}

} // namespace

void TestPostFormat::formatPost_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // Index 5 gives number 6. The expected text has two spaces before the closing ■ where post()
    // puts one, so it is written in full.
    QTest::newRow("end marker")
        << threadlog::endMarker << 5
        << QStringLiteral("■ 6  名前：Stowlet  投稿日：Stowlet  ■\r\n"
                          "　　  ★★ ★★★ ★★★ ★★★　ログここまで　★★★ ★★★ ★★★ ★★\r\n\r\n");
    // Mail comes second in the line but is shown first, in angle brackets. With empty mail the
    // brackets and their spaces go too, as the next row shows.
    QTest::newRow("mail before name")
        << QStringLiteral("名無し,sage,2004/01/02 03:04,本文") << 0
        << QStringLiteral(
               "■ 1  名前： <sage> 名無し  投稿日：2004/01/02 03:04 ■\r\n　　本文\r\n\r\n");
    QTest::newRow("no mail") << QStringLiteral("n,,d,b") << 0 << post("n", "d", "b");
    // The tags are dropped one by one with no pairing, so a stray closing tag or a trailing
    // opening one leaves nothing behind.
    QTest::newRow("bold tags in either order")
        << QStringLiteral("<b>A</b>B</b>C<b>,,d,b") << 0 << post("ABC", "d", "b");
    // In the name, &lt; and &gt; become characters while &amp; and &quot; stay as written. The
    // body treats the latter two differently: see the star row below.
    QTest::newRow("name references as written")
        << QStringLiteral("&amp;&lt;x&gt;&quot;,,d,b") << 0 << post("&amp;<x>&quot;", "d", "b");
    // A comma would end the field, so ＠｀ stands for it in stored text. It turns back into a comma
    // in name and body but stays as it is in mail and date.
    QTest::newRow("comma stand-in per field")
        << QStringLiteral("a＠｀b,m＠｀,d＠｀,x＠｀y") << 0
        << QStringLiteral("■ 1  名前： <m＠｀> a,b  投稿日：d＠｀ ■\r\n　　x,y\r\n\r\n");
    QTest::newRow("one break") << QStringLiteral("n,,d,a <br> b") << 0
                               << post("n", "d", "a" + nextLine + "b");
    // Breaks in a run count in pairs, with an odd one left over counting as one: 1 and 2 give one
    // new line, 3 and 4 give two.
    QTest::newRow("two breaks give one")
        << QStringLiteral("n,,d,a <br>  <br> b") << 0 << post("n", "d", "a" + nextLine + "b");
    QTest::newRow("three breaks give two") << QStringLiteral("n,,d,a <br>  <br>  <br> b") << 0
                                           << post("n", "d", "a" + nextLine + nextLine + "b");
    QTest::newRow("four breaks give two") << QStringLiteral("n,,d,a <br>  <br>  <br>  <br> b") << 0
                                          << post("n", "d", "a" + nextLine + nextLine + "b");
    QTest::newRow("break without spaces")
        << QStringLiteral("n,,d,a<br>b") << 0 << post("n", "d", "a" + nextLine + "b");
    // An escaped tag in the body acts as a real break, as if its references were decoded before
    // breaks are looked for.
    QTest::newRow("typed break tag")
        << QStringLiteral("n,,d,a&lt;br&gt;b") << 0 << post("n", "d", "a" + nextLine + "b");
    QTest::newRow("reference becomes a star")
        << QStringLiteral("n,,d,a&amp;b&quot;c&nbsp;d") << 0 << post("n", "d", "a☆b☆c☆d");
    QTest::newRow("ampersand without semicolon")
        << QStringLiteral("n,,d,a & b") << 0 << post("n", "d", "a & b");
    // The span runs from the ampersand to the next semicolon however far away it is, so the break
    // between them disappears and yields no new line.
    QTest::newRow("semicolon much later, over breaks")
        << QStringLiteral("n,,d,a & b <br> c; d") << 0 << post("n", "d", "a ☆ d");
    // Ignoring case when looking for the close must not extend to treating full-width forms as
    // equal to ASCII.
    QTest::newRow("full-width semicolon closes nothing")
        << QStringLiteral("n,,d,a&amp；b") << 0 << post("n", "d", "a&amp；b");
    QTest::newRow("link with relative address")
        << QStringLiteral(
               "n,,d,<a href=\"../test/read.cgi/news/123/3\" target=\"_blank\">&gt;&gt;3</a> ok")
        << 0 << post("n", "d", ">>3 ok");
    QTest::newRow("closing part in other case")
        << QStringLiteral("n,,d,<a href=\"x\" TARGET=\"_Blank\">t</a>") << 0 << post("n", "d", "t");
    // The second link has no target part after it, so it and the link behind it keep their opening
    // tags. Closing tags are still removed and the reference still becomes a star.
    QTest::newRow("unclosed link stops stripping")
        << QStringLiteral("n,,d,<a href=\"ok\" target=\"_blank\">A</a> <a href=\"bad\">B &amp; "
                          "<a href=\"c\">C</a>")
        << 0 << post("n", "d", "A <a href=\"bad\">B ☆ <a href=\"c\">C");
    // The span starts at the first opening tag and ends at the first target part, so the "A "
    // between the two links is lost with them.
    QTest::newRow("unclosed link takes the next close")
        << QStringLiteral("n,,d,<a href=\"x\">A <a href=\"y\" target=\"_blank\">B</a>") << 0
        << post("n", "d", "B");
    QTest::newRow("empty body") << QStringLiteral("n,,d,") << 0 << post("n", "d", "");
    QTest::newRow("extra fields ignored")
        << QStringLiteral("n,,d,b,extra,more") << 0 << post("n", "d", "b");
    // Missing fields count as empty, and the header and the closing breaks are still written.
    QTest::newRow("empty line") << QString() << 0 << post("", "", "");
    QTest::newRow("name only") << QStringLiteral("n") << 0 << post("n", "", "");
    QTest::newRow("number") << QStringLiteral("n,,d,b") << 1004
                            << QStringLiteral("■ 1005  名前：n  投稿日：d ■\r\n　　b\r\n\r\n");
}

void TestPostFormat::formatPost() {
    // QFETCH looks columns up by name and type, so each must match its addColumn call.
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(FormatPost(line, index), text);
}

void TestPostFormat::formatsLoadedEntries() {
    ThreadLog log;
    log.setLine(0, QStringLiteral("n,,d,b"));
    log.setLine(1, threadlog::endMarker);
    // Matches the index of the last line set above. Both entries must then give the same text as
    // formatting their lines directly.
    log.lastPost = 1;
    QCOMPARE(FormatPost(log, 0), post("n", "d", "b"));
    QCOMPARE(FormatPost(log, 1), FormatPost(threadlog::endMarker, 1));
}

void TestPostFormat::replaceToken_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("collapse");
    QTest::addColumn<QString>("result");
    // Plain literals fit the QString columns because Qt Test stores a streamed char pointer as a
    // QString.
    QTest::newRow("empty text") << ""
                                << "X"
                                << "-" << false << "";
    QTest::newRow("no token") << "abc"
                              << "X"
                              << "-" << false << "abc";
    QTest::newRow("at start and end") << "XaX"
                                      << "X"
                                      << "-" << false << "-a-";
    QTest::newRow("case matters") << "xX"
                                  << "X"
                                  << "-" << false << "x-";
    QTest::newRow("run without collapse") << "XXX"
                                          << "X"
                                          << "-" << false << "---";
    QTest::newRow("replacement not searched again") << "aXb"
                                                    << "X"
                                                    << "XX" << false << "aXXb";
    // Matching goes from left to right without overlap: the first two letters are replaced and the
    // third is left, giving "-a" and not "a-".
    QTest::newRow("overlapping token") << "aaa"
                                       << "aa"
                                       << "-" << false << "-a";
    // With collapse on, a pair becomes one copy of the token itself, not the replacement. A caller
    // that wants no tokens left needs a further pass.
    QTest::newRow("collapse pair") << "XX"
                                   << "X"
                                   << "-" << true << "X";
    // The first two make a pair and leave X; the third stands alone and becomes "-".
    QTest::newRow("collapse three") << "XXX"
                                    << "X"
                                    << "-" << true << "X-";
    // Two pairs leave two tokens, which are not paired again in the same call.
    QTest::newRow("collapse four") << "XXXX"
                                   << "X"
                                   << "-" << true << "XX";
    QTest::newRow("collapse single") << "aXb"
                                     << "X"
                                     << "-" << true << "a-b";
    QTest::newRow("collapse pairs at both ends") << "XXaXX"
                                                 << "X"
                                                 << "-" << true << "XaX";
    QTest::newRow("collapse long token") << "<br><br>x<br>"
                                         << "<br>"
                                         << "|" << true << "<br>x|";
}

void TestPostFormat::replaceToken() {
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(QString, replacement);
    QFETCH(bool, collapse);
    QFETCH(QString, result);
    QCOMPARE(ReplaceToken(text, token, replacement, collapse), result);
}

void TestPostFormat::stripSpans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty") << ""
                           << "["
                           << "]"
                           << ""
                           << "";
    QTest::newRow("no open") << "a]b"
                             << "["
                             << "]"
                             << "*"
                             << "a]b";
    QTest::newRow("spans at start and end") << "[x]a[y]"
                                            << "["
                                            << "]"
                                            << ""
                                            << "a";
    QTest::newRow("replacement") << "a[x]b[y]"
                                 << "["
                                 << "]"
                                 << "*"
                                 << "a*b*";
    QTest::newRow("close in other case") << "a<x END>b"
                                         << "<"
                                         << "end>"
                                         << ""
                                         << "ab";
    QTest::newRow("missing close stops") << "[x]a[y"
                                         << "["
                                         << "]"
                                         << ""
                                         << "a[y";
    // The search for the close starts at the opening token itself, so a single "&" can be a whole
    // span.
    QTest::newRow("close may begin at open") << "a&b"
                                             << "&"
                                             << "&"
                                             << "*"
                                             << "a*b";
    // "a;" becomes "a", which forms a new span with the second semicolon: "a;;" to "a;" to "a".
    QTest::newRow("replacement searched again") << "a;;"
                                                << "a"
                                                << ";"
                                                << "a"
                                                << "a";
    // Found by fuzzing: the close lies inside the opening token and the replacement is the
    // opening token, so each step would give the same text again.
    QTest::newRow("step without progress ends") << "ab,d"
                                                << "ab,d"
                                                << "D"
                                                << "ab,d"
                                                << "ab,d";
    // The next span may begin inside the replacement, also when that span is no longer than
    // the replacement; a close that lies wholly inside the replacement would repeat for ever.
    QTest::newRow("open inside replacement") << "ab"
                                             << "a"
                                             << "b"
                                             << "ba"
                                             << "ba";
    QTest::newRow("short span, long replacement") << "<b>x"
                                                  << "<"
                                                  << ">"
                                                  << "<<<"
                                                  << "<<<x";
    // "<ax>" becomes "<", which joins the following text to "<ab>". That is again a span, and "<"
    // remains.
    QTest::newRow("open runs from replacement into text") << "<ax>ab>"
                                                          << "<a"
                                                          << ">"
                                                          << "<"
                                                          << "<";
    // "abc" becomes "zab", giving "zabc". The close "bc" now starts in the replacement and ends in
    // the text, so "abc" is replaced once more, giving "zzab".
    QTest::newRow("close runs from replacement into text") << "abcc"
                                                           << "a"
                                                           << "bc"
                                                           << "zab"
                                                           << "zzab";
    QTest::newRow("close inside replacement ends") << "x[]y"
                                                   << "["
                                                   << "]"
                                                   << "[]z"
                                                   << "x[]zy";
    // Case counts for the opening token, unlike the close.
    QTest::newRow("open is exact") << "A[x]"
                                   << "a"
                                   << "]"
                                   << ""
                                   << "A[x]";
}

void TestPostFormat::stripSpans() {
    QFETCH(QString, text);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(StripSpans(text, open, close, replacement), result);
}

void TestPostFormat::countLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 0;
    // A break is CR followed directly by LF; the reversed pair at the end does not count.
    QTest::newRow("lone CR and LF") << "a\rb\nc\n\r" << 0;
    QTest::newRow("CR CR LF") << "\r\r\n" << 1;
    // One break comes from the start of the body and two from the end of the post.
    QTest::newRow("one-line post") << FormatPost(QStringLiteral("n,,d,b"), 0) << 3;
    // Three from the frame, one between a and b, and two from the run of three breaks: 6.
    QTest::newRow("three-line post")
        << FormatPost(QStringLiteral("n,,d,a<br>b<br><br><br>c"), 0) << 6;
}

void TestPostFormat::countLineBreaks() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(CountLineBreaks(text), count);
}

// Runs without a GUI application object, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPostFormat)
#include "tst_postformat.moc"
