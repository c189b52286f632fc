// The main window through its widgets, with every box and file dialog answered by script.

#include "../common/storefixture.h"
#include "mainwindow.h"
#include "search/searchrun.h"
#include "ui/infobox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// Three favorite lines; the middle one has no index file, so the entry numbers are 3 and 1.
class Store : public StoreFixture {
public:
    // The fields of the first entry come back in the information text that wholeSearch compares: 8
    // is the reply count, 10 and 11 the two dates, 12 the board's title, 17 the memo. The second
    // entry leaves those out. Titles are given as Shift-JIS bytes, as the index files hold them.
    Store() {
        QList<QByteArray> lines;
        lines << addIndex("srv.example.jp", "news", "102",
                          indexLine({{1, "0"},
                                     {2, "2"},
                                     {3, "\x8a\xf9\x8d\xa5 news"}, // 既婚 news
                                     {4, "srv.example.jp"},
                                     {5, "news"},
                                     {6, "102"},
                                     {8, "10"},
                                     {10, "2024/05/01 10:00"},
                                     {11, "2024/04/30"},
                                     {12, "\x83\x6a\x83\x85\x81\x5b\x83\x58"}, // ニュース
                                     {17, "memo"}}));
        // Written by hand instead of through addIndex, so no file stands behind it. The line gives
        // no result but keeps its number, which is why the first line is 3 and not 2.
        lines << "srv.example.jp\\news\\103.idx";
        lines << addIndex("srv.example.jp", "kankon", "104",
                          indexLine({{1, "112"},
                                     {2, "5"},
                                     {3, "last"},
                                     {4, "srv.example.jp"},
                                     {5, "kankon"},
                                     {6, "104"}}));
        writeFavorite(lines);
    }
};

// Unlike its base, this window is used without waiting for exposure or for a transfer after a
// click. A test that starts a copy has to wait for the worker itself.
struct Window : MainWindow<> {
    Window() { form.show(); }

    QWidget* widget(const QString& name) { return get<QWidget>(name); }
    // The script must hold the file before the click, because the dialog is asked for and answered
    // while the click is being handled.
    void choose(const QString& favorite) {
        prompts.setNextFile(favorite);
        QTest::mouseClick(get<QPushButton>(QStringLiteral("Cmd1")), Qt::LeftButton);
    }
    void search() {
        QTest::mouseClick(get<QPushButton>(QStringLiteral("CmdStart")), Qt::LeftButton);
    }
    // The event goes straight to the viewport, so the result does not depend on where the real
    // pointer is. sendEvent returns after the handling, and the tooltip can be read at once.
    void moveOverList(QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, pos, form.list1()->viewport()->mapToGlobal(pos),
                         Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(form.list1()->viewport(), &move);
    }
};

} // namespace

// Qt Test runs the slots in the order declared and feeds each one the rows of the slot with the
// same name plus "_data". Every test builds a window of its own, so no results, joins or paths
// carry over.
class TestForm1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpState();
    void geometry_data();
    void geometry();
    void panelScrolling();
    void joiningThroughTheBoxes();
    void tabbingKeepsTheJoins_data();
    void tabbingKeepsTheJoins();
    void favoritePick_data();
    void favoritePick();
    void repickingTheFieldRunsItsBehaviour_data();
    void repickingTheFieldRunsItsBehaviour();
    void wholeSearch();
    void checkBoxClickMakesTheItemCurrent();
    void searchWithoutMatch();
    void disabledListIgnoresThePointer_data();
    void disabledListIgnoresThePointer();
    void badConditionChangesNothing();
    void checkAndUncheckAll();
    void longestTitleScrollsIntoView_data();
    void longestTitleScrollsIntoView();
    void valueKeyFilter_data();
    void valueKeyFilter();
    void closingEmptiesTheResults();
};

// No store is needed here: the test reads the controls before any file has been chosen.
void TestForm1::startUpState() {
    Window w;
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Stowlet"));
    QCOMPARE(w.form.size(), QSize(628, 455));
    QVERIFY(!w.form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(w.form.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));

    struct Button {
        const char* name;
        const char* caption;
        bool enabled;
    };
    // The search and transfer buttons wait for a file or a search. The two select buttons are
    // enabled from the start and so have to cope with an empty list, which checkAndUncheckAll
    // tries.
    const Button buttons[] = {
        {"Cmd1", "ファイル指定", true},
        {"CmdStart", "検索スタート", false},
        {"Cmd2", "移動先", false},
        {"MoveStart(1)", "移動スタート", false},
        {"MoveStart(0)", "コピースタート", false},
        {"CmdSelect(0)", "全選択解除", true},
        {"CmdSelect(1)", "全選択", true},
    };
    for (const Button& b : buttons) {
        auto* button = w.get<QPushButton>(QString::fromLatin1(b.name));
        QCOMPARE(button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(button->isEnabled(), b.enabled);
        QVERIFY(button->isVisible());
    }
    QCOMPARE(w.widget(QStringLiteral("Cmd2"))->toolTip(), QStringLiteral("移動先をしていします。"));
    auto* onTop = w.get<QCheckBox>(QStringLiteral("chkOnTop"));
    QCOMPARE(onTop->text(), QStringLiteral("最前面"));
    QCOMPARE(onTop->toolTip(), QStringLiteral("がいしゅつです。"));
    QVERIFY(!onTop->isChecked());
    QCOMPARE(w.get<QGroupBox>(QStringLiteral("Frame2"))->title(),
             QStringLiteral("条件設定：6つまで併用可能です。"));
    QCOMPARE(w.form.list1()->count(), 0);
    QCOMPARE(w.form.text1()->text(), QString());
    QCOMPARE(w.form.label3()->text(), QString());
    QCOMPARE(w.form.label5()->text(), QString());
    QCOMPARE(w.form.timer1()->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(w.form.timer1()->interval(), 50);
    QVERIFY(!w.form.timer1()->isActive());
    auto* scroll = w.get<QScrollBar>(QStringLiteral("VScroll1"));
    // One step of the bar stands for 40 twips of panel, so 133 steps make 5320 twips, the distance
    // panelScrolling expects at the far end.
    QCOMPARE(scroll->maximum(), 133);
    QCOMPARE(scroll->pageStep(), 27);
    QCOMPARE(scroll->singleStep(), 13);

    for (int i = 0; i < 6; ++i) {
        auto* frame = w.get<QGroupBox>(QStringLiteral("Frame3(%1)").arg(i));
        QCOMPARE(frame->title(), QStringLiteral("第%1条件").arg(i + 1));
        // Condition 1 is always part of the search; the others stay disabled until an "and" or
        // "or" box joins them.
        QCOMPARE(frame->isEnabled(), i == 0);
        // isVisible does not regard clipping, so it holds for the lower frames too, although the
        // panel's view cuts them off.
        QVERIFY(frame->isVisible());
        QCOMPARE(w.combo("Combo1", i)->count(), 13);
        QCOMPARE(w.combo("Combo1", i)->currentText(), QStringLiteral("倉庫行き"));
        QCOMPARE(w.combo("Combo2", i)->currentText(), QStringLiteral("入力する必要はありません"));
        // Disabled even in condition 1, because the field chosen at the start, "倉庫行き", takes no
        // value.
        QVERIFY(!w.combo("Combo2", i)->isEnabled());
        QVERIFY(!w.combo("Combo3", i)->isEnabled());
        QCOMPARE(w.combo("Combo1", i)->isEnabled(), i == 0);
        QCOMPARE(w.check("Check2", i)->isEnabled(), i == 0);
        QCOMPARE(w.check("Check2", i)->text(), QStringLiteral("not"));
        QCOMPARE(w.check("Check2", i)->toolTip(),
                 QStringLiteral("「含む→含まない」のように全く反対の意味になります。"));
        QCOMPARE(w.get<QLabel>(QStringLiteral("Label6(%1)").arg(i))->text(),
                 QStringLiteral("～が:"));
        QCOMPARE(w.get<QLabel>(QStringLiteral("Label7(%1)").arg(i))->text(),
                 QStringLiteral("～を:"));
        QCOMPARE(w.get<QLabel>(QStringLiteral("Label10(%1)").arg(i))->text(),
                 QStringLiteral("の場合"));
        // Condition 1 has nothing before it to be joined to, so its pair of boxes is hidden.
        QCOMPARE(w.check("CheckAnd", i)->isVisible(), i > 0);
        QCOMPARE(w.check("CheckOr", i)->isVisible(), i > 0);
        // Enabled although the frame of the same condition is not: a disabled parent would disable
        // them too, so they must sit outside Frame3. Otherwise a condition could never be joined.
        QVERIFY(w.check("CheckAnd", i)->isEnabled());
        QVERIFY(!w.check("CheckAnd", i)->isChecked());
        QCOMPARE(w.check("CheckAnd", i)->toolTip(),
                 QStringLiteral("ここをチェックするとAnd検索できます。"));
        QCOMPARE(w.check("CheckOr", i)->toolTip(),
                 QStringLiteral("ここをチェックするとOr検索できます。"));
    }
}

// Places are relative to each control's parent: Combo1(2) is measured within its Frame3, while
// CheckAnd(3), at 318, is measured within Frame2.
void TestForm1::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    // Twips divided by 15, halves to even; the panel's places come from its layout.
    QTest::newRow("Cmd1") << "Cmd1" << QRect(21, 6, 88, 28);
    QTest::newRow("CmdStart") << "CmdStart" << QRect(117, 6, 88, 28);
    QTest::newRow("Picture1") << "Picture1" << QRect(4, 39, 217, 265);
    QTest::newRow("Frame2") << "Frame2" << QRect(0, 0, 217, 620);
    QTest::newRow("Frame3(0)") << "Frame3(0)" << QRect(6, 18, 205, 95);
    QTest::newRow("Frame3(1)") << "Frame3(1)" << QRect(6, 118, 205, 95);
    // Five steps below the first frame: 520 - 18 is 502, not 500. The distance between frames is
    // no whole number of pixels, so each place has to be rounded on its own, not built up from a
    // rounded step.
    QTest::newRow("Frame3(5)") << "Frame3(5)" << QRect(6, 520, 205, 95);
    QTest::newRow("Combo1(2)") << "Combo1(2)" << QRect(39, 18, 106, 20);
    QTest::newRow("Combo2(2)") << "Combo2(2)" << QRect(39, 43, 159, 20);
    QTest::newRow("Combo3(4)") << "Combo3(4)" << QRect(39, 68, 116, 20);
    QTest::newRow("Check2(1)") << "Check2(1)" << QRect(156, 21, 43, 16);
    QTest::newRow("Label7(3)") << "Label7(3)" << QRect(6, 47, 40, 16);
    QTest::newRow("Label10(5)") << "Label10(5)" << QRect(147, 72, 49, 16);
    QTest::newRow("CheckAnd(3)") << "CheckAnd(3)" << QRect(123, 318, 40, 16);
    QTest::newRow("CheckOr(1)") << "CheckOr(1)" << QRect(168, 118, 34, 16);
    QTest::newRow("VScroll1") << "VScroll1" << QRect(221, 39, 16, 265);
    QTest::newRow("Cmd2") << "Cmd2" << QRect(3, 309, 58, 28);
    QTest::newRow("MoveStart(1)") << "MoveStart(1)" << QRect(63, 309, 85, 28);
    QTest::newRow("MoveStart(0)") << "MoveStart(0)" << QRect(150, 309, 88, 28);
    QTest::newRow("Text1") << "Text1" << QRect(6, 342, 232, 109);
    QTest::newRow("chkOnTop") << "chkOnTop" << QRect(189, 431, 64, 16);
    QTest::newRow("List1") << "List1" << QRect(243, 4, 382, 419);
    QTest::newRow("Label3") << "Label3" << QRect(267, 432, 88, 16);
    QTest::newRow("Label5") << "Label5" << QRect(360, 432, 85, 16);
    QTest::newRow("CmdSelect(0)") << "CmdSelect(0)" << QRect(444, 427, 88, 22);
    QTest::newRow("CmdSelect(1)") << "CmdSelect(1)" << QRect(534, 427, 88, 22);
}

void TestForm1::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    Window w;
    // The scroll bar stands at 0 in a new window, which is why Frame2 is expected at y 0.
    QCOMPARE(w.widget(name)->geometry(), pixels);
}

void TestForm1::panelScrolling() {
    Window w;
    auto* scroll = w.get<QScrollBar>(QStringLiteral("VScroll1"));
    QWidget* frame2 = w.widget(QStringLiteral("Frame2"));
    scroll->setValue(10);
    // 10 steps of 40 twips are 400, and 400 / 15 is 26.67, rounded to 27.
    QCOMPARE(frame2->y(), -27); // -400 twips
    scroll->setValue(scroll->maximum());
    // 5320 / 15 is 354.67, rounded to 355. That is also the height of Frame2 less that of
    // Picture1, 620 - 265, so the panel's end meets the end of the view.
    QCOMPARE(frame2->y(), -355); // -5320 twips
    const QRect last = w.widget(QStringLiteral("Frame3(5)"))->geometry();
    // Frame3(5) ends at 520 + 95 - 1 = 614 within Frame2; less 355 that is 259, inside the height
    // of 265.
    QVERIFY(frame2->y() + last.bottom() < w.widget(QStringLiteral("Picture1"))->height());
}

// Walks one condition through joined by "and", joined by "or" and not joined, and checks that its
// field and typed value survive the changes.
void TestForm1::joiningThroughTheBoxes() {
    Window w;
    QCheckBox* andBox = w.check("CheckAnd", 2);
    QCheckBox* orBox = w.check("CheckOr", 2);
    QWidget* frame = w.widget(QStringLiteral("Frame3(2)"));

    QTest::mouseClick(andBox, Qt::LeftButton);
    QVERIFY(andBox->isChecked());
    QVERIFY(frame->isEnabled());
    QVERIFY(w.combo("Combo1", 2)->isEnabled());
    QVERIFY(w.check("Check2", 2)->isEnabled());
    // "倉庫行き" needs no value: the field-selection behaviour disables them again.
    QVERIFY(!w.combo("Combo2", 2)->isEnabled());
    QVERIFY(!w.combo("Combo3", 2)->isEnabled());

    // A title typed into the joined condition comes back after a switch to the memo.
    w.combo("Combo1", 2)->setCurrentIndex(3);
    QVERIFY(w.combo("Combo2", 2)->isEnabled());
    // The box is emptied first so that "abc" is all it holds and can be compared exactly later.
    w.combo("Combo2", 2)->lineEdit()->clear();
    QTest::keyClicks(w.combo("Combo2", 2), QStringLiteral("abc"));
    w.combo("Combo1", 2)->setCurrentIndex(4);
    // The memo field shows its own prompt and not the title typed before, so the text is kept per
    // field.
    QCOMPARE(w.combo("Combo2", 2)->currentText(), QStringLiteral("メモを入力してください"));
    w.combo("Combo1", 2)->setCurrentIndex(3);
    QCOMPARE(w.combo("Combo2", 2)->currentText(), QStringLiteral("abc"));

    QTest::mouseClick(orBox, Qt::LeftButton);
    // At most one box of the pair is checked. Changing from "and" to "or" must not pass through
    // the unjoined state in a way that loses the value or leaves the frame disabled.
    QVERIFY(orBox->isChecked());
    QVERIFY(!andBox->isChecked());
    QVERIFY(frame->isEnabled());
    QCOMPARE(w.combo("Combo2", 2)->currentText(), QStringLiteral("abc"));

    // Space on the focused box: released on "and", it clears "or" before checking itself.
    andBox->setFocus();
    QTest::keyClick(andBox, Qt::Key_Space);
    QVERIFY(andBox->isChecked());
    QVERIFY(!orBox->isChecked());

    // A click on the box that is already checked takes the condition out of the search: neither
    // box is checked then, and the frame is disabled.
    QTest::mouseClick(andBox, Qt::LeftButton);
    QVERIFY(!andBox->isChecked());
    QVERIFY(!frame->isEnabled());
    QVERIFY(!w.combo("Combo1", 2)->isEnabled());
    // Leaving the search does not reset the condition; the field chosen is still there if it is
    // joined again.
    QCOMPARE(w.combo("Combo1", 2)->currentText(), QStringLiteral("タイトルが"));
}

void TestForm1::tabbingKeepsTheJoins_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// Guards against a box that takes any key release for a choice: moving the focus across the boxes
// must not change the joins.
void TestForm1::tabbingKeepsTheJoins() {
    QFETCH(bool, backwards);
    Window w;
    w.form.activateWindow();
    // Without an active window QApplication::focusWidget() returns null, and the key presses below
    // would have no receiver.
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QTest::mouseClick(w.check("CheckAnd", 1), Qt::LeftButton);
    QTest::mouseClick(w.check("CheckOr", 2), Qt::LeftButton);
    // In the order of the list that joined() builds: "and" and "or" of condition 2, then "and" and
    // "or" of condition 3.
    const QList<bool> joins{true, false, false, true};
    const auto joined = [&w] {
        return QList<bool>{w.check("CheckAnd", 1)->isChecked(), w.check("CheckOr", 1)->isChecked(),
                           w.check("CheckAnd", 2)->isChecked(), w.check("CheckOr", 2)->isChecked()};
    };
    QCOMPARE(joined(), joins);

    // The press goes to the box that has the focus, the release to the one that has it next.
    w.widget(QStringLiteral("Cmd1"))->setFocus();
    QSet<QString> visited;
    // 80 presses are meant to lead round the whole window; the check after the loop proves that
    // the focus did reach the four boxes, so the test cannot pass by missing them.
    for (int n = 0; n < 80; ++n) {
        QTest::keyPress(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // Read again after the press, since the press has moved the focus; this is the widget that
        // must get the release.
        QWidget* now = QApplication::focusWidget();
        QTest::keyRelease(now, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                          backwards ? Qt::ShiftModifier : Qt::NoModifier);
        visited.insert(now->objectName());
    }
    for (const char* box : {"CheckAnd(1)", "CheckOr(1)", "CheckAnd(2)", "CheckOr(2)"})
        QVERIFY2(visited.contains(QString::fromLatin1(box)), box);
    QCOMPARE(joined(), joins);
    QVERIFY(w.widget(QStringLiteral("Frame3(2)"))->isEnabled());

    // Space is a choice: "and" of condition 3 takes the place of its "or".
    w.check("CheckAnd", 2)->setFocus();
    QTest::keyClick(w.check("CheckAnd", 2), Qt::Key_Space);
    // Only the pair of condition 3 changes. Condition 2 keeps its "and".
    QCOMPARE(joined(), (QList<bool>{true, false, true, false}));
    QVERIFY(w.widget(QStringLiteral("Frame3(2)"))->isEnabled());
}

void TestForm1::favoritePick_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("answers"); // to the name question: 1 Yes, 0 No
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("pathsSet");
    QTest::newRow("favorite.idx") << "favorite.idx" << QList<int>{} << 0 << true << true;
    // Only the case of the first letter differs, and the question is still expected: the name is
    // compared with regard to case.
    QTest::newRow("other name, Yes") << "Favorite.idx" << QList<int>{1} << 1 << true << true;
    QTest::newRow("other name, No, then cancel")
        << "myfav.txt" << QList<int>{0} << 1 << false << true;
    // A missing file is turned down without the name question. Its path is still remembered, but
    // no folders are derived from it.
    QTest::newRow("missing file") << "gone.idx" << QList<int>{} << 0 << false << false;
}

void TestForm1::favoritePick() {
    QFETCH(QString, file);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, startEnabled);
    QFETCH(bool, pathsSet);
    Store store;
    // The other names need a real file, or their rows would end up as "missing file". The two
    // names left out are the one the store has written already and the one that must not exist.
    if (file != u"favorite.idx" && file != u"gone.idx")
        QFile::copy(store.favoritePath(), store.root() + u'/' + file);
    const QString chosen = store.root() + u'/' + file;

    Window w;
    for (int a : answers)
        w.prompts.setNextAnswer(a ? MessageAnswer::Yes : MessageAnswer::No);
    w.choose(chosen); // a No opens the dialog again, which is cancelled

    // The first request is examined even where a second followed, since only the first starts with
    // an empty file name.
    const FileDialogRequest& first = w.prompts.fileQuestions.first().request;
    QCOMPARE(first.title, QStringLiteral("Favorite.idxファイルの指定"));
    QCOMPARE(first.filter, QStringLiteral("favorite file|favorite.idx|All|*.*"));
    QVERIFY(first.pathMustExist);
    QVERIFY(first.fileName.isEmpty());
    QCOMPARE(w.prompts.messages.size(), questions);
    if (questions) {
        QCOMPARE(w.prompts.messages[0].text,
                 QStringLiteral("?(・∀・)? ファイル名がfavorite.idxじゃないけどイイ？"));
        QCOMPARE(w.prompts.messages[0].title, QStringLiteral("確認するあるよ"));
        QCOMPARE(w.prompts.messages[0].buttons, MessageButtons::YesNo);
    }
    // After a No the dialog comes back with the refused file filled in, so the user can correct
    // the choice.
    if (answers == QList<int>{0}) {
        QCOMPARE(w.prompts.fileQuestions.size(), 2);
        QCOMPARE(w.prompts.fileQuestions[1].request.fileName, chosen);
    }
    // Holds for the cancelled second dialog too: cancelling keeps the file of the first pick.
    QCOMPARE(w.module.fileDialog.fileName, chosen);
    QCOMPARE(w.module.sourcePaths.favoritePath, chosen);
    // For "gone.idx" both folders stay empty. A No does not clear them: the paths are set although
    // the search button remains disabled.
    QCOMPARE(w.module.sourcePaths.sourceFolder, pathsSet ? store.root() : QString());
    QCOMPARE(w.module.sourcePaths.logRoot, pathsSet ? store.logRoot() : QString());
    QCOMPARE(w.widget(QStringLiteral("CmdStart"))->isEnabled(), startEnabled);
}

void TestForm1::repickingTheFieldRunsItsBehaviour_data() {
    QTest::addColumn<bool>("click"); // on the entry, or else Enter in the open list
    QTest::newRow("Enter") << false;
    QTest::newRow("click") << true;
}

// Choosing the entry that is already current changes no index, so a handler tied to index changes
// would not run. QComboBox reports the pick itself all the same, and the search button shows
// whether the form acts on it.
void TestForm1::repickingTheFieldRunsItsBehaviour() {
    QFETCH(bool, click);
    Store store;
    const QString other = store.root() + QStringLiteral("/other.idx");
    QFile::copy(store.favoritePath(), other);
    Window w;
    // Answering No and cancelling leaves the paths chosen and the search button disabled;
    // the field-selection behaviour is what enables it then.
    w.prompts.setNextAnswer(MessageAnswer::No);
    w.choose(other);
    QPushButton* start = w.get<QPushButton>(QStringLiteral("CmdStart"));
    QVERIFY(!start->isEnabled());

    QComboBox* field = w.combo("Combo1", 0);
    field->showPopup();
    QAbstractItemView* view = field->view();
    QTRY_VERIFY(view->isVisible());
    // The test means something only if the entry picked is the current one.
    QCOMPARE(view->currentIndex().row(), 0);
    if (click) {
        // The list ignores a release that comes too soon after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->currentIndex()).center());
    } else {
        QTest::keyClick(view, Qt::Key_Return);
    }
    QTRY_VERIFY(!view->isVisible());
    // The index is still 0, so what enabled the button was the pick and not a change of field.
    QCOMPARE(field->currentIndex(), 0);
    QVERIFY(start->isEnabled());
}

void TestForm1::wholeSearch() {
    Store store;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11); // "全て"

    // The run's one yield: the panel is disabled, the list emptied, a second start ignored.
    bool pictureEnabled = true;
    // The starting values, true and -1, are the opposite of what is expected, so the checks fail
    // if the timer does not fire during the run.
    int itemsDuringRun = -1;
    // A timer of 0 ms fires as soon as events are processed, here inside the key click below,
    // while the search is under way. The lambda writes to locals by reference, which is sound
    // because it runs before the function ends.
    QTimer::singleShot(0, &w.form, [&] {
        pictureEnabled = w.form.picture1()->isEnabled();
        itemsDuringRun = w.form.list1()->count();
        w.form.CmdStart_Click();
    });
    // Gives the list something to lose; a list that was empty anyway would not show that the run
    // clears it.
    w.form.list1()->addItem(QStringLiteral("left over"));
    // With the focus on the form itself no control takes Return, and it reaches the default
    // button.
    w.form.setFocus();
    QTest::keyClick(&w.form, Qt::Key_Return); // the default button
    QVERIFY(!pictureEnabled);
    QCOMPARE(itemsDuringRun, 0);

    // Results come in the reverse order of the favorite lines: the third line first, the first
    // line last. The line without an index file is missing, and "left over" has gone.
    QCOMPARE(w.items(), (QStringList{QStringLiteral("last"), QStringLiteral("既婚 news")}));
    QCOMPARE(w.checks(), (QList<bool>{true, true}));
    QCOMPARE(w.form.label3()->text(), QStringLiteral("エントリー2"));
    QCOMPARE(w.form.label5()->text(), QString());
    QCOMPARE(w.form.text1()->text(), QString());
    QVERIFY(w.form.picture1()->isEnabled());
    QVERIFY(w.form.cmd2()->isEnabled());
    // The first search opens the way to choosing a destination only; the transfer buttons are
    // still disabled after it.
    QVERIFY(!w.form.moveStart(0)->isEnabled());
    QVERIFY(!w.form.moveStart(1)->isEnabled());
    QCOMPARE(w.module.results.resultCount(), 2);

    // Unchecking the first match and clicking the second shows its information.
    QListWidget* list = w.form.list1();
    list->item(0)->setCheckState(Qt::Unchecked);
    // Kept for the pointer moves below as well; the rows do not move in between.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      second.center() + QPoint(30, 0));
    QCOMPARE(list->currentRow(), 1);
    // Two results less the one unchecked.
    QCOMPARE(w.form.label5()->text(), QStringLiteral("選択数1"));
    // NO: 3 belongs to the first favorite line, as the numbers run upwards from the last line.
    // Lines are parted by CR LF, and the text has none at its end.
    QCOMPARE(
        w.form.text1()->text(),
        QStringLiteral("現行ログ\r\nNO: 3  レス数: 10  重要度：  -3\r\nsrv.example.jp\\news\r\n"
                       "ニュース\r\n102\r\nメモ欄： memo\r\n最終取得：  2024/05/01 10:00\r\n"
                       "最終書込：  2024/04/30"));

    // The tooltip names the favorite line and the title; below the items it is empty, and
    // while a button is held it stays as it was.
    w.moveOverList(list->visualItemRect(list->item(0)).center());
    // Row 0 must lead back to the third favorite line. A tooltip that took the row for the line
    // number would name news\102.idx here.
    QCOMPARE(list->toolTip(), QStringLiteral("srv.example.jp\\kankon\\104.idx     last"));
    w.moveOverList(second.center(), Qt::LeftButton);
    QCOMPARE(list->toolTip(), QStringLiteral("srv.example.jp\\kankon\\104.idx     last"));
    // 20 pixels below the last row there is no item, and the old text must not linger there.
    w.moveOverList(QPoint(5, second.bottom() + 20));
    QCOMPARE(list->toolTip(), QString());

    // A later search enables the transfer buttons too.
    w.search();
    QVERIFY(w.form.moveStart(0)->isEnabled());
    QVERIFY(w.form.moveStart(1)->isEnabled());
    QCOMPARE(w.items().size(), 2);
}

// A click on the check box has to do two things at once: toggle the mark, and select the row so
// that its information is shown.
void TestForm1::checkBoxClickMakesTheItemCurrent() {
    Store store;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    w.search();
    QListWidget* list = w.form.list1();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->currentRow(), 0);

    // The place of the check box depends on the style, so the test asks the style for it with an
    // option describing the row. Without HasCheckIndicator the style would reserve no room for the
    // box.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(list->item(1));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list->item(1)->text();
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    // Row 1 is toggled and row 0, current until then, is untouched.
    QCOMPARE(w.checks(), (QList<bool>{true, false}));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(w.form.label5()->text(), QStringLiteral("選択数1"));
    QVERIFY(w.form.text1()->text().startsWith(QStringLiteral("現行ログ\r\nNO: 3  ")));
}

// "全て" matches every entry, so with "not" it matches none, whatever the store holds.
void TestForm1::searchWithoutMatch() {
    Store store;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    QTest::mouseClick(w.check("Check2", 0), Qt::LeftButton);
    w.search();
    // The notice is itself a row of the list, so the row count is 1 here and must not be taken for
    // the number of results.
    QCOMPARE(w.items(), QStringList{search::noMatchLine});
    QVERIFY(!w.form.list1()->isEnabled());
    QCOMPARE(w.form.text1()->text(), search::noMatchPicture);
    QCOMPARE(w.form.label3()->text(), QStringLiteral("エントリー0"));
    QCOMPARE(w.form.checkedCount(), 0);
    // Called directly because the point is the count: checking everything must not turn the notice
    // row into a checked result.
    w.form.CmdSelect_Click(1);
    QCOMPARE(w.form.checkedCount(), 0);
}

void TestForm1::disabledListIgnoresThePointer_data() {
    QTest::addColumn<bool>("copy"); // disabled by a copy run, or else by a search without match
    QTest::newRow("no match") << false;
    QTest::newRow("after a copy") << true;
}

// Shows first that the tooltip works at this point of the enabled list, then disables the list and
// repeats the pointer's actions at the same point.
void TestForm1::disabledListIgnoresThePointer() {
    QFETCH(bool, copy);
    Store store;
    QTemporaryDir dest;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    w.search();
    QListWidget* list = w.form.list1();
    QWidget* viewport = list->viewport();
    const QPoint first = list->visualItemRect(list->item(0)).center();
    // Sends the event that asks for a tooltip at once, without the hover delay, and tells whether
    // a tip is on screen afterwards.
    const auto askForToolTip = [&] {
        QHelpEvent help(QEvent::ToolTip, first, viewport->mapToGlobal(first));
        QCoreApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible();
    };
    w.moveOverList(first);
    const QString tip = list->toolTip();
    QVERIFY(!tip.isEmpty());
    QVERIFY(askForToolTip());
    // A tip left over from this check could be taken for one shown by the disabled list.
    QToolTip::hideText();

    if (copy) {
        // The destination is a favorite file in an empty folder. It has to be chosen before the
        // copy button is clicked.
        w.prompts.setNextFile(dest.path() + QStringLiteral("/favorite.idx"));
        QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Cmd2")), Qt::LeftButton);
        QTest::mouseClick(w.get<QPushButton>(QStringLiteral("MoveStart(0)")), Qt::LeftButton);
        // The copy runs on a thread of its own; the list must not be examined before it has
        // finished.
        QVERIFY(QTest::qWaitFor([&] { return !w.form.transferWork()->isRunning(); }));
    } else {
        QTest::mouseClick(w.check("Check2", 0), Qt::LeftButton);
        w.search();
    }
    QVERIFY(!list->isEnabled());
    // With rows still there the point lies in a list that has content, so the silence below comes
    // from its being disabled and not from its being empty.
    QVERIFY(list->count() > 0);
    // Taken after the list was disabled, since the copy or the empty search may itself change
    // these texts and add messages.
    const QString info = w.form.text1()->text();
    const QString selected = w.form.label5()->text();
    const int current = list->currentRow();
    const qsizetype boxes = w.prompts.messages.size();

    w.moveOverList(first);
    QVERIFY(!askForToolTip());
    // The text is still the one from the enabled list, so the move was not handled at all;
    // handling it would have set or cleared the text.
    QCOMPARE(list->toolTip(), tip);
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, first);
    QVERIFY(!w.form.form2()->isOpen());
    QVERIFY(!w.form.timer1()->isActive());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, first);
    // The left click selects nothing, and the information and the count stay with it.
    QCOMPARE(list->currentRow(), current);
    QCOMPARE(w.form.text1()->text(), info);
    QCOMPARE(w.form.label5()->text(), selected);
    QCOMPARE(w.prompts.messages.size(), boxes);
}

// A search that is turned down must leave the earlier results standing. The bad condition is not
// even joined, so the values of all conditions are checked before the run, not only those taking
// part.
void TestForm1::badConditionChangesNothing() {
    Store store;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    w.search();
    // Condition 4, not joined, still holds an empty title.
    QTest::mouseClick(w.check("CheckAnd", 3), Qt::LeftButton);
    // Joining for a moment enables the controls, so the field can be set as a user would set it
    // before the condition is released again.
    w.combo("Combo1", 3)->setCurrentIndex(3);
    w.combo("Combo2", 3)->lineEdit()->clear();
    QTest::mouseClick(w.check("CheckAnd", 3), Qt::LeftButton);
    w.search();
    QCOMPARE(w.prompts.messages.size(), 1);
    // The message counts conditions from 1: index 3 is number 4.
    QCOMPARE(w.prompts.messages[0].text, QStringLiteral("(・∀・)正しく入力してね。 （第4条件"));
    QCOMPARE(w.prompts.messages[0].title, QStringLiteral("Stowlet"));
    QCOMPARE(w.prompts.messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(w.items().size(), 2);
    QCOMPARE(w.form.label3()->text(), QStringLiteral("エントリー2"));
    // A second search that goes through enables this button, as wholeSearch shows, so this one was
    // stopped before that point.
    QVERIFY(!w.form.moveStart(0)->isEnabled());
}

void TestForm1::checkAndUncheckAll() {
    // With no rows at all both buttons must do nothing, and the count must not appear as a zero.
    Window empty;
    QTest::mouseClick(empty.get<QPushButton>(QStringLiteral("CmdSelect(1)")), Qt::LeftButton);
    QTest::mouseClick(empty.get<QPushButton>(QStringLiteral("CmdSelect(0)")), Qt::LeftButton);
    QCOMPARE(empty.form.list1()->count(), 0);
    QCOMPARE(empty.form.label5()->text(), QString());

    Store store;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    w.search();
    QTest::mouseClick(w.get<QPushButton>(QStringLiteral("CmdSelect(0)")), Qt::LeftButton);
    QCOMPARE(w.checks(), (QList<bool>{false, false}));
    QVERIFY(w.form.list1()->isVisible());
    QTest::mouseClick(w.get<QPushButton>(QStringLiteral("CmdSelect(1)")), Qt::LeftButton);
    QCOMPARE(w.checks(), (QList<bool>{true, true}));
    QVERIFY(w.form.list1()->isVisible());
}

void TestForm1::longestTitleScrollsIntoView_data() {
    QTest::addColumn<int>("at"); // the favorite line of the long title
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
}

// A title wider than the list scrolls sideways to its end, wherever it stands.
void TestForm1::longestTitleScrollsIntoView() {
    // The width of the list's content must come from the widest title, wherever it is; measuring
    // just the first or last row would fail two of the three data rows.
    QFETCH(int, at);
    // Thirty times two characters and a space, plus "end", make 93 characters, far more than the
    // 382 pixels of the list can show.
    const QByteArray longTitle = QByteArray("\x8a\xf9\x8d\xa5 ").repeated(30) + "end"; // 既婚 …
    StoreFixture store;
    QList<QByteArray> lines;
    for (int k = 0; k < 3; ++k) {
        const QByteArray key = QByteArray::number(200 + k);
        lines << store.addIndex("srv.example.jp", "news", key,
                                StoreFixture::indexLine({{3, k == at ? longTitle : "short"},
                                                         {4, "srv.example.jp"},
                                                         {5, "news"},
                                                         {6, key}}));
    }
    store.writeFavorite(lines);
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    w.search();
    QListWidget* list = w.form.list1();
    QCOMPARE(list->count(), 3);
    QCoreApplication::processEvents(); // the view lays its items out later
    const QString title = list->item(2 - at)->text();
    QVERIFY(title.endsWith(QStringLiteral("end")));
    // The largest scroll position plus the visible width is the furthest point that can be brought
    // into view; it must reach the end of the title.
    QVERIFY(list->horizontalScrollBar()->maximum() + list->viewport()->width() >=
            list->fontMetrics().horizontalAdvance(title));
}

void TestForm1::valueKeyFilter_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inputMethod");
    // The fifth digit is dropped as it is typed, and the first four stay.
    QTest::newRow("NOが: four digits") << 1 << "12345"
                                       << "1234" << false;
    QTest::newRow("レス数が: six digits") << 2 << "1234567"
                                          << "123456" << false;
    // The minus counts towards the two characters: "-3" fills the box and the second minus is
    // refused.
    QTest::newRow("重要度が: two with minus") << 8 << "-3-"
                                              << "-3" << false;
    // The letter is dropped and takes no room, so the digit after it is accepted.
    QTest::newRow("重要度が: no letters") << 8 << "a2"
                                          << "2" << false;
    QTest::newRow("最終取得日が: ten") << 9 << "2002/01/015"
                                       << "2002/01/01" << false;
    // A free text takes letters, spaces and signs. It is also the one row with the input method
    // on, as Japanese cannot be typed without it.
    QTest::newRow("タイトルが: unfiltered") << 3 << "ab 12-x"
                                            << "ab 12-x" << true;
}

void TestForm1::valueKeyFilter() {
    QFETCH(int, choice);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, inputMethod);
    Window w;
    w.combo("Combo1", 0)->setCurrentIndex(choice);
    QComboBox* value = w.combo("Combo2", 0);
    // Choosing the field may put a text of its own into the box, which would count towards the
    // length limit.
    value->lineEdit()->clear();
    value->setFocus();
    // Typed key by key because the filter works on key presses; setting the text in one go would
    // pass it by.
    QTest::keyClicks(value, typed);
    QCOMPARE(value->currentText(), text);
    // The condition must hold the filtered text, as that is what a search reads, and not the keys
    // that were pressed.
    QCOMPARE(w.module.conditions.condition(0).valueText, text);
    QCOMPARE(value->testAttribute(Qt::WA_InputMethodEnabled), inputMethod);
}

void TestForm1::closingEmptiesTheResults() {
    Store store;
    Window w;
    w.choose(store.favoritePath());
    w.combo("Combo1", 0)->setCurrentIndex(11);
    w.search();
    // A second top-level window that the form knows nothing of, to show that closing the main
    // window closes the others too.
    QWidget other;
    other.show();
    QVERIFY(w.form.close());
    // The count, the records and the paths describe the same results and have to be emptied
    // together.
    QCOMPARE(w.module.results.resultCount(), 0);
    QVERIFY(w.module.results.resultRecords.empty());
    QVERIFY(w.module.results.resultPaths.isEmpty());
    QVERIFY(!other.isVisible());
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
