// A thread whose log is one line of 100 MB: the popup still opens on it at once, with the
// beginning of the post.

#include "../common/scriptedprompts.h"
#include "../ui/windowsteps.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"

#include "../common/storefixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

class TestHostilePopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnAHundredMegabyteLine();
};

void TestHostilePopup::opensOnAHundredMegabyteLine() {
    StoreFixture store;
    // Fields 4 to 6 repeat the folders and key that addIndex uses below, so the record points to
    // the same place as the files.
    const QByteArray line = StoreFixture::indexLine({{3, "huge"}, {4, "s"}, {5, "b"}, {6, "1"}});
    store.writeFavorite({store.addIndex("s", "b", "1", line)});
    QByteArray body("n,,d,");
    // Each round adds 15 bytes, so the loop overshoots by 14 at most and the spare 64 keep the
    // buffer from growing again.
    body.reserve(100 * 1024 * 1024 + 64);
    while (body.size() < 100 * 1024 * 1024)
        body += " <br> &amp;\x82\xa0\x82\xa2";
    StoreFixture::writeFile(store.logRoot() + QStringLiteral("/s/b/1.dat"), body);

    Module1 module{QStringLiteral("2024/05/01")};
    ScriptedPrompts prompts;
    Form1 form{module, prompts};
    // A fixed point replaces the real mouse position, which would differ from run to run.
    form.form2()->setCursorReader([] { return QPoint(300, 400); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    listEveryThread(form, prompts, store.favoritePath());
    QListWidget* list = form.list1();
    QCOMPARE(list->count(), 1);
    // The list must already hold its entry, since the click is aimed at the middle of that row.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(form.form2()->isOpen());
    const QString page = form.form2()->pageText();
    // The empty second field leaves no trace in the header, and the body starts with its indent.
    QVERIFY(page.startsWith(QStringLiteral("■ 1  名前：n  投稿日：d ■\r\n　　")));
    // The page must stay within a bound set by MaxLineBytes, far below the 100 MB in the log.
    QVERIFY(page.size() < 2 * ThreadLog::MaxLineBytes);
    form.form2()->closePopup();
}

QTEST_MAIN(TestHostilePopup)
#include "tst_hostilepopup.moc"
