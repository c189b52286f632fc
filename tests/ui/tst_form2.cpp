// The popup through its widgets: opened by a right press on a search result of a fixture
// store, driven by keys, the scroll bar and clicks, watched by the main window's timer. The
// input dialog is answered from a timer; the mouse reading is injected.

#include "boardstore.h"
#include "mainwindow.h"
#include "platform/windowsystem.h"
#include "promptswithinput.h"
#include "ui/qtkeys.h"
#include "ui/qtprompts.h"
#include "viewer/navigation.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFontDatabase>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Three threads: "short" (three posts, the first with an anchor and an address), "long"
// (forty one-line posts, the second one very wide) and "gone" (no log file).
class Store : public BoardStore {
public:
    // Fields in a log line are separated by commas: the name comes first, the date third and the
    // body fourth. The strings returned by addThread and addIndexOnly are gathered in lines, and
    // writeFavorite writes them to the favorite file that Window lists.
    Store() {
        QByteArray shortLog = "a,,d1,body 1 <br> see &gt;&gt;3 <br> at ttp://example.jp/x now\r\n"
                              "b,,d2,body 2\r\n"
                              "c,,d3,body 3\r\n";
        QByteArray longLog;
        // The body number is one more than the post index, so post 9 holds "body 10". The search
        // rows in keys_data count on this.
        for (int i = 1; i <= 40; ++i) {
            longLog += "n,,d,body " + QByteArray::number(i);
            // The 300 letters make the first page wider than the box, which keyEffects needs to
            // scroll sideways.
            if (i == 2)
                longLog += ' ' + QByteArray(300, 'w');
            longLog += "\r\n";
        }
        // 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ
        const QByteArray japanese =
            "\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91"
            "\x4f\x82\xcd\x82\xdc\x82\xbe\x96\xb3\x82\xa2\x81\x42\x82\xc7\x82\xb1\x82\xc5"
            "\x90\xb6\x82\xea\x82\xbd\x82\xa9\x82\xc6\x82\xf1\x82\xc6\x8c\xa9\x93\x96\x82"
            "\xaa\x82\xc2\x82\xa9\x82\xca";
        QByteArray japaneseLog;
        // Each post has two long body lines, split at the <br>, so pages get longer than the box.
        for (int i = 1; i <= 80; ++i)
            japaneseLog +=
                "n,,d," + japanese + " <br> " + QByteArray::number(i) + japanese + "\r\n";
        QList<QByteArray> lines;
        lines << addThread("201", "short", shortLog);
        lines << addThread("202", "long", longLog);
        lines << addThread("204", "japanese", japaneseLog);
        lines << addIndexOnly("203", "gone");
        writeFavorite(lines);
    }
};

// The main window with the real input dialog behind its prompts. A test calls open(), then
// press(), and reads the outcome through top(), firstLine() and captions. The base class is
// constructed first, so form exists when popup is initialised from it.
struct Window : MainWindow<PromptsWithInputDialog> {
    Form2* popup = form.form2();
    // Grows only when a dialog was really up, so comparing it shows which keys opened one.
    QStringList captions; // of the input dialogs answered

    explicit Window(const Store& store) {
        prompts.owner = popup;
        show();
        listEveryThread(form, prompts, store.favoritePath());
    }

    // A failed QVERIFY here marks the test as failed but leaves only this function; the calling
    // test runs on.
    void open(const QString& title) {
        rightPress(title);
        QVERIFY(popup->isOpen());
        QVERIFY(popup->isVisible());
        QCoreApplication::processEvents(); // as after any press: the boxes settle
    }

    // Answers the next input dialog: OK with text, or Cancel.
    void answerInput(const QString& text, bool ok) {
        // Must be queued before the key that opens the dialog, because that key press does not
        // return until the dialog is answered. The timer then fires inside the dialog's own event
        // loop. text and ok are captured by value since this function has returned by then.
        QTimer::singleShot(0, &form, [this, text, ok] {
            QDialog* dialog = prompts.inputDialog.window();
            if (!dialog)
                return;
            captions.append(dialog->windowTitle());
            // The text is filled in for Cancel too; only the button clicked decides the answer.
            dialog->findChild<QLineEdit*>(QStringLiteral("InputBox"))->setText(text);
            dialog
                ->findChild<QPushButton*>(ok ? QStringLiteral("CmdButton(0)")
                                             : QStringLiteral("CmdButton(1)"))
                ->click();
        });
    }

    // "Space", "Ctrl+Shift+Space", "Shift+3", …; "Ctrl+F=word" and "J=12" answer the dialog
    // with OK, "J!" with Cancel.
    void press(const QString& step) {
        QString keys = step;
        // Splits at the first equals sign: "Ctrl+F=body 2" presses Ctrl+F and answers "body 2". A
        // step with an equals sign is never read as a Cancel step, even if it ends in an
        // exclamation mark.
        if (const qsizetype eq = step.indexOf(u'='); eq > 0) {
            keys = step.left(eq);
            answerInput(step.mid(eq + 1), true);
        } else if (step.endsWith(u'!')) {
            keys = step.chopped(1);
            answerInput(QString(), false);
        }
        // The step has to be a key name QKeySequence can parse, such as "PgDown" or "Return", or
        // there is no first combination to take.
        const QKeyCombination key = QKeySequence::fromString(keys)[0];
        // Keys go to the text box, not to the popup, so they take the path of a user typing with
        // the focus in the box.
        QTest::keyClick(popup->text1(), key.key(), key.keyboardModifiers());
    }

    // Counts from 0, while the J dialog and the headers count from 1.
    int top() const { return popup->navigation().currentPost(); }
    QString firstLine() const { return popup->text1()->toPlainText().section(u'\n', 0, 0); }
};

// Start of a post's header line, for an index from 0: header(0) holds the number 1. The blanks
// after the number keep it from matching post 10 or 11.
QString header(int post) {
    return QStringLiteral("■ %1  名前：").arg(post + 1);
}

// Looks at every stored entry, not at the depth, so an old value left behind in an unused slot is
// noticed as well.
bool historyEmpty(const ViewerNavigation& nav) {
    return std::all_of(nav.history().begin(), nav.history().end(), [](int e) { return e == 0; });
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. Tests that open the
// popup build their own Store and Window, so no history, bookmark or search word passes from one
// row to the next.
class TestForm2 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening();
    void keys_data();
    void keys();
    void keyCodes_data();
    void keyCodes();
    void keyEffects();
    void closing_data();
    void closing();
    void reopeningStartsAfresh();
    void missingLogOnlyStartsTheWatch();
    void clicks_data();
    void clicks();
    void closedWhileBusy();
    void pagesFitTheBox_data();
    void pagesFitTheBox();
    void boxNeverScrollsItself();
};

void TestForm2::opening() {
    Store store;
    Window w(store);
    // Has to be set before the press, since the popup is placed from the mouse reading.
    w.cursor = QPoint(300, 400);
    w.open(QStringLiteral("short"));
    Form2* p = w.popup;

    QVERIFY(p->windowFlags().testFlag(Qt::Tool));
    QVERIFY(p->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(p->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.module.cursorPoint, w.cursor);
    QCOMPARE(w.form.list1()->currentItem()->text(), QStringLiteral("short"));
    QVERIFY(w.form.timer1()->isActive());

    // Post 0 on top, the end marker at the bar's end.
    QCOMPARE(w.top(), 0);
    // Compares the whole line, with the name and the date taken from the log.
    QCOMPARE(w.firstLine(), header(0) + QStringLiteral("a  投稿日：d1 ■"));
    QVERIFY(p->pageText().contains(QStringLiteral("ログここまで")));
    QScrollBar* bar = p->vscroll1();
    QCOMPARE(bar->value(), 0);
    // Posts 0 to 2 plus the end marker at 3.
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->singleStep(), 1);
    // The same step as Ctrl+Space, which keys_data expects to move by 20 posts.
    QCOMPARE(bar->pageStep(), 20);

    // The short page fits: bottom 300 twips below the pointer, left 500 left of it.
    const twips::RectF place = p->place();
    // With 15 twips to a pixel, the left edge is at 4500 - 500 = 4000 and the bottom at 6000 + 300
    // = 6300.
    QCOMPARE(place.left, 300.0 * 15 - 500);
    QCOMPARE(place.top + place.height, 400.0 * 15 + 300);
    QCOMPARE(p->geometry(), twips::toPixels(place));
    const QRect text = p->text1()->geometry();
    QCOMPARE(text.topLeft(), QPoint(3, 3));
    // 3 pixels above the box and 2 below it.
    QCOMPARE(text.height() + 5, p->height()); // 75 twips of border and margin
    // QRect::right() is the last column inside the rectangle, so one more puts the bar directly
    // beside the box.
    QCOMPARE(bar->geometry(),
             QRect(text.right() + 1, 2, winsys::scrollBarWidth(), p->height() - 4));
    QCOMPARE(p->width(), 3 + text.width() + bar->width() + 2);
    // The box holds the measured page, unless it is held to half the screen's width.
    QCOMPARE(p->text1()->verticalScrollBar()->maximum(), 0);
    // A page that is too wide may need sideways scrolling, but only once the box has reached half
    // the screen.
    QVERIFY(p->text1()->horizontalScrollBar()->maximum() == 0 ||
            text.width() == p->screen()->geometry().width() / 2);

    QLabel* label = p->label1();
    QVERIFY(!label->isVisible());
    QCOMPARE(label->geometry(), QRect(3, 3, 0, 0));
    QCOMPARE(label->font(), p->text1()->font());
    // Top, bottom, left, right: 15 twips in, 30 on the bottom and the right.
    const int wd = p->width();
    const int ht = p->height();
    // In the order of the Line1 indexes. For a popup 200 pixels wide the right line is at x = 198,
    // which leaves one column free outside it.
    const QRect lines[] = {
        {1, 1, wd - 2, 1}, {1, ht - 2, wd - 2, 1}, {1, 1, 1, ht - 2}, {wd - 2, 1, 1, ht - 2}};
    for (int n = 0; n < 4; ++n)
        QCOMPARE(p->findChild<QWidget*>(QStringLiteral("Line1(%1)").arg(n))->geometry(), lines[n]);

    // Compared with the tool tip roles and not with fixed colours, so the test holds under any
    // theme.
    QCOMPARE(p->palette().color(QPalette::Window), p->palette().color(QPalette::ToolTipBase));
    const QPalette box = p->text1()->palette();
    QCOMPARE(box.color(QPalette::Base), box.color(QPalette::ToolTipBase));
    QCOMPARE(box.color(QPalette::Text), box.color(QPalette::ToolTipText));
    QCOMPARE(p->text1()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The box's own bar stays hidden because vscroll1 counts posts, not lines.
    QCOMPARE(p->text1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(p->text1()->isReadOnly());
    QCOMPARE(p->findChild<QPlainTextEdit*>(QStringLiteral("Text1")), p->text1());
    QCOMPARE(p->findChild<QScrollBar*>(QStringLiteral("VScroll1")), bar);
}

void TestForm2::keys_data() {
    // Every row starts at post 0 with an empty history. The columns top and depth are the post
    // shown and the number of history entries after the last step. Jumps and successful searches
    // add an entry; plain paging adds none.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("depth");
    // The long thread: posts 0 to 39, the end marker at 40.
    QTest::newRow("Space, Shift+Space") << QStringList{"Space", "Space", "Shift+Space"} << 1 << 0;
    // 0, 20, 40, then back to 20.
    QTest::newRow("Ctrl+Space, Ctrl+Shift+Space")
        << QStringList{"Ctrl+Space", "Ctrl+Space", "Ctrl+Shift+Space"} << 20 << 0;
    // Up at 0 does nothing and Down gives 1. Ctrl+Up takes back what Ctrl+Down added, and the last
    // Down gives 2.
    QTest::newRow("Up refused at 0, Down, Ctrl+Down")
        << QStringList{"Up", "Down", "Ctrl+Down", "Ctrl+Up", "Down"} << 2 << 0;
    // J=36 shows post 35. Twenty more would be 55, so the move ends at 40, and Space and Down
    // cannot go past it.
    QTest::newRow("Ctrl+Space stops at the end marker")
        << QStringList{"J=36", "Ctrl+Space", "Space", "Down"} << 40 << 1;
    // The jumps go to posts 11 and 29 and add two entries. Backspace uses up one and returns to
    // 11.
    QTest::newRow("jumps, Backspace goes back")
        << QStringList{"J=12", "J=30", "Backspace"} << 11 << 1;
    // Valid numbers run from 1 to 41. A refused or cancelled jump adds nothing to the history.
    QTest::newRow("J out of range, cancelled")
        << QStringList{"J=0", "J=42", "J=3/4", "J!"} << 0 << 0;
    QTest::newRow("J to the end marker") << QStringList{"J=41"} << 40 << 1;
    // J=5 shows post 4, which is stored under 3. Space gives 5 and J=20 gives 19, remembering 5.
    // The key 3 returns to 4 without an entry, so Backspace goes to 5 and leaves one.
    QTest::newRow("Shift+3 stores, 3 returns without a push")
        << QStringList{"J=5", "Shift+3", "Space", "J=20", "3", "Backspace"} << 5 << 1;
    // An unused bookmark holds 0, yet the key must not jump to post 0.
    QTest::newRow("a digit never stored") << QStringList{"Space", "7"} << 1 << 0;
    // Case is ignored and the search begins with the top post itself: "body 1" at post 0, "body
    // 10" at 9, "body 11" at 10. Each hit adds an entry, even the one that stays on post 0.
    QTest::newRow("Ctrl+F finds the top post, F3 goes on")
        << QStringList{"Ctrl+F=BODY 1", "F3", "F3"} << 10 << 3;
    QTest::newRow("F3 before any search") << QStringList{"Space", "F3"} << 1 << 0;
    // A miss neither moves the page nor adds an entry, and F3 after it misses again.
    QTest::newRow("Ctrl+F without a match") << QStringList{"Ctrl+F=nowhere", "F3"} << 0 << 0;
}

void TestForm2::keys() {
    QFETCH(QStringList, steps);
    QFETCH(int, top);
    QFETCH(int, depth);
    Store store;
    Window w(store);
    w.open(QStringLiteral("long"));
    QStringList expectedCaptions;
    // The checks run after each step, so a wrong stop on the way fails even if the last position
    // is right.
    for (const QString& step : steps) {
        w.press(step);
        // Covers "J=12" and "J!" alike: a cancelled dialog has been shown too.
        if (step.startsWith(u'J'))
            expectedCaptions << QStringLiteral("ジャンプ先指定");
        else if (step.startsWith(QStringLiteral("Ctrl+F")))
            expectedCaptions << QStringLiteral("簡易検索");
        // The page and the bar follow every key; the page is shown from its first line.
        QCOMPARE(w.popup->vscroll1()->value(), w.top());
        QCOMPARE(w.popup->text1()->verticalScrollBar()->value(), 0);
        // Only the start is compared, as name and date follow it. This holds for the end marker as
        // well, whose line must carry the number 41 in the long thread.
        QCOMPARE(w.firstLine().left(header(w.top()).size()), header(w.top()));
    }
    QCOMPARE(w.top(), top);
    QCOMPARE(w.popup->navigation().historyDepth(), depth);
    QCOMPARE(w.captions, expectedCaptions);
    QVERIFY(w.popup->isOpen());
}

// The expected code is that of the unshifted key: 51 is the character 3, whatever the layout makes
// of Shift+3. 0 means the event gives no code.
void TestForm2::keyCodes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("code");
    const int shift = Qt::ShiftModifier;
    // What Qt reports for Shift and a digit key, by platform and layout.
    QTest::newRow("X11, Shift+3 gives #")
        << int(Qt::Key_NumberSign) << shift << 12 << 0x23 << "xcb" << 51;
    // Qt cannot name this key, so the scan code has to tell. On X11 the digit row runs from 10 for
    // 1 to 19 for 0.
    QTest::newRow("X11 JIS, Shift+0 gives nothing")
        << int(Qt::Key_unknown) << shift << 19 << 0 << "xcb" << 48;
    // Wayland uses the same scan codes as X11: 10 is the key 1.
    QTest::newRow("Wayland, Shift+1 gives !")
        << int(Qt::Key_Exclam) << shift << 10 << 0x21 << "wayland" << 49;
    // Without scan code and virtual key, the Qt key itself decides.
    QTest::newRow("digit key as tests send it")
        << int(Qt::Key_3) << shift << 0 << 0 << "offscreen" << 51;
    // Scan code 12 counts as the key 3 only on X11 and Wayland.
    QTest::newRow("# from elsewhere")
        << int(Qt::Key_NumberSign) << shift << 12 << 0 << "offscreen" << 0;
    // The keypad modifier rules the key out although Qt reports Key_3.
    QTest::newRow("keypad 3 is no digit")
        << int(Qt::Key_3) << int(Qt::KeypadModifier) << 89 << 0 << "xcb" << 0;
    QTest::newRow("F3") << int(Qt::Key_F3) << 0 << 69 << 0 << "xcb" << 114;
    QTest::newRow("E") << int(Qt::Key_E) << 0 << 26 << 0 << "xcb" << 69;
    // Virtual key 0x33 is 51, the character 3, so the value is taken as it is.
    QTest::newRow("Windows, virtual key 3")
        << int(Qt::Key_NumberSign) << shift << 4 << 0x33 << "windows" << 51;
    QTest::newRow("Windows, a scan code alone is no digit")
        << int(Qt::Key_NumberSign) << shift << 12 << 0 << "windows" << 0;
}

void TestForm2::keyCodes() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, scanCode);
    QFETCH(int, virtualKey);
    QFETCH(QString, platform);
    QFETCH(int, code);
    // The event is built by hand and the platform passed as text, so every platform's rows run on
    // any machine.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers),
                          quint32(scanCode), quint32(virtualKey), 0);
    QCOMPARE(qtkeys::keyCode(event, platform), code);
    QCOMPARE(qtkeys::shift(event), modifiers & Qt::ShiftModifier ? 1 : 0);
}

void TestForm2::keyEffects() {
    Store store;
    Window w(store);
    w.open(QStringLiteral("long"));
    Form2* p = w.popup;

    // Ctrl+Shift+arrows move the popup by 150 twips and the mouse with it.
    const QPoint before = p->pos();
    // The left edge is also kept in twips, to check that place() follows the move and not just the
    // window.
    const double left = p->place().left;
    // Puts the pointer inside the popup, since the timer closes it when the pointer is outside.
    w.cursor = before + QPoint(40, 40);
    w.press(QStringLiteral("Ctrl+Shift+Right"));
    w.press(QStringLiteral("Ctrl+Shift+Down"));
    w.press(QStringLiteral("Ctrl+Shift+Down"));
    // 150 twips are 10 pixels: one step right and two down.
    QCOMPARE(p->pos(), before + QPoint(10, 20));
    QCOMPARE(p->place().left, left + 150);
    // Each move starts from the injected reading, which stays at w.cursor. So only the last step
    // down shows, not the sum of all three.
    QCOMPARE(winsys::cursorPos(), w.cursor + QPoint(0, 10));
    QCOMPARE(w.top(), 0);

    // The page is wider than the box: Right and Left scroll it by 20 characters.
    QScrollBar* sideways = p->text1()->horizontalScrollBar();
    // Without a range to scroll, the comparisons below would prove nothing.
    QVERIFY(sideways->maximum() > 0);
    w.press(QStringLiteral("Right"));
    // The range may be shorter than 20 characters, and the bar then stops at its end.
    QCOMPARE(sideways->value(),
             std::min(sideways->maximum(), 20 * p->text1()->fontMetrics().averageCharWidth()));
    w.press(QStringLiteral("Left"));
    QCOMPARE(sideways->value(), 0);

    // Ctrl+C copies the selection; keys on the scroll bar never move it.
    p->text1()->selectAll();
    // Cleared first, so text from before cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    w.press(QStringLiteral("Ctrl+C"));
    QCOMPARE(QGuiApplication::clipboard()->text(), p->text1()->toPlainText());
    QTest::keyClick(p->vscroll1(), Qt::Key_PageDown);
    QTest::keyClick(p->vscroll1(), Qt::Key_Space);
    // A scroll bar left to itself would go 20 posts on for PageDown. The value 1 comes from Space
    // alone, which turns the page as it does in the box.
    QCOMPARE(p->vscroll1()->value(), 1);
    QCOMPARE(w.top(), 1);

    // The bar itself: a click on its lower arrow, a drag of its thumb.
    p->vscroll1()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(w.top(), 2);
    QCOMPARE(w.firstLine().left(header(2).size()), header(2));
    p->vscroll1()->setSliderDown(true);
    p->vscroll1()->setSliderPosition(9);
    // The page has to follow while the thumb is still held.
    QCOMPARE(w.top(), 9);
    QCOMPARE(w.firstLine().left(header(9).size()), header(9));
    p->vscroll1()->setSliderDown(false);
    // Letting go must not move the page again.
    QCOMPARE(p->vscroll1()->value(), 9);
    QCOMPARE(w.top(), 9);
}

// The column how is either one of the words closing() handles itself or a key name it passes to
// press(). The column open tells whether the popup must survive.
void TestForm2::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("open");
    QTest::newRow("Esc") << "Esc" << false;
    QTest::newRow("Enter") << "Return" << false;
    QTest::newRow("Ctrl+Esc") << "Ctrl+Esc" << false;
    QTest::newRow("pointer leaves") << "leave" << false;
    QTest::newRow("pointer within the margin") << "margin" << true;
    QTest::newRow("E, then the pointer leaves") << "E" << true;
    QTest::newRow("main window activated") << "activate" << false;
    QTest::newRow("main window activated as the dialog closes") << "handed over" << true;
    QTest::newRow("closed by the window system") << "close" << false;
}

void TestForm2::closing() {
    QFETCH(QString, how);
    QFETCH(bool, open);
    Store store;
    Window w(store);
    w.open(QStringLiteral("long"));
    Form2* p = w.popup;
    // Opens and closes a dialog as well, which the two activation rows build on.
    w.press(QStringLiteral("J=12")); // something in the history
    const QRect area = p->geometry();

    if (how == u"leave") {
        // The margin does not apply on the right, so 10 pixels past that edge is outside.
        w.cursor = area.topRight() + QPoint(10, 0);
    } else if (how == u"margin") {
        // 45 twips are 3 pixels, and 2 is within them.
        w.cursor = area.bottomLeft() + QPoint(-2, 2); // 45 twips around, all but the right
    } else if (how == u"E") {
        // E stops the timer, so no tick is left to notice the pointer far outside.
        w.press(QStringLiteral("E"));
        QVERIFY(!w.form.timer1()->isActive());
        w.cursor = area.topLeft() - QPoint(50, 50);
    } else if (how == u"activate") {
        // No bookmark is stored under 7, so the key changes nothing on the page. It only separates
        // the dialog's closing from the activation, which is what differs from the "handed over"
        // row.
        w.press(QStringLiteral("7")); // the user is back at the popup after its dialog
        w.form.activateWindow();
    } else if (how == u"handed over") {
        // What a window manager may do when the dialog closes: the popup takes it back.
        w.form.activateWindow();
        QTRY_VERIFY(p->isActiveWindow());
    } else if (how == u"close") {
        p->close();
    } else {
        w.press(how);
    }
    if (open) {
        // That nothing happens cannot be polled for, so a fixed time has to pass.
        QTest::qWait(200); // several ticks
        QVERIFY(p->isOpen());
        QVERIFY(p->isVisible());
        // The popup also keeps the one entry of the jump.
        QCOMPARE(w.popup->navigation().historyDepth(), 1);
        return;
    }
    // Some ways of closing wait for a timer tick or an event, so this polls.
    QTRY_VERIFY(!p->isVisible());
    QVERIFY(!p->isOpen());
    QVERIFY(!w.form.timer1()->isActive());
    QVERIFY(historyEmpty(p->navigation()));
    QVERIFY(!p->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestForm2::reopeningStartsAfresh() {
    Store store;
    Window w(store);
    w.open(QStringLiteral("long"));
    // Fills the history, a bookmark and the search word, so that each has something to lose when
    // Esc closes the popup.
    for (const char* step : {"J=12", "Shift+3", "Ctrl+F=body 2", "Esc"})
        w.press(QString::fromLatin1(step));
    QVERIFY(!w.popup->isOpen());

    w.open(QStringLiteral("long"));
    const ViewerNavigation& nav = w.popup->navigation();
    QCOMPARE(w.top(), 0);
    QCOMPARE(w.popup->vscroll1()->value(), 0);
    QCOMPARE(w.firstLine().left(header(0).size()), header(0));
    QCOMPARE(nav.historyDepth(), 0);
    QVERIFY(historyEmpty(nav));
    // 0 stands for a bookmark that was never stored.
    QVERIFY(
        std::all_of(nav.bookmarks().begin(), nav.bookmarks().end(), [](int b) { return b == 0; }));
    QVERIFY(nav.lastSearchWord().isEmpty());
    // Closing takes this flag off, so opening has to set it again.
    QVERIFY(w.popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // These keys use the bookmark, the search word and the history in turn. With all of them
    // empty, none may move the page.
    w.press(QStringLiteral("3"));
    w.press(QStringLiteral("F3"));
    w.press(QStringLiteral("Backspace"));
    QCOMPARE(w.top(), 0);

    // Another thread replaces the first, open or not.
    w.open(QStringLiteral("short"));
    QCOMPARE(w.popup->vscroll1()->maximum(), 3);
    QCOMPARE(w.firstLine(), header(0) + QStringLiteral("a  投稿日：d1 ■"));
}

void TestForm2::missingLogOnlyStartsTheWatch() {
    Store store;
    Window w(store);
    // Calls rightPress directly, since open() requires the popup to appear.
    w.rightPress(QStringLiteral("gone"));
    QVERIFY(!w.popup->isOpen());
    QVERIFY(!w.popup->isVisible());
    QVERIFY(w.form.timer1()->isActive());
    QTRY_VERIFY(!w.form.timer1()->isActive()); // its first tick stops it
    QVERIFY(!w.popup->isOpen());
}

void TestForm2::clicks_data() {
    // The offset counts characters from the start of target: in ">>3", 0 is the first bracket and
    // 2 the digit.
    QTest::addColumn<QString>("target"); // the text pressed on, and where in it
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("opened");
    QTest::newRow("anchor >>3") << ">>3" << 2 << 2 << QString();
    QTest::newRow("on the >> of the anchor") << ">>3" << 0 << 2 << QString();
    // The log has the address without its first letter, and the h must be put back before it is
    // opened.
    QTest::newRow("address without its h") << "example.jp" << 2 << 0 << "http://example.jp/x";
    QTest::newRow("text before the address") << "at ttp" << 0 << 0 << QString();
}

void TestForm2::clicks() {
    QFETCH(QString, target);
    QFETCH(int, offset);
    QFETCH(int, top);
    QFETCH(QString, opened);
    Store store;
    Window w(store);
    AddressRecorder recorder;
    // Sends http addresses to the recorder's slot, so a click starts no browser and the address
    // can be compared.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    w.open(QStringLiteral("short"));
    QPlainTextEdit* box = w.popup->text1();
    const qsizetype at = box->toPlainText().indexOf(target);
    QVERIFY(at >= 0);
    QTextCursor place(box->document());
    // toPlainText() has one character for each block break, as cursor positions do, so the index
    // can be used directly.
    place.setPosition(int(at + offset));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier,
                      box->cursorRect(place).center() + QPoint(1, 0));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(w.top(), top);
    QCOMPARE(w.popup->vscroll1()->value(), top);
    QCOMPARE(w.firstLine().left(header(top).size()), header(top));
    // Following an anchor adds a history entry, so Backspace can return from it.
    QCOMPARE(w.popup->navigation().historyDepth(), top == 0 ? 0 : 1);
    QCOMPARE(recorder.opened,
             opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened, QUrl::StrictMode)});
    QVERIFY(w.popup->isOpen());
}

void TestForm2::closedWhileBusy() {
    Store store;
    {
        // The pointer leaves for the search dialog and the watch closes the popup there:
        // the answer that comes back afterwards is dropped.
        Window w(store);
        w.open(QStringLiteral("long"));
        bool closedMeanwhile = false;
        // Runs in the dialog's event loop. The captured references stay valid because press()
        // below returns only after the dialog has closed.
        QTimer::singleShot(0, &w.form, [&w, &closedMeanwhile] {
            w.cursor = QPoint(-500, -500);
            // Lets events run while it waits, so the main window's timer can tick and see that the
            // pointer has left.
            closedMeanwhile = QTest::qWaitFor([&w] { return !w.popup->isOpen(); });
            // Gives an answer that would succeed: "body 9" is at post 8. An empty search word and
            // top 0 afterwards therefore show that it was ignored.
            if (QDialog* dialog = w.prompts.inputDialog.window()) {
                dialog->findChild<QLineEdit*>(QStringLiteral("InputBox"))
                    ->setText(QStringLiteral("body 9"));
                dialog->findChild<QPushButton*>(QStringLiteral("CmdButton(0)"))->click();
            }
        });
        // Has no equals sign, so press() queues no answer of its own.
        w.press(QStringLiteral("Ctrl+F"));
        QVERIFY(closedMeanwhile);
        QVERIFY(!w.popup->isOpen());
        QVERIFY(!w.popup->isVisible());
        QVERIFY(w.popup->navigation().lastSearchWord().isEmpty());
        QCOMPARE(w.top(), 0);
    }
    {
        // Esc waiting in the queue is handled while the next page lets events run.
        Window w(store);
        w.open(QStringLiteral("long"));
        // The queue takes ownership of the event, hence the new. It is only delivered once events
        // are processed, which happens during Space.
        QCoreApplication::postEvent(
            w.popup->text1(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        w.press(QStringLiteral("Space"));
        QVERIFY(!w.popup->isOpen());
        QVERIFY(!w.popup->isVisible());
        QVERIFY(!w.form.timer1()->isActive());
    }
}

// A fallback font can have taller lines than the chosen one, so the line height cannot be taken
// from the chosen font alone.
void TestForm2::pagesFitTheBox_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("Japanese font") << "IPAPGothic";
    QTest::newRow("Latin font, Japanese from a fallback") << "DejaVu Sans";
    QTest::newRow("Latin font with leading, Japanese from a fallback") << "C059";
}

void TestForm2::pagesFitTheBox() {
    QFETCH(QString, family);
    if (!QFontDatabase::hasFamily(family))
        QSKIP(qPrintable(family + QStringLiteral(" is not installed")));
    const QFont before = QApplication::font();
    // The window has to be built while this font is set. The old one is put back before the first
    // check, so a failure cannot pass this font on to later tests.
    QApplication::setFont(QFont(family, 10));
    Store store;
    Window w(store);
    QApplication::setFont(before);
    w.open(QStringLiteral("japanese"));
    QPlainTextEdit* box = w.popup->text1();
    // The empty step checks the page as opened. The others lead to posts 1, 21 and 69.
    for (const char* step : {"", "Space", "Ctrl+Space", "J=70"}) {
        if (*step)
            w.press(QString::fromLatin1(step));
        // All posts but the last one, which may be cut off, are shown: the lines that fit were
        // counted at the height the box draws them.
        const QString page = w.popup->pageText();
        const qsizetype lastHeader = page.lastIndexOf(QStringLiteral("\r\n■ "));
        // Needs at least two headers on the page, or there is no complete post to measure.
        QVERIFY(lastHeader > 0);
        // The line breaks before the last header give the block number of the line just above it.
        // With three lines ahead of that header there are two breaks, and block 2 is the third
        // line.
        const int before = int(page.left(lastHeader).count(QStringLiteral("\r\n")));
        QTextCursor lastLine(box->document()->findBlockByNumber(before));
        const QRect line = box->cursorRect(lastLine);
        QVERIFY2(line.bottom() <= box->viewport()->height() + line.height() / 2,
                 qPrintable(QStringLiteral("line %1 of the page ends at %2, the box at %3")
                                .arg(before)
                                .arg(line.bottom())
                                .arg(box->viewport()->height())));
        QCOMPARE(box->verticalScrollBar()->value(), 0);
    }
}

void TestForm2::boxNeverScrollsItself() {
    Store store;
    Window w(store);
    w.open(QStringLiteral("japanese"));
    QPlainTextEdit* box = w.popup->text1();
    QVERIFY(box->verticalScrollBar()->maximum() > 0); // the page is longer than the box
    // Keys the box would scroll with, and a select-all that moves its caret to the end.
    for (const char* key : {"PgDown", "Ctrl+End", "Shift+Down", "Ctrl+Shift+Space", "Ctrl+A"}) {
        // Read anew for each key, none of which may turn the page. Ctrl+Shift+Space would go back,
        // but the popup is already at post 0.
        const int top = w.top();
        w.press(QString::fromLatin1(key));
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        QCOMPARE(w.top(), top);
    }
    // The wheel turns the page like the scroll bar does.
    const QPoint at = box->viewport()->rect().center();
    // -120 is one notch towards the user, in Qt's eighths of a degree.
    QWheelEvent down(at, box->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box->viewport(), &down);
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    // One notch moves as many posts as the system setting has lines, because the bar's single step
    // is one post.
    QCOMPARE(w.top(), QApplication::wheelScrollLines());
    QCOMPARE(w.popup->vscroll1()->value(), w.top());
    QCOMPARE(w.firstLine().left(header(w.top()).size()), header(w.top()));
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
