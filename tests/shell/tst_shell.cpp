// What the windows show and how they are laid out, without a widget: the numeric key filter,
// the condition panel's layout, the information box and the favorite list's dialog.

#include "logstore/threadrecord.h"
#include "shell/favoritepick.h"
#include "shell/infotext.h"
#include "shell/numerickeyfilter.h"
#include "shell/panellayout.h"

#include <QtTest>

// Checks shell helpers that return plain values, so no window has to exist. Qt Test runs each
// private slot as a test and, where a slot of the same name with _data exists, calls that first
// and then repeats the test once per row. A table and its test are tied by column name and type: a
// renamed or retyped addColumn needs the same change in the matching QFETCH. No test relies on
// state left by another.
class TestShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filterNumericKey_data();
    void filterNumericKey();
    void paste_data();
    void paste();
    void panelLayoutWorkedExample();
    void informationText();
    void informationLines_data();
    void informationLines();
    void favoritePickTexts();
};

// Each row gives the box before the key press: its text, the selection start and the selection
// length. A typed character fits when text length minus selection length plus one stays within the
// limit, so "123" with nothing selected gives 3 - 0 + 1 = 4 and passes at limit 4.
void TestShell::filterNumericKey_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("accepted");

    // The jump use: four characters, no minus sign.
    QTest::newRow("fourth digit") << "123" << 3 << 0 << int('4') << 4 << false << true;
    QTest::newRow("fifth digit") << "1234" << 4 << 0 << int('5') << 4 << false << false;
    QTest::newRow("minus refused") << "12" << 2 << 0 << int('-') << 4 << false << false;
    QTest::newRow("slash") << "12" << 2 << 0 << int('/') << 4 << false << true;
    // A full box still takes a digit when something is selected, because the selected character
    // goes: 4 - 1 + 1 = 4.
    QTest::newRow("digit replaces selection") << "1234" << 1 << 1 << int('9') << 4 << false << true;
    QTest::newRow("digit at the start of a full box")
        << "1234" << 0 << 0 << int('9') << 4 << false << false;
    // Backspace is code 8 and must pass at the limit, or a full box could not be corrected from
    // the keyboard.
    QTest::newRow("backspace in a full box") << "1234" << 4 << 0 << 8 << 4 << false << true;
    // This row and the next differ only in the selection: code 3 is refused in a full box with
    // nothing selected, and accepted once the four characters are selected.
    QTest::newRow("ctrl+c in a full box") << "1234" << 4 << 0 << 3 << 4 << false << false;
    QTest::newRow("ctrl+c with a selection") << "1234" << 0 << 4 << 3 << 4 << false << true;
    QTest::newRow("ctrl+x") << "12" << 0 << 2 << 24 << 4 << false << true;
    // Code 22 is refused even in an empty box; pasted text is judged as a whole by acceptPaste,
    // tested below.
    QTest::newRow("ctrl+v never as a key") << "" << 0 << 0 << 22 << 4 << false << false;
    QTest::newRow("other control key") << "" << 0 << 0 << 1 << 4 << false << false;
    QTest::newRow("letter") << "" << 0 << 0 << int('a') << 4 << false << false;
    QTest::newRow("space") << "" << 0 << 0 << int(' ') << 4 << false << false;
    QTest::newRow("full stop") << "1" << 1 << 0 << int('.') << 4 << false << false;
    // Only ASCII digits count. QChar::isDigit would accept U+FF11, so it cannot stand in for the
    // range check.
    QTest::newRow("full-width digit") << "" << 0 << 0 << 0xFF11 << 4 << false << false;
    QTest::newRow("kana") << "" << 0 << 0 << 0x3042 << 4 << false << false;
    // With the minus flag "-" passes anywhere, as often as the length allows.
    QTest::newRow("minus in front") << "3" << 0 << 0 << int('-') << 2 << true << true;
    QTest::newRow("second minus") << "-" << 1 << 0 << int('-') << 2 << true << true;
    // The length rule still holds with the flag set: 2 - 0 + 1 = 3 exceeds the limit of 2.
    QTest::newRow("minus beyond the limit") << "-3" << 2 << 0 << int('-') << 2 << true << false;
}

void TestShell::filterNumericKey() {
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, key);
    QFETCH(int, limit);
    QFETCH(bool, minus);
    QFETCH(bool, accepted);
    const KeyVerdict v = FilterNumericKey(key, {text, selStart, selLength}, limit, minus);
    // A refused key comes back as 0 and asks for a beep; an accepted one comes back unchanged and
    // silent.
    QCOMPARE(v.key, accepted ? key : 0);
    QCOMPARE(v.beep, !accepted);
}

// The length after pasting is text minus selection plus pasted text: "12" with "34" gives 4 and
// fits, "12" with "345" gives 5 and does not.
void TestShell::paste_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("accepted");
    // Limit 4 throughout.
    QTest::newRow("digits that fit") << "12" << 2 << 0 << "34" << false << true;
    QTest::newRow("too long") << "12" << 2 << 0 << "345" << false << false;
    // Two selected characters make room for two new ones: 4 - 2 + 2 = 4.
    QTest::newRow("replacing the selection") << "1234" << 1 << 2 << "56" << false << true;
    // One unsuitable character refuses the entire paste; the valid "1" is not kept.
    QTest::newRow("a letter among digits") << "" << 0 << 0 << "1a" << false << false;
    QTest::newRow("a line break") << "" << 0 << 0 << "1\n" << false << false;
    QTest::newRow("full-width digit") << "" << 0 << 0 << "１" << false << false;
    QTest::newRow("date") << "" << 0 << 0 << "02/1" << false << true;
    QTest::newRow("minus allowed") << "" << 0 << 0 << "-3" << true << true;
    QTest::newRow("minus not allowed") << "" << 0 << 0 << "-3" << false << false;
}

void TestShell::paste() {
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, pasted);
    QFETCH(bool, minus);
    QFETCH(bool, accepted);
    QCOMPARE(acceptPaste(pasted, {text, selStart, selLength}, 4, minus), accepted);
}

void TestShell::panelLayoutWorkedExample() {
    const panellayout::Layout l = panellayout::compute();
    QCOMPARE(l.frameHeight, 1425);
    // Frames repeat every 1505 units, the height of 1425 plus a gap of 80: 270, then 270 + 1505 =
    // 1775. The array needs one entry per panellayout::Conditions, since the loop indexes it by
    // condition.
    const int tops[] = {270, 1775, 3280, 4785, 6290, 7795};
    for (int i = 0; i < panellayout::Conditions; ++i) {
        const panellayout::Condition& c = l.conditions[static_cast<size_t>(i)];
        QCOMPARE(c.frame3.top, tops[i]);
        QCOMPARE(c.frame3.height, 1425);
        QCOMPARE(c.checkAnd.top, tops[i] - 10);
        QCOMPARE(c.checkOr.top, tops[i] - 10);
        // The same rectangle is expected for every condition, so it does not move with the frame's
        // top.
        QCOMPARE(l.dropDowns[static_cast<size_t>(i)], QRect(39, 18, 106, 302));
    }
    const panellayout::Condition& c = l.conditions[0];
    QCOMPARE(c.combo2.top, 645);
    QCOMPARE(c.combo2.width, 2390);
    QCOMPARE(c.combo3.top, 1020);
    QCOMPARE(c.combo3.width, 1740);
    QCOMPARE(c.check2.top, 310);
    QCOMPARE(c.label6.top, 330);
    QCOMPARE(c.label7.top, 705);
    QCOMPARE(c.label10.top, 1080);
    // The last frame ends at 7795 + 1425 = 9220, and another gap of 80 gives 9300.
    QCOMPARE(l.frame2.height, 9300);
    QCOMPARE(l.picture1.width, 3255);
    QCOMPARE(l.vscroll1.left, 3315);
    QCOMPARE(l.vscroll1.height, 3975);
    // Content exceeds the visible height by 9300 - 3975 = 5325. At 40 units per scroll step, 133
    // whole steps fit, which move the frame up by the 5320 checked below.
    QCOMPARE(l.scrollMax, 133);
    QCOMPARE(l.scrollLarge, 27);
    QCOMPARE(l.scrollSmall, 13);
    QCOMPARE(panellayout::frame2Top(133), -5320);
}

// Every field starts as "x", so a field that reaches the text by mistake breaks the exact
// comparison. Importance "2" is shown as 2 - 5 = -3.
void TestShell::informationText() {
    ThreadRecord r;
    for (int f = 0; f < ThreadRecord::FieldCount; ++f)
        r[f] = QStringLiteral("x");
    r[ThreadRecord::Status] = QStringLiteral("112");
    r[ThreadRecord::Importance] = QStringLiteral("2");
    r[ThreadRecord::Server] = QStringLiteral("srv.example.jp");
    r[ThreadRecord::BoardFolder] = QStringLiteral("kankon");
    r[ThreadRecord::ThreadKey] = QStringLiteral("1734000002");
    r[ThreadRecord::ResponseCount] = QStringLiteral("1260");
    r[ThreadRecord::LastFetched] = QStringLiteral("2026/11/30 08:00:00");
    // An empty date keeps its line: the label and its two trailing spaces remain at the end of the
    // text.
    r[ThreadRecord::LastWritten] = QString();
    r[ThreadRecord::BoardName] = QStringLiteral("既婚男性");
    r[ThreadRecord::Memo] = QStringLiteral("お気に入り");
    r[ThreadRecord::EntryNo] = QStringLiteral("12");
    const QString expected = QStringLiteral(
        "過去ログ\r\nNO: 12  レス数: 1260  重要度：  -3\r\nsrv.example.jp\\kankon\r\n既婚男性\r\n"
        "1734000002\r\nメモ欄： お気に入り\r\n最終取得：  2026/11/30 08:00:00\r\n最終書込：  ");
    QCOMPARE(infotext::informationText(r), expected);
}

void TestShell::informationLines_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("importance");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("shownImportance");
    QTest::newRow("archived, normal") << "112"
                                      << "5"
                                      << "過去ログ"
                                      << "0";
    QTest::newRow("current, lowest") << "0"
                                     << "2"
                                     << "現行ログ"
                                     << "-3";
    QTest::newRow("current, highest") << "111"
                                      << "8"
                                      << "現行ログ"
                                      << "3";
    // Both values are read as numbers, not matched as text: "112.0" counts as 112, and "5.5" gives
    // 5.5 - 5 = 0.5.
    QTest::newRow("fraction") << "112.0"
                              << "5.5"
                              << "過去ログ"
                              << "0.5";
    // Text that is no number falls back to the current-log heading, and the importance is shown as
    // stored, without the shift by 5.
    QTest::newRow("not numbers") << "abc"
                                 << "high"
                                 << "現行ログ"
                                 << "high";
}

void TestShell::informationLines() {
    QFETCH(QString, status);
    QFETCH(QString, importance);
    QFETCH(QString, firstLine);
    QFETCH(QString, shownImportance);
    ThreadRecord r;
    r[ThreadRecord::Status] = status;
    r[ThreadRecord::Importance] = importance;
    const QStringList lines = infotext::informationText(r).split(QStringLiteral("\r\n"));
    // Only two fields are set here, yet the text still has eight lines, so blank fields never drop
    // a line. The check also guards the indexing that follows, because a failed QCOMPARE leaves
    // the function.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], firstLine);
    QVERIFY2(lines[1].endsWith(QStringLiteral("重要度：  ") + shownImportance),
             qPrintable(lines[1]));
}

// The wording is compared character for character, including the full-width question mark, so any
// change to the dialog texts must be made here too.
void TestShell::favoritePickTexts() {
    QCOMPARE(favoritepick::nameQuestion,
             QStringLiteral("?(・∀・)? ファイル名がfavorite.idxじゃないけどイイ？"));
    QCOMPARE(favoritepick::nameQuestionTitle, QStringLiteral("確認するあるよ"));
}

// Creates no application object, so tests added here cannot use widgets or anything else that
// needs one. The moc include after it is required because a Q_OBJECT class is defined in a source
// file.
QTEST_APPLESS_MAIN(TestShell)
#include "tst_shell.moc"
