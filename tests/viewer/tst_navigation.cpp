/*
 * Tests the popup's navigation without a window: key codes and modifiers go into ViewerNavigation,
 * and the answer lists the effects a window would have to carry out. Most cases build a Popup on a
 * log in memory, send keys, and compare the effects in the short text form made by describe,
 * together with the current post, history and bookmarks. Dialogs are replaced by scripted answers,
 * which are queued before the key that asks for them. Posts are counted from 0 here, while history
 * and bookmark entries hold the post plus one.
 */
#include "viewer/navigation.h"
#include "viewer/page.h"

#include "logfixture.h"

#include "../common/scriptedprompts.h"

#include <QtTest>

using namespace viewerkeys;

// Lets jump_data use InputAnswer as a column type and jump fetch it again.
Q_DECLARE_METATYPE(InputAnswer)

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyTable_data();
    void keyTable();
    void goingBack();
    void bookmarks();
    void historyFullDropsOldest();
    void search();
    void openedOnAMatch_data();
    void openedOnAMatch();
    void jump_data();
    void jump();
    void answerDroppedAfterClose();
    void loadAndCloseReset();
    void scrollBarEvents();
    void reentrantPageChange();
    void textBoxKeys_data();
    void textBoxKeys();
};

namespace {

// The log has 30 posts at indexes 0 to 29, so index 30 is the end marker, which is still a place
// the popup can stand on.
constexpr int lastPost = 30;

// The effects of an answer in a short form: "bar 3, cursor", or "refused".
QString describe(const KeyAnswer& a) {
    // Refused and dropped answers are told apart before the effects are looked at, so their text
    // never mentions effects.
    if (a.refused)
        return QStringLiteral("refused");
    if (a.answerDropped)
        return QStringLiteral("dropped");
    QStringList parts;
    // Effects are joined in the order given, so a comparison also fails when the right effects
    // come in the wrong order.
    for (const ViewerEffect& e : a.effects) {
        switch (e.kind) {
        case ViewerEffect::ClosePopup:
            parts << QStringLiteral("close");
            break;
        case ViewerEffect::SetScrollValue:
            parts << QStringLiteral("bar %1").arg(e.value);
            break;
        case ViewerEffect::ReadCursor:
            parts << QStringLiteral("cursor");
            break;
        case ViewerEffect::ScrollText:
            parts << QStringLiteral("text %1 %2").arg(e.dx).arg(e.dy);
            break;
        case ViewerEffect::MovePopup:
            parts << QStringLiteral("popup %1 %2").arg(e.dx).arg(e.dy);
            break;
        case ViewerEffect::MoveCursor:
            parts << QStringLiteral("mouse %1 %2").arg(e.dx).arg(e.dy);
            break;
        case ViewerEffect::StopTimer:
            parts << QStringLiteral("stop timer");
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Prompts whose input dialogs give these answers, in turn.
void script(ScriptedPrompts& prompts, const QList<InputAnswer>& answers) {
    // The order of the list is the order in which the dialogs receive the answers.
    for (const InputAnswer& a : answers)
        prompts.setNextText(a.text, a.accepted);
}

InputAnswer ok(const QString& text) {
    return InputAnswer{text, true};
}

// Navigation open on a log of 30 posts, at post start.
struct Popup {
    // log must stay above nav: members are initialised in the order of declaration, and nav is
    // built from log. Tests change lines of log afterwards and expect nav to find the new text.
    ThreadLog log = makeLog(lastPost);
    ViewerNavigation nav{log};
    explicit Popup(int start = 0) {
        // Loading comes first because it resets the navigation to post 0. The move to start then
        // goes through the scroll bar's path, which leaves the history empty.
        nav.popupLoaded();
        nav.scrollBarChanged(start);
    }
    // Has no answers queued; it serves the keys that are not expected to open a dialog.
    ScriptedPrompts unanswered;
    KeyAnswer key(int code, int shift = None) { return nav.keyDown(code, shift, unanswered); }
    KeyAnswer key(int code, int shift, Prompts& ask) { return nav.keyDown(code, shift, ask); }
};

} // namespace

// Each row gives the starting post, the key with its modifiers, the post expected afterwards and
// the effects in the form of describe. The unary plus turns the key constants into plain int,
// since QTest checks that a value has exactly the type of its column.
void TestNavigation::keyTable_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("post");
    QTest::addColumn<QString>("effects");
    const int alt = Alt;

    QTest::newRow("Space") << 0 << +Space << +None << 1 << "bar 1, cursor";
    QTest::newRow("Space on marker") << lastPost << +Space << +None << lastPost << "refused";
    QTest::newRow("Shift+Space") << 5 << +Space << +ShiftKey << 4 << "bar 4, cursor";
    QTest::newRow("Shift+Space at 0") << 0 << +Space << +ShiftKey << 0 << "refused";
    // A step of 20 from 25 would reach 45, beyond the marker, so it is cut to 30.
    QTest::newRow("Ctrl+Space near end") << 25 << +Space << +Ctrl << lastPost << "bar 30, cursor";
    QTest::newRow("Ctrl+Space on marker") << lastPost << +Space << +Ctrl << lastPost << "refused";
    QTest::newRow("Ctrl+Shift+Space at 7") << 7 << +Space << +CtrlShift << 0 << "bar 0, cursor";
    QTest::newRow("Ctrl+Shift+Space at 0") << 0 << +Space << +CtrlShift << 0 << "refused";
    // The post stays, yet the bar is still set to its present value; this is an answer with
    // effects, not a refusal.
    QTest::newRow("Alt+Space stays") << 5 << +Space << alt << 5 << "bar 5, cursor";
    QTest::newRow("Up") << 3 << +Up << +None << 2 << "bar 2, cursor";
    QTest::newRow("Up at 0") << 0 << +Up << +None << 0 << "refused";
    // The step is 20 here too: 25 leads to 5, and the next row shows 5 being cut to 0 instead of
    // going negative.
    QTest::newRow("Ctrl+Up") << 25 << +Up << +Ctrl << 5 << "bar 5, cursor";
    QTest::newRow("Ctrl+Up clamps") << 5 << +Up << +Ctrl << 0 << "bar 0, cursor";
    QTest::newRow("Ctrl+Up at 0") << 0 << +Up << +Ctrl << 0 << "refused";
    QTest::newRow("Shift+Up stays") << 3 << +Up << +ShiftKey << 3 << "bar 3, cursor";
    QTest::newRow("Down") << 3 << +Down << +None << 4 << "bar 4, cursor";
    QTest::newRow("Down on marker") << lastPost << +Down << +None << lastPost << "refused";
    QTest::newRow("Ctrl+Down clamps") << 15 << +Down << +Ctrl << lastPost << "bar 30, cursor";
    QTest::newRow("Ctrl+Down on marker") << lastPost << +Down << +Ctrl << lastPost << "refused";
    // The popup moves by 150 and the mouse by 10 in the same direction. At post 0 a plain Up is
    // refused, but this combination must still work. The vertical moves also set the bar; the
    // horizontal ones below do not.
    QTest::newRow("Ctrl+Shift+Up moves the popup, also at 0")
        << 0 << +Up << +CtrlShift << 0 << "bar 0, cursor, popup 0 -150, mouse 0 -10";
    QTest::newRow("Ctrl+Shift+Down moves the popup, also on marker")
        << lastPost << +Down << +CtrlShift << lastPost << "bar 30, cursor, popup 0 150, mouse 0 10";
    QTest::newRow("Ctrl+Shift+Left")
        << 3 << +Left << +CtrlShift << 3 << "cursor, popup -150 0, mouse -10 0";
    QTest::newRow("Ctrl+Shift+Right")
        << 3 << +Right << +CtrlShift << 3 << "cursor, popup 150 0, mouse 10 0";
    QTest::newRow("Left scrolls the text") << 3 << +Left << +None << 3 << "cursor, text -20 0";
    QTest::newRow("Right scrolls the text") << 3 << +Right << +None << 3 << "cursor, text 20 0";
    QTest::newRow("Ctrl+Left does nothing") << 3 << +Left << +Ctrl << 3 << "cursor";
    QTest::newRow("E stops the watch") << 3 << +E << +None << 3 << "cursor, stop timer";
    QTest::newRow("Shift+E does not") << 3 << +E << +ShiftKey << 3 << "cursor";
    QTest::newRow("Esc") << 3 << +Esc << +None << 3 << "close, cursor";
    QTest::newRow("Ctrl+Shift+Esc") << 3 << +Esc << +CtrlShift << 3 << "close, cursor";
    QTest::newRow("Ctrl+Enter") << 3 << +Enter << +Ctrl << 3 << "close, cursor";
    // A refusal has no effects at all, not even the cursor one that ignored keys such as Ctrl+Left
    // still give.
    QTest::newRow("F alone refused") << 3 << +F << +None << 3 << "refused";
    QTest::newRow("Ctrl+Shift+F refused") << 3 << +F << +CtrlShift << 3 << "refused";
    QTest::newRow("Backspace, nothing to go back to") << 3 << +Backspace << +None << 3 << "cursor";
    QTest::newRow("F3 before any search") << 3 << +F3 << +None << 3 << "cursor";
    // A bookmark that was never set must not be taken for post 0, so the popup stays at post 3.
    QTest::newRow("unset bookmark") << 3 << Digit0 + 4 << +None << 3 << "cursor";
    QTest::newRow("unknown key") << 3 << 65 << +None << 3 << "cursor";
}

void TestNavigation::keyTable() {
    QFETCH(int, start);
    QFETCH(int, code);
    QFETCH(int, shift);
    QFETCH(int, post);
    QFETCH(QString, effects);
    Popup p(start);
    QCOMPARE(describe(p.key(code, shift)), effects);
    QCOMPARE(p.nav.currentPost(), post);
    // None of the keys in the table may leave a history entry, including those that change the
    // post.
    QCOMPARE(p.nav.historyDepth(), 0);
}

// Follows the history entry by entry. Leaving post 4 stores 5 and leaving post 10 stores 11, so
// going back yields 10 and then 4. Backspace and R with Ctrl+Shift both take this way back.
void TestNavigation::goingBack() {
    Popup p(4);
    QCOMPARE(p.nav.pushAndGoTo(10), 10);
    QCOMPARE(p.nav.pushAndGoTo(20), 20);
    QCOMPARE(p.nav.historyDepth(), 2);
    QCOMPARE(describe(p.key(Backspace)), "bar 10, cursor");
    QCOMPARE(p.nav.historyDepth(), 1);
    // The entry left stays until the next push overwrites it.
    QCOMPARE(p.nav.history()[2], 11);
    QCOMPARE(describe(p.key(R, CtrlShift)), "bar 4, cursor");
    QCOMPARE(p.nav.currentPost(), 4);
    // The history is empty now, so the key changes nothing and the popup stays at post 4.
    QCOMPARE(describe(p.key(R)), "cursor");
    // This push leaves post 4 and writes 5 into entry 1 again; entry 2 keeps its old 11 because
    // only the depth says which entries count.
    QCOMPARE(p.nav.pushAndGoTo(7), 7);
    QCOMPARE(p.nav.history()[1], 5);
    QCOMPARE(p.nav.history()[2], 11);
}

// Shift with a digit stores the current post, and the digit alone goes there. Post 5 is stored as
// 6, which keeps it apart from the 0 of an unset bookmark.
void TestNavigation::bookmarks() {
    Popup p(5);
    QCOMPARE(describe(p.key(Digit0 + 3, ShiftKey)), "cursor");
    QCOMPARE(p.nav.bookmarks()[3], 6);
    QCOMPARE(describe(p.key(Digit0 + 0, ShiftKey)), "cursor");
    QCOMPARE(p.nav.bookmarks()[0], 6);
    p.nav.scrollBarChanged(8);
    p.nav.pushAndGoTo(12); // history: post 8
    p.nav.scrollBarChanged(20);
    // With Ctrl the digit neither stores nor jumps, so the popup stays at 20.
    QCOMPARE(describe(p.key(Digit0 + 3, Ctrl)), "cursor");
    QCOMPARE(p.nav.currentPost(), 20);
    QCOMPARE(describe(p.key(Digit0 + 3)), "bar 5, cursor");
    QCOMPARE(p.nav.historyDepth(), 1); // no push
    // Going to the bookmark left no entry for post 20, so Backspace returns to 8, the place left
    // by the earlier push.
    QCOMPARE(describe(p.key(Backspace)), "bar 8, cursor");
    QCOMPARE(p.nav.historyDepth(), 0);
}

void TestNavigation::historyFullDropsOldest() {
    Popup p;
    // Push number i leaves post (i - 1) % 31, so the modulus keeps each target within 0 to 30 and
    // two pushes in a row never aim at the same post.
    for (int i = 1; i <= 1000; ++i)
        p.nav.pushAndGoTo(i % (lastPost + 1));
    QCOMPARE(p.nav.historyDepth(), 1000);
    QCOMPARE(p.nav.history()[1], 1); // post 0, the first place left
    // This is post 8, since 1000 % 31 is 8. The next push leaves it and must store 9 in the last
    // entry.
    const int before = p.nav.currentPost();
    p.nav.pushAndGoTo(0);
    QCOMPARE(p.nav.historyDepth(), 1000);
    // Entries are counted from 1. Entry 0 must stay untouched when the others move down by one.
    QCOMPARE(p.nav.history()[0], 0);
    QCOMPARE(p.nav.history()[1], 2); // the oldest is gone
    QCOMPARE(p.nav.history()[1000], before + 1);
    QCOMPARE(describe(p.key(Backspace)), QStringLiteral("bar %1, cursor").arg(before));
    // One step back was taken above, so 999 more empty the history of 1000. The last one lands on
    // post 1, because the entry for post 0 was dropped.
    for (int i = 0; i < 999; ++i)
        p.key(Backspace);
    QCOMPARE(p.nav.historyDepth(), 0);
    QCOMPARE(p.nav.currentPost(), 1);
    QCOMPARE(describe(p.key(Backspace)), "cursor");
}

// The same four matching lines serve both rows. Folded search ignores case and character width and
// so finds posts 6 and 9 as well; the exact one goes from 3 straight to 12.
void TestNavigation::openedOnAMatch_data() {
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QList<int>>("f3"); // the posts F3 goes to, one after the other
    QTest::newRow("folded") << false << QList<int>{6, 9, 12};
    QTest::newRow("exact: case and width count") << true << QList<int>{12};
}

void TestNavigation::openedOnAMatch() {
    QFETCH(bool, exact);
    QFETCH(QList<int>, f3);
    Popup p;
    // Set after the popup is loaded; the search must read the log as it is at the time of the key.
    p.log.setLine(3, QStringLiteral("n,,d,Find ME"));
    p.log.setLine(6, QStringLiteral("n,,d,find me"));
    p.log.setLine(9, QStringLiteral("n,,d,Ｆｉｎｄ ＭＥ"));
    p.log.setLine(12, QStringLiteral("n,,d,Find ME"));
    QCOMPARE(p.nav.openedOnMatch(3, QStringLiteral("Find ME"), exact),
             std::vector<ViewerEffect>{(ViewerEffect{ViewerEffect::SetScrollValue, 3})});
    QCOMPARE(p.nav.lastSearchWord(), QStringLiteral("Find ME"));
    for (int post : f3)
        QCOMPARE(describe(p.key(F3)), QStringLiteral("bar %1, cursor").arg(post));
    // After the last match F3 does not start again from the top.
    QCOMPARE(describe(p.key(F3)), "cursor");
    // Back through every find to the top the popup opened at.
    for (int i = 0; i <= f3.size(); ++i)
        p.key(Backspace);
    // Opening on the match left an entry too, hence one Backspace more than there were finds: in
    // the folded row 12, 9, 6, 3, 0.
    QCOMPARE(p.nav.currentPost(), 0);

    // A search of the user's own folds again.
    ScriptedPrompts dialog;
    // The search starts at post 0 and finds post 3. The next F3 must give 6 even in the exact row,
    // which shows that the exact setting does not outlive a search typed by the user.
    script(dialog, {ok(QStringLiteral("Find ME"))});
    p.key(F, Ctrl, dialog);
    QVERIFY(!p.nav.lastSearchExact());
    QCOMPARE(describe(p.key(F3)), "bar 6, cursor");
    p.nav.popupLoaded();
    QCOMPARE(p.nav.lastSearchWord(), QString());
}

// One dialog object answers three searches in turn: a word that is found, a cancelled input and an
// accepted empty word. The matches are post 3, where the popup stands, and post 9, written in
// full-width letters.
void TestNavigation::search() {
    Popup p;
    p.log.setLine(3, QStringLiteral("n,,d,Find ME"));
    p.log.setLine(9, QStringLiteral("n,,d,ｆｉｎｄ ｍｅ"));
    p.nav.scrollBarChanged(3);
    ScriptedPrompts dialog;
    script(dialog,
           {ok(QStringLiteral("find me")), InputAnswer{QStringLiteral("x"), false}, ok(QString())});

    // The top post itself is searched: a push, and the bar keeps its value.
    QCOMPARE(describe(p.key(F, Ctrl, dialog)), "bar 3, cursor");
    QCOMPARE(p.nav.historyDepth(), 1);
    QCOMPARE(p.nav.lastSearchWord(), QStringLiteral("find me"));
    QCOMPARE(dialog.inputs.size(), 1);
    QCOMPARE(dialog.inputs[0].formName, QStringLiteral("簡易検索"));
    QCOMPARE(dialog.inputs[0].message, QStringLiteral("検索ワードを入力してください"));
    QCOMPARE(dialog.inputs[0].inputLimit, 0);

    // F3 goes on from the next post.
    QCOMPARE(describe(p.key(F3, ShiftKey)), "bar 9, cursor");
    QCOMPARE(p.nav.historyDepth(), 2);
    // No match follows post 9, so there is no move and no new history entry.
    QCOMPARE(describe(p.key(F3)), "cursor");
    QCOMPARE(p.nav.currentPost(), 9);

    // Cancel keeps the word; an accepted empty word replaces it and finds nothing.
    QCOMPARE(describe(p.key(F, Ctrl, dialog)), "cursor");
    QCOMPARE(p.nav.lastSearchWord(), QStringLiteral("find me"));
    QCOMPARE(describe(p.key(F, Ctrl, dialog)), "cursor");
    QCOMPARE(p.nav.lastSearchWord(), QString());
    // Neither the cancelled nor the empty search may add to the two entries made by the finds.
    QCOMPARE(p.nav.historyDepth(), 2);
}

// The user's numbers start at 1, so "1" means index 0 and "31" the end marker at index 30.
// Anything else has to leave the popup where it is.
void TestNavigation::jump_data() {
    QTest::addColumn<InputAnswer>("answer");
    QTest::addColumn<int>("post"); // -1: no jump
    QTest::newRow("first post") << ok("1") << 0;
    QTest::newRow("end marker") << ok("31") << lastPost;
    QTest::newRow("zero") << ok("0") << -1;
    QTest::newRow("beyond the marker") << ok("32") << -1;
    QTest::newRow("empty") << ok("") << -1;
    QTest::newRow("slash") << ok("1/2") << -1;
    QTest::newRow("negative") << ok("-3") << -1;
    // Too large for an int; it must be turned down and not wrap round to some valid post.
    QTest::newRow("huge") << ok("99999999999") << -1;
    QTest::newRow("cancelled") << InputAnswer{QStringLiteral("5"), false} << -1;
}

// Checks both what the dialog is asked to show and what is done with its answer. The scripted
// dialog enforces neither the limit nor the ban on minus signs, so the navigation has to judge the
// text by itself.
void TestNavigation::jump() {
    QFETCH(InputAnswer, answer);
    QFETCH(int, post);
    Popup p(7);
    ScriptedPrompts dialog;
    script(dialog, {answer});
    const KeyAnswer a = p.key(J, ShiftKey, dialog);
    QCOMPARE(dialog.inputs.size(), 1);
    QCOMPARE(dialog.inputs[0].formName, QStringLiteral("ジャンプ先指定"));
    QCOMPARE(dialog.inputs[0].message, QStringLiteral("数字を入力してください"));
    QCOMPARE(dialog.inputs[0].inputLimit, -1);
    QCOMPARE(dialog.inputs[0].limit, 4);
    QCOMPARE(dialog.inputs[0].minus, false);
    if (post < 0) {
        QCOMPARE(describe(a), "cursor");
        QCOMPARE(p.nav.currentPost(), 7);
        QCOMPARE(p.nav.historyDepth(), 0);
    } else {
        QCOMPARE(describe(a), QStringLiteral("bar %1, cursor").arg(post));
        QCOMPARE(p.nav.currentPost(), post);
        // The jump left post 7, stored as 8.
        QCOMPARE(p.nav.history()[1], 8);
    }
}

// Covers a popup that closes while its own key handler is still waiting for a dialog. Both keys
// that open a dialog must then ignore even an accepted answer.
void TestNavigation::answerDroppedAfterClose() {
    for (const int code : {+F, +J}) {
        Popup p(2);
        // The pointer watch closes the popup while the dialog is open.
        struct ClosingPrompts : ScriptedPrompts {
            ViewerNavigation* nav = nullptr;
            InputAnswer input(const InputRequest&) override {
                nav->popupClosed();
                // "5" would have an effect with either key if it were used: from post 2 the search
                // finds "body 5" at index 4, and the jump goes there as well.
                return ok(QStringLiteral("5"));
            }
        } ask;
        ask.nav = &p.nav;
        const KeyAnswer a = p.key(code, Ctrl, ask);
        QVERIFY(a.answerDropped);
        QVERIFY(a.effects.empty());
        QCOMPARE(p.nav.currentPost(), 2);
        QCOMPARE(p.nav.historyDepth(), 0);
        QCOMPARE(p.nav.lastSearchWord(), QString());
        QVERIFY(!p.nav.isOpen());
        // Once closed, the navigation refuses keys until it is loaded again.
        QCOMPARE(describe(p.key(Space)), "refused");
    }
}

// Fills the bookmarks, the history and the search word first, so that the checks after closing and
// loading have something to lose.
void TestNavigation::loadAndCloseReset() {
    Popup p(3);
    p.key(Digit0 + 1, ShiftKey);
    p.nav.pushAndGoTo(9);
    ScriptedPrompts dialog;
    script(dialog, {ok(QStringLiteral("body 20"))});
    // The search starts from post 9 and finds "body 20" at index 19, which adds the second entry
    // after the push above.
    p.key(F, Ctrl, dialog);
    QCOMPARE(p.nav.historyDepth(), 2);

    p.nav.popupClosed();
    QVERIFY(!p.nav.isOpen());
    // Closing alone already clears the history, before the next load.
    QCOMPARE(p.nav.history(), (std::array<int, ViewerNavigation::HistorySize>{}));

    p.nav.popupLoaded();
    QVERIFY(p.nav.isOpen());
    QCOMPARE(p.nav.currentPost(), 0);
    QCOMPARE(p.nav.historyDepth(), 0);
    QCOMPARE(p.nav.lastSearchWord(), QString());
    QCOMPARE(p.nav.bookmarks(), (std::array<int, ViewerNavigation::BookmarkCount>{}));
    QCOMPARE(describe(p.key(Backspace)), "cursor");
}

void TestNavigation::scrollBarEvents() {
    Popup p;
    // scrollBarScrolled returns the post it settled on, so its return value can be checked as well
    // as the state.
    QCOMPARE(p.nav.scrollBarScrolled(12), 12);
    QCOMPARE(p.nav.currentPost(), 12);
    p.nav.scrollBarChanged(17);
    QCOMPARE(p.nav.currentPost(), 17);
    // Values outside the log are brought to the nearest end: 500 gives 30, and -4 below gives 0.
    QCOMPARE(p.nav.scrollBarScrolled(500), lastPost);
    p.nav.scrollBarChanged(-4);
    QCOMPARE(p.nav.currentPost(), 0);
}

// The window as the header describes it: a scroll bar whose change event shows the page and
// lets pending events (here: one more key) run before currentPost is taken from it again.
void TestNavigation::reentrantPageChange() {
    Popup p;
    int bar = 0;
    QList<int> pendingKeys{Space};
    QList<int> shown;
    // Declared ahead of showPage because the two lambdas call each other.
    std::function<void(const KeyAnswer&)> perform;
    const auto showPage = [&](int first) {
        shown.append(first);
        // takeFirst removes the key before it is handled, so the nested showPage finds the list
        // empty and the recursion ends.
        while (!pendingKeys.isEmpty())
            perform(p.key(pendingKeys.takeFirst()));
    };
    perform = [&](const KeyAnswer& a) {
        for (const ViewerEffect& e : a.effects) {
            // Setting the bar to the value it already has shows no page, just as a real scroll bar
            // reports no change then.
            if (e.kind != ViewerEffect::SetScrollValue || e.value == bar)
                continue;
            bar = e.value;
            showPage(bar);
            // bar is read again here on purpose. The nested key has already moved it to 2, and
            // passing e.value, still 1 in the outer call, would take the navigation back a post.
            p.nav.scrollBarChanged(bar);
        }
    };
    perform(p.key(Space));
    // The first Space shows page 1; the pending one runs inside that and must count from post 1,
    // not 0, to show page 2.
    QCOMPARE(shown, (QList<int>{1, 2}));
    QCOMPARE(bar, 2);
    QCOMPARE(p.nav.currentPost(), 2);
}

// copy tells whether the selection is to be copied, swallow whether the key is kept from the text
// box. Both are false for a key the box may handle itself, such as Shift+Left.
void TestNavigation::textBoxKeys_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("swallow");
    QTest::newRow("Ctrl+C") << +C << +Ctrl << true << false;
    QTest::newRow("C") << +C << +None << false << true;
    QTest::newRow("Ctrl+Shift+C") << +C << +CtrlShift << false << false;
    QTest::newRow("Left") << +Left << +None << false << true;
    QTest::newRow("Shift+Left") << +Left << +ShiftKey << false << false;
    // Keys that scroll the box, whatever the modifiers, and the popup's moves.
    QTest::newRow("Ctrl+Space") << +Space << +Ctrl << false << true;
    QTest::newRow("Ctrl+Down") << +Down << +Ctrl << false << true;
    QTest::newRow("Shift+Up") << +Up << +ShiftKey << false << true;
    QTest::newRow("Alt+Page Down") << +PageDown << +Alt << false << true;
    QTest::newRow("Ctrl+End") << +End << +Ctrl << false << true;
    QTest::newRow("Ctrl+Shift+Right") << +Right << +CtrlShift << false << true;
}

void TestNavigation::textBoxKeys() {
    QFETCH(int, code);
    QFETCH(int, shift);
    QFETCH(bool, copy);
    QFETCH(bool, swallow);
    // A free function that depends on the key and modifiers alone, so no popup is needed.
    const TextBoxKey k = textBoxKeyDown(code, shift);
    QCOMPARE(k.copySelection, copy);
    QCOMPARE(k.swallow, swallow);
}

// No widgets are involved, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestNavigation)
#include "tst_navigation.moc"
