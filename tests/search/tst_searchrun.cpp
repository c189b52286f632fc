/*
 * Runs whole searches over small index and log trees built on disk and checks which threads come
 * out, in which order, with which list, text and popup data. Most tests follow one path: build a
 * store, start a ConditionPanel, push Settings into it with apply, call search::run (or
 * search::begin for refused input) and compare the result. The favorite list is walked from its
 * last line to its first, so expected keys stand in reverse of the order in which the stores list
 * them. Log tests swap in their own reader through search::LogOptions, to record or interrupt the
 * reads.
 */
#include "search/searchrun.h"

#include "../common/storefixture.h"

#include <QtTest>

#include <mutex>

namespace {

// One condition as a user would set it: the field, its value and comparison, "not", and how
// it joins (conditions 2 to 6 only).
struct Setting {
    // Passed to selectField as it is; it also decides how value and compare are understood.
    int choice;
    // Null and empty differ: a null string leaves the text that choosing the field put there,
    // while "" is typed in as an empty value, which the bad-input rows rely on.
    QString value;
    // The number's meaning depends on the field. For titles 0 is equal folded, 1 contains folded,
    // 2 equal exact and 3 contains exact; for numbers and dates 0 is at least, 1 equal and 2 at
    // most; for post text 0 is folded and 1 exact.
    int compare = 0;
    // Turns the condition's own result round, so a value that cannot be compared, which fails the
    // plain condition, passes the negated one.
    bool negate = false;
    // Not used for the first condition, which has nothing to its left. None makes apply leave the
    // join boxes as they are.
    Combiner join = Combiner::And;
};

// Puts one Setting into condition i, counted from 0, so i = 3 is the one messages call 第4条件. The
// panel must have had startUp called first, as the tests here do.
void apply(ConditionPanel& p, int i, const Setting& s) {
    if (i > 0) {
        if (s.join == Combiner::And)
            p.setAnd(i, true);
        else if (s.join == Combiner::Or)
            p.setOr(i, true);
    }
    // The field comes before the value because choosing a field fills in a value of its own; the
    // other way round, a typed value could be replaced.
    p.selectField(i, s.choice);
    // Skipping null keeps the field's own value. The folder row depends on it: it gives no value
    // and still expects the two kankon threads.
    if (!s.value.isNull())
        p.setValueText(i, s.value);
    p.selectCompare(i, s.compare);
    p.setNegate(i, s.negate);
}

// Five favorite lines; the second has no index file, so entry numbers are 5, 3, 2 and 1.
class Store : public StoreFixture {
public:
    // Builds the index files and the favorite list together. The byte strings are CP932, the
    // encoding of the stored files, while the Settings hold ordinary QStrings, so a match also
    // proves the decoding.
    Store() {
        const QByteArray fullAbc = "\x82\x60\x82\x61\x82\x62";        // ＡＢＣ
        const QByteArray halfGundam = "\xb6\xde\xdd\xc0\xde\xd1";     // ｶﾞﾝﾀﾞﾑ
        const QByteArray gundam = "\x83\x4b\x83\x93\x83\x5f\x83\x80"; // ガンダム
        const QByteArray kikon = "\x8a\xf9\x8d\xa5";                  // 既婚
        QList<QByteArray> lines;
        lines << addIndex("srv1", "kankon", "100",
                          indexLine({{1, "112"},
                                     {2, "5"},
                                     {3, fullAbc},
                                     {4, "srv1"},
                                     {5, "kankon"},
                                     {6, "100"},
                                     {8, "1001"},
                                     {10, "2024/05/01 10:00"},
                                     {11, "2024/04/30 09:00"},
                                     {12, kikon},
                                     {17, "memo one"}}));
        // Names an index file that is not created. The line still uses up entry number 4, so
        // thread 100 above it is number 5 and not 4.
        lines << "srv1\\kankon\\101.idx";
        // Field 10 is empty here, to show what a date condition does with no date.
        lines << addIndex("srv2", "news", "102",
                          indexLine({{1, "0"},
                                     {2, "2"},
                                     {3, "abc"},
                                     {4, "srv2"},
                                     {5, "news"},
                                     {6, "102"},
                                     {8, "10"},
                                     {10, ""},
                                     {11, "2024/05/02"},
                                     {12, "news"},
                                     {17, ""}}));
        // The title is in half-width katakana and the memo holds the same word in full width, so
        // folded and exact comparisons give different answers. Field 11 is deliberately not a
        // date.
        lines << addIndex("srv2", "news", "103",
                          indexLine({{1, "112"},
                                     {2, "8"},
                                     {3, halfGundam},
                                     {4, "srv2"},
                                     {5, "news"},
                                     {6, "103"},
                                     {8, "500"},
                                     {10, "2024/05/03"},
                                     {11, "notadate"},
                                     {17, gundam}}));
        // Field 8 is not a number, for the rows on response counts that cannot be compared. As the
        // last line of the list, this thread gets entry number 1.
        lines << addIndex("srv3", "kankon", "104",
                          indexLine({{1, "0"},
                                     {2, "7"},
                                     {3, "Hello World"},
                                     {4, "srv3"},
                                     {5, "kankon"},
                                     {6, "104"},
                                     {8, "abc"},
                                     {10, "2023/12/31 23:59"},
                                     {11, "2024/01/01"}}));
        writeFavorite(lines);
    }
};

// Five threads with logs, for the post text; the favorite walk meets them as 204 … 200.
class PostStore : public StoreFixture {
public:
    // The word sits at different posts on purpose: counted from 0, thread 200 has it at post 1 and
    // 204 at post 0, while 201 and 203 have "Stowlet" at post 2. Titles with "Gundam" belong to
    // 200, 202 and 204, so title and text conditions select different sets.
    PostStore() {
        const QByteArray halfGundam = "\xb6\xde\xdd\xc0\xde\xd1";     // ｶﾞﾝﾀﾞﾑ
        const QByteArray gundam = "\x83\x4b\x83\x93\x83\x5f\x83\x80"; // ガンダム
        QList<QByteArray> lines;
        lines << thread("200", "Gundam talk", "n,,d,hello\r\nn,,d,the " + halfGundam + "\r\n");
        lines << thread("201", "other", "n,,d,ab <br> cd\r\nn,,d,x\r\nn,,d,a Stowlet\r\n");
        lines << thread("202", "Gundam two", QByteArray()); // no log
        lines << thread("203", "misc", "n,,d,x\r\nn,,d,y\r\nn,,d,STOWLET\r\n");
        lines << thread("204", "Gundam three", "n,,d," + gundam + "\r\n");
        writeFavorite(lines);
    }

private:
    // Writes the log if there is one and then the index file, and returns the line for the
    // favorite list.
    QByteArray thread(const QByteArray& key, const QByteArray& title, const QByteArray& log) {
        // Only a null log means no file; an empty but non-null one would create an empty file,
        // which is a different case from a missing log.
        if (!log.isNull())
            writeFile(logRoot() + QStringLiteral("/s/b/") + QString::fromLatin1(key) +
                          QStringLiteral(".dat"),
                      log);
        return addIndex("s", "b", key, indexLine({{3, title}, {4, "s"}, {5, "b"}, {6, key}}));
    }
};

// Reads the logs as the run would, and notes which threads it was asked for.
struct CountingReader {
    // Guards asked, since a run may read logs on several threads at once.
    std::mutex mutex;
    QStringList asked;
    // The returned function holds a pointer to this object, so the object must outlive the run
    // that uses it.
    search::PostReader reader() {
        return
            [this](const QString& logRoot, const ThreadRecord& record, const posttext::Query& query,
                   const std::atomic<bool>* cancel, bool* limitHit) {
                {
                    // The lock covers only the note and is released before the log is read, so
                    // parallel reads do not wait for each other.
                    std::lock_guard<std::mutex> lock(mutex);
                    asked.append(record[ThreadRecord::ThreadKey]);
                }
                return posttext::firstMatchOfRecord(logRoot, record, query, cancel, limitHit);
            };
    }
    // With several threads the order of the requests can change from run to run, so only the
    // sorted list can be compared.
    QStringList sortedAsked() {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList sorted = asked;
        sorted.sort();
        return sorted;
    }
};

// Keeps the order of the result table, so comparing with an expected list checks the order as well
// as the selection.
QStringList keys(const ResultTable& table) {
    QStringList k;
    for (const ThreadRecord& r : table.resultRecords)
        k.append(r[ThreadRecord::ThreadKey]);
    return k;
}

using Settings = QList<Setting>;

} // namespace

// Needed for Setting to be a test data column, and it must stand outside any namespace. The
// metatype of QList<Setting>, used for the settings columns, follows from it.
Q_DECLARE_METATYPE(Setting)

class TestSearchRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots as tests and calls the function with the _data suffix first,
    // to fill the rows of its partner. A pair must therefore keep matching names.
    void conditions_data();
    void conditions();
    void resultTableInProgramOrder();
    void badConditions_data();
    void badConditions();
    void noMatch();
    void favoriteListProblemsChangeNothing();
    void unsafeAndHiddenIndexFilesAreSkipped();
    void folderNamesWithABackslashTrailByte();
    void postText_data();
    void postText();
    void postTextReadsOnlyTheLogsThatCanDecide_data();
    void postTextReadsOnlyTheLogsThatCanDecide();
    void cancelKeepsTheMatchesSoFar_data();
    void cancelKeepsTheMatchesSoFar();
    void patternLimitLeavesThreadsOut_data();
    void patternLimitLeavesThreadsOut();
};

// Expected keys are in walk order: 104, 103, 102, 100. Thread 101 has no index file and appears in
// no row.
void TestSearchRun::conditions_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char* name, const Settings& s, const QStringList& keys) {
        QTest::newRow(name) << s << keys;
    };
    const QString none; // keep the value the field choice shows
    row("archived", {{ChoiceArchived, none}}, {"103", "100"});
    // Field 1 decides this: it is "112" in threads 100 and 103, and "0" in 102 and 104.
    row("not archived", {{ChoiceArchived, none, 0, true}}, {"104", "102"});
    row("NO equal 1: the last line", {{ChoiceEntryNo, "1", 1}}, {"104"});
    row("NO at least 3", {{ChoiceEntryNo, "3", 0}}, {"102", "100"});
    row("NO at most 2", {{ChoiceEntryNo, "2", 2}}, {"104", "103"});
    // 2.5 is taken as 2, not 3, and so finds entry 2, thread 103.
    row("NO fraction rounds", {{ChoiceEntryNo, "2.5", 1}}, {"103"});
    row("responses equal", {{ChoiceResponses, "1001", 1}}, {"100"});
    // Of 1001, 10, 500 and "abc", only 10 and 500 pass. The text is not read as 0, which would
    // have let thread 104 in.
    row("responses at most: non-numbers never match", {{ChoiceResponses, "500", 2}},
        {"103", "102"});
    // Negation comes after the comparison: "abc" fails "at most 500", so "not" takes thread 104 in
    // along with 100, which has 1001.
    row("responses not a number, negated", {{ChoiceResponses, "500", 2, true}}, {"104", "100"});
    // Folding ignores case and width, so "abc" equals the full-width ＡＢＣ of thread 100. The exact
    // row after it finds only thread 102.
    row("title equal folded", {{ChoiceTitle, "abc", 0}}, {"102", "100"});
    row("title equal exact", {{ChoiceTitle, "abc", 2}}, {"102"});
    row("title contains folded half-width kana", {{ChoiceTitle, "ｶﾞﾝ", 1}}, {"103"});
    row("title contains full-width katakana folded", {{ChoiceTitle, "ガンダ", 1}}, {"103"});
    row("title contains exact", {{ChoiceTitle, "ガンダ", 3}}, {});
    // Folding joins half-width and full-width katakana but leaves hiragana apart from katakana, so
    // がんだ does not find ｶﾞﾝﾀﾞﾑ.
    row("title contains hiragana: kana type counts", {{ChoiceTitle, "がんだ", 1}}, {});
    row("title contains space", {{ChoiceTitle, "o w", 1}}, {"104"});
    row("memo contains", {{ChoiceMemo, "ｶﾞﾝﾀﾞﾑ", 1}}, {"103"});
    row("title pattern, either width", {{ChoiceTitle, "^a.c$", TextComparePattern}},
        {"102", "100"});
    row("title pattern alternation", {{ChoiceTitle, "ｶﾞﾝ|world", TextComparePattern}},
        {"104", "103"});
    // Folded, ＡＢＣ, abc and Hello World all fit the letters and the space in the class; only the
    // katakana title does not, so "not" leaves thread 103.
    row("title pattern negated", {{ChoiceTitle, "^[a-z ]+$", TextComparePattern, true}}, {"103"});
    row("memo pattern", {{ChoiceMemo, "ガンダム|\\d", TextComparePattern}}, {"104", "103"});
    row("memo equal exact empty never", {{ChoiceMemo, "memo", 2}}, {});
    row("board name exact", {{ChoiceBoardName, "既婚"}}, {"100"});
    row("server exact", {{ChoiceServer, "srv2"}}, {"103", "102"});
    // No value is given, so this also checks that choosing the folder field shows kankon.
    row("folder default kankon", {{ChoiceFolder, none}}, {"104", "100"});
    // Field 2 holds the importance plus 5: stored 5, 2, 8 and 7 stand for 0, -3, 3 and 2. At least
    // -3 therefore takes in every thread with an index file.
    row("importance -3 at least", {{ChoiceImportance, "-3", 0}}, {"104", "103", "102", "100"});
    row("importance 0 equal", {{ChoiceImportance, "0", 1}}, {"100"});
    row("importance 3 equal", {{ChoiceImportance, "3", 1}}, {"103"});
    row("importance 2.5 rounds to 2", {{ChoiceImportance, "2.5", 1}}, {"104"});
    row("importance at most -1", {{ChoiceImportance, "-1", 2}}, {"102"});
    // Only the day counts: the stored "2024/05/01 10:00" equals the typed date although it has a
    // time.
    row("fetched same day", {{ChoiceLastFetched, "2024/05/01", 1}}, {"100"});
    row("fetched on or after", {{ChoiceLastFetched, "2024/05/01", 0}}, {"103", "100"});
    row("fetched on or before", {{ChoiceLastFetched, "2024/05/01", 2}}, {"104", "100"});
    // Thread 104 is in because its date is earlier, thread 102 because its empty date fails the
    // comparison before "not" is applied.
    row("fetched: empty field never matches", {{ChoiceLastFetched, "2024/05/01", 0, true}},
        {"104", "102"});
    // Thread 103 holds "notadate" in field 11, so it is missing even with a limit that lies before
    // the other dates.
    row("written: not a date never matches", {{ChoiceLastWritten, "2000/01/01", 0}},
        {"104", "102", "100"});
    row("all", {{ChoiceAll, none}}, {"104", "103", "102", "100"});
    // Strictly left to right: (archived or NO=1) and responses <= 1000.
    row("or then and",
        {{ChoiceArchived, none},
         {ChoiceEntryNo, "1", 1, false, Combiner::Or},
         {ChoiceResponses, "1000", 2, false, Combiner::And}},
        {"103"});
    // Archived and at most 1000 gives 103, then entry 1 adds 104. If "or" were joined first, 104
    // would drop out because it is not archived.
    row("and then or",
        {{ChoiceArchived, none},
         {ChoiceResponses, "1000", 2, false, Combiner::And},
         {ChoiceEntryNo, "1", 1, false, Combiner::Or}},
        {"104", "103"});
    // A condition that is not joined is not evaluated.
    row("left condition ignored",
        {{ChoiceArchived, none}, {ChoiceAll, none, 0, true, Combiner::None}}, {"103", "100"});
    row("not on a joined condition",
        {{ChoiceAll, none}, {ChoiceServer, "srv2", 0, true, Combiner::And}}, {"104", "100"});
}

// An empty message means that the run was not refused. Without that check, a row expecting no keys
// could pass on a search that never took place.
void TestSearchRun::conditions() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);
    Store store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    for (int i = 0; i < settings.size(); ++i)
        apply(panel, i, settings[i]);
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.message, QString());
    QCOMPARE(keys(out.table), expected);
    QCOMPARE(out.table.resultCount(), expected.size());
}

void TestSearchRun::resultTableInProgramOrder() {
    Store store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    apply(panel, 0, {ChoiceAll, QString()});
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QStringList entries;
    for (const ThreadRecord& r : out.table.resultRecords)
        entries.append(r[ThreadRecord::EntryNo]);
    // Number 4 is missing because the line without an index file is counted but gives no result.
    // Entry numbers are thus places in the favorite list, not in the result table.
    QCOMPARE(entries, QStringList({"1", "2", "3", "5"}));
    // Paths, records and list items are parallel: the same position in each belongs to the same
    // thread.
    QCOMPARE(out.table.resultPaths, QStringList({"srv3\\kankon\\104.idx", "srv2\\news\\103.idx",
                                                 "srv2\\news\\102.idx", "srv1\\kankon\\100.idx"}));
    // The list shows titles as stored. Folding serves only the comparison, so ｶﾞﾝﾀﾞﾑ and ＡＢＣ keep
    // their width.
    QCOMPARE(out.listItems, QStringList({QStringLiteral("Hello World"), QStringLiteral("ｶﾞﾝﾀﾞﾑ"),
                                         QStringLiteral("abc"), QStringLiteral("ＡＢＣ")}));
    QVERIFY(out.listEnabled);
    QCOMPARE(out.infoText, QString());
    // Counts the four results, not the five favorite lines.
    QCOMPARE(out.entryText, QStringLiteral("エントリー4"));
    QCOMPARE(out.table.resultRecords[3][ThreadRecord::Memo], QStringLiteral("memo one"));
}

void TestSearchRun::badConditions_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QString>("message");
    // The condition number in the message is counted from 1, so index 0 gives 第1条件.
    const QString input1 = QStringLiteral("(・∀・)正しく入力してね。 （第1条件");
    const QString importance1 = QStringLiteral("(・∀・)正しく入力、もしくは選択してね。 （第1条件");
    const QString date1 = QStringLiteral("(・∀・)正しく入力してね。（第1条件） （例）2002/01/01");
    QTest::newRow("empty title") << 0 << Setting{ChoiceTitle, ""} << input1;
    QTest::newRow("empty memo") << 0 << Setting{ChoiceMemo, ""} << input1;
    // Valid values run from -3 to 3; this row and the next are the first values outside at each
    // end.
    QTest::newRow("importance 4") << 0 << Setting{ChoiceImportance, "4"} << importance1;
    QTest::newRow("importance -4") << 0 << Setting{ChoiceImportance, "-4"} << importance1;
    QTest::newRow("importance text") << 0 << Setting{ChoiceImportance, "x"} << importance1;
    QTest::newRow("importance empty") << 0 << Setting{ChoiceImportance, ""} << importance1;
    // A real date, but refused: month and day need two digits. The next row has the right form but
    // names a day that does not exist.
    QTest::newRow("short date") << 0 << Setting{ChoiceLastFetched, "2002/1/1"} << date1;
    QTest::newRow("bad date") << 0 << Setting{ChoiceLastWritten, "2002/02/30"} << date1;
    QTest::newRow("NO empty") << 0 << Setting{ChoiceEntryNo, ""} << input1;
    QTest::newRow("empty post text") << 0 << Setting{ChoicePostText, ""} << input1;
    QTest::newRow("responses text") << 0 << Setting{ChoiceResponses, "many"} << input1;
    // 99999999999 does not fit in a 32-bit int, whose largest value is 2147483647. It has to be
    // refused like text, not cut down to some other number.
    QTest::newRow("NO out of range") << 0 << Setting{ChoiceEntryNo, "99999999999"} << input1;
    // Conditions that are not joined are still checked, and named by their own number.
    QTest::newRow("left condition 4") << 3 << Setting{ChoiceTitle, "", 0, false, Combiner::None}
                                      << QStringLiteral("(・∀・)正しく入力してね。 （第4条件");
    // Patterns that do not compile: the typed place, then the engine's reason.
    const QString pattern = QStringLiteral("(・∀・)正規表現を正しく入力してね。 （第");
    // The fault shows only when the pattern runs out, so the message says 末尾, the end, instead of
    // a character number.
    QTest::newRow("title pattern, at the end")
        << 0 << Setting{ChoiceTitle, "ab(", TextComparePattern}
        << pattern + QStringLiteral("1条件の末尾）\r\nmissing closing parenthesis");
    // Places are counted from 1 in the characters as typed: Ａ, Ｂ and then the bracket, which is
    // the third.
    QTest::newRow("memo pattern, the typed place")
        << 0 << Setting{ChoiceMemo, "ＡＢ)c", TextComparePattern}
        << pattern + QStringLiteral("1条件の3文字目）\r\nunmatched closing parenthesis");
    QTest::newRow("post pattern, a joined condition")
        << 2 << Setting{ChoicePostText, "a**", PostComparePattern}
        << pattern +
               QStringLiteral("3条件の3文字目）\r\nquantifier does not follow a repeatable item");
    QTest::newRow("pattern of a condition that is not joined")
        << 4 << Setting{ChoiceTitle, "[x", TextComparePattern, false, Combiner::None}
        << pattern + QStringLiteral("5条件の末尾）\r\nmissing terminating ] for character class");
    // An empty expression would compile, so the check for an empty value has to catch it, with the
    // ordinary message.
    QTest::newRow("an empty pattern is an empty value")
        << 0 << Setting{ChoicePostText, "", PostComparePattern} << input1;
    QTest::newRow("joined condition 6 date")
        << 5 << Setting{ChoiceLastFetched, "20020101"}
        << QStringLiteral("(・∀・)正しく入力してね。（第6条件） （例）2002/01/01");
}

void TestSearchRun::badConditions() {
    QFETCH(int, index);
    QFETCH(Setting, setting);
    QFETCH(QString, message);
    Store store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    apply(panel, index, setting);
    // The box is checked, the values are set and the box is cleared again, so the bad value stays
    // in a condition that is no longer joined.
    if (setting.join == Combiner::None) {
        // Leave the condition after setting it, as a user who unchecks its box would.
        panel.setAnd(index, true);
        apply(panel, index, setting);
        panel.setAnd(index, false);
    }
    // The run stops before the window is emptied and any index file is read.
    const search::Start start = search::begin(panel, store.favoritePath());
    QCOMPARE(start.message, message);
    // No favorite lines are handed over with a refusal, so a caller has nothing to search.
    QVERIFY(start.favoriteLines.isEmpty());
}

void TestSearchRun::noMatch() {
    Store store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    // "All" turned round is false for every thread, which gives a valid search with no result.
    apply(panel, 0, {ChoiceAll, QString(), 0, true});
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.table.resultCount(), 0);
    // The list has one line although the result count is 0. Code that maps list rows to results
    // must not take this line for a thread, which is why the list is disabled.
    QCOMPARE(out.listItems,
             QStringList{QStringLiteral(
                 "（;・∀・）! Error.存在しませんでした。検索条件を再考慮してください。")});
    QVERIFY(!out.listEnabled);
    QCOMPARE(out.entryText, QStringLiteral("エントリー0"));
    const QString picture = QStringLiteral("  　|￣￣￣￣￣￣￣￣￣￣|\r\n"
                                           "  　| 該当するスレッドは     |\r\n"
                                           "  　| 見つかりませんでした. |\r\n"
                                           "  　|＿＿＿＿＿＿＿＿＿＿|\r\n"
                                           "  　　　 ∧∧ ||\r\n"
                                           "  .　　　( ﾟдﾟ)||\r\n"
                                           "  　　　 /　づΦ");
    QCOMPARE(out.infoText, picture);
    QVERIFY(!picture.endsWith(QStringLiteral("\r\n")));
}

void TestSearchRun::favoriteListProblemsChangeNothing() {
    // The fixture has no favorite list until writeFavorite is called, so the first begin meets a
    // missing file.
    StoreFixture store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    // The run stops before the window is emptied and any index file is read.
    QVERIFY(search::begin(panel, store.favoritePath())
                .message.contains(QStringLiteral("favorite.idx")));
    // The message must give the number of lines found. The lines are all alike and no index file
    // is added for them, so it is the count that gets the list refused.
    store.writeFavorite(QList<QByteArray>(5002, "a\\b\\1.idx"));
    QVERIFY(search::begin(panel, store.favoritePath()).message.contains(QStringLiteral("5002")));

    // An empty list is a search without matches, not an error.
    store.writeFavorite({});
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.message, QString());
    QCOMPARE(out.listItems, QStringList{search::noMatchLine});
}

void TestSearchRun::unsafeAndHiddenIndexFilesAreSkipped() {
    StoreFixture store;
    const QByteArray line = StoreFixture::indexLine({{3, "outside"}});
    // An index file outside the log tree, reachable only through "..".
    StoreFixture::writeFile(store.root() + QStringLiteral("/secret.idx"), line + "\r\n");
    StoreFixture::writeFile(store.root() + QStringLiteral("/C:/x.idx"), line + "\r\n");
    const QByteArray hidden = store.addIndex("s", "b", ".hidden", line);
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/empty.idx"), "");
    const QByteArray good = store.addIndex("s", "b", "1", StoreFixture::indexLine({{3, "good"}}));
    // The good line is last, so it is met first and gets entry number 1. The empty string stands
    // for a blank line in the list.
    store.writeFavorite({"..\\secret.idx", "C:\\x.idx", hidden, "s\\b\\empty.idx", "", good});
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    apply(panel, 0, {ChoiceAll, QString()});
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    // Leaving these lines out is silent: the search goes on and lists just the remaining thread.
    QCOMPARE(out.listItems, QStringList{QStringLiteral("good")});
    QCOMPARE(out.table.resultRecords[0][ThreadRecord::EntryNo], QStringLiteral("1"));
}

void TestSearchRun::folderNamesWithABackslashTrailByte() {
    StoreFixture store;
    // In CP932 ソ is 83 5C and 表 is 95 5C: a second byte that reads as a backslash.
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/ソフト/表/1.idx"),
                            StoreFixture::indexLine({{3, "found"}}) + "\r\n");
    // The bytes are 83 5C 83 74 83 67, 5C, 95 5C, 5C and the file name. Splitting at every 5C
    // would cut ソ and 表 in half, so the path has to be decoded before it is divided into folders.
    store.writeFavorite({QByteArray("\x83\x5c\x83\x74\x83\x67\\\x95\x5c\\1.idx")});
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    apply(panel, 0, {ChoiceAll, QString()});
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.listItems, QStringList{QStringLiteral("found")});
}

// Posts are counted from 0, and -1 stands for a match that no post brought about.
void TestSearchRun::postText_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("posts"); // where each match's popup opens
    const int folded = 0;
    const int exact = 1;
    auto row = [](const char* name, const Settings& s, const QStringList& keys,
                  const QList<int>& posts) { QTest::newRow(name) << s << keys << posts; };
    row("folded: half-width katakana by a full-width word", {{ChoicePostText, "ガンダム", folded}},
        {"204", "200"}, {0, 1});
    row("folded: full-width katakana by a half-width word", {{ChoicePostText, "ｶﾞﾝﾀﾞﾑ", folded}},
        {"204", "200"}, {0, 1});
    row("exact: width counts", {{ChoicePostText, "ガンダム", exact}}, {"204"}, {0});
    row("folded: case ignored", {{ChoicePostText, "stowlet", folded}}, {"203", "201"}, {2, 2});
    row("exact: case counts", {{ChoicePostText, "Stowlet", exact}}, {"201"}, {2});
    // Thread 201 has "ab <br> cd"; the break remains between the parts, so "abcd" is not found.
    row("a line break splits the word", {{ChoicePostText, "abcd", folded}}, {}, {});
    // A missing log does not satisfy the condition, so "not" takes it in.
    row("not: the missing log is in", {{ChoicePostText, "ガンダム", folded, true}},
        {"203", "202", "201"}, {-1, -1, -1});
    row("title and post text: the missing log fails",
        {{ChoiceTitle, "gundam", 1}, {ChoicePostText, "ガンダム", folded, false, Combiner::And}},
        {"204", "200"}, {0, 1});
    // Threads 204, 202 and 200 come in by their titles and have no post to open. The other two
    // come in by the word in their third post.
    row("title or post text",
        {{ChoiceTitle, "gundam", 1}, {ChoicePostText, "stowlet", folded, false, Combiner::Or}},
        {"204", "203", "202", "201", "200"}, {-1, 2, -1, 2, -1});
    // Strictly left to right: (post text or title) and not title.
    row("post text or title, and not title",
        {{ChoicePostText, "stowlet", folded},
         {ChoiceTitle, "two", 1, false, Combiner::Or},
         {ChoiceTitle, "misc", 1, true, Combiner::And}},
        {"202", "201"}, {-1, 2});
    // Thread 200 has hello in post 0 and ｶﾞﾝﾀﾞﾑ in post 1. Both conditions hold, and the popup
    // opens at 0.
    row("two post-text conditions: the first found opens the popup",
        {{ChoicePostText, "hello", folded},
         {ChoicePostText, "ｶﾞﾝﾀﾞﾑ", exact, false, Combiner::And}},
        {"200"}, {0});
    row("pattern: either width, the first post found",
        {{ChoicePostText, "ガンダム|s.owlet", PostComparePattern}}, {"204", "203", "201", "200"},
        {0, 2, 2, 1});
}

void TestSearchRun::postText() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, posts);
    PostStore store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    for (int i = 0; i < settings.size(); ++i)
        apply(panel, i, settings[i]);
    // begin must report that logs will be read as soon as a post-text condition takes part.
    QVERIFY(search::begin(panel, store.favoritePath()).readsLogs);
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.message, QString());
    QCOMPARE(keys(out.table), expected);
    QVERIFY(!out.cancelled);
    QList<int> opened;
    // There is one hit for each result, in the same order, including results without a post. That
    // keeps hits and table rows in step.
    for (const search::PostHit& hit : out.postHits) {
        opened.append(hit.post);
        // The word of the condition that found the post, with its comparison.
        for (const Setting& s : settings) {
            // The hit carries the word, which tells the condition apart, since no row uses the
            // same word in two post-text conditions.
            if (hit.post >= 0 && s.choice == ChoicePostText && hit.word == s.value) {
                QCOMPARE(hit.exact, s.compare == 1);
                QCOMPARE(hit.pattern, s.compare == PostComparePattern);
            }
        }
        // The word is empty exactly when there is no post, so either one can be used to tell
        // whether a popup has a place to go.
        QCOMPARE(hit.word.isEmpty(), hit.post < 0);
    }
    QCOMPARE(opened, posts);
    QCOMPARE(out.entryText, search::entryText(int(expected.size())));
    if (expected.isEmpty()) {
        QCOMPARE(out.listItems, QStringList{search::noMatchLine});
        QCOMPARE(out.infoText, search::noMatchPicture);
    }
}

// Joining runs from left to right, so a log is needed only if the result so far can still change:
// after false "and" or true "or" the read is skipped. Keys are listed sorted, not in walk order.
void TestSearchRun::postTextReadsOnlyTheLogsThatCanDecide_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("read");
    const Setting post{ChoicePostText, "ガンダム", 0, false, Combiner::And};
    Setting orPost = post;
    orPost.join = Combiner::Or;
    Setting leftPost = post;
    leftPost.join = Combiner::None;
    // The titles of 201 and 203 make the left side false, so their logs are left alone. Thread 202
    // is asked for although it has no log, because the reader is what finds that out.
    QTest::newRow("false and: not read")
        << Settings{{ChoiceTitle, "gundam", 1}, post} << QStringList{"200", "202", "204"};
    QTest::newRow("true or: not read")
        << Settings{{ChoiceTitle, "gundam", 1}, orPost} << QStringList{"201", "203"};
    // After "not", the three Gundam titles count as false, so it is the other two logs that are
    // read.
    QTest::newRow("not: the settled result counts after negation")
        << Settings{{ChoiceTitle, "gundam", 1, true}, post} << QStringList{"201", "203"};
    // The "or" with a true condition would settle everything, but it stands to the right, and so
    // all five logs are read first.
    QTest::newRow("a later condition cannot reach back")
        << Settings{post, {ChoiceAll, QString(), 0, false, Combiner::Or}}
        << QStringList{"200", "201", "202", "203", "204"};
    QTest::newRow("a condition left out is not read")
        << Settings{{ChoiceAll, QString()}, leftPost} << QStringList{};
}

void TestSearchRun::postTextReadsOnlyTheLogsThatCanDecide() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, read);
    PostStore store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    for (int i = 0; i < settings.size(); ++i)
        apply(panel, i, settings[i]);
    // Declared in the test so that it outlives the run, as its reader points back to it.
    CountingReader counter;
    search::LogOptions logs;
    logs.read = counter.reader();
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot(), logs);
    QCOMPARE(out.message, QString());
    QCOMPARE(counter.sortedAsked(), read);
}

void TestSearchRun::cancelKeepsTheMatchesSoFar_data() {
    QTest::addColumn<QString>("cancelAt"); // the thread whose read cancels the run
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("done");
    QTest::newRow("after two matches") << "202" << QStringList{"204", "203"} << 2;
    QTest::newRow("before any match") << "204" << QStringList{} << 0;
}

// The reader cancels the run while handling the chosen thread and returns no match, just as for a
// log without the word. The run has to look at the cancel flag before it trusts that answer.
void TestSearchRun::cancelKeepsTheMatchesSoFar() {
    QFETCH(QString, cancelAt);
    QFETCH(QStringList, expected);
    QFETCH(int, done);
    PostStore store;
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    // "not" would take a log left unread for one without the word.
    apply(panel, 0, {ChoicePostText, "ガンダム", 0, true});
    // "Not the word, or the word" is true for any thread, so without the cancel all five would be
    // listed. Anything missing from the result is missing because of the cancel.
    apply(panel, 1, {ChoicePostText, "ガンダム", 0, false, Combiner::Or});
    std::atomic<bool> cancel{false};
    search::LogOptions logs;
    // One thread makes the reads follow the walk, 204, 203, 202 and so on, so the matches before
    // the cancel are known in advance.
    logs.threads = 1;
    logs.cancel = &cancel;
    QList<int> progress;
    // The total is the number of favorite threads and stays the same through the run; d is the
    // number finished.
    logs.progress = [&](int d, int total) {
        QCOMPARE(total, 5);
        progress.append(d);
    };
    logs.read = [&](const QString& logRoot, const ThreadRecord& record,
                    const posttext::Query& query, const std::atomic<bool>* c, bool* limitHit) {
        if (record[ThreadRecord::ThreadKey] == cancelAt) {
            cancel = true;
            // The type is spelled out because both returns of the lambda must have the same type.
            return std::optional<int>();
        }
        return posttext::firstMatchOfRecord(logRoot, record, query, c, limitHit);
    };
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot(), logs);
    QVERIFY(out.cancelled);
    // With the cancel at 202, that thread must be absent. Its "no match" turned round by "not"
    // would otherwise have added it as a third result.
    QCOMPARE(keys(out.table), expected);
    QCOMPARE(out.postHits.size(), size_t(expected.size()));
    // When nothing was found before the cancel the list is really empty, unlike a completed search
    // without matches, which puts one line in it.
    QCOMPARE(out.listItems.size(), expected.size());
    QCOMPARE(out.listEnabled, !expected.isEmpty());
    QCOMPARE(out.infoText, search::cancelledText(done, 5));
    QCOMPARE(out.entryText, search::entryText(int(expected.size())));
    // Even the cancel at the first thread must report progress once, with 0 done.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), done);
}

// A comparison the engine gives up on is neither true nor false. "Not" leaves it undecided, while
// "or" with true and "and" with false settle it; a thread still undecided at the end is left out
// and counted.
void TestSearchRun::patternLimitLeavesThreadsOut_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("untested");
    // On the 40 a's and a "!" the engine gives up on (a|aa)+$; "bee" matches, "zzz" does not.
    // The walk meets them as 1, 2, 3.
    const QString title = QStringLiteral("(a|aa)+$|^b");
    // The name label is part of the text searched: this branch matches the first post of thread 2,
    // whose name is "bee".
    const QString post = QStringLiteral("(a|aa)+$|名前：b");
    for (const bool posts : {false, true}) {
        const int choice = posts ? ChoicePostText : ChoiceTitle;
        const int compare = posts ? PostComparePattern : TextComparePattern;
        const QString& pattern = posts ? post : title;
        const QByteArray kind = posts ? "posts: " : "title: ";
        QTest::newRow(kind + "the thread is left out")
            << Settings{{choice, pattern, compare}} << QStringList{"2"} << 1;
        // Thread 2 matches and so drops out, thread 1 comes in, and thread 3 stays out. Taking the
        // failed attempt for "no match" would have let 3 in here.
        QTest::newRow(kind + "so it is with not")
            << Settings{{choice, pattern, compare, true}} << QStringList{"1"} << 1;
        // Thread 3 is in the result and the count is 0: an undecided condition matters only if the
        // final result hangs on it.
        QTest::newRow(kind + "or with a true one decides")
            << Settings{{choice, pattern, compare}, {ChoiceAll, QString(), 0, false, Combiner::Or}}
            << QStringList{"1", "2", "3"} << 0;
        QTest::newRow(kind + "and with a false one decides")
            << Settings{{choice, pattern, compare}, {ChoiceAll, QString(), 0, true, Combiner::And}}
            << QStringList{} << 0;
    }
}

void TestSearchRun::patternLimitLeavesThreadsOut() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);
    QFETCH(int, untested);
    StoreFixture store;
    QList<QByteArray> lines;
    // Forty a's split into ones and twos in 165,580,141 ways, and $ fails before the "!" in all of
    // them. This is what drives the engine to its limit.
    const QByteArray as = QByteArray(40, 'a') + '!';
    // The first pair names its type because the bare braces after it take theirs from it.
    for (const auto& [key, text] :
         {std::pair<QByteArray, QByteArray>{"1", "zzz"}, {"2", "bee"}, {"3", as}}) {
        // Prepending puts thread 1 last in the favorite list, so the walk from the end meets 1, 2,
        // 3. The text is used as the title, as the name of the first post and as the body of the
        // second, so the same threads serve both kinds of row.
        lines.prepend(StoreFixture::writeThread(
            store.logRoot(), "s", "b", key,
            StoreFixture::indexLine({{3, text}, {4, "s"}, {5, "b"}, {6, key}}),
            text + ",,d,x\r\nn,,d," + text + "\r\n"));
    }
    store.writeFavorite(lines);
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    for (int i = 0; i < settings.size(); ++i)
        apply(panel, i, settings[i]);
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.message, QString());
    QCOMPARE(keys(out.table), expected);
    QCOMPARE(out.untested, untested);
    QString info = expected.isEmpty() ? search::noMatchPicture : QString();
    // The note about threads left out comes first, and the picture for an empty result follows on
    // a new line if there is one.
    if (untested > 0)
        info = search::untestedText(untested) +
               (info.isEmpty() ? QString() : QStringLiteral("\r\n") + info);
    QCOMPARE(out.infoText, info);
}

// Starts the tests with a QCoreApplication, so the panel is used here without any window system.
// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestSearchRun)
#include "tst_searchrun.moc"
