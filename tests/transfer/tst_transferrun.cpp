/*
 * Runs copies and moves of threads between source and destination trees on real files, with a
 * scripted window standing in for the user and file operations whose free-space readings and
 * faults can be set. A typical test adds threads, hands them to the setup, scripts answers,
 * readings or faults, and then starts the run. Afterwards it compares how the run ended, the
 * remembered error number, the message boxes in order, the list file's exact bytes and the files
 * on both sides. The scripting has to come before the run, and changes to the check marks have to
 * come after the threads are handed over. The last test replaces the small made-up trees with a
 * copy of the sample store and feeds real search results through a copy and then a move.
 */
#include "transfer/transferrun.h"

#include "logstore/storetext.h"
#include "search/searchrun.h"

#include "runfixture.h"

using namespace transfer;
using namespace runcheck;

// Qt Test calls a slot once per row of the slot with the same name plus "_data". A QFETCH name and
// type must match a column added there, or the test aborts. The fixtures are locals, so no row
// sees files or answers left by another.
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
    void sampleStoreCopyThenMove();
};

// B is the middle thread, so leaving it out shows that a gap does not disturb the order of the
// lines around it. List lines use backslashes and CR LF whatever the platform's own separator is.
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
    // Handing over the threads comes first because it fills the window's check marks; checked[1]
    // below needs three results to exist.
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
    // An unchecked thread must not even leave its board folder behind, so the folder is tested and
    // not just the files.
    if (checkB)
        checkTransferred(s, QStringLiteral("sa/bb/2"), "B\r\n", false);
    else
        QVERIFY(!exists(s.trees.dest(QStringLiteral("sa/bb"))));
    QCOMPARE(s.window.boxes, QStringList()); // a copy asks nothing here
    // Free space is read at the start and once for each thread transferred.
    QCOMPARE(s.ops.readingPaths, QStringList(checkB ? 4 : 3, s.trees.destLogRoot()));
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
    // The log text is built from the key, so key "3" gives "log 3" and CR LF. The loop after the
    // run rebuilds the expected text from the last character of the path, which works only while
    // keys are one character long.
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
    // Answers are used up in the order the questions come: the first agrees to the move, the
    // second decides whether emptied folders are removed.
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
    // A move takes the .idx and .dat of a thread. Another file with the same key stays where it
    // was, and its folder must stay with it.
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s3/b4/5.bak"))), QByteArray("backup"));
    // Both threads of s1/b1 were moved, so this folder is empty at the end and its fate depends on
    // the second answer alone.
    QCOMPARE(exists(s.trees.source(QStringLiteral("s1/b1"))), !removeEmptied);
    QVERIFY(exists(s.trees.source(QStringLiteral("s1/b2/.keep"))));
    // The server folder s1 still contains b2, so it stays even when s1/b1 has been removed.
    QVERIFY(exists(s.trees.source(QStringLiteral("s1"))));
    // Removal goes up one level: b3 was the sole board of s2, so once b3 is gone s2 is empty as
    // well and goes too.
    QCOMPARE(exists(s.trees.source(QStringLiteral("s2"))), !removeEmptied);
    QVERIFY(exists(s.trees.source(QStringLiteral("s3/b4"))));
    checkCompleted(s.window);
}

// Three ways to have nothing to transfer: no results at all, results without a check mark, and a
// list that shows a status item in place of results.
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
    // Clears the marks for however many results there are; with zero results this assigns an empty
    // list.
    s.window.checked.assign(s.window.checked.size(), false);
    // The list now shows one item although two threads were handed over, so the run must not take
    // that item for a result.
    if (statusItemOnly) {
        s.window.clearList();
        s.window.addListItem(expected::doneItem);
    }
    // Taken after the list was altered above, because the comparison below is with what the run
    // was given and not with the original results.
    const QStringList before = s.window.listItems;

    // No answers are scripted: a move with nothing checked has to end before its first question,
    // and before the list file is created.
    QCOMPARE(s.run(TransferMode::Move).end, RunEnd::NothingChecked);

    QCOMPARE(s.window.boxes, QStringList());
    checkUnchanged(s, before);
    QVERIFY(!exists(s.trees.listPath()));
}

// The limit is inclusive: 10,000,000 bytes pass without a question, 9,999,999 bring one up. A
// failed reading asks the same question but also leaves error number 1, and agreeing to go on then
// ends in the read-only stop instead of a finished run.
void TestTransferRun::spaceAtTheStart_data() {
    QTest::addColumn<qint64>("reading"); // -1: the reading fails
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RunEnd>("end");
    QTest::addColumn<int>("errorMemory");
    const qint64 limit = 10'000'000;
    const qint64 below = 9'999'999;
    QTest::newRow("exactly 10,000,000") << limit << false << false << RunEnd::Finished << 0;
    QTest::newRow("one byte less, go on") << below << true << true << RunEnd::Finished << 0;
    QTest::newRow("one byte less, stop") << below << true << false << RunEnd::LowSpaceDeclined << 0;
    QTest::newRow("failed reading, go on")
        << qint64(-1) << true << true << RunEnd::ReadOnlyStop << 1;
    QTest::newRow("failed reading, stop")
        << qint64(-1) << true << false << RunEnd::LowSpaceDeclined << 1;
}

void TestTransferRun::spaceAtTheStart() {
    QFETCH(qint64, reading);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    QFETCH(RunEnd, end);
    QFETCH(int, errorMemory);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "L\r\n")});
    const QStringList before = s.window.listItems;
    // The first reading is the one under test. The second, 2^40 bytes, is for the thread itself
    // and is large enough that the check for each thread cannot decide the result.
    s.ops.readings = {reading < 0 ? std::nullopt : std::optional<qint64>(reading), Q_INT64_C(1)
                                                                                       << 40};
    // In the row that expects no question this answer is false, so a question asked by mistake
    // would also change how the run ends.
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
        // Declining comes before the list file is opened, so neither the window's list nor the
        // destination may show a trace of the run.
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
    // The second log is 500 bytes long, so 10,500 free bytes are just enough and 10,499 are one
    // too few. The last row has enough space and fails solely because the log's length cannot be
    // read.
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
    // The 500 bytes here and the 500 in the data function's sum must be changed together, or the
    // boundary rows no longer sit on the boundary.
    const QByteArray logB(500, 'b');
    s.use(
        {s.trees.addThread(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"), "A\r\n"),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"), logB)});
    // Readings are used in order: the start, thread 1, thread 2. The first two are large so that
    // the run gets past the opening question and transfers thread 1 before the value under test is
    // read.
    const std::optional<qint64> big = Q_INT64_C(1) << 40;
    s.ops.readings = {big, big, free < 0 ? std::nullopt : std::optional<qint64>(free)};
    if (lengthUnreadable)
        s.ops.faults = {{FaultyOps::Length, QStringLiteral("src/log/s/b/2.dat")}};
    // Used by the move row alone: go ahead, and keep emptied folders. A copy asks neither question
    // here.
    s.window.answers = {true, false};

    const RunOutcome outcome = s.run(mode);

    // Holds for passing and failing rows alike, since space is checked thread by thread and not
    // for the whole selection in advance.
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
    // The check for a thread comes before anything is created for it, so not even its board folder
    // exists, and in a move its source files are still complete.
    QVERIFY(!exists(s.trees.dest(QStringLiteral("s/b"))));
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/2.idx"))));
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s/b/2.dat"))), logB);
    // No closing message after the space failure.
    QCOMPARE(s.window.boxes,
             (move ? moveQuestions : QStringList()) + QStringList{ok(expected::noSpace)});
    // After this failure the window stays locked: the failure item has replaced the results, and
    // the list and the buttons are disabled.
    QCOMPARE(s.window.listItems, QStringList{expected::failedItem});
    QVERIFY(!s.window.listEnabled);
    QCOMPARE(s.window.infoText, expected::failedInfo);
    QCOMPARE(s.window.label3, QString());
    QCOMPARE(s.window.label5, QString());
    QVERIFY(!s.window.buttonsEnabled);
}

// The existing bytes are kept as they are. CR LF is put in first when the list ends in plain text
// or in a lone LF, giving "9.idx", LF, CR LF and then the new line; after CR LF, after a lone CR
// or in an empty list nothing is added. Lines are not compared, so a thread already listed appears
// twice.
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
    // A single yes is enough: the existing list, even an empty one, brings up the one question a
    // copy asks here.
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
    // One "no" ends the move. The question about the existing list comes before the move
    // questions, so none of those may appear among the boxes.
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

    // The run stops at the second box of the move sequence, so the later question about emptied
    // folders is not reached. The list file is missing as well, which shows that it is opened
    // after the user has agreed.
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
    // Two ways to make the open fail. In the first row something does exist at the list path, but
    // a folder does not count as an existing list, so the append question must not show up in the
    // boxes.
    if (listIsAFolder)
        QDir().mkpath(s.trees.listPath());
    else
        s.ops.faults = {{FaultyOps::Open, QStringLiteral("list.idx")}};
    // The third yes is a spare, so an unexpected question would be caught by the comparison of the
    // boxes.
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.end, RunEnd::ReadOnlyStop);
    // The stop comes after the questions and before any thread is touched, which is why the
    // remembered error is that of the list and both source files are still there.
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
    // Checks the real file operations too, so that the scripted failure above keeps matching what
    // an empty path gives.
    QVERIFY(!FileOperations().freeSpace(QString()));
    s.window.answers = {true, true, true, true};

    // Default-constructed paths stand for "no destination chosen". The failed reading counts as
    // low space, so that question comes first, then the move questions, and the run stops when it
    // gets to the list.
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
    // Ends with the dot, so adding "idx" or "dat" names a file; key ".2" gives "s/b/.2." here.
    const QString base = s.trees.source(QStringLiteral("s/b/") + keyB + u'.');
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(base + removed));
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(mode);

    // A skipped thread is not an error: the run finishes, no error number is kept, and the thread
    // after the gap is still transferred.
    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, 0);
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\ns\\b\\3.idx\r\n"));
    // The whole destination is compared, so a thread with one file missing must not have its other
    // file copied either.
    QCOMPARE(s.destFiles(),
             (QStringList{QStringLiteral("list.idx"), QStringLiteral("log/s/b/1.dat"),
                          QStringLiteral("log/s/b/1.idx"), QStringLiteral("log/s/b/3.dat"),
                          QStringLiteral("log/s/b/3.idx")}));
    // One reading at the start and one each for threads 1 and 3 make three, so the missing file is
    // noticed before space is read for that thread.
    QCOMPARE(s.ops.readingPaths.size(), 3); // none for the skipped thread
    // What is left of the skipped thread is not touched.
    for (const QString& ext : {QStringLiteral("idx"), QStringLiteral("dat")})
        QCOMPARE(exists(base + ext), ext != removed);
    checkCompleted(s.window);
}

namespace {

// Cutting off the length of "from" leaves a path that begins with "/", as in "/log/a.idx", which
// is then added to "to"; "from" must therefore not end in a slash. Empty folders and hidden files
// are not carried over, because the iterator asks for plain files alone.
void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        StoreFixture::writeFile(to + file.mid(from.size()), readBytes(file));
    }
}

// The search a user starts with "全て": every listed thread whose index file exists.
ResultTable searchAll(const QString& store) {
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    panel.selectField(0, ChoiceAll);
    return search::run(panel, store + QStringLiteral("/favorite.idx"),
                       store + QStringLiteral("/log"))
        .table;
}

} // namespace

void TestTransferRun::sampleStoreCopyThenMove() {
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    // Works on a copy because the move below empties the log tree. The macro has to expand to a
    // string literal, since it is joined to "/store" at compile time.
    copyTree(QStringLiteral(STOWLET_EXAMPLES "/store"), store);
    const QString logRoot = store + QStringLiteral("/log");
    QDir().mkpath(dir.path() + QStringLiteral("/copy"));
    QDir().mkpath(dir.path() + QStringLiteral("/moved"));

    // The threads that can be transferred, in the favorite list's order.
    QByteArray expectedList;
    QStringList threads;
    for (const QByteArray& line :
         storetext::splitLines(readBytes(store + QStringLiteral("/favorite.idx")))) {
        // Turns a list line into a path without its extension: "s\b\1.idx" becomes "s/b/1" below
        // the log root. Chopping four characters needs a line at least that long.
        const QString base =
            logRoot + u'/' + QString::fromLatin1(line).replace(u'\\', u'/').chopped(4);
        // The search asks for the index file and the run also needs the log file, so the expected
        // list counts threads that have both.
        if (exists(base + QStringLiteral(".idx")) && exists(base + QStringLiteral(".dat"))) {
            expectedList += line + "\r\n";
            threads.append(base.mid(logRoot.size() + 1));
        }
    }
    // Guards against a sample store that is empty or not found, with which the loops below would
    // compare nothing and still pass.
    QVERIFY(threads.size() > 5);

    // Copy everything found.
    ScriptedWindow window;
    FaultyOps ops;
    ResultTable results = searchAll(store);
    window.showResults(results);
    const DestinationPaths copy = destinationFor(dir.path() + QStringLiteral("/copy/favorite.idx"));
    TransferRun copyRun(window.prompts, ops);
    RunOutcome outcome = window.transfer(copyRun, TransferMode::Copy, results, logRoot, copy);
    QCOMPARE(outcome.errorMemory, 0);
    // The results run from the last line to the first, so matching the favorite list's order byte
    // for byte also covers the reversal on real data.
    QCOMPARE(readBytes(copy.destListPath), expectedList);
    for (const QString& t : threads) {
        for (const char* ext : {".idx", ".dat"}) {
            const QString file = t + QLatin1String(ext);
            QCOMPARE(readBytes(copy.destLogRoot + u'/' + file), readBytes(logRoot + u'/' + file));
        }
    }

    // Then move everything, removing the emptied folders.
    results = searchAll(store);
    // A second window keeps the boxes of the copy out of the comparison with the move questions.
    ScriptedWindow moveWindow;
    moveWindow.showResults(results);
    moveWindow.answers = {true, true};
    const DestinationPaths moved =
        destinationFor(dir.path() + QStringLiteral("/moved/favorite.idx"));
    TransferRun moveRun(moveWindow.prompts, ops);
    outcome = moveWindow.transfer(moveRun, TransferMode::Move, results, logRoot, moved);
    QCOMPARE(outcome.errorMemory, 0);
    QCOMPARE(moveWindow.boxes, moveQuestions + QStringList{ok(expected::moveDone)});
    QCOMPARE(readBytes(moved.destListPath), expectedList);
    for (const QString& t : threads) {
        for (const char* ext : {".idx", ".dat"}) {
            const QString file = t + QLatin1String(ext);
            // The source files are gone by now, so the moved files are compared with the copies,
            // which were matched to the source above.
            QCOMPARE(readBytes(moved.destLogRoot + u'/' + file),
                     readBytes(copy.destLogRoot + u'/' + file));
        }
    }
    // Every thread file is gone from the source, and with it every server and board folder.
    QVERIFY(QFileInfo(logRoot).isDir());
    // Hidden entries are included, so a leftover dot file would show up here too. The log root
    // itself has to survive the removal of emptied folders.
    QCOMPARE(QDir(logRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(exists(store + QStringLiteral("/favorite.idx")));
}

// The test class is declared in this .cpp file, so the moc output for Q_OBJECT has to be included
// below; without it the class's meta-object is not defined and linking fails.
QTEST_MAIN(TestTransferRun)
#include "tst_transferrun.moc"
