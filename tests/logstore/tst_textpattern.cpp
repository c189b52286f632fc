/*
 * Runs textpattern::Pattern against tables of patterns and texts. Each _data slot fills rows, and
 * Qt Test then calls the slot of the same name once per row. A Pattern is built from the typed
 * text and a match limit; search gives a verdict, hits gives places, and requiredLiterals and
 * requiredRun tell what a matching text must contain. The rows hold these views to one reading of
 * the pattern: letters fold across width and case, while operators keep their meaning. No state
 * passes from one row to the next.
 */
#include "logstore/textpattern.h"

#include <QtTest>

using textpattern::Answer;
using textpattern::Pattern;
using textpattern::Span;

// Data columns travel through Qt's meta-type system, so the optional list has to be known there
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TestTextPattern : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldsTextAndPatternAlike_data();
    void foldsTextAndPatternAlike();
    void errorsNameTheTypedPlace_data();
    void errorsNameTheTypedPlace();
    void engineLimitIsReported();
    void hitsAreOnTheCharactersShown_data();
    void hitsAreOnTheCharactersShown();
    void requiredLiterals_data();
    void requiredLiterals();
    void requiredRuns_data();
    void requiredRuns();
};

// Rows with found = false matter as much as the others: they show that folding does not turn a
// literal into an operator.
void TestTextPattern::foldsTextAndPatternAlike_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("ascii finds full width")
        << QStringLiteral("abc") << QStringLiteral("xＡＢＣ") << true;
    QTest::newRow("full width finds ascii")
        << QStringLiteral("ａｂｃ") << QStringLiteral("ABC") << true;
    // Half-width ｶﾞ is a letter plus a separate voiced mark, so these 6 characters must fold to
    // the 4 of ガンダム.
    QTest::newRow("half-width katakana finds full")
        << QStringLiteral("ｶﾞﾝﾀﾞﾑ") << QStringLiteral("新しいガンダム") << true;
    QTest::newRow("full-width katakana finds half")
        << QStringLiteral("ガンダム") << QStringLiteral("ｶﾞﾝﾀﾞﾑの") << true;
    QTest::newRow("hiragana and katakana stay apart")
        << QStringLiteral("がんだむ") << QStringLiteral("ガンダム") << false;
    QTest::newRow("digit class finds full-width digits")
        << QStringLiteral("\\d{3}") << QStringLiteral("ＩＤ１２３") << true;
    QTest::newRow("digit class needs three")
        << QStringLiteral("\\d{3}") << QStringLiteral("１２") << false;
    QTest::newRow("wave dash and tilde are one")
        << QStringLiteral("〜") << QStringLiteral("a～b") << true;
    QTest::newRow("tilde and wave dash are one")
        << QStringLiteral("～") << QStringLiteral("〜") << true;
    QTest::newRow("alternation of spellings")
        << QStringLiteral("ガンダム|ｶﾞﾝﾀﾞﾑ|gundam") << QStringLiteral("ＧＵＮＤＡＭ") << true;
    QTest::newRow("dot keeps its meaning")
        << QStringLiteral("a.c") << QStringLiteral("ａｂｃ") << true;
    // If the full-width star folded into an operator, a* would match "aaa" at once.
    QTest::newRow("full-width star is a literal")
        << QStringLiteral("a＊") << QStringLiteral("aaa") << false;
    QTest::newRow("full-width star finds both widths")
        << QStringLiteral("a＊b") << QStringLiteral("A*B") << true;
    // Folding the letter before reading the escape would give \d, which finds the 5.
    QTest::newRow("escaped full-width letter stays a letter")
        << QStringLiteral("\\ｄ") << QStringLiteral("5") << false;
    QTest::newRow("escaped full-width letter finds the letter")
        << QStringLiteral("x\\ｄ") << QStringLiteral("XD") << true;
    // Read as a quantifier, a{2} would match "aa"; the next row shows the braces taken as text.
    QTest::newRow("full-width digit never makes a quantifier")
        << QStringLiteral("a{２}") << QStringLiteral("aa") << false;
    QTest::newRow("braces with a full-width digit are literal")
        << QStringLiteral("a{２}") << QStringLiteral("a{2}") << true;
    QTest::newRow("quoted full-width text")
        << QStringLiteral("\\Qａ.\\E") << QStringLiteral("A.") << true;
    // The partner of the row above: an unquoted dot would accept the b.
    QTest::newRow("quoted dot is literal")
        << QStringLiteral("\\Qａ.\\E") << QStringLiteral("Ab") << false;
    // The anchors force all three characters through the class, so it must take either case and
    // either width.
    QTest::newRow("class range of full-width letters")
        << QStringLiteral("^[ａ-ｃ]+$") << QStringLiteral("bCａ") << true;
    QTest::newRow("word class takes kanji")
        << QStringLiteral("^\\w+$") << QStringLiteral("既婚男性") << true;
    // The text holds the wide space U+3000, which has to fold to the plain one in the pattern.
    QTest::newRow("ideographic space is a space")
        << QStringLiteral("a b") << QStringLiteral("a　b") << true;
    QTest::newRow("anchors") << QStringLiteral("^ab$") << QStringLiteral("xab") << false;
}

void TestTextPattern::foldsTextAndPatternAlike() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, found);
    const Pattern p(pattern, textpattern::PostMatchLimit);
    QVERIFY2(p.isValid(), qPrintable(p.errorText()));
    // Answer also has Limit, so a search that gives up fails the row whichever verdict is
    // expected.
    QCOMPARE(p.search(text), found ? Answer::Match : Answer::NoMatch);
}

// Offsets count from 0 in the typed pattern. An error found at the end has the pattern's length as
// its place: "ab(cd" gives 5.
void TestTextPattern::errorsNameTheTypedPlace_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("offset");
    QTest::newRow("unclosed group") << QStringLiteral("ab(cd") << 5;
    // The full-width letters are written longer for the engine; the place is the typed one.
    QTest::newRow("after full-width letters") << QStringLiteral("ＡＢ)c") << 2;
    // The * at 2 and the + at 3 form one possessive quantifier, which leaves the ? at 4 without
    // anything to repeat.
    QTest::newRow("nothing to repeat") << QStringLiteral("ガン*+?") << 4;
    QTest::newRow("unclosed class") << QStringLiteral("[ａ") << 2;
}

void TestTextPattern::errorsNameTheTypedPlace() {
    QFETCH(QString, pattern);
    QFETCH(int, offset);
    const Pattern p(pattern, textpattern::FieldMatchLimit);
    QVERIFY(!p.isValid());
    QVERIFY(!p.errorText().isEmpty());
    QCOMPARE(p.errorOffset(), offset);
    // Searching with an invalid pattern is allowed and finds nothing, even in a text that equals
    // the first row's pattern letter for letter.
    QCOMPARE(p.search(QStringLiteral("ab(cd")), Answer::NoMatch);
}

// Forty letters can be cut into pieces of one and two in 165,580,141 ways, and the final ! makes
// each fail at $. A backtracking engine therefore runs into its match limit.
void TestTextPattern::engineLimitIsReported() {
    const Pattern p(QStringLiteral("(a|aa)+$"), textpattern::FieldMatchLimit);
    const QString text = QString(40, u'a') + u'!';
    QCOMPARE(p.search(text), Answer::Limit);
    bool limit = false;
    // An empty list alone would look like a text without hits; the flag tells the two apart.
    QVERIFY(p.hits(text, &limit).isEmpty());
    QVERIFY(limit);
    // The same pattern on a text it can decide.
    QCOMPARE(p.search(QStringLiteral("aaa")), Answer::Match);
}

// A Span is a start and a length in the text as given, not in its folded form, whose length can
// differ.
void TestTextPattern::hitsAreOnTheCharactersShown_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Span>>("hits");
    QTest::newRow("a folded hit covers the half-width letters")
        << QStringLiteral("ガンダム") << QStringLiteral("xｶﾞﾝﾀﾞﾑy") << QList<Span>{{1, 6}};
    // The letters a and b sit at 0 and 3, so the digit pairs start at 1 and 4.
    QTest::newRow("every hit, either width")
        << QStringLiteral("\\d+") << QStringLiteral("a１２b34") << QList<Span>{{1, 2}, {4, 2}};
    QTest::newRow("empty matches mark nothing")
        << QStringLiteral("x*") << QStringLiteral("abc") << QList<Span>{};
    // ﾊﾟ folds to one character, which puts b at 1 in the folded text; mapped back it must be at
    // 2.
    QTest::newRow("after a letter with its mark")
        << QStringLiteral("b") << QStringLiteral("ﾊﾟb") << QList<Span>{{2, 1}};
}

void TestTextPattern::hitsAreOnTheCharactersShown() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QList<Span>, hits);
    QCOMPARE(Pattern(pattern, textpattern::PostMatchLimit).hits(text), hits);
}

// The list holds alternatives in folded, upper-case form: a matching text contains at least one of
// them. No value means that nothing can be required.
void TestTextPattern::requiredLiterals_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<std::optional<QStringList>>("required");
    // Returns the optional itself because a row's value must have exactly its column's type; none
    // is a typed variable for the same reason.
    const auto list = [](std::initializer_list<const char16_t*> texts) {
        QStringList l;
        for (const char16_t* t : texts)
            l.append(QString::fromUtf16(t));
        return std::optional<QStringList>(l);
    };
    const std::optional<QStringList> none;
    QTest::newRow("word with a class after it")
        << QStringLiteral("鳳凰堂\\d+") << list({u"鳳凰堂"});
    // The first two spellings fold to the same text, so three branches leave two entries.
    QTest::newRow("spellings of one word")
        << QStringLiteral("ガンダム|ｶﾞﾝﾀﾞﾑ|gundam") << list({u"ガンダム", u"GUNDAM"});
    QTest::newRow("digits only") << QStringLiteral("\\d{12}") << none;
    // Each branch is joined with what follows the group: 2 branches times 1 suffix make 2
    // literals.
    QTest::newRow("group times a suffix")
        << QStringLiteral("(foo|bar)baz") << list({u"FOOBAZ", u"BARBAZ"});
    // With c optional, AB and DE are both required but not side by side. They are equally long,
    // and the first is expected.
    QTest::newRow("optional part splits the run") << QStringLiteral("abc?de") << list({u"AB"});
    QTest::newRow("repeated group is required once") << QStringLiteral("x(ab)+y") << list({u"AB"});
    // A lookahead consumes no text, so its letters must not be joined to the CD after it.
    QTest::newRow("lookahead adds nothing") << QStringLiteral("(?=ab)cd") << list({u"CD"});
    QTest::newRow("quoted text") << QStringLiteral("\\Qa.b\\E") << list({u"A.B"});
    // The star after \E applies to the c alone, which may then be absent.
    QTest::newRow("quantifier on the last quoted letter")
        << QStringLiteral("\\Qabc\\E*") << list({u"AB"});
    QTest::newRow("escaped sign") << QStringLiteral("1\\.5") << list({u"1.5"});
    // The text "7" matches through the second branch, so requiring AB would wrongly rule it out.
    QTest::newRow("a branch without a literal") << QStringLiteral("ab|\\d") << none;
    // Under x the space is ignored and the pattern matches "ab"; a literal "A B" would be wrong.
    QTest::newRow("inline options give up") << QStringLiteral("(?x)a b") << none;
    QTest::newRow("verbs give up") << QStringLiteral("(*UCP)ab") << none;
    QTest::newRow("braces that are not a quantifier are literal")
        << QStringLiteral("a{x}") << list({u"A{X}"});
    // A ] directly after [ is a member of the class, which ends at the second ]. Of the runs A and
    // CD the longer is taken.
    QTest::newRow("class") << QStringLiteral("a[]b]cd") << list({u"CD"});
}

void TestTextPattern::requiredLiterals() {
    QFETCH(QString, pattern);
    QFETCH(std::optional<QStringList>, required);
    const Pattern p(pattern, textpattern::PostMatchLimit);
    QVERIFY(p.isValid());
    QCOMPARE(p.requiredLiterals(), required);
}

// The atom is the repeated item as typed, and length is the number of such characters in a row
// that a match is sure to hold.
void TestTextPattern::requiredRuns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("atom"); // empty: no run
    QTest::addColumn<int>("length");
    QTest::newRow("digits") << QStringLiteral("\\d{12}") << QStringLiteral("\\d") << 12;
    // The minimums add up: 2 from {2,} and 1 from +.
    QTest::newRow("the same item adds up")
        << QStringLiteral("x[0-9]{2,}[0-9]+y") << QStringLiteral("[0-9]") << 3;
    // The hyphen separates runs of 3 and 4, and the longer one counts.
    QTest::newRow("another item ends the run")
        << QStringLiteral("\\d{3}-\\d{4}") << QStringLiteral("\\d") << 4;
    // A match really needs five digits, but the run is cut at \d*, leaving 3 and 2. The lower
    // figure still holds.
    QTest::newRow("an optional item ends it too")
        << QStringLiteral("\\d{3}\\d*\\d{2}") << QStringLiteral("\\d") << 3;
    QTest::newRow("a word before it") << QStringLiteral("鳳凰堂\\d+") << QStringLiteral("\\d") << 1;
    // Either branch may match, so the atom joins both items and the length is the smaller of 4 and
    // 6.
    QTest::newRow("branches: any item, the shortest run")
        << QStringLiteral("(\\d{4}|[a-z]{6})") << QStringLiteral("\\d|[a-z]") << 4;
    QTest::newRow("a branch without a run") << QStringLiteral("\\d{5}|abc") << QString() << 0;
    QTest::newRow("a group that may be left out")
        << QStringLiteral("(?:\\d{3}){0,2}") << QString() << 0;
    QTest::newRow("a repeated group is there once")
        << QStringLiteral("(?:\\d{3})+") << QStringLiteral("\\d") << 3;
    // The first braces belong to the property name; the second pair is the quantifier.
    QTest::newRow("a property in braces")
        << QStringLiteral("\\p{Han}{2}") << QStringLiteral("\\p{Han}") << 2;
    // \pL is complete with one letter, so {3} repeats the plain u after it.
    QTest::newRow("a short property is not taken") << QStringLiteral("\\pLu{3}") << QString() << 0;
    QTest::newRow("dots") << QStringLiteral("a.{8}") << QStringLiteral(".") << 8;
    QTest::newRow("lookahead adds nothing") << QStringLiteral("(?=\\d{4})") << QString() << 0;
    // The quoted dot is a plain sign, not the item that stands for any character.
    QTest::newRow("a sign inside a quote") << QStringLiteral("\\Q.\\E{3}") << QString() << 0;
}

void TestTextPattern::requiredRuns() {
    QFETCH(QString, pattern);
    QFETCH(QString, atom);
    QFETCH(int, length);
    const Pattern p(pattern, textpattern::PostMatchLimit);
    QVERIFY(p.isValid());
    const std::optional<textpattern::CharRun>& run = p.requiredRun();
    // Presence is compared first, so a missing run fails here and the block below reads a value
    // that exists.
    QCOMPARE(run.has_value(), !atom.isEmpty());
    if (run) {
        QCOMPARE(run->atom, atom);
        QCOMPARE(run->length, length);
    }
}

QTEST_GUILESS_MAIN(TestTextPattern)
#include "tst_textpattern.moc"
