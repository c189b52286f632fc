/*
 * Drives a ConditionPanel without any widgets: each test calls startUp first, then makes the calls
 * a form would make for a field choice, a typed value or a ticked box, and reads the resulting
 * control states back through condition(). Several tests keep the reference that condition()
 * returns and read it again after later calls, so the panel has to update that same object in
 * place. The current date is handed in as text, which keeps the expected values independent of the
 * clock.
 */
#include "logstore/sourcepaths.h"
#include "search/conditionpanel.h"

#include <QtTest>

class TestConditionPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpState();
    void fieldChoiceSettings_data();
    void fieldChoiceSettings();
    void serverChoice();
    void importanceChoice();
    void remembersPerConditionAndChoice();
    void joiningAndLeaving();
    void joiningTheArchiveChoiceKeepsValueDisabled();
    void toolTipAndImeAreKeptWhenAChoiceNamesNone();
    void fieldChoiceEnablesSearchOnceAListIsChosen();
};

namespace {
// Passed to each panel as the current date; it comes back as the default value of both date
// choices.
const QString today = QStringLiteral("2026/12/22");

// Looks at enabled flags only. A disabled condition may still hold a field choice, a value and a
// ticked negate, which joiningAndLeaving relies on.
bool allDisabled(const ConditionControls& c) {
    return !c.frameEnabled && !c.fieldEnabled && !c.valueEnabled && !c.compareEnabled &&
           !c.negateEnabled && !c.label6Enabled && !c.label7Enabled && !c.label10Enabled;
}
} // namespace

void TestConditionPanel::startUpState() {
    SourcePaths paths;
    ConditionPanel p(&paths, today);
    p.startUp();
    // The paths name no source folder yet, so there is nothing to search and the start stays
    // disabled.
    QVERIFY(!p.startEnabled());
    for (int i = 0; i < ConditionPanel::Count; ++i) {
        const ConditionControls& c = p.condition(i);
        // Thirteen entries have the indexes 0 to 12, the same numbers that selectField takes: 0 is
        // the archive choice, 11 is "all" and 12 the post text.
        QCOMPARE(c.fieldEntries.size(), 13);
        QCOMPARE(c.fieldEntries.first(), QStringLiteral("倉庫行き"));
        QCOMPARE(c.fieldEntries[11], QStringLiteral("全て"));
        QCOMPARE(c.fieldEntries.last(), QStringLiteral("本文"));
        QCOMPARE(c.fieldChoice, 0);
        QCOMPARE(c.valueText, QStringLiteral("入力する必要はありません"));
        // A choice without comparisons has a list of one empty string, not an empty list, so index
        // 0 stays valid.
        QCOMPARE(c.compareEntries, QStringList{QString()});
        QCOMPARE(c.compareIndex, 0);
        QCOMPARE(c.label10Caption, QStringLiteral("の場合"));
        QCOMPARE(p.combiner(i), Combiner::None);
        // The flag must be down again once startUp has returned.
        QVERIFY(!p.fillingLists());
        // Condition 0 takes part from the start; the others stay disabled until setAnd or setOr
        // joins them.
        if (i > 0)
            QVERIFY(allDisabled(c));
    }
    const ConditionControls& first = p.condition(0);
    QVERIFY(first.frameEnabled && first.fieldEnabled && first.negateEnabled);
    QVERIFY(first.label6Enabled && first.label7Enabled && first.label10Enabled);
    // The first condition starts on the archive choice, which takes neither a value nor a
    // comparison, so these two stay disabled although the frame is enabled.
    QVERIFY(!first.valueEnabled && !first.compareEnabled);
    // Defaults of every choice, remembered for every condition.
    QCOMPARE(p.rememberedValue(5, ChoiceEntryNo), QStringLiteral("1"));
    QCOMPARE(p.rememberedValue(5, ChoiceResponses), QStringLiteral("1001"));
    QCOMPARE(p.rememberedValue(2, ChoiceTitle), QStringLiteral("タイトルを入力してください"));
    QCOMPARE(p.rememberedValue(2, ChoiceMemo), QStringLiteral("メモを入力してください"));
    QCOMPARE(p.rememberedValue(2, ChoiceBoardName), QStringLiteral("板名を入力してください"));
    // Compared with the list itself, so the default follows whatever entry comes first there.
    QCOMPARE(p.rememberedValue(1, ChoiceServer), serverList().first());
    QCOMPARE(p.rememberedValue(1, ChoiceFolder), QStringLiteral("kankon"));
    QCOMPARE(p.rememberedValue(1, ChoiceImportance), QStringLiteral("0"));
    QCOMPARE(p.rememberedValue(1, ChoiceLastFetched), today);
    QCOMPARE(p.rememberedValue(1, ChoiceLastWritten), today);
    QCOMPARE(p.rememberedValue(1, ChoiceAll), QStringLiteral("入力する必要はありません"));
    // Index 1 is "contains" in the text comparisons. The server choice has just the one empty
    // entry, hence 0.
    QCOMPARE(p.rememberedCompare(1, ChoiceTitle), 1);
    QCOMPARE(p.rememberedCompare(1, ChoiceServer), 0);
}

// Each row gives a choice and the controls it must produce in condition 0. Numbers 6 and 8 have no
// row: the server and importance choices also fill the value list and are tested on their own.
void TestConditionPanel::fieldChoiceSettings_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("compares");
    QTest::addColumn<bool>("valueEnabled");
    QTest::addColumn<bool>("compareEnabled");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("compare");
    QTest::addColumn<int>("limit"); // 0: no key filter
    const QStringList none{QString()};
    // The position in a list matters, because compareIndex refers to it: 1 is "equal to" for
    // numbers and dates, but "contains" for texts.
    const QStringList numbers{QStringLiteral("以上"), QStringLiteral("と同じ"),
                              QStringLiteral("以下")};
    const QStringList texts{QStringLiteral("と一致"), QStringLiteral("を含む"),
                            QStringLiteral("と一致(大小区別)"), QStringLiteral("を含む(大小区別)"),
                            QStringLiteral("正規表現に一致")};
    const QStringList datesC{QStringLiteral("以後"), QStringLiteral("と同じ"),
                             QStringLiteral("以前")};
    QTest::newRow("archived") << 0 << none << false << false
                              << QStringLiteral("入力する必要はありません") << 0 << 0;
    QTest::newRow("no") << 1 << numbers << true << true << QStringLiteral("1") << 1 << 4;
    QTest::newRow("responses") << 2 << numbers << true << true << QStringLiteral("1001") << 1 << 6;
    QTest::newRow("title") << 3 << texts << true << true
                           << QStringLiteral("タイトルを入力してください") << 1 << 0;
    QTest::newRow("memo") << 4 << texts << true << true << QStringLiteral("メモを入力してください")
                          << 1 << 0;
    QTest::newRow("board name") << 5 << none << true << false
                                << QStringLiteral("板名を入力してください") << 0 << 0;
    QTest::newRow("folder") << 7 << none << true << false << QStringLiteral("kankon") << 0 << 0;
    // The limit of 10 is the length of a full date such as 2026/12/22.
    QTest::newRow("fetched") << 9 << datesC << true << true << today << 1 << 10;
    QTest::newRow("written") << 10 << datesC << true << true << today << 1 << 10;
    QTest::newRow("all") << 11 << none << false << false
                         << QStringLiteral("入力する必要はありません") << 0 << 0;
    // This list lacks the two "is equal to" entries of the other texts, so "contains" moves from
    // index 1 to 0, and the default comparison with it.
    QTest::newRow("post text") << 12
                               << QStringList{QStringLiteral("を含む"),
                                              QStringLiteral("を含む(大小区別)"),
                                              QStringLiteral("正規表現に一致")}
                               << true << true << QStringLiteral("本文を入力してください") << 0
                               << 0;
}

void TestConditionPanel::fieldChoiceSettings() {
    QFETCH(int, choice);
    QFETCH(QStringList, compares);
    QFETCH(bool, valueEnabled);
    QFETCH(bool, compareEnabled);
    QFETCH(QString, value);
    QFETCH(int, compare);
    QFETCH(int, limit);
    // Field choices work with a null paths pointer; the tests that ask startEnabled pass a real
    // one.
    ConditionPanel p(nullptr, today);
    p.startUp();
    p.selectField(0, choice);
    const ConditionControls& c = p.condition(0);
    QCOMPARE(c.compareEntries, compares);
    QCOMPARE(c.valueEnabled, valueEnabled);
    QCOMPARE(c.compareEnabled, compareEnabled);
    QCOMPARE(c.valueText, value);
    QCOMPARE(c.compareIndex, compare);
    // The filter is active exactly when the row names a limit, so an inactive filter must also
    // report 0 and not a limit left from before.
    QCOMPARE(p.keyFilter(0).active, limit != 0);
    QCOMPARE(p.keyFilter(0).limit, limit);
    QVERIFY(!p.keyFilter(0).minus);
}

void TestConditionPanel::serverChoice() {
    ConditionPanel p(nullptr, today);
    p.startUp();
    p.selectField(0, ChoiceServer);
    const ConditionControls& c = p.condition(0);
    QCOMPARE(c.valueEntries.size(), 25);
    QCOMPARE(c.valueEntries, serverList());
    // The list must already be in the ascending order that QStringList::sort gives, as the list
    // box shows it unchanged.
    QStringList sorted = serverList();
    sorted.sort();
    QCOMPARE(serverList(), sorted);
    QCOMPARE(c.valueText, serverList().first());
    QVERIFY(!c.compareEnabled);
    QCOMPARE(c.compareEntries, QStringList{QString()});
    QCOMPARE(c.imeMode, ImeMode::Off);

    // A server picked from the list is remembered like a typed one.
    p.selectValueEntry(0, 3);
    // Leaving for the title and coming back replaces the value list twice. Text and index must
    // both point to entry 3 again, not to the default first server.
    p.selectField(0, ChoiceTitle);
    p.selectField(0, ChoiceServer);
    QCOMPARE(p.condition(0).valueText, serverList().at(3));
    QCOMPARE(p.condition(0).valueIndex, 3);
    QCOMPARE(p.condition(0).valueEntries.size(), 25); // refilled, not doubled
}

void TestConditionPanel::importanceChoice() {
    ConditionPanel p(nullptr, today);
    p.startUp();
    p.selectField(0, ChoiceImportance);
    const ConditionControls& c = p.condition(0);
    // The entries run from high to low, so the standard value 0 stands at index 3.
    QCOMPARE(c.valueEntries,
             QStringList({QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                          QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-2"),
                          QStringLiteral("-3")}));
    QCOMPARE(c.valueText, QStringLiteral("0"));
    QCOMPARE(c.valueIndex, 3);
    QCOMPARE(c.valueToolTip,
             QStringLiteral("(*ﾟーﾟ) 重要度を入力します。-3～3の間で、0が標準です。"));
    QCOMPARE(c.imeMode, ImeMode::Disable);
    // The longest entries, such as -3, have two characters, and minus must be set or the negative
    // ones could not be typed.
    QCOMPARE(p.keyFilter(0).limit, 2);
    QVERIFY(p.keyFilter(0).minus);
}

void TestConditionPanel::remembersPerConditionAndChoice() {
    ConditionPanel p(nullptr, today);
    p.startUp();
    p.setAnd(1, true);
    p.selectField(1, ChoiceTitle);
    p.setValueText(1, QStringLiteral("既婚"));
    // Index 3 differs from the default 1, so finding it again after the detour over the memo
    // proves that it was remembered and not just reset.
    p.selectCompare(1, 3);
    p.selectField(1, ChoiceMemo);
    QCOMPARE(p.condition(1).valueText, QStringLiteral("メモを入力してください"));
    p.selectField(1, ChoiceTitle);
    QCOMPARE(p.condition(1).valueText, QStringLiteral("既婚"));
    QCOMPARE(p.condition(1).compareIndex, 3);

    // Condition 2 gets the same choice but must show the defaults: what was entered for condition
    // 1 belongs to that condition alone.
    p.setAnd(2, true);
    p.selectField(2, ChoiceTitle);
    QCOMPARE(p.condition(2).valueText, QStringLiteral("タイトルを入力してください"));
    QCOMPARE(p.condition(2).compareIndex, 1);

    // The post text is remembered like the title, and takes the title's input method.
    p.selectField(1, ChoicePostText);
    QCOMPARE(p.condition(1).imeMode, ImeMode::Hiragana);
    p.setValueText(1, QStringLiteral("ｶﾞﾝﾀﾞﾑ"));
    // The post text gets comparison 1 while the title keeps 3, so a mix-up of the two memories
    // would show.
    p.selectCompare(1, 1);
    p.selectField(1, ChoiceTitle);
    QCOMPARE(p.condition(1).valueText, QStringLiteral("既婚"));
    p.selectField(1, ChoicePostText);
    QCOMPARE(p.condition(1).valueText, QStringLiteral("ｶﾞﾝﾀﾞﾑ"));
    QCOMPARE(p.condition(1).compareIndex, 1);

    // What the fill itself puts into the box is not remembered.
    p.selectField(2, ChoiceFolder);
    p.setValueText(2, QStringLiteral("news"));
    // Choosing the same field again runs the fill once more. Had the fill recorded its own
    // default, "kankon" would come back instead of "news".
    p.selectField(2, ChoiceFolder);
    QCOMPARE(p.condition(2).valueText, QStringLiteral("news"));
}

void TestConditionPanel::joiningAndLeaving() {
    ConditionPanel p(nullptr, today);
    p.startUp();
    p.selectField(2, ChoiceTitle); // the program may change a left condition
    p.setValueText(2, QStringLiteral("abc"));
    p.setAnd(2, true);
    // The reference is kept to the end of the test and shows the effect of each later call.
    const ConditionControls& c = p.condition(2);
    QVERIFY(c.frameEnabled && c.fieldEnabled && c.valueEnabled && c.compareEnabled);
    QCOMPARE(c.valueText, QStringLiteral("abc"));
    QCOMPARE(p.combiner(2), Combiner::And);

    // Checking "or" and releasing the button on it clears "and"; the condition stays in.
    p.setOr(2, true);
    // The two calls stand for one click: the box changes its state, then the button is released
    // over it.
    p.releasedOnOr(2);
    QVERIFY(!c.andChecked);
    QVERIFY(c.orChecked);
    QCOMPARE(p.combiner(2), Combiner::Or);
    QVERIFY(c.frameEnabled && c.valueEnabled);

    // Releasing on "or" again with "and" already clear changes nothing.
    p.releasedOnOr(2);
    QVERIFY(c.orChecked && c.frameEnabled);

    // Clearing the only checked box disables the condition but keeps its contents.
    p.setNegate(2, true);
    // Ticked before the condition leaves, to show below that the tick survives while the control
    // is disabled.
    p.setOr(2, false);
    QVERIFY(allDisabled(c));
    QCOMPARE(p.combiner(2), Combiner::None);
    QCOMPARE(c.fieldChoice, int(ChoiceTitle));
    QCOMPARE(c.valueText, QStringLiteral("abc"));
    QVERIFY(c.negate);
}

void TestConditionPanel::joiningTheArchiveChoiceKeepsValueDisabled() {
    ConditionPanel p(nullptr, today);
    p.startUp();
    // Condition 3 still has the archive choice from startUp. Joining therefore enables everything
    // except the value and the comparison, which that choice does not use.
    p.setAnd(3, true);
    const ConditionControls& c = p.condition(3);
    QVERIFY(c.frameEnabled && c.fieldEnabled && c.negateEnabled);
    QVERIFY(c.label6Enabled && c.label7Enabled && c.label10Enabled);
    QVERIFY(!c.valueEnabled && !c.compareEnabled);
}

void TestConditionPanel::toolTipAndImeAreKeptWhenAChoiceNamesNone() {
    ConditionPanel p(nullptr, today);
    p.startUp();
    QCOMPARE(p.condition(0).valueToolTip, QString());
    QCOMPARE(p.condition(0).imeMode, ImeMode::NoControl);
    p.selectField(0, ChoiceEntryNo);
    p.selectField(0, ChoiceTitle);
    // The title names an input method but no tool tip, so the text set by the entry number choice
    // stays.
    QCOMPARE(p.condition(0).valueToolTip, QStringLiteral("(*ﾟーﾟ) NOを入力します。"));
    QCOMPARE(p.condition(0).imeMode, ImeMode::Hiragana);
    p.selectField(0, ChoiceAll);
    QCOMPARE(p.condition(0).imeMode, ImeMode::Hiragana);
    // Unlike tool tip and input method, the key filter does not carry over: the limit set for the
    // entry number is gone.
    QVERIFY(!p.keyFilter(0).active);
}

void TestConditionPanel::fieldChoiceEnablesSearchOnceAListIsChosen() {
    SourcePaths paths;
    ConditionPanel p(&paths, today);
    p.startUp();
    p.selectField(0, ChoiceTitle);
    QVERIFY(!p.startEnabled());
    // Changed through the caller's own object after the panel was built: the panel must look at
    // the folder at the next field choice, not keep a copy from its construction.
    paths.sourceFolder = QStringLiteral("/store");
    p.selectField(0, ChoiceMemo);
    QVERIFY(p.startEnabled());
}

QTEST_GUILESS_MAIN(TestConditionPanel)
#include "tst_conditionpanel.moc"
