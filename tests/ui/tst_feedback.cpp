// What the main window says where a user's press can do nothing: a thread whose log cannot be
// read, and a web address that no browser takes.

#include "boardstore.h"
#include "mainwindow.h"
#include "shell/infotext.h"
#include "ui/infobox.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// "link" has a readable log with an address, "gone" has no log, "folder" a folder in its place.
class Store : public BoardStore {
public:
    // The three index files exist on disk, so the list shows all three titles; they differ in what
    // stands at the log's place.
    Store() {
        QList<QByteArray> lines;
        lines << addThread("301", "link", "a,,d,see http://example.jp/x now\r\n");
        lines << addIndexOnly("302", "gone");
        // A folder at the log's own path makes that path exist and still be unreadable as a file,
        // which a plain existence check would miss.
        QDir().mkpath(logRoot() + QStringLiteral("/srv.example.jp/board/303.dat"));
        lines << addIndexOnly("303", "folder");
        writeFavorite(lines);
    }
};

struct Window : MainWindow<> {
    // The store is needed only for its path here, but the tests declare it before the window, so
    // its files outlast the window that reads them.
    explicit Window(const Store& store) {
        show();
        listEveryThread(form, prompts, store.favoritePath());
    }
};

} // namespace

class TestFeedback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreadableLog_data();
    void unreadableLog();
    void addressWithoutBrowser_data();
    void addressWithoutBrowser();
};

void TestFeedback::unreadableLog_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("opens");
    QTest::newRow("readable") << "link" << true;
    QTest::newRow("missing") << "gone" << false;
    QTest::newRow("a folder") << "folder" << false;
}

void TestFeedback::unreadableLog() {
    QFETCH(QString, title);
    QFETCH(bool, opens);
    Store store;
    Window w(store);
    w.rightPress(title);
    QCOMPARE(w.form.form2()->isOpen(), opens);
    // QCOMPARE leaves the function on a mismatch, so the index 0 below is reached only when
    // exactly one message is there.
    QCOMPARE(w.prompts.messages.size(), opens ? 0 : 1);
    if (!opens) {
        QCOMPARE(w.prompts.messages[0].text, infotext::logNotReadable);
        QCOMPARE(w.prompts.messages[0].buttons, MessageButtons::Ok);
        QCOMPARE(w.prompts.messages[0].title, QStringLiteral("Stowlet"));
    }
}

void TestFeedback::addressWithoutBrowser_data() {
    QTest::addColumn<bool>("browser");
    QTest::newRow("a browser takes it") << true;
    QTest::newRow("no browser") << false;
}

void TestFeedback::addressWithoutBrowser() {
    QFETCH(bool, browser);
    // On another platform the "no browser" row could start a real one.
    if (QGuiApplication::platformName() != u"offscreen")
        QSKIP("needs the offscreen platform, where no browser can be started");
    Store store;
    Window w(store);
    AddressRecorder recorder;
    // Qt calls the handler by its slot name, so the address lands in the recorder. Without a
    // handler the request goes on to the platform.
    if (browser)
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    w.rightPress(QStringLiteral("link"));
    QVERIFY(w.form.form2()->isOpen());
    QCoreApplication::processEvents();
    // Read before the click: a browser that takes the address must leave this text as it was.
    const QString info = w.form.text1()->text();

    QPlainTextEdit* page = w.form.form2()->text1();
    const qsizetype at = page->toPlainText().indexOf(QStringLiteral("example.jp"));
    QVERIFY(at >= 0);
    QTextCursor place(page->document());
    // Two characters in is the "a" of "example.jp"; one pixel right of its left edge falls inside
    // the link.
    place.setPosition(int(at + 2));
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier,
                      page->cursorRect(place).center() + QPoint(1, 0));
    // The handler is registered for the whole process, and the next row expects none.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(recorder.opened.size(), browser ? 1 : 0);
    QCOMPARE(w.form.text1()->text(),
             browser ? info
                     : infotext::addressNotOpenedText(QStringLiteral("http://example.jp/x")));
    QVERIFY(w.form.form2()->isOpen());
    QVERIFY(w.prompts.messages.isEmpty());
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
