// The search of the posts through the main window: it runs while the window goes on, shows
// its progress, stops on request, and its matches open the popup on the post found.

#include "../common/storefixture.h"
#include "mainwindow.h"
#include "search/searchrun.h"
#include "ui/infobox.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// The expected lists start from 29, the last thread number, and the progress texts use this count
// as their total, so a change here has to be carried over to the tests.
constexpr int Threads = 30;

// Threads t00 … t29 of twelve posts each; every third holds ｶﾞﾝﾀﾞﾑ in posts 4 and 9, and
// t06 has no log. The walk meets them from t29 down.
class Store : public StoreFixture {
public:
    // Writes the logs first, then gathers one index line per thread and hands them all to the
    // favorite file that Window opens.
    Store() {
        QList<QByteArray> lines;
        for (int t = 0; t < Threads; ++t) {
            // The number is padded to two digits, so t = 6 gives t06. Comparing keys as text then
            // gives the order of the numbers, which cancelInTheMiddle relies on.
            const QByteArray key = QByteArray("t") + (t < 10 ? "0" : "") + QByteArray::number(t);
            QByteArray log;
            for (int i = 0; i < 12; ++i) {
                log += "n,,d,post " + QByteArray::number(i);
                // Post numbers count from 0 here, and the popup's heading shows post 4 as 5. The
                // break after the word lets the tests tell a match of the word from one that would
                // have to run on into "again".
                if (t % 3 == 0 && (i == 4 || i == 9))
                    log += " the \xb6\xde\xdd\xc0\xde\xd1 <br> again";
                log += "\r\n";
            }
            // t06 still gets its index entry and its place in the favorites, so the walk meets a
            // thread whose log cannot be read. As 6 is divisible by 3, it would count as a match
            // if it had a log.
            if (t != 6)
                writeFile(logRoot() + QStringLiteral("/s/b/") + QString::fromLatin1(key) +
                              QStringLiteral(".dat"),
                          log);
            lines << addIndex("s", "b", key,
                              indexLine({{3, "thread " + key}, {4, "s"}, {5, "b"}, {6, key}}));
        }
        writeFavorite(lines);
    }
};

// The titles of the threads that hold the word, in the order of the walk, from first down to
// last (both thread numbers).
QStringList gundamTitles(int first, int last) {
    // From 29 down to 0 this gives nine titles, t27, t24 and so on to t00 without t06. From 29
    // down to 20 it gives t27, t24 and t21.
    QStringList titles;
    for (int t = first; t >= last; --t) {
        if (t % 3 == 0 && t != 6)
            titles << QStringLiteral("thread t%1").arg(t, 2, 10, QLatin1Char('0'));
    }
    return titles;
}

// The main window with the store's favorites already loaded. The base class is built first, so
// button() can find the two buttons, and both pointers are set before the constructor's body runs.
struct Window : MainWindow<> {
    QPushButton* cmdStart = button("CmdStart");
    QPushButton* cmd1 = button("Cmd1");

    explicit Window(const StoreFixture& store) {
        form.show();
        // The file name has to be waiting in the prompts before the click that asks for it.
        prompts.setNextFile(store.favoritePath());
        form.Cmd1_Click();
    }
    void setPostText(const QString& word, int compare) {
        setCondition(ChoicePostText, word, compare);
    }
    // Fills the first condition row. The index of the pattern comparison has one constant for
    // texts and another for posts, so compare has to fit the choice and is set after it.
    void setCondition(int choice, const QString& value, int compare) {
        combo("Combo1", 0)->setCurrentIndex(choice);
        combo("Combo2", 0)->setEditText(value);
        combo("Combo3", 0)->setCurrentIndex(compare);
    }
    // The search as a user runs it: the button, then the end of a search of the posts.
    void search() {
        QTest::mouseClick(cmdStart, Qt::LeftButton);
        // QTRY_VERIFY keeps the event loop turning while it waits, so the window goes on handling
        // events until the search ends. On a time-out it leaves only this helper; the failure is
        // recorded, but the calling test goes on.
        QTRY_VERIFY(!running());
    }
    // Mouse events of an item view belong to its viewport, so the click goes there, in viewport
    // coordinates. The row counts from 0. Callers check isOpen() themselves, as the pointer alone
    // does not tell whether the popup came up.
    Form2* rightPress(int item) {
        QListWidget* list = form.list1();
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                          list->visualItemRect(list->item(item)).center());
        return form.form2();
    }
    bool running() const { return form.searchWork()->isRunning(); }
    // While a search runs, the start button turns into the stop button and is the one control here
    // that stays enabled.
    void expectRunningControls() {
        QCOMPARE(cmdStart->text(), QStringLiteral("中止"));
        QVERIFY(cmdStart->isEnabled());
        QVERIFY(!cmd1->isEnabled());
        QVERIFY(!form.cmd2()->isEnabled());
        QVERIFY(!form.moveStart(0)->isEnabled());
        QVERIFY(!form.moveStart(1)->isEnabled());
        QVERIFY(!form.picture1()->isEnabled());
    }
    // The moveStart buttons are left out. searchRunsBesideTheWindow checks the first of them
    // itself, after its second search.
    void expectIdleControls() {
        QCOMPARE(cmdStart->text(), QStringLiteral("検索スタート"));
        QVERIFY(cmd1->isEnabled());
        QVERIFY(form.cmd2()->isEnabled());
        QVERIFY(form.picture1()->isEnabled());
    }
};

} // namespace

// Each test builds its own Store and Window, so no result or setting carries over. The store comes
// first, so that it is destroyed only after the window that reads its files.
class TestPostSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchRunsBesideTheWindow_data();
    void searchRunsBesideTheWindow();
    void popupOpensOnTheFirstMatch();
    void cancelInTheMiddle_data();
    void cancelInTheMiddle();
    void closingStopsTheSearch();
    void patternsThroughTheWindow_data();
    void patternsThroughTheWindow();
    void badPatternsChangeNothing_data();
    void badPatternsChangeNothing();
    void threadsAPatternCannotTestAreNamed();
    void popupMarksTheHits_data();
    void popupMarksTheHits();
    void ctrlFMarksTheWord();
};

namespace {

// The popup's marks as the text box holds them: the text under each.
QStringList markedTexts(Form2* popup) {
    QStringList texts;
    for (const QTextEdit::ExtraSelection& s : popup->text1()->extraSelections())
        texts << s.cursor.selectedText();
    return texts;
}

// Every occurrence of text on the page is marked, and nothing else.
void expectMarked(Form2* popup, const QString& text) {
    // Without marks and without occurrences the comparison below would hold for two empty lists,
    // so a page with no mark at all is refused first.
    const QStringList marks = markedTexts(popup);
    QVERIFY(!marks.isEmpty());
    // The expected list is the text repeated as often as it occurs on the page. A missing mark, an
    // extra one or one of the wrong length makes the lists differ.
    QCOMPARE(marks, QStringList(popup->pageText().count(text), text));
}

} // namespace

// Compare 0 ignores the width of the characters and 1 takes them as written, so the full-width
// word finds the half-width one only with 0. The last row fails even with 0, because a break lies
// between the word and "again".
void TestPostSearch::searchRunsBesideTheWindow_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("compare");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("folded, full-width word") << "ガンダム" << 0 << gundamTitles(29, 0);
    QTest::newRow("exact, as written") << "ｶﾞﾝﾀﾞﾑ" << 1 << gundamTitles(29, 0);
    QTest::newRow("exact, other width") << "ガンダム" << 1 << QStringList{};
    QTest::newRow("split by a line break") << "ｶﾞﾝﾀﾞﾑagain" << 0 << QStringList{};
}

void TestPostSearch::searchRunsBesideTheWindow() {
    QFETCH(QString, word);
    QFETCH(int, compare);
    QFETCH(QStringList, expected);
    Store store;
    Window w(store);
    w.setPostText(word, compare);
    QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    // The click has returned with the search still under way.
    QVERIFY(w.running());
    w.expectRunningControls();
    // Only the start of the label is compared, since the count behind it may already have moved
    // on.
    QVERIFY(w.form.label3()->text().startsWith(QStringLiteral("本文検索中… ")));
    QTRY_VERIFY(!w.running());
    w.expectIdleControls();
    QCOMPARE(w.form.label3()->text(), search::entryText(int(expected.size())));
    // An empty result is not shown as an empty list: one line says so, and the text box shows the
    // picture. Found threads are all checked at once.
    if (expected.isEmpty()) {
        QCOMPARE(w.items(), QStringList{search::noMatchLine});
        QCOMPARE(w.form.text1()->text(), search::noMatchPicture);
    } else {
        QCOMPARE(w.items(), expected);
        QCOMPARE(w.form.checkedCount(), int(expected.size()));
    }
    // The same search once more, now that the copy buttons are due.
    QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    QTRY_VERIFY(!w.running());
    QVERIFY(w.form.moveStart(0)->isEnabled());
    // With no match the list still holds its one line, so the expected size is at least 1. The
    // template argument is needed because size() is a qsizetype and the literal an int.
    QCOMPARE(w.items().size(), std::max<qsizetype>(expected.size(), 1));
}

void TestPostSearch::popupOpensOnTheFirstMatch() {
    Store store;
    Window w(store);
    for (int compare : {0, 1}) {
        w.setPostText(compare == 0 ? QStringLiteral("ガンダム") : QStringLiteral("ｶﾞﾝﾀﾞﾑ"),
                      compare);
        w.form.CmdStart_Click();
        QTRY_VERIFY(!w.running());
        QListWidget* list = w.form.list1();
        // Row 1 is t24, the second match after t27.
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        Form2* popup = w.form.form2();
        QVERIFY(popup->isOpen());
        // Posts are counted from 0 here, so the first match, post 4, is the page headed 5 that is
        // checked below.
        QCOMPARE(popup->navigation().currentPost(), 4);
        QCOMPARE(popup->navigation().lastSearchWord(), w.combo("Combo2", 0)->currentText());
        QCOMPARE(popup->navigation().lastSearchExact(), compare == 1);
        QVERIFY(popup->pageText().startsWith(QStringLiteral("■ 5  名前：")));
        QTest::keyClick(popup->text1(), Qt::Key_F3);
        QCOMPARE(popup->navigation().currentPost(), 9);
        // Post 9 is the last match, so a further F3 stays there.
        QTest::keyClick(popup->text1(), Qt::Key_F3);
        QCOMPARE(popup->navigation().currentPost(), 9);
        // Two steps back lead from 9 to 4 and from 4 to 0. The F3 that found nothing has left no
        // step of its own, or the second Backspace would end at 4.
        QTest::keyClick(popup->text1(), Qt::Key_Backspace);
        QTest::keyClick(popup->text1(), Qt::Key_Backspace);
        QCOMPARE(popup->navigation().currentPost(), 0);
        popup->closePopup();
    }
    // After a search of the titles the popup opens at the top again.
    w.combo("Combo1", 0)->setCurrentIndex(ChoiceAll);
    w.form.CmdStart_Click();
    // No waiting here: a search that does not read the posts is over when the click handler
    // returns.
    QVERIFY(!w.running());
    QListWidget* list = w.form.list1();
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                      list->visualItemRect(list->item(2)).center()); // t27
    QVERIFY(w.form.form2()->isOpen());
    QCOMPARE(w.form.form2()->navigation().currentPost(), 0);
    QCOMPARE(w.form.form2()->navigation().lastSearchWord(), QString());
}

void TestPostSearch::cancelInTheMiddle_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("the button") << false;
    QTest::newRow("Esc") << true;
}

// Freezes the search at a known point, so that the progress, the controls and the partial result
// can be compared with exact values before and after the stop.
void TestPostSearch::cancelInTheMiddle() {
    QFETCH(bool, byEsc);
    Store store;
    Window w(store);
    // The first ten threads of the walk are read; the others wait until the search is stopped.
    w.form.setPostReader([](const QString& logRoot, const ThreadRecord& record,
                            const posttext::Query& query, const std::atomic<bool>* cancel,
                            bool* limitHit) {
        // Keys t29 to t20 go on to the real matcher, which makes ten threads. From t19 down the
        // reader holds the search until the stop is asked for.
        if (record[ThreadRecord::ThreadKey] < QStringLiteral("t20")) {
            // The flag is atomic because the reader loops on another thread than the one that
            // handles the click or key.
            while (!cancel->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::optional<int>();
        }
        return posttext::firstMatchOfRecord(logRoot, record, query, cancel, limitHit);
    });
    w.setPostText(QStringLiteral("ガンダム"), 0);
    QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    // The ten threads may need a moment, but the count cannot go past 10 while the rest are held,
    // so the exact text is sure to stay once it is reached.
    QTRY_COMPARE(w.form.label3()->text(), search::progressText(10, Threads));
    w.expectRunningControls();
    // Matches have been found by now, yet the list stays empty until the search ends.
    QCOMPARE(w.items(), QStringList{});
    // Enter, which starts a search, does not stop one.
    QTest::keyClick(&w.form, Qt::Key_Return);
    QVERIFY(w.running());

    // A key press goes to the widget with the focus, as it would for a user, or to the form when
    // none has it.
    if (byEsc)
        QTest::keyClick(w.form.focusWidget() ? w.form.focusWidget() : &w.form, Qt::Key_Escape);
    else
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    QTRY_VERIFY(!w.running());
    w.expectIdleControls();
    // Stopping keeps what was found so far: t27, t24 and t21. That is where the 3 in the checks
    // below comes from, while the 10 counts the threads read.
    QCOMPARE(w.items(), gundamTitles(29, 20));
    QCOMPARE(w.form.text1()->text(), search::cancelledText(10, Threads));
    QCOMPARE(w.form.label3()->text(), search::entryText(3));
    QCOMPARE(w.module.results.resultCount(), 3);
    QVERIFY(w.form.list1()->isEnabled());
}

void TestPostSearch::closingStopsTheSearch() {
    Store store;
    Window w(store);
    // No thread ever finishes by itself with this reader, so the search can end only through the
    // cancel flag.
    w.form.setPostReader([](const QString&, const ThreadRecord&, const posttext::Query&,
                            const std::atomic<bool>* cancel, bool*) {
        while (!cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::optional<int>();
    });
    w.setPostText(QStringLiteral("ガンダム"), 0);
    w.form.CmdStart_Click();
    QVERIFY(w.running());
    w.form.close();
    // Checked at once, without a waiting macro: close() has to stop the search and see it ended
    // before it returns.
    QVERIFY(!w.running());
    QCOMPARE(w.module.results.resultCount(), 0);
    // Nothing of the stopped search comes back later.
    QTest::qWait(100);
    QCOMPARE(w.items(), QStringList{});
    QCOMPARE(w.cmdStart->text(), QStringLiteral("検索スタート"));
}

void TestPostSearch::patternsThroughTheWindow_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("compare");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");
    QStringList everyThread;
    QStringList withLogs;
    // Both lists are built from t29 down, the order of the walk. withLogs takes over the title
    // just added, except for t06, which a search of the posts cannot match.
    for (int t = Threads - 1; t >= 0; --t) {
        everyThread << QStringLiteral("thread t%1").arg(t, 2, 10, QLatin1Char('0'));
        if (t != 6)
            withLogs << everyThread.back();
    }
    // The pattern fits t13 and t23, but not t03, and the result keeps the order of the walk.
    QTest::newRow("title") << int(ChoiceTitle) << TextComparePattern << "t[12]3$"
                           << QStringList{"thread t23", "thread t13"};
    // All thirty threads are expected, t06 too, since testing a memo needs no log.
    QTest::newRow("memo") << int(ChoiceMemo) << TextComparePattern << "^\\d$" << everyThread;
    // A post as the popup shows it: the break stands between the word and "again".
    QTest::newRow("posts, across a line of the post")
        << int(ChoicePostText) << PostComparePattern << "ガンダム\\s+again" << gundamTitles(29, 0);
    // Posts 10 and 11 exist in every log, so this finds the 29 threads that have one.
    QTest::newRow("posts, every log")
        << int(ChoicePostText) << PostComparePattern << "\\bpost 1[01]\\b" << withLogs;
}

void TestPostSearch::patternsThroughTheWindow() {
    QFETCH(int, choice);
    QFETCH(int, compare);
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    Store store;
    Window w(store);
    w.setCondition(choice, pattern, compare);
    // The two pattern constants belong to different choices, but both have to land on the entry
    // with this label.
    QCOMPARE(w.combo("Combo3", 0)->currentText(), QStringLiteral("正規表現に一致"));
    w.search();
    QCOMPARE(w.items(), expected);
    QCOMPARE(w.form.text1()->text(), QString());
    QVERIFY(w.prompts.messages.isEmpty());
}

// Each message names the condition, the place in the pattern and the regex engine's own words. In
// ａ{3,1} the place is the sixth character, the closing brace, with the full-width ａ counted as
// one; the other two patterns fail at their end.
void TestPostSearch::badPatternsChangeNothing_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("compare");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("(・∀・)正規表現を正しく入力してね。 （第1条件の");
    QTest::newRow("title") << int(ChoiceTitle) << TextComparePattern << "(thread"
                           << head + QStringLiteral("末尾）\r\nmissing closing parenthesis");
    QTest::newRow("memo") << int(ChoiceMemo) << TextComparePattern << "ａ{3,1}"
                          << head + QStringLiteral(
                                        "6文字目）\r\nnumbers out of order in {} quantifier");
    QTest::newRow("posts") << int(ChoicePostText) << PostComparePattern << "ｶﾞﾝ[ﾀﾞﾑ"
                           << head + QStringLiteral(
                                         "末尾）\r\nmissing terminating ] for character class");
}

void TestPostSearch::badPatternsChangeNothing() {
    QFETCH(int, choice);
    QFETCH(int, compare);
    QFETCH(QString, pattern);
    QFETCH(QString, message);
    Store store;
    Window w(store);
    // A good search comes first, so that there is a list the bad pattern could spoil.
    w.setPostText(QStringLiteral("ガンダム"), 0);
    w.search();
    const QStringList before = w.items();
    w.setCondition(choice, pattern, compare);
    QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    // The pattern is refused within the click, before any search starts, so there is nothing to
    // wait for.
    QVERIFY(!w.running());
    QCOMPARE(w.prompts.messages.size(), 1);
    QCOMPARE(w.prompts.messages.front().text, message);
    QCOMPARE(w.prompts.messages.front().buttons, MessageButtons::Ok);
    QCOMPARE(w.items(), before);
    QCOMPARE(w.form.label3()->text(), search::entryText(int(before.size())));
    w.expectIdleControls();
}

// On 40 a's and a "!" the engine gives up on (a|aa)+$: that thread is left out and counted,
// the others are searched.
void TestPostSearch::threadsAPatternCannotTestAreNamed() {
    StoreFixture store;
    QList<QByteArray> lines;
    // The first letter of the title serves as the key, so the two threads are a and b. The a
    // thread comes first, which shows that giving up on it does not end the search.
    for (const QByteArray& title : {QByteArray(40, 'a') + '!', QByteArray("bee")}) {
        const QByteArray key = title.left(1);
        lines << store.addIndex(
            "s", "b", key, StoreFixture::indexLine({{3, title}, {4, "s"}, {5, "b"}, {6, key}}));
    }
    store.writeFavorite(lines);
    Window w(store);
    // Forty a's can be split into pieces of one and two in more than 165 million ways, and the "!"
    // makes $ fail after each of them. The second branch, ^b, is there to find "bee".
    w.setCondition(ChoiceTitle, QStringLiteral("(a|aa)+$|^b"), TextComparePattern);
    w.search();
    QCOMPARE(w.items(), QStringList{"bee"});
    QCOMPARE(w.form.text1()->text(), search::untestedText(1));
    QCOMPARE(w.form.label3()->text(), search::entryText(1));
}

// In the pattern the dot stands for ダ, one character once the text is folded but two, ﾀﾞ, in the
// half-width log. Marks are right only if the place of a hit is carried back to the text as it is
// shown.
void TestPostSearch::popupMarksTheHits_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("compare");
    QTest::newRow("folded word") << "ガンダム" << 0;
    QTest::newRow("pattern") << "ガン.ム" << PostComparePattern;
}

void TestPostSearch::popupMarksTheHits() {
    QFETCH(QString, value);
    QFETCH(int, compare);
    Store store;
    Window w(store);
    // The size of the popup without marks, on the same thread.
    w.setCondition(ChoiceAll, QString(), 0);
    w.search();
    // All threads are listed here, so row 2 is t27 after t29 and t28. In the search of the posts
    // below t27 is the first match and stands in row 0.
    Form2* popup = w.rightPress(2); // t27
    QVERIFY(popup->isOpen());
    QCOMPARE(markedTexts(popup), QStringList{});
    const twips::RectF plain = popup->place();
    popup->closePopup();

    w.setPostText(value, compare);
    w.search();
    popup = w.rightPress(0); // t27
    QVERIFY(popup->isOpen());
    QCOMPARE(popup->navigation().currentPost(), 4);
    // A hit found in ｶﾞﾝﾀﾞﾑ marks those six half-width characters, every one on the page.
    const QString hit = QStringLiteral("ｶﾞﾝﾀﾞﾑ");
    expectMarked(popup, hit);
    QCOMPARE(popup->place().width, plain.width);
    QCOMPARE(popup->place().height, plain.height);
    // The page text is as it was; only the background changes.
    QVERIFY(popup->text1()->toPlainText().contains(QStringLiteral("ｶﾞﾝﾀﾞﾑ")));
    QTest::keyClick(popup->text1(), Qt::Key_F3);
    QCOMPARE(popup->navigation().currentPost(), 9);
    // The marks belong to the page on show, so they are checked again after each move, forward and
    // back.
    expectMarked(popup, hit);
    QTest::keyClick(popup->text1(), Qt::Key_Backspace);
    QCOMPARE(popup->navigation().currentPost(), 4);
    expectMarked(popup, hit);
}

void TestPostSearch::ctrlFMarksTheWord() {
    Store store;
    Window w(store);
    w.setCondition(ChoiceAll, QString(), 0);
    w.search();
    Form2* popup = w.rightPress(0); // t29
    QCOMPARE(markedTexts(popup), QStringList{});
    // The answer is set before the key press, because the popup asks for the word while it handles
    // Ctrl+F.
    w.prompts.setNextText(QStringLiteral("ＰＯＳＴ 1"));
    QTest::keyClick(popup->text1(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(popup->isOpen());
    // The full-width capitals find "post 1" in small letters, so the word is folded in both case
    // and width.
    QCOMPARE(popup->navigation().currentPost(), 1);
    const QString word = QStringLiteral("post 1");
    expectMarked(popup, word);
    QTest::keyClick(popup->text1(), Qt::Key_F3);
    // Posts 2 to 9 do not contain "post 1", so the next hit is "post 10", where only the first six
    // characters are marked.
    QCOMPARE(popup->navigation().currentPost(), 10);
    expectMarked(popup, word);
    QTest::keyClick(popup->text1(), Qt::Key_Space);
    expectMarked(popup, word);
}

QTEST_MAIN(TestPostSearch)
#include "tst_postsearch.moc"
