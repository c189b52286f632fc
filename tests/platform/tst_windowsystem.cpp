// The window-system layer on real (offscreen) widgets.

#include "platform/windowsystem.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

class TestWindowSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void topmost();
    void listHitTest();
    void scrollTextHorizontally();
    void cursorAndMetrics();
};

void TestWindowSystem::topmost() {
    // A plain top-level widget is enough here; the geometry is fixed by hand so that a jump caused
    // by the flag change would show in the comparison with before.
    QWidget w;
    w.setGeometry(100, 120, 200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect before = w.geometry();
    // Qt hides a widget when setWindowFlags changes its flags, so each switch is followed by a
    // check that the window is still visible and has not moved. The flag is read from the widget
    // and from its window handle, since the two are separate objects.
    winsys::SetTopmost(&w, 1);
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    QCOMPARE(w.geometry(), before);
    winsys::SetTopmost(&w, 0);
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    QCOMPARE(w.geometry(), before);
}

void TestWindowSystem::listHitTest() {
    QListWidget list;
    list.resize(200, 200);
    // No row lies under the point, so the answer is -1 rather than row 0.
    QCOMPARE(winsys::listHitTest(&list, QPoint(5, 5)), -1);
    list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(winsys::listHitTest(&list, list.visualItemRect(list.item(1)).center()), 1);
    const QRect last = list.visualItemRect(list.item(2));
    QCOMPARE(winsys::listHitTest(&list, QPoint(5, last.bottom() + 10)), -1);
}

void TestWindowSystem::scrollTextHorizontally() {
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* edit = new QLineEdit(&w);
    auto* text = new QPlainTextEdit(&w);
    layout->addWidget(edit);
    layout->addWidget(text);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // One line of 400 characters and 60 short ones, unwrapped, give both scroll bars more range
    // than the 5 columns and 2 lines asked for below.
    text->setPlainText(QString(400, u'x') + QStringLiteral("\n") +
                       QStringList(QVector<QString>(60, QStringLiteral("y"))).join(u'\n'));
    w.resize(200, 150);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    edit->setFocus();
    const int step = text->fontMetrics().averageCharWidth();
    winsys::ScrollTextHorizontally(text, 5, 2);
    // Columns count in average character widths, so 5 columns are 5 * step pixels, while the
    // vertical bar of QPlainTextEdit counts lines.
    QCOMPARE(text->horizontalScrollBar()->value(), 5 * step);
    QCOMPARE(text->verticalScrollBar()->value(), 2);
    winsys::ScrollTextHorizontally(text, -5, -2);
    QCOMPARE(text->horizontalScrollBar()->value(), 0);
    QCOMPARE(text->verticalScrollBar()->value(), 0);
    // Scrolling must leave the focus in the other field.
    QCOMPARE(QApplication::focusWidget(), edit);
}

void TestWindowSystem::cursorAndMetrics() {
    winsys::setCursorPos(QPoint(37, 41));
    QCOMPARE(winsys::cursorPos(), QPoint(37, 41));
    QVERIFY(winsys::scrollBarWidth() > 0);
}

QTEST_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
