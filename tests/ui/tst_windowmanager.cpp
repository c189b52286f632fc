// The popup on a real X display, with openbox managing the windows (STOWLET_TEST_WM=openbox)
// or with no window manager at all: opened by a right press, driven by real keys and mouse
// presses sent with xdotool, through the search and jump dialogs. After every step the popup
// must never have closed, must hold the keyboard focus again and show the right post, and the
// keys typed must not have reached the result list.

#include "../common/storefixture.h"
#include "promptswithinput.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"
#include "windowsteps.h"
#include "xsession.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int timeoutMs = 15000;

constexpr int threadCount = 8;

// Eight threads. The first result (the last favorite line) has 80 posts with Japanese bodies,
// post 30 holding the word "needle"; the seven others have three posts each.
class Store : public StoreFixture {
public:
    Store() {
        QList<QByteArray> favorites;
        for (int t = 1; t < threadCount; ++t)
            favorites.append(thread(QByteArray::number(300 + t), 3));
        favorites.append(thread("300", 80));
        writeFavorite(favorites);
    }

private:
    QByteArray thread(const QByteArray& key, int posts) {
        QByteArray log;
        for (int i = 1; i <= posts; ++i) {
            log += "\x96\xbc\x96\xb3\x82\xb5,,2024/05/01,"; // 名無し
            log +=
                "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x96\x7b\x95\xb6\x82\xc5\x82\xb7"; // 日本語の本文です
            log += " " + QByteArray::number(i);
            if (i == 30)
                log += " needle";
            log += "\r\n";
        }
        writeFile(logRoot() + QStringLiteral("/srv.example.jp/board/") + QString::fromLatin1(key) +
                      QStringLiteral(".dat"),
                  log);
        return addIndex(
            "srv.example.jp", "board", key,
            indexLine({{3, "thread " + key}, {4, "srv.example.jp"}, {5, "board"}, {6, key}}));
    }
};

// Counts the times the popup is hidden.
class HideCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++count;
        return false;
    }
};

void send(const QStringList& args) {
    bool ok = false;
    XSession::xdotool(args, &ok);
    QVERIFY2(ok, qPrintable(QStringLiteral("xdotool ") + args.join(u' ')));
}
void keys(const QString& combo) {
    send({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combo});
}

// STOWLET_TEST_SHOTS names a folder that receives a picture of the screen at each step.
void shoot(const QString& name) {
    const QString shots = qEnvironmentVariable("STOWLET_TEST_SHOTS");
    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2-%3.png")
                .arg(shots, qEnvironmentVariable("STOWLET_TEST_WM"), name),
            "PNG");
}

bool focused(const QWidget* window) {
    // The native window's own id: Qt may have made the window anew since the widget's winId().
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && window->isActiveWindow() && handle &&
           XSession::focusWindow() == handle->winId();
}

} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstPressStaysOpen();
    void everyPressAfterEscOpens();
    void mainWindowKeepsItsSize();
    void popupKeepsTheFocusThroughItsDialogs();

private:
    // Moves the mouse onto result row and presses the right button there.
    void rightPress(int row);
    // Waits until the popup holds the focus with post on top, and checks that nothing
    // activated the main window meanwhile.
    void settled(int post);
    // Sends the key that opens a dialog; once the dialog has the focus, types answer and
    // ends it with finish ("Return", "Escape", or "OK": a click on that button); then waits for
    // the popup to settle on post.
    void throughDialog(const QString& opener, const QString& caption, const QString& answer,
                       const QString& finish, int post);

    Store* m_store = nullptr;
    Module1* m_module = nullptr;
    PromptsWithInputDialog* m_prompts = nullptr;
    Form1* m_form = nullptr;
    HideCounter m_hides;
};

void TestWindowManager::initTestCase() {
    bool ok = false;
    XSession::xdotool({QStringLiteral("version")}, &ok);
    QVERIFY2(ok, "xdotool is needed to send real input (package xdotool)");
}

void TestWindowManager::init() {
    m_hides.count = 0;
    m_store = new Store;
    m_module = new Module1(QStringLiteral("2024/05/01"));
    m_prompts = new PromptsWithInputDialog;
    m_form = new Form1(*m_module, *m_prompts);
    m_prompts->owner = m_form->form2();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTRY_VERIFY_WITH_TIMEOUT(focused(m_form), timeoutMs);
    listEveryThread(*m_form, *m_prompts, m_store->favoritePath());
    QCOMPARE(m_form->list1()->count(), threadCount);
}

void TestWindowManager::cleanup() {
    delete m_form;
    delete m_prompts;
    delete m_module;
    delete m_store;
    m_form = nullptr;
}

void TestWindowManager::settled(int post) {
    Form2* popup = m_form->form2();
    const QString header = QStringLiteral("■ %1 ").arg(post + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isOpen() || focused(popup), timeoutMs);
    QVERIFY2(m_hides.count == 0,
             qPrintable(QStringLiteral("the popup closed on the way to post %1").arg(post + 1)));
    QVERIFY(popup->isOpen());
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->navigation().currentPost(), post);
    QVERIFY2(popup->text1()->toPlainText().startsWith(header),
             qPrintable(popup->text1()->toPlainText().left(40)));
    // The page is shown from its first line.
    QCOMPARE(popup->text1()->verticalScrollBar()->value(), 0);
    QCOMPARE(m_form->checkedCount(), threadCount);
    // STOWLET_TEST_SHOTS names a folder that receives a picture of the screen at each step.
    if (const QString shots = qEnvironmentVariable("STOWLET_TEST_SHOTS"); !shots.isEmpty())
        popup->screen()->grabWindow(0).save(QStringLiteral("%1/%2-post%3.png")
                                                .arg(shots, qEnvironmentVariable("STOWLET_TEST_WM"))
                                                .arg(post + 1),
                                            "PNG");
}

void TestWindowManager::throughDialog(const QString& opener, const QString& caption,
                                      const QString& answer, const QString& finish, int post) {
    // The dialog runs its own event loop: the answer is typed from a timer that runs there.
    bool answered = false;
    QString seenCaption;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QDialog* dialog = m_prompts->inputDialog.window();
        if (!dialog || !focused(dialog))
            return;
        poll.stop();
        seenCaption = dialog->windowTitle();
        shoot(QStringLiteral("dialog-") + opener);
        if (!answer.isEmpty())
            send({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), answer});
        if (finish == u"OK") {
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("CmdButton(0)"));
            const QPoint at = ok->mapToGlobal(ok->rect().center());
            send({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            send({QStringLiteral("click"), QStringLiteral("1")});
        } else {
            keys(finish);
        }
        answered = true;
    });
    poll.start();
    keys(opener);
    QTRY_VERIFY_WITH_TIMEOUT(answered && !m_prompts->inputDialog.window(), timeoutMs);
    poll.stop();
    QCOMPARE(seenCaption, caption);
    settled(post);
}

void TestWindowManager::rightPress(int row) {
    QListWidget* list = m_form->list1();
    const QPoint press =
        list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
    send({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())});
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), press, timeoutMs);
    send({QStringLiteral("click"), QStringLiteral("3")});
}

void TestWindowManager::firstPressStaysOpen() {
    // The popup's own first showing moves the activation about; none of that is the user
    // activating the main window.
    rightPress(0);
    Form2* popup = m_form->form2();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isOpen() && focused(popup), timeoutMs);
    popup->installEventFilter(&m_hides);
    QTest::qWait(1000);
    popup->removeEventFilter(&m_hides);
    QCOMPARE(m_hides.count, 0);
    QVERIFY(popup->isOpen());
    QVERIFY(focused(popup));
    QVERIFY(m_form->timer1()->isActive());
    keys(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), timeoutMs);
}

void TestWindowManager::everyPressAfterEscOpens() {
    Form2* popup = m_form->form2();
    for (int k = 0; k < threadCount; ++k) {
        const int row = (k * 3) % threadCount; // different rows, in no simple order
        rightPress(row);
        QTRY_VERIFY2_WITH_TIMEOUT(
            popup->isOpen() && focused(popup),
            qPrintable(QStringLiteral("press %1, row %2").arg(k + 1).arg(row)), timeoutMs);
        QCOMPARE(m_form->list1()->currentRow(), row);
        QTest::qWait(200);
        QVERIFY2(popup->isOpen(), qPrintable(QStringLiteral("press %1 closed again").arg(k + 1)));
        keys(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), timeoutMs);
    }
}

void TestWindowManager::mainWindowKeepsItsSize() {
    const QSize size = m_form->size();
    QCOMPARE(m_form->minimumSize(), size);
    QCOMPARE(m_form->maximumSize(), size);
    const QRect frame = m_form->frameGeometry();
    const QRect client = m_form->geometry();
    if (frame.top() < client.top()) {
        // A double click on the title bar maximises a window that may be maximised.
        const QPoint title(client.center().x(), (frame.top() + client.top()) / 2);
        send({QStringLiteral("mousemove"), QString::number(title.x()), QString::number(title.y())});
        send({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
              QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }
    // Nor does asking for it by program, with or without a window manager to ask.
    m_form->setWindowState(Qt::WindowMaximized);
    QTest::qWait(700);
    QCOMPARE(m_form->size(), size);
    QCOMPARE(m_form->geometry(), client);
}

void TestWindowManager::popupKeepsTheFocusThroughItsDialogs() {
    rightPress(0);
    Form2* popup = m_form->form2();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isOpen() && focused(popup), timeoutMs);
    popup->installEventFilter(&m_hides);
    settled(0);
    if (QTest::currentTestFailed())
        return;

    const struct {
        const char* opener;
        QString caption;
        const char* answer;
        const char* finish;
        int post;
    } dialogs[] = {
        {"ctrl+f", QStringLiteral("簡易検索"), "needle", "Return", 29},
        {"j", QStringLiteral("ジャンプ先指定"), "50", "Return", 49},
        {"ctrl+f", QStringLiteral("簡易検索"), "", "Escape", 49},
        {"j", QStringLiteral("ジャンプ先指定"), "3", "Escape", 49},
        // E first: the pointer leaves the popup for the dialog's button.
        {"e", QString(), "", "", 49},
        {"j", QStringLiteral("ジャンプ先指定"), "9", "OK", 8},
        {"ctrl+f", QStringLiteral("簡易検索"), "needle", "OK", 29},
    };
    for (const auto& d : dialogs) {
        if (d.caption.isEmpty()) {
            keys(QLatin1String(d.opener));
            QTRY_VERIFY_WITH_TIMEOUT(!m_form->timer1()->isActive(), timeoutMs);
            settled(d.post);
            continue;
        }
        throughDialog(QLatin1String(d.opener), d.caption, QLatin1String(d.answer),
                      QLatin1String(d.finish), d.post);
        if (QTest::currentTestFailed())
            return;
    }
    // The keys typed afterwards still reach the popup.
    keys(QStringLiteral("ctrl+space"));
    QTRY_COMPARE_WITH_TIMEOUT(popup->navigation().currentPost(), 49, timeoutMs);
    settled(49);
    keys(QStringLiteral("space"));
    QTRY_COMPARE_WITH_TIMEOUT(popup->navigation().currentPost(), 50, timeoutMs);
    settled(50);
    popup->removeEventFilter(&m_hides);

    keys(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), timeoutMs);
}

int main(int argc, char* argv[]) {
    const QByteArray wm = qgetenv("STOWLET_TEST_WM");
    XSession session;
    QString error;
    if (!session.startServer(&error)) {
        std::printf("SKIP: no X display for the window tests: %s\n", qPrintable(error));
        return 77;
    }
    if (wm == "openbox" && !session.startOpenbox(&error)) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    std::printf("X display %s, window manager: %s\n", qgetenv("DISPLAY").constData(),
                wm.isEmpty() ? "none" : wm.constData());
    TestWindowManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmanager.moc"
