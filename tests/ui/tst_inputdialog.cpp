// The modal input dialog, driven through its window while fInputBox waits for it.

#include "ui/frminput.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Runs fInputBox and, once its window is up, the given actions on it.
DialogResult ask(frmInput& input, const std::function<void(QDialog*)>& act, int inputLimit = 0,
                 int limit = 0, bool minus = false, const QString& initial = QString(),
                 const QString& secret = QString()) {
    // Queued before fInputBox blocks, and run by the dialog's event loop. Capturing by reference
    // works because ask() does not return until the dialog has closed.
    QTimer::singleShot(0, [&] {
        QDialog* window = input.window();
        QVERIFY(window);
        act(window);
        // Whatever the case did, the dialog must close so the test never hangs.
        if (input.window())
            input.window()->done(QDialog::Rejected);
    });
    // Title and prompt are the same for every case. secret goes ahead of the limits here, though
    // ask() takes it last.
    return input.fInputBox(QStringLiteral("ジャンプ先指定"),
                           QStringLiteral("数字を入力してください"), initial, secret, inputLimit,
                           limit, minus);
}

QLineEdit* box(QDialog* w) {
    return w->findChild<QLineEdit*>(QStringLiteral("InputBox"));
}

} // namespace

// Each test goes through ask(), which opens the dialog, acts on it and returns its result.
class TestInputDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window();
    void closing_data();
    void closing();
    void resultIsResetPerCall();
    void keyFilter_data();
    void keyFilter();
};

void TestInputDialog::window() {
    frmInput input;
    // Copied out while the dialog is up, since the window is gone once ask() returns. The checks
    // can then run in the test itself, where a failure ends it.
    QString title, prompt, text;
    bool password = false, focused = false, modal = false;
    QSize size;
    ask(
        input,
        [&](QDialog* w) {
            title = w->windowTitle();
            prompt = w->findChild<QLabel*>(QStringLiteral("LblMessage"))->text();
            text = box(w)->text();
            // The "*" passed as secret is what hides the typed text.
            password = box(w)->echoMode() == QLineEdit::Password;
            focused = w->focusWidget() == box(w);
            modal = w->isModal();
            size = w->size();
        },
        0, 0, false, QStringLiteral("12"), QStringLiteral("*"));
    QCOMPARE(title, QStringLiteral("ジャンプ先指定"));
    QCOMPARE(prompt, QStringLiteral("数字を入力してください"));
    QCOMPARE(text, QStringLiteral("12"));
    QVERIFY(password);
    QVERIFY(focused);
    QVERIFY(modal);
    QCOMPARE(size, QSize(292, 65));
    // window() gives null again after the call, which is how callers can tell that no dialog is
    // up.
    QVERIFY(!input.window());
}

// Cancel still returns the typed text, only not accepted, whereas Esc and the close box return an
// empty one.
void TestInputDialog::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK button") << "ok"
                               << "a,b" << true;
    QTest::newRow("Enter") << "enter"
                           << "a,b" << true;
    QTest::newRow("Cancel button") << "cancel"
                                   << "a,b" << false;
    QTest::newRow("Esc") << "esc"
                         << "" << false;
    QTest::newRow("Shift+Ctrl+Esc") << "esc+mods"
                                    << "" << false;
    QTest::newRow("close box") << "close"
                               << "" << false;
}

void TestInputDialog::closing() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    frmInput input;
    const DialogResult r = ask(input, [&](QDialog* w) {
        // Typed in every case, so an empty result means that the text was dropped and not that
        // there was none.
        QTest::keyClicks(box(w), QStringLiteral("a,b"));
        if (how == u"ok")
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdButton(0)")),
                              Qt::LeftButton);
        else if (how == u"cancel")
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdButton(1)")),
                              Qt::LeftButton);
        else if (how == u"enter")
            QTest::keyClick(box(w), Qt::Key_Return);
        else if (how == u"esc")
            QTest::keyClick(box(w), Qt::Key_Escape);
        else if (how == u"esc+mods")
            QTest::keyClick(box(w), Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier);
        else
            w->close();
    });
    QCOMPARE(r.text, text);
    QCOMPARE(r.accepted, accepted);
    // The object keeps the same result that the call returned.
    QCOMPARE(input.dialogResult().text, text);
}

void TestInputDialog::resultIsResetPerCall() {
    frmInput input;
    // The first call leaves "7" and accepted behind, and the second, on the same object, must not
    // show either.
    ask(input, [](QDialog* w) {
        QTest::keyClicks(box(w), QStringLiteral("7"));
        QTest::keyClick(box(w), Qt::Key_Return);
    });
    QVERIFY(input.dialogResult().accepted);
    // Esc goes to the dialog here and not to the box; it has to close from both.
    const DialogResult r = ask(input, [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(r.text, QString());
    QVERIFY(!r.accepted);
}

// A ^ in typed stands for Ctrl+V. In these rows an inputLimit of -1 turns the filter on and 0
// leaves it off, while limit is the greatest length, with 0 for none.
void TestInputDialog::keyFilter_data() {
    QTest::addColumn<int>("inputLimit");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("jump: four digits") << -1 << 4 << false << ""
                                       << "12345"
                                       << "1234";
    // The minus, the letter and the blank are dropped one by one; the slash is let through.
    QTest::newRow("jump: no minus, slash") << -1 << 4 << false << ""
                                           << "-1/a 2"
                                           << "1/2";
    // A minus is accepted in any place. The last one is missing only because the four characters
    // are used up.
    QTest::newRow("minus allowed") << -1 << 4 << true << ""
                                   << "-1-2-"
                                   << "-1-2";
    QTest::newRow("no filter") << 0 << 0 << false << ""
                               << "abc 12"
                               << "abc 12";
    QTest::newRow("paste that fits") << -1 << 4 << false << "34"
                                     << "12^"
                                     << "1234";
    // 2 + 3 characters exceed 4, and the paste is refused whole, not cut to "1234".
    QTest::newRow("paste too long") << -1 << 4 << false << "345"
                                    << "12^"
                                    << "12";
    // One bad character refuses the whole paste; the 3 is not kept.
    QTest::newRow("paste with a letter") << -1 << 4 << false << "3x"
                                         << "12^"
                                         << "12";
}

void TestInputDialog::keyFilter() {
    QFETCH(int, inputLimit);
    QFETCH(int, limit);
    QFETCH(bool, minus);
    QFETCH(QString, clipboard);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QGuiApplication::clipboard()->setText(clipboard);
    frmInput input;
    const DialogResult r = ask(
        input,
        [&](QDialog* w) {
            // Sent one at a time, so a paste falls between the right characters.
            for (QChar c : typed) {
                if (c == u'^')
                    QTest::keyClick(box(w), Qt::Key_V, Qt::ControlModifier);
                else
                    QTest::keyClicks(box(w), QString(c));
            }
            // Enter always accepts, so r.text is what the filter let through.
            QTest::keyClick(box(w), Qt::Key_Return);
        },
        inputLimit, limit, minus);
    QCOMPARE(r.text, text);
    QVERIFY(r.accepted);
}

QTEST_MAIN(TestInputDialog)
#include "tst_inputdialog.moc"
