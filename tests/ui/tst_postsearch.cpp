// The search of the posts through the main window: it runs while the window goes on, shows
// its progress, stops on request, and its matches open the popup on the post found.

#include "../common/scriptedprompts.h"
#include "../common/storefixture.h"
#include "search/searchrun.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/infobox.h"
#include "ui/module1.h"
#include "ui/workerthread.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

constexpr int Threads = 30;

// Threads t00 … t29 of twelve posts each; every third holds ｶﾞﾝﾀﾞﾑ in posts 4 and 9, and
// t06 has no log. The walk meets them from t29 down.
class Store : public StoreFixture {
public:
    Store() {
        QList<QByteArray> lines;
        for (int t = 0; t < Threads; ++t) {
            const QByteArray key = QByteArray("t") + (t < 10 ? "0" : "") + QByteArray::number(t);
            QByteArray log;
            for (int i = 0; i < 12; ++i) {
                log += "n,,d,post " + QByteArray::number(i);
                if (t % 3 == 0 && (i == 4 || i == 9))
                    log += " the \xb6\xde\xdd\xc0\xde\xd1 <br> again";
                log += "\r\n";
            }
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
    QStringList titles;
    for (int t = first; t >= last; --t) {
        if (t % 3 == 0 && t != 6)
            titles << QStringLiteral("thread t%1").arg(t, 2, 10, QLatin1Char('0'));
    }
    return titles;
}

struct Window {
    Module1 module{QStringLiteral("2024/05/01")};
    ScriptedPrompts prompts;
    Form1 form{module, prompts};
    QPushButton* cmdStart = form.findChild<QPushButton*>(QStringLiteral("CmdStart"));
    QPushButton* cmd1 = form.findChild<QPushButton*>(QStringLiteral("Cmd1"));

    explicit Window(const Store& store) {
        form.form2()->setCursorReader([] { return QPoint(300, 400); });
        form.show();
        prompts.setNextFile(store.favoritePath());
        form.Cmd1_Click();
    }
    QComboBox* combo(const char* array, int i) {
        return form.findChild<QComboBox*>(QString::fromLatin1(array) + u'(' + QString::number(i) +
                                          u')');
    }
    void setPostText(const QString& word, int compare) {
        combo("Combo1", 0)->setCurrentIndex(ChoicePostText);
        combo("Combo2", 0)->setEditText(word);
        combo("Combo3", 0)->setCurrentIndex(compare);
    }
    bool running() const { return form.searchWork()->isRunning(); }
    QStringList items() const {
        QStringList texts;
        for (int k = 0; k < form.list1()->count(); ++k)
            texts << form.list1()->item(k)->text();
        return texts;
    }
    void expectRunningControls() {
        QCOMPARE(cmdStart->text(), QStringLiteral("中止"));
        QVERIFY(cmdStart->isEnabled());
        QVERIFY(!cmd1->isEnabled());
        QVERIFY(!form.cmd2()->isEnabled());
        QVERIFY(!form.moveStart(0)->isEnabled());
        QVERIFY(!form.moveStart(1)->isEnabled());
        QVERIFY(!form.picture1()->isEnabled());
    }
    void expectIdleControls() {
        QCOMPARE(cmdStart->text(), QStringLiteral("検索スタート"));
        QVERIFY(cmd1->isEnabled());
        QVERIFY(form.cmd2()->isEnabled());
        QVERIFY(form.picture1()->isEnabled());
    }
};

} // namespace

class TestPostSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchRunsBesideTheWindow_data();
    void searchRunsBesideTheWindow();
    void popupOpensOnTheFirstMatch();
    void cancelInTheMiddle_data();
    void cancelInTheMiddle();
    void closingStopsTheSearch();
};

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
    QVERIFY(w.form.label3()->text().startsWith(QStringLiteral("本文検索中… ")));
    QTRY_VERIFY(!w.running());
    w.expectIdleControls();
    QCOMPARE(w.form.label3()->text(), search::entryText(int(expected.size())));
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
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        Form2* popup = w.form.form2();
        QVERIFY(popup->isOpen());
        QCOMPARE(popup->navigation().currentPost(), 4);
        QCOMPARE(popup->navigation().lastSearchWord(), w.combo("Combo2", 0)->currentText());
        QCOMPARE(popup->navigation().lastSearchExact(), compare == 1);
        QVERIFY(popup->pageText().startsWith(QStringLiteral("■ 5  名前：")));
        QTest::keyClick(popup->text1(), Qt::Key_F3);
        QCOMPARE(popup->navigation().currentPost(), 9);
        QTest::keyClick(popup->text1(), Qt::Key_F3);
        QCOMPARE(popup->navigation().currentPost(), 9);
        QTest::keyClick(popup->text1(), Qt::Key_Backspace);
        QTest::keyClick(popup->text1(), Qt::Key_Backspace);
        QCOMPARE(popup->navigation().currentPost(), 0);
        popup->closePopup();
    }
    // After a search of the titles the popup opens at the top again.
    w.combo("Combo1", 0)->setCurrentIndex(ChoiceAll);
    w.form.CmdStart_Click();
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

void TestPostSearch::cancelInTheMiddle() {
    QFETCH(bool, byEsc);
    Store store;
    Window w(store);
    // The first ten threads of the walk are read; the others wait until the search is stopped.
    w.form.setPostReader([](const QString& logRoot, const ThreadRecord& record,
                            const posttext::Query& query, const std::atomic<bool>* cancel,
                            bool* limitHit) {
        if (record[ThreadRecord::ThreadKey] < QStringLiteral("t20")) {
            while (!cancel->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::optional<int>();
        }
        return posttext::firstMatchOfRecord(logRoot, record, query, cancel, limitHit);
    });
    w.setPostText(QStringLiteral("ガンダム"), 0);
    QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    QTRY_COMPARE(w.form.label3()->text(), search::progressText(10, Threads));
    w.expectRunningControls();
    QCOMPARE(w.items(), QStringList{});
    // Enter, which starts a search, does not stop one.
    QTest::keyClick(&w.form, Qt::Key_Return);
    QVERIFY(w.running());

    if (byEsc)
        QTest::keyClick(w.form.focusWidget() ? w.form.focusWidget() : &w.form, Qt::Key_Escape);
    else
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    QTRY_VERIFY(!w.running());
    w.expectIdleControls();
    QCOMPARE(w.items(), gundamTitles(29, 20));
    QCOMPARE(w.form.text1()->text(), search::cancelledText(10, Threads));
    QCOMPARE(w.form.label3()->text(), search::entryText(3));
    QCOMPARE(w.module.results.resultCount(), 3);
    QVERIFY(w.form.list1()->isEnabled());
}

void TestPostSearch::closingStopsTheSearch() {
    Store store;
    Window w(store);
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
    QVERIFY(!w.running());
    QCOMPARE(w.module.results.resultCount(), 0);
    // Nothing of the stopped search comes back later.
    QTest::qWait(100);
    QCOMPARE(w.items(), QStringList{});
    QCOMPARE(w.cmdStart->text(), QStringLiteral("検索スタート"));
}

QTEST_MAIN(TestPostSearch)
#include "tst_postsearch.moc"
