// The real message boxes and file dialogs, looked at while they are open.

#include "ui/qtprompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Runs the given check on the modal window that opens next, then lets it close.
void whenOpen(const std::function<void(QWidget*)>& act) {
    // The timer fires only when an event loop runs, which here is the loop of the dialog opened
    // next. So whenOpen has to be called before the blocking call. The check is copied into the
    // lambda because the argument may be gone by then, while the locals it refers to live on in
    // the waiting caller.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

} // namespace

// Each test arranges its check with whenOpen and then makes the blocking call. The check has to
// close the dialog itself, or the call would not return.
class TestQtPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageBox_data();
    void messageBox();
    void openDialogStartsInTheCurrentFolder();
    void openDialogStartsFromTheLastFile();
};

// The first text of each row is also the button expected as the default. With enter true the box
// is closed by Return, otherwise by Esc, which has to give Cancel or No.
void TestQtPrompts::messageBox_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("answer");
    const int ok = int(MessageButtons::Ok), okCancel = int(MessageButtons::OkCancel),
              yesNo = int(MessageButtons::YesNo);
    QTest::newRow("OK") << ok << QStringList{"OK"} << true << int(MessageAnswer::Ok);
    QTest::newRow("OK/Cancel, Enter")
        << okCancel << QStringList{"OK", "キャンセル"} << true << int(MessageAnswer::Ok);
    QTest::newRow("OK/Cancel, Esc")
        << okCancel << QStringList{"OK", "キャンセル"} << false << int(MessageAnswer::Cancel);
    QTest::newRow("Yes/No, Enter")
        << yesNo << QStringList{"はい", "いいえ"} << true << int(MessageAnswer::Yes);
    QTest::newRow("Yes/No, Esc") << yesNo << QStringList{"はい", "いいえ"} << false
                                 << int(MessageAnswer::No);
}

void TestQtPrompts::messageBox() {
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QFETCH(bool, enter);
    QFETCH(int, answer);
    QtPrompts prompts;
    whenOpen([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("確認するあるよ"));
        QCOMPARE(box->text(), QStringLiteral("(´,_ゝ｀) テキスト"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QStringList shown;
        for (QAbstractButton* b : box->buttons())
            shown << b->text();
        // The order of the buttons depends on the platform's style, so both lists are sorted. The
        // expected one is a copy, because texts still has to give its first entry as the default
        // below.
        shown.sort();
        QStringList expected = texts;
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(box->defaultButton()->text(), texts.first());
        // This key press closes the box and lets message() return its answer.
        QTest::keyClick(box, enter ? Qt::Key_Return : Qt::Key_Escape);
    });
    QCOMPARE(int(prompts.message(QStringLiteral("(´,_ゝ｀) テキスト"), MessageButtons(buttons),
                                 QStringLiteral("確認するあるよ"))),
             answer);
}

void TestQtPrompts::openDialogStartsInTheCurrentFolder() {
    QTemporaryDir dir;
    // The current folder belongs to the whole process, so it is kept here and put back at the end.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QtPrompts prompts;
    FileDialogRequest request{QStringLiteral("Favorite.idxファイルの指定"),
                              QStringLiteral("favorite file|favorite.idx|All|*.*"), true, false,
                              QString()};
    whenOpen([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), request.title);
        // The temporary folder may be reached through a symbolic link, so both sides are resolved
        // before they are compared.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        // The request's filter alternates names and patterns, split by bars. Each pair becomes one
        // entry for Qt, and *.* turns into * so that names without a dot are shown too.
        QCOMPARE(dialog->nameFilters(), (QStringList{QStringLiteral("favorite file (favorite.idx)"),
                                                     QStringLiteral("All (*)")}));
        // A name in a folder that is not there is refused and the dialog stays open.
        dialog->selectFile(dir.filePath(QStringLiteral("missing/favorite.idx")));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
        QVERIFY(dialog->isVisible());
        // Closes the dialog without a choice, which the caller gets as nullopt.
        dialog->reject();
    });
    QCOMPARE(prompts.openFile(request), std::nullopt);
    QDir::setCurrent(before);
}

void TestQtPrompts::openDialogStartsFromTheLastFile() {
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("favorite.idx"));
    // Creates an empty file. The temporary QFile closes it again at the end of the statement.
    QFile(last).open(QIODevice::WriteOnly);
    QtPrompts prompts;
    FileDialogRequest request;
    request.filter = QStringLiteral("idx file|*.idx|All|*.*");
    // No current folder is set in this test, so the folder the dialog opens in has to come from
    // this path.
    request.fileName = last;
    whenOpen([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        // A name that does not exist yet, in a folder that does, is accepted.
        dialog->selectFile(dir.filePath(QStringLiteral("new.idx")));
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = prompts.saveFile(request);
    // Checked before it is dereferenced, since a dialog that was not accepted gives no name.
    QVERIFY(chosen);
    QCOMPARE(QFileInfo(*chosen).fileName(), QStringLiteral("new.idx"));
}

QTEST_MAIN(TestQtPrompts)
#include "tst_qtprompts.moc"
