#include "transfer/transferrun.h"

#include "transferfixture.h"

#include <QDirIterator>
#include <QtTest>

#include <sys/stat.h>

using namespace transfer;

Q_DECLARE_METATYPE(TransferMode)
Q_DECLARE_METATYPE(FaultyOps::Op)
Q_DECLARE_METATYPE(RunEnd)

namespace {

// The texts as users know them.
namespace expected {
const QString app = QStringLiteral("Stowlet");
const QString confirmTitle = QStringLiteral("確認するヨ");
const QString lowSpace = QStringLiteral(
    "Σ(ﾟДﾟ ) "
    "容量が大変少なくなっています。続行しますか？\r\n続行した場合、途中で中断する可能性があります");
const QString listExists = QStringLiteral("はすでに存在するファイルです。(ﾟдﾟ)\r\n追記しますか？");
const QString chooseAgain = QStringLiteral("移動先を指定し直してください");
const QString backup =
    QStringLiteral("( ´、ゝ`)ファイル移動の際には、念のためバックアップをお取りください");
const QString confirm = QStringLiteral("本当によろしいですか？(((；ﾟДﾟ))ｶﾞｸｶﾞｸﾌﾞﾙﾌﾞﾙ");
const QString removeEmptied = QStringLiteral("空になったフォルダは削除しますか？");
const QString noSpace = QStringLiteral("空き容量が足りないため続行できません");
const QString moveDone =
    QStringLiteral("ログファイルを移動しますた。(´∀｀)"
                   "\r\nブラウザを起動してインデックスファイルを再構築してください");
const QString readOnlyStop = QStringLiteral("書き込み先が読みとり専用のため中止しました。");
const QString doneItem = QStringLiteral("（・∀・∀・) 完了！");
const QString doneInfo = QStringLiteral("(´∀｀) 完了しますた。");
const QString failedItem = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗");
const QString failedInfo = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗しますた。");
} // namespace expected

QString yesNo(const QString& text, const QString& title = expected::app) {
    return QStringLiteral("yesno|") + title + u'|' + text;
}
QString ok(const QString& text) {
    return QStringLiteral("ok|") + expected::app + u'|' + text;
}
const QStringList moveQuestions{ok(expected::backup),
                                yesNo(expected::confirm, expected::confirmTitle),
                                yesNo(expected::removeEmptied)};

// One run over real trees.
struct Setup {
    Trees trees;
    ScriptedWindow window;
    FaultyOps ops;
    ResultTable results;

    void use(const QList<ThreadRecord>& inListOrder) {
        results = Trees::resultsOf(inListOrder);
        window.showResults(results);
    }
    RunOutcome run(TransferMode mode, const DestinationPaths& destination) {
        TransferRun transfer(window, ops);
        return transfer.run(mode, results, trees.logRoot(), destination);
    }
    RunOutcome run(TransferMode mode) { return run(mode, trees.destination()); }

    QByteArray list() const { return readBytes(trees.listPath()); }
    // Every file below the destination folder, relative to it.
    QStringList destFiles() const {
        QStringList files;
        QDirIterator it(trees.destFolder(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(trees.destFolder().size() + 1));
        files.sort();
        return files;
    }
};

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// The thread's files are in the destination with the source's bytes, or (moved) only there.
void checkTransferred(const Setup& s, const QString& base, const QByteArray& log, bool moved) {
    const QString idx = base + QStringLiteral(".idx");
    const QString dat = base + QStringLiteral(".dat");
    QCOMPARE(readBytes(s.trees.dest(dat)), log);
    QVERIFY(readBytes(s.trees.dest(idx)).startsWith("0\t0\t0\ttitle "));
    QCOMPARE(exists(s.trees.source(idx)), !moved);
    QCOMPARE(exists(s.trees.source(dat)), !moved);
    if (!moved)
        QCOMPARE(readBytes(s.trees.source(dat)), log);
}

// A run that ended with every thread done.
void checkCompleted(const ScriptedWindow& w) {
    QCOMPARE(w.listItems, QStringList{expected::doneItem});
    QVERIFY(!w.listEnabled);
    QCOMPARE(w.infoText, expected::doneInfo);
    QCOMPARE(w.label3, QString());
    QCOMPARE(w.label5, QString());
    QVERIFY(!w.buttonsEnabled);
}

// A run that ended after the last thread with a failure on the way.
void checkErrorShown(const ScriptedWindow& w, int number) {
    QCOMPARE(w.infoText, QStringLiteral("ErrorNO:") + QString::number(number));
    QCOMPARE(w.listItems, QStringList());
    QVERIFY(w.listEnabled);
    QCOMPARE(w.label3, QStringLiteral("エントリー3"));
    QCOMPARE(w.label5, QStringLiteral("選択数3"));
    QVERIFY(!w.buttonsEnabled);
}

// A run that stopped before copying anything, at the read-only message.
void checkReadOnlyStop(const Setup& s) {
    QCOMPARE(s.window.infoText, expected::readOnlyStop);
    QCOMPARE(s.window.listItems, QStringList());
    QVERIFY(s.window.listEnabled);
    QCOMPARE(s.window.label3, QStringLiteral("エントリー3"));
    QVERIFY(!s.window.buttonsEnabled);
    QVERIFY(!exists(s.trees.destLogRoot() + QStringLiteral("/s")));
}

// A run that ended before it changed anything.
void checkUnchanged(const Setup& s, const QStringList& listBefore) {
    QCOMPARE(s.window.listItems, listBefore);
    QCOMPARE(s.window.infoText, QStringLiteral("info before"));
    QCOMPARE(s.window.label3, QStringLiteral("エントリー3"));
    QVERIFY(s.window.buttonsEnabled);
    QVERIFY(s.window.listEnabled);
    QVERIFY(!exists(s.trees.destLogRoot()));
}

} // namespace

class TestTransferRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyListsThreadsInSourceOrder_data();
    void copyListsThreadsInSourceOrder();
    void moveRemovesEmptiedFolders_data();
    void moveRemovesEmptiedFolders();
    void nothingChecked_data();
    void nothingChecked();
    void spaceAtTheStart_data();
    void spaceAtTheStart();
    void spaceForEachThread_data();
    void spaceForEachThread();
    void appendsToAnExistingList_data();
    void appendsToAnExistingList();
    void appendDeclined();
    void moveDeclined();
    void listCannotBeOpened_data();
    void listCannotBeOpened();
    void noDestinationChosen();
    void missingSourceSkipped_data();
    void missingSourceSkipped();
    void destinationIsTheSourceByAnotherPath_data();
    void destinationIsTheSourceByAnotherPath();
    void faultInTheMiddleOfAMove_data();
    void faultInTheMiddleOfAMove();
    void readOnlyIndex_data();
    void readOnlyIndex();
    void unsafeRecordIsLeftAlone_data();
    void unsafeRecordIsLeftAlone();
    void replacesDestinationFilesAndListsAgain();
    void lineWithoutCp932Form();
};

void TestTransferRun::copyListsThreadsInSourceOrder_data() {
    QTest::addColumn<bool>("checkB");
    QTest::addColumn<QByteArray>("list");
    QTest::newRow("all checked") << true
                                 << QByteArray(
                                        "sa\\ba\\1.idx\r\nsa\\bb\\2.idx\r\nsc\\bc\\3.idx\r\n");
    QTest::newRow("B unchecked") << false << QByteArray("sa\\ba\\1.idx\r\nsc\\bc\\3.idx\r\n");
}

void TestTransferRun::copyListsThreadsInSourceOrder() {
    QFETCH(bool, checkB);
    QFETCH(QByteArray, list);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("sa"), QStringLiteral("ba"), QStringLiteral("1"),
                             "A\r\n"),
           s.trees.addThread(QStringLiteral("sa"), QStringLiteral("bb"), QStringLiteral("2"),
                             "B\r\n"),
           s.trees.addThread(QStringLiteral("sc"), QStringLiteral("bc"), QStringLiteral("3"),
                             "C\r\n")});
    s.window.checked[1] = checkB; // result 1 is B: results run from the last line to the first

    const RunOutcome outcome = s.run(TransferMode::Copy);

    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, 0);
    QCOMPARE(s.list(), list);
    checkTransferred(s, QStringLiteral("sa/ba/1"), "A\r\n", false);
    checkTransferred(s, QStringLiteral("sc/bc/3"), "C\r\n", false);
    if (checkB)
        checkTransferred(s, QStringLiteral("sa/bb/2"), "B\r\n", false);
    else
        QVERIFY(!exists(s.trees.dest(QStringLiteral("sa/bb"))));
    QCOMPARE(s.window.boxes, QStringList()); // a copy asks nothing here
    checkCompleted(s.window);
}

void TestTransferRun::moveRemovesEmptiedFolders_data() {
    QTest::addColumn<bool>("removeEmptied");
    QTest::newRow("remove emptied folders") << true;
    QTest::newRow("keep them") << false;
}

void TestTransferRun::moveRemovesEmptiedFolders() {
    QFETCH(bool, removeEmptied);
    Setup s;
    auto add = [&](const char* server, const char* board, const char* key) {
        return s.trees.addThread(QString::fromLatin1(server), QString::fromLatin1(board),
                                 QString::fromLatin1(key), QByteArray("log ") + key + "\r\n");
    };
    // Two threads share s1/b1; s1/b2 also holds a hidden file; s3/b4 holds another file of the
    // thread key, which was never copied.
    s.use({add("s1", "b1", "1"), add("s1", "b1", "2"), add("s1", "b2", "3"), add("s2", "b3", "4"),
           add("s3", "b4", "5")});
    StoreFixture::writeFile(s.trees.source(QStringLiteral("s1/b2/.keep")), "x");
    StoreFixture::writeFile(s.trees.source(QStringLiteral("s3/b4/5.bak")), "backup");
    s.window.answers = {true, removeEmptied};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, 0);
    QCOMPARE(s.window.boxes, moveQuestions + QStringList{ok(expected::moveDone)});
    QCOMPARE(s.list(), QByteArray("s1\\b1\\1.idx\r\ns1\\b1\\2.idx\r\ns1\\b2\\3.idx\r\n"
                                  "s2\\b3\\4.idx\r\ns3\\b4\\5.idx\r\n"));
    for (const char* base : {"s1/b1/1", "s1/b1/2", "s1/b2/3", "s2/b3/4", "s3/b4/5"}) {
        const QByteArray key = QByteArray(base).right(1);
        checkTransferred(s, QString::fromLatin1(base), "log " + key + "\r\n", true);
    }
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s3/b4/5.bak"))), QByteArray("backup"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("s1/b1"))), !removeEmptied);
    QVERIFY(exists(s.trees.source(QStringLiteral("s1/b2/.keep"))));
    QVERIFY(exists(s.trees.source(QStringLiteral("s1"))));
    QCOMPARE(exists(s.trees.source(QStringLiteral("s2"))), !removeEmptied);
    QVERIFY(exists(s.trees.source(QStringLiteral("s3/b4"))));
    checkCompleted(s.window);
}

void TestTransferRun::nothingChecked_data() {
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("statusItemOnly");
    QTest::newRow("empty list") << 0 << false;
    QTest::newRow("none checked") << 2 << false;
    QTest::newRow("only the status item of a run") << 2 << true;
}

void TestTransferRun::nothingChecked() {
    QFETCH(int, results);
    QFETCH(bool, statusItemOnly);
    Setup s;
    QList<ThreadRecord> threads;
    for (int i = 0; i < results; ++i)
        threads.append(
            s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QString::number(i)));
    s.use(threads);
    s.window.checked.assign(s.window.checked.size(), false);
    if (statusItemOnly) {
        s.window.clearList();
        s.window.addListItem(expected::doneItem);
    }
    const QStringList before = s.window.listItems;

    QCOMPARE(s.run(TransferMode::Move).end, RunEnd::NothingChecked);

    QCOMPARE(s.window.boxes, QStringList());
    checkUnchanged(s, before);
    QVERIFY(!exists(s.trees.listPath()));
}

void TestTransferRun::spaceAtTheStart_data() {
    QTest::addColumn<QString>("reading"); // null: the reading fails
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RunEnd>("end");
    QTest::addColumn<int>("errorMemory");
    const QString limit = *FaultyOps::bytes(10'000'000);
    const QString below = *FaultyOps::bytes(9'999'999);
    QTest::newRow("exactly 10,000,000") << limit << false << false << RunEnd::Finished << 0;
    QTest::newRow("one byte less, go on") << below << true << true << RunEnd::Finished << 0;
    QTest::newRow("one byte less, stop") << below << true << false << RunEnd::LowSpaceDeclined << 0;
    QTest::newRow("failed reading, go on")
        << QString() << true << true << RunEnd::ReadOnlyStop << 1;
    QTest::newRow("failed reading, stop")
        << QString() << true << false << RunEnd::LowSpaceDeclined << 1;
    QTest::newRow("not a number, go on")
        << QStringLiteral("12 MB") << true << true << RunEnd::ReadOnlyStop << 1;
}

void TestTransferRun::spaceAtTheStart() {
    QFETCH(QString, reading);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    QFETCH(RunEnd, end);
    QFETCH(int, errorMemory);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "L\r\n")});
    const QStringList before = s.window.listItems;
    s.ops.readings = {reading.isNull() ? std::nullopt : std::optional<QString>(reading),
                      FaultyOps::bytes(Q_INT64_C(1) << 40)};
    s.window.answers = {answer};

    const RunOutcome outcome = s.run(TransferMode::Copy);

    QCOMPARE(outcome.end, end);
    QCOMPARE(outcome.errorMemory, errorMemory);
    QCOMPARE(s.window.boxes, asked ? QStringList{yesNo(expected::lowSpace)} : QStringList());
    switch (end) {
    case RunEnd::Finished:
        checkTransferred(s, QStringLiteral("s/b/1"), "L\r\n", false);
        checkCompleted(s.window);
        break;
    case RunEnd::LowSpaceDeclined:
        checkUnchanged(s, before);
        QVERIFY(!exists(s.trees.listPath()));
        break;
    default:
        checkReadOnlyStop(s);
        QCOMPARE(s.list(), QByteArray()); // the open created it; nothing was written
        break;
    }
}

void TestTransferRun::spaceForEachThread_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::addColumn<qint64>("free"); // for the second thread; -1: the reading fails
    QTest::addColumn<bool>("lengthUnreadable");
    QTest::addColumn<bool>("passes");
    const qint64 needed = 500 + 10'000;
    QTest::newRow("length + 10,000") << TransferMode::Copy << needed << false << true;
    QTest::newRow("one byte less") << TransferMode::Copy << needed - 1 << false << false;
    QTest::newRow("one byte less, move") << TransferMode::Move << needed - 1 << false << false;
    QTest::newRow("failed reading") << TransferMode::Copy << qint64(-1) << false << false;
    QTest::newRow("log length unreadable") << TransferMode::Copy << needed << true << false;
}

void TestTransferRun::spaceForEachThread() {
    QFETCH(TransferMode, mode);
    QFETCH(qint64, free);
    QFETCH(bool, lengthUnreadable);
    QFETCH(bool, passes);
    const bool move = mode == TransferMode::Move;
    Setup s;
    const QByteArray logB(500, 'b');
    s.use(
        {s.trees.addThread(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"), "A\r\n"),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"), logB)});
    const auto big = FaultyOps::bytes(Q_INT64_C(1) << 40);
    s.ops.readings = {big, big, free < 0 ? std::nullopt : FaultyOps::bytes(free)};
    if (lengthUnreadable)
        s.ops.faults = {{FaultyOps::Length, QStringLiteral("src/log/s/b/2.dat")}};
    s.window.answers = {true, false};

    const RunOutcome outcome = s.run(mode);

    checkTransferred(s, QStringLiteral("s/a/1"), "A\r\n", move);
    if (passes) {
        QCOMPARE(outcome.end, RunEnd::Finished);
        checkTransferred(s, QStringLiteral("s/b/2"), logB, move);
        QCOMPARE(s.list(), QByteArray("s\\a\\1.idx\r\ns\\b\\2.idx\r\n"));
        checkCompleted(s.window);
        return;
    }
    QCOMPARE(outcome.end, RunEnd::SpaceFailure);
    // The threads before stay done and listed; the list file is closed and whole.
    QCOMPARE(s.list(), QByteArray("s\\a\\1.idx\r\n"));
    QVERIFY(!exists(s.trees.dest(QStringLiteral("s/b"))));
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/2.idx"))));
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s/b/2.dat"))), logB);
    // No closing message after the space failure.
    QCOMPARE(s.window.boxes,
             (move ? moveQuestions : QStringList()) + QStringList{ok(expected::noSpace)});
    QCOMPARE(s.window.listItems, QStringList{expected::failedItem});
    QVERIFY(!s.window.listEnabled);
    QCOMPARE(s.window.infoText, expected::failedInfo);
    QCOMPARE(s.window.label3, QString());
    QCOMPARE(s.window.label5, QString());
    QVERIFY(!s.window.buttonsEnabled);
}

void TestTransferRun::appendsToAnExistingList_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray line = "s\\b\\1.idx\r\n";
    QTest::newRow("ends with CR LF") << QByteArray("x\\y\\9.idx\r\n") << "x\\y\\9.idx\r\n" + line;
    QTest::newRow("no line end") << QByteArray("x\\y\\9.idx") << "x\\y\\9.idx\r\n" + line;
    QTest::newRow("lone LF") << QByteArray("x\\y\\9.idx\n") << "x\\y\\9.idx\n\r\n" + line;
    QTest::newRow("lone CR") << QByteArray("x\\y\\9.idx\r") << "x\\y\\9.idx\r" + line;
    QTest::newRow("empty") << QByteArray() << line;
    QTest::newRow("already names it") << line << line + line;
}

void TestTransferRun::appendsToAnExistingList() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"))});
    StoreFixture::writeFile(s.trees.listPath(), before);
    s.window.answers = {true};

    QCOMPARE(s.run(TransferMode::Copy).end, RunEnd::Finished);

    QCOMPARE(s.window.boxes, QStringList{yesNo(s.trees.listPath() + expected::listExists)});
    QCOMPARE(s.list(), after);
    checkCompleted(s.window);
}

void TestTransferRun::appendDeclined() {
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"))});
    StoreFixture::writeFile(s.trees.listPath(), "x\\y\\9.idx\r\n");
    const QStringList before = s.window.listItems;
    s.window.answers = {false};

    QCOMPARE(s.run(TransferMode::Move).end, RunEnd::AppendDeclined);

    QCOMPARE(s.window.boxes, (QStringList{yesNo(s.trees.listPath() + expected::listExists),
                                          ok(expected::chooseAgain)}));
    QCOMPARE(s.list(), QByteArray("x\\y\\9.idx\r\n"));
    checkUnchanged(s, before);
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/1.dat"))));
}

void TestTransferRun::moveDeclined() {
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"))});
    const QStringList before = s.window.listItems;
    s.window.answers = {false};

    QCOMPARE(s.run(TransferMode::Move).end, RunEnd::MoveDeclined);

    QCOMPARE(s.window.boxes, moveQuestions.mid(0, 2));
    checkUnchanged(s, before);
    QVERIFY(!exists(s.trees.listPath()));
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/1.dat"))));
}

void TestTransferRun::listCannotBeOpened_data() {
    QTest::addColumn<bool>("listIsAFolder");
    QTest::newRow("the list path is a folder") << true;
    QTest::newRow("the open is refused") << false;
}

void TestTransferRun::listCannotBeOpened() {
    QFETCH(bool, listIsAFolder);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"))});
    if (listIsAFolder)
        QDir().mkpath(s.trees.listPath());
    else
        s.ops.faults = {{FaultyOps::Open, QStringLiteral("list.idx")}};
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.end, RunEnd::ReadOnlyStop);
    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::ListNotOpened));
    QCOMPARE(s.window.boxes, moveQuestions);
    checkReadOnlyStop(s);
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/1.idx"))));
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/1.dat"))));
}

void TestTransferRun::noDestinationChosen() {
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"))});
    s.ops.readings = {std::nullopt}; // what the reading of an empty path gives, as below
    QVERIFY(!LocalFileOperations().freeSpaceText(QString()));
    s.window.answers = {true, true, true, true};

    const RunOutcome outcome = s.run(TransferMode::Move, DestinationPaths());

    QCOMPARE(outcome.end, RunEnd::ReadOnlyStop);
    QCOMPARE(s.window.boxes, QStringList{yesNo(expected::lowSpace)} + moveQuestions);
    checkReadOnlyStop(s);
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/1.dat"))));
}

void TestTransferRun::missingSourceSkipped_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::addColumn<QString>("keyB");
    QTest::addColumn<QString>("removed"); // the file of B taken away, if any
    QTest::newRow("log file") << TransferMode::Copy << QStringLiteral("2") << QStringLiteral("dat");
    QTest::newRow("index file") << TransferMode::Copy << QStringLiteral("2")
                                << QStringLiteral("idx");
    QTest::newRow("log file, move")
        << TransferMode::Move << QStringLiteral("2") << QStringLiteral("dat");
    // Names starting with "." are hidden, and hidden files count as missing.
    QTest::newRow("hidden files") << TransferMode::Move << QStringLiteral(".2") << QString();
}

void TestTransferRun::missingSourceSkipped() {
    QFETCH(TransferMode, mode);
    QFETCH(QString, keyB);
    QFETCH(QString, removed);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1")),
           s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), keyB),
           s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("3"))});
    const QString base = s.trees.source(QStringLiteral("s/b/") + keyB + u'.');
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(base + removed));
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(mode);

    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, 0);
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\ns\\b\\3.idx\r\n"));
    QCOMPARE(s.destFiles(),
             (QStringList{QStringLiteral("list.idx"), QStringLiteral("log/s/b/1.dat"),
                          QStringLiteral("log/s/b/1.idx"), QStringLiteral("log/s/b/3.dat"),
                          QStringLiteral("log/s/b/3.idx")}));
    // What is left of the skipped thread is not touched.
    for (const QString& ext : {QStringLiteral("idx"), QStringLiteral("dat")})
        QCOMPARE(exists(base + ext), ext != removed);
    checkCompleted(s.window);
}

void TestTransferRun::destinationIsTheSourceByAnotherPath_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::newRow("copy") << TransferMode::Copy;
    QTest::newRow("move") << TransferMode::Move;
}

void TestTransferRun::destinationIsTheSourceByAnotherPath() {
    QFETCH(TransferMode, mode);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "keep me\r\n")});
    const QByteArray index = readBytes(s.trees.source(QStringLiteral("s/b/1.idx")));
    // Another spelling of the source folder: the destination log tree is the source's.
    const QString alias = s.trees.root() + QStringLiteral("/alias");
    QVERIFY(QFile::link(s.trees.sourceFolder(), alias));
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(mode, destinationFor(alias + QStringLiteral("/other.idx")));

    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::CopyIsSource));
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s/b/1.dat"))), QByteArray("keep me\r\n"));
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s/b/1.idx"))), index);
    QCOMPARE(readBytes(s.trees.sourceFolder() + QStringLiteral("/other.idx")),
             QByteArray("s\\b\\1.idx\r\n"));
    checkErrorShown(s.window, 10);
    if (mode == TransferMode::Move)
        QCOMPARE(s.window.boxes, moveQuestions + QStringList{ok(expected::moveDone)});
}

void TestTransferRun::faultInTheMiddleOfAMove_data() {
    QTest::addColumn<FaultyOps::Op>("op");
    QTest::addColumn<QString>("pathEnd");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("indexKept");
    QTest::addColumn<bool>("logKept");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("boardKept");
    const QString srcIdx = QStringLiteral("src/log/sb/bb/2.idx");
    const QString srcDat = QStringLiteral("src/log/sb/bb/2.dat");
    const QString dstIdx = QStringLiteral("dst/log/sb/bb/2.idx");
    const QString dstDat = QStringLiteral("dst/log/sb/bb/2.dat");
    const QString board = QStringLiteral("src/log/sb/bb");
    const QString line = QStringLiteral("sb\\bb\\2.idx");
    using F = FaultyOps;
    QTest::newRow("log copy fails") << F::Copy << dstDat << 9 << true << true << true << true;
    QTest::newRow("index copy is the source")
        << F::SameFile << dstIdx << 10 << true << true << true << true;
    QTest::newRow("log copy short") << F::ShortCopy << dstDat << 11 << true << true << true << true;
    QTest::newRow("attributes unreadable")
        << F::NoAttributes << srcIdx << 12 << true << true << true << true;
    QTest::newRow("index delete refused")
        << F::Delete << srcIdx << 13 << true << false << true << true;
    QTest::newRow("log delete refused")
        << F::Delete << srcDat << 13 << false << true << true << true;
    QTest::newRow("board folder unreadable")
        << F::List << board << 14 << false << false << true << true;
    QTest::newRow("board folder not removed")
        << F::RemoveFolder << board << 15 << false << false << true << true;
    QTest::newRow("destination folder test fails")
        << F::Entry << QStringLiteral("dst/log/sb") << 3 << false << false << true << false;
    // The copies into the missing folder fail after it; the last failure is the one shown.
    QTest::newRow("destination folder not made")
        << F::MakeFolder << QStringLiteral("dst/log/sb/bb") << 9 << true << true << true << true;
    QTest::newRow("source test fails")
        << F::Exists << srcDat << 7 << false << false << true << false;
    QTest::newRow("line not written") << F::Line << line << 17 << false << false << false << false;
    QTest::newRow("line not encodable")
        << F::Encode << line << 16 << false << false << false << false;
    QTest::newRow("list not closed")
        << F::Close << QString() << 18 << false << false << true << false;
}

void TestTransferRun::faultInTheMiddleOfAMove() {
    QFETCH(FaultyOps::Op, op);
    QFETCH(QString, pathEnd);
    QFETCH(int, error);
    QFETCH(bool, indexKept);
    QFETCH(bool, logKept);
    QFETCH(bool, listed);
    QFETCH(bool, boardKept);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("sa"), QStringLiteral("ba"), QStringLiteral("1"),
                             "A\r\n"),
           s.trees.addThread(QStringLiteral("sb"), QStringLiteral("bb"), QStringLiteral("2"),
                             "B\r\n"),
           s.trees.addThread(QStringLiteral("sc"), QStringLiteral("bc"), QStringLiteral("3"),
                             "C\r\n")});
    s.ops.faults = {{op, pathEnd}};
    s.window.answers = {true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, error);
    checkErrorShown(s.window, error);
    QCOMPARE(s.window.boxes, moveQuestions + QStringList{ok(expected::moveDone)});
    // The others are moved whatever happened to B.
    checkTransferred(s, QStringLiteral("sa/ba/1"), "A\r\n", true);
    checkTransferred(s, QStringLiteral("sc/bc/3"), "C\r\n", true);
    QVERIFY(!exists(s.trees.source(QStringLiteral("sa"))));
    QCOMPARE(s.list(), listed ? QByteArray("sa\\ba\\1.idx\r\nsb\\bb\\2.idx\r\nsc\\bc\\3.idx\r\n")
                              : QByteArray("sa\\ba\\1.idx\r\nsc\\bc\\3.idx\r\n"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("sb/bb/2.idx"))), indexKept);
    QCOMPARE(exists(s.trees.source(QStringLiteral("sb/bb/2.dat"))), logKept);
    if (logKept)
        QCOMPARE(readBytes(s.trees.source(QStringLiteral("sb/bb/2.dat"))), QByteArray("B\r\n"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("sb/bb"))), boardKept);
}

void TestTransferRun::readOnlyIndex_data() {
    QTest::addColumn<bool>("modeBits"); // the real owner-write bit, else an injected word 33
    QTest::addColumn<bool>("deleteRefused");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("indexKept");
    QTest::addColumn<bool>("logKept");
    QTest::newRow("read-only alone") << true << false << 0 << true << true;
    QTest::newRow("read-only and archive, index refused") << false << true << 13 << true << false;
    QTest::newRow("read-only and archive, deletable") << false << false << 0 << false << false;
}

void TestTransferRun::readOnlyIndex() {
    QFETCH(bool, modeBits);
    QFETCH(bool, deleteRefused);
    QFETCH(int, error);
    QFETCH(bool, indexKept);
    QFETCH(bool, logKept);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "L\r\n")});
    const QString index = QStringLiteral("src/log/s/b/1.idx");
    if (modeBits)
        QVERIFY(QFile::setPermissions(s.trees.source(QStringLiteral("s/b/1.idx")),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    else
        s.ops.faults = {{FaultyOps::Attributes33, index}};
    if (deleteRefused)
        s.ops.faults.append({FaultyOps::Delete, index});
    s.window.answers = {true, false};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.errorMemory, error);
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\n"));
    QCOMPARE(readBytes(s.trees.dest(QStringLiteral("s/b/1.dat"))), QByteArray("L\r\n"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("s/b/1.idx"))), indexKept);
    QCOMPARE(exists(s.trees.source(QStringLiteral("s/b/1.dat"))), logKept);
    if (error == 0)
        checkCompleted(s.window);
    else
        checkErrorShown(s.window, error);
}

void TestTransferRun::unsafeRecordIsLeftAlone_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("decoy"); // where a path built without checks would lead
    QTest::newRow("server ..") << QStringLiteral("..") << QStringLiteral("b") << QStringLiteral("1")
                               << QStringLiteral("../b/1");
    QTest::newRow("board ..") << QStringLiteral("s") << QStringLiteral("..") << QStringLiteral("1")
                              << QStringLiteral("s/../1");
    QTest::newRow("separator in key") << QStringLiteral("s") << QStringLiteral("b")
                                      << QStringLiteral("x/1") << QStringLiteral("s/b/x/1");
    QTest::newRow("empty board") << QStringLiteral("s") << QString() << QStringLiteral("1")
                                 << QStringLiteral("s//1");
    QTest::newRow("wildcard key") << QStringLiteral("s") << QStringLiteral("b")
                                  << QStringLiteral("*") << QStringLiteral("s/b/*");
    QTest::newRow("drive colon") << QStringLiteral("C:") << QStringLiteral("b")
                                 << QStringLiteral("1") << QStringLiteral("C:/b/1");
    QTest::newRow("control character") << QStringLiteral("s") << QStringLiteral("b")
                                       << QStringLiteral("1\t2") << QStringLiteral("s/b/1\t2");
}

void TestTransferRun::unsafeRecordIsLeftAlone() {
    QFETCH(QString, server);
    QFETCH(QString, board);
    QFETCH(QString, key);
    QFETCH(QString, decoy);
    Setup s;
    const QString decoyBase = QDir::cleanPath(s.trees.logRoot() + u'/' + decoy);
    StoreFixture::writeFile(decoyBase + QStringLiteral(".idx"), "decoy index\r\n");
    StoreFixture::writeFile(decoyBase + QStringLiteral(".dat"), "decoy log\r\n");
    s.use(
        {s.trees.addThread(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"), "A\r\n"),
         Trees::record(server, board, key),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("3"),
                           "C\r\n")});
    s.window.answers = {true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::UnsafeRecord));
    checkErrorShown(s.window, 6);
    QCOMPARE(s.list(), QByteArray("s\\a\\1.idx\r\ns\\c\\3.idx\r\n"));
    QCOMPARE(s.destFiles(),
             (QStringList{QStringLiteral("list.idx"), QStringLiteral("log/s/a/1.dat"),
                          QStringLiteral("log/s/a/1.idx"), QStringLiteral("log/s/c/3.dat"),
                          QStringLiteral("log/s/c/3.idx")}));
    QCOMPARE(readBytes(decoyBase + QStringLiteral(".idx")), QByteArray("decoy index\r\n"));
    QCOMPARE(readBytes(decoyBase + QStringLiteral(".dat")), QByteArray("decoy log\r\n"));
    checkTransferred(s, QStringLiteral("s/a/1"), "A\r\n", true);
    checkTransferred(s, QStringLiteral("s/c/3"), "C\r\n", true);
}

void TestTransferRun::replacesDestinationFilesAndListsAgain() {
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "new\r\n")});
    StoreFixture::writeFile(s.trees.dest(QStringLiteral("s/b/1.idx")), QByteArray(300, 'i'));
    StoreFixture::writeFile(s.trees.dest(QStringLiteral("s/b/1.dat")), QByteArray(300, 'd'));
    StoreFixture::writeFile(s.trees.listPath(), "s\\b\\1.idx\r\n");
    s.window.answers = {true};

    QCOMPARE(s.run(TransferMode::Copy).errorMemory, 0);

    checkTransferred(s, QStringLiteral("s/b/1"), "new\r\n", false);
    QCOMPARE(readBytes(s.trees.dest(QStringLiteral("s/b/1.idx"))),
             readBytes(s.trees.source(QStringLiteral("s/b/1.idx"))));
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\ns\\b\\1.idx\r\n"));
    checkCompleted(s.window);
}

void TestTransferRun::lineWithoutCp932Form() {
    Setup s;
    const QString key = QStringLiteral("1") + QString::fromUcs4(U"\U0001F600");
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), key, "L\r\n"),
           s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"),
                             "M\r\n")});

    QCOMPARE(s.run(TransferMode::Copy).errorMemory, errorNumber(TransferError::LineNotEncodable));

    // The list holds no stand-in for the character; the next thread's line follows cleanly.
    QCOMPARE(s.list(), QByteArray("s\\b\\2.idx\r\n"));
    checkTransferred(s, QStringLiteral("s/b/") + key, "L\r\n", false);
    checkErrorShown(s.window, 16);
}

QTEST_MAIN(TestTransferRun)
#include "tst_transferrun.moc"
