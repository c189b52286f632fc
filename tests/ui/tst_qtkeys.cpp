// Qt's keys and modifiers as the windows' key handlers know them.

#include "ui/qtkeys.h"

#include <QtTest>

class TestQtKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qtKeys();
};

// The codes for 7 and J, 55 and 74, are those of the characters themselves.
void TestQtKeys::qtKeys() {
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Backspace), 8);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Enter), 13);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Return), 13);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Escape), 27);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Space), 32);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Down), 40);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_PageUp), 33);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Home), 36);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_7), 55);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_J), 74);
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_F3), 114);
    // A key that has no code of its own here gives 0.
    QCOMPARE(qtkeys::fromQtKey(Qt::Key_Exclam), 0);
    QCOMPARE(qtkeys::fromQtModifiers(Qt::NoModifier), 0);
    // Modifiers are bits that add up to one number, so Shift and Ctrl together give 3.
    QCOMPARE(qtkeys::fromQtModifiers(Qt::ShiftModifier | Qt::ControlModifier), 3);
    // The keypad flag adds nothing, which leaves the 4 of Alt.
    QCOMPARE(qtkeys::fromQtModifiers(Qt::AltModifier | Qt::KeypadModifier), 4);
}

// Only enum values are converted, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestQtKeys)
#include "tst_qtkeys.moc"
