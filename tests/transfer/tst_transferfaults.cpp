/*
 * Runs whole copies and moves over small real trees in which one thing is wrong, and compares what
 * is left in the source, in the destination and in the list with what the run reported. A test
 * builds a Setup, hands it thread records with use(), queues answers to the run's questions in
 * window.answers, and calls run(). The trouble comes from s.ops.faults, from the afterEach hook,
 * or from the file system and the records themselves. The common rule is that a source file goes
 * only when its copy and its list line are in place, and that one bad thread does not hold up the
 * others. Where the order of steps matters, the test reads the trace kept in s.ops.
 */
#include "transfer/transferrun.h"

#include "runfixture.h"

#include "../common/testsystem.h"

using namespace transfer;
using namespace runcheck;

// QtTest runs a slot once for each row of the _data slot of the same name. Each row starts with a
// new Setup, so no tree, answer or fault is carried from one row to the next.
class TestTransferFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void destinationIsTheSourceByAnotherPath_data();
    void destinationIsTheSourceByAnotherPath();
    void faultInTheMiddleOfAMove_data();
    void faultInTheMiddleOfAMove();
    void readOnlyIndex_data();
    void readOnlyIndex();
    void sourceHeldOpenWithoutSharing();
    void pathOverTwoHundredSixtyCharacters();
    void unsafeRecordIsLeftAlone_data();
    void unsafeRecordIsLeftAlone();
    void replacesDestinationFilesAndListsAgain();
    void lineWithoutCp932Form_data();
    void lineWithoutCp932Form();
    void listLostDuringTheRun_data();
    void listLostDuringTheRun();
    void durableBeforeEachDeletion_data();
    void durableBeforeEachDeletion();
    void leftoversOfAKilledRun();
    void threadListedTwice();
};

// Four spellings in two modes make eight rows. The test picks its branch by the spelling text and
// takes anything unknown for the mapped drive, so a new spelling needs a branch of its own.
void TestTransferFaults::destinationIsTheSourceByAnotherPath_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::addColumn<QString>("spelling");
    for (const char* spelling : {"link", "letter case", "short name", "mapped drive"}) {
        QTest::addRow("copy, %s", spelling) << TransferMode::Copy << QString::fromLatin1(spelling);
        QTest::addRow("move, %s", spelling) << TransferMode::Move << QString::fromLatin1(spelling);
    }
}

// The list is asked for inside the alias folder, so the copy of s/b/1 would land on its own
// source. Written over, the file could be emptied before it was read, and in a move its only copy
// would be deleted. The run has to notice that both paths lead to one file although their texts
// differ.
void TestTransferFaults::destinationIsTheSourceByAnotherPath() {
    QFETCH(TransferMode, mode);
    QFETCH(QString, spelling);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "keep me\r\n")});
    // Taken before the run, because the index text is made by addThread and is not spelled out
    // here.
    const QByteArray index = readBytes(s.trees.source(QStringLiteral("s/b/1.idx")));
    // Another spelling of the source folder: the destination log tree is the source's.
    QString alias;
    QString why;
    // Declared outside the branches so that the mapping object lives through the run and the
    // checks. Inside its branch it would be destroyed before the run starts.
    std::unique_ptr<testsystem::DriveMapping> drive;
    if (spelling == u"link") {
        alias = s.trees.root() + QStringLiteral("/alias");
        TESTSYSTEM_MADE_OR_SKIP(testsystem::makeSymlink(s.trees.sourceFolder(), alias));
    } else if (spelling == u"letter case") {
        if (testsystem::name() != u"windows")
            QSKIP("POSIX file names are case-sensitive: another case is another folder");
        // In backslashes and with a trailing one, as a user would type it.
        alias = QDir::toNativeSeparators(s.trees.sourceFolder()).toUpper() + u'\\';
    } else if (spelling == u"short name") {
        alias = testsystem::shortName(s.trees.sourceFolder(), &why);
    } else {
        drive = testsystem::mapDrive(s.trees.sourceFolder(), &why);
        if (drive)
            alias = drive->drive;
    }
    // Only the short name and the mapped drive can leave the alias empty, and both calls are given
    // why for the reason. The link branch has its own skip, and the letter case alias holds at
    // least its backslash.
    if (alias.isEmpty())
        QSKIP(qPrintable(why));
    s.window.answers = {true, true, true};

    // In the letter case row the path has two separators side by side, a backslash and then
    // /other.idx. The run must take them as one, since the list is looked for directly in the
    // source folder below.
    const RunOutcome outcome = s.run(mode, destinationFor(alias + QStringLiteral("/other.idx")));

    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::CopyIsSource));
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s/b/1.dat"))), QByteArray("keep me\r\n"));
    QCOMPARE(readBytes(s.trees.source(QStringLiteral("s/b/1.idx"))), index);
    // The thread is listed although nothing was copied: the files the line names are already
    // there, in the source's own log tree.
    QCOMPARE(readBytes(s.trees.sourceFolder() + QStringLiteral("/other.idx")),
             QByteArray("s\\b\\1.idx\r\n"));
    checkErrorShown(s.window, 10);
    // An error does not take the place of the closing box of a move. The box is shown as usual and
    // the error appears in the window besides.
    if (mode == TransferMode::Move)
        QCOMPARE(s.window.boxes, moveQuestions + QStringList{ok(expected::moveDone)});
}

// The fault hits B, the second of three threads. Operation and path end choose what fails, error
// is the number the run must end with, and the four flags say what is left of B: source index,
// source log, list line, source board folder. The flags are all bool, so two of them swapped in a
// row would still compile.
void TestTransferFaults::faultInTheMiddleOfAMove_data() {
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
    // A thread that could not be copied keeps both source files and its folder, yet its line is
    // written. Only a failure of the line itself, 16 or 17 in these rows, leaves B out of the
    // list.
    QTest::newRow("log copy fails") << F::Copy << dstDat << 9 << true << true << true << true;
    QTest::newRow("index copy is the source")
        << F::SameFile << dstIdx << 10 << true << true << true << true;
    QTest::newRow("log copy short") << F::ShortCopy << dstDat << 11 << true << true << true << true;
    QTest::newRow("attributes unreadable")
        << F::NoAttributes << srcIdx << 12 << true << true << true << true;
    // The two deletions do not depend on each other: with the index refused the log still goes,
    // and in the next row the other way round. The board folder stays in both, since a file is
    // left in it.
    QTest::newRow("index delete refused")
        << F::Delete << srcIdx << 13 << true << false << true << true;
    QTest::newRow("log delete refused")
        << F::Delete << srcDat << 13 << false << true << true << true;
    // Both files are gone by now. A folder whose entries cannot be read cannot be known to be
    // empty, so it is left standing and the failure is reported.
    QTest::newRow("board folder unreadable")
        << F::List << board << 14 << false << false << true << true;
    QTest::newRow("board folder not removed")
        << F::RemoveFolder << board << 15 << false << false << true << true;
    // The failed look at the folder is remembered but stops nothing: the copies succeed, so B is
    // deleted and listed like the others, and only the number 3 tells of it.
    QTest::newRow("destination folder test fails")
        << F::State << QStringLiteral("dst/log/sb") << 3 << false << false << true << false;
    // The copies into the missing folder fail after it; the last failure is the one shown.
    QTest::newRow("destination folder not made")
        << F::MakeFolder << QStringLiteral("dst/log/sb/bb") << 9 << true << true << true << true;
    // The thread goes through, but its index file cannot be looked at before its deletion
    // either, so its sources stay.
    QTest::newRow("source test fails") << F::State << srcIdx << 7 << true << true << true << true;
    // Unlisted, B stays in the source tree, where its list names it.
    QTest::newRow("line not written") << F::Line << line << 17 << true << true << false << true;
    // The copy exists and is listed, but it might not outlast a power cut, so both sources stay.
    // The next row does the same for the folder that names the copies: without its entry, a
    // flushed file could not be found again.
    QTest::newRow("log copy not flushed")
        << F::Flush << dstDat << 19 << true << true << true << true;
    QTest::newRow("board folder not flushed")
        << F::Flush << QStringLiteral("dst/log/sb/bb") << 19 << true << true << true << true;
    // Deleted, B's files would be named by neither list.
    QTest::newRow("line not encodable") << F::Encode << line << 16 << true << true << false << true;
    // A list that fails to close does not hold B back. Its sources and its folder go as usual, and
    // the run ends with 18.
    QTest::newRow("list not closed")
        << F::Close << QString() << 18 << false << false << true << false;
}

// A stands before the faulty thread and C after it. A shows that work already done is kept, C that
// the run goes on and carries nothing over from the failure.
void TestTransferFaults::faultInTheMiddleOfAMove() {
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
    // A thread a group: a flush that fails keeps the sources of its whole group.
    s.batchLimit = 1;

    const RunOutcome outcome = s.run(TransferMode::Move);

    // Finished means that the run came to its end, not that all went well. Success or failure is
    // told by errorMemory, which is 0 only for a run without a remembered error.
    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, error);
    checkErrorShown(s.window, error);
    QCOMPARE(s.window.boxes, moveQuestions + QStringList{ok(expected::moveDone)});
    // The others are moved whatever happened to B.
    checkTransferred(s, QStringLiteral("sa/ba/1"), "A\r\n", true);
    checkTransferred(s, QStringLiteral("sc/bc/3"), "C\r\n", true);
    // The server folder goes too, not just the board: once ba is removed, sa is empty in its turn.
    QVERIFY(!exists(s.trees.source(QStringLiteral("sa"))));
    // With B unlisted, C's line follows A's directly, with no blank or half-written line between
    // them.
    QCOMPARE(s.list(), listed ? QByteArray("sa\\ba\\1.idx\r\nsb\\bb\\2.idx\r\nsc\\bc\\3.idx\r\n")
                              : QByteArray("sa\\ba\\1.idx\r\nsc\\bc\\3.idx\r\n"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("sb/bb/2.idx"))), indexKept);
    QCOMPARE(exists(s.trees.source(QStringLiteral("sb/bb/2.dat"))), logKept);
    if (logKept)
        QCOMPARE(readBytes(s.trees.source(QStringLiteral("sb/bb/2.dat"))), QByteArray("B\r\n"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("sb/bb"))), boardKept);
}

// The rows make the run tell two attribute words apart: 1, read-only alone, and 33, which is 32
// for archive plus 1 for read-only. Some rows set the attribute on the real file, the others let
// the file operations report 33, so that this case is also tested where files have no such word.
void TestTransferFaults::readOnlyIndex_data() {
    QTest::addColumn<int>("realWord");  // set on the file (POSIX: read-only by the mode), or 0
    QTest::addColumn<bool>("inject33"); // the file operations report the word 33
    QTest::addColumn<bool>("deleteRefused");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("indexKept");
    QTest::addColumn<bool>("logKept");
    // With read-only alone the run keeps both source files and reports no error. With 33, as in
    // the rows below, it does try to delete them.
    QTest::newRow("read-only alone") << 1 << false << false << 0 << true << true;
    QTest::newRow("read-only and archive, index refused")
        << 0 << true << true << 13 << true << false;
    QTest::newRow("read-only and archive, deletable") << 0 << true << false << 0 << false << false;
    // Windows itself refuses to delete the read-only index.
    if (testsystem::name() == u"windows")
        QTest::newRow("read-only and archive on Windows")
            << 33 << false << false << 13 << true << false;
}

void TestTransferFaults::readOnlyIndex() {
    QFETCH(int, realWord);
    QFETCH(bool, inject33);
    QFETCH(bool, deleteRefused);
    QFETCH(int, error);
    QFETCH(bool, indexKept);
    QFETCH(bool, logKept);
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "L\r\n")});
    const QString index = QStringLiteral("src/log/s/b/1.idx");
    const QString indexFile = s.trees.source(QStringLiteral("s/b/1.idx"));
    // On Windows the whole word is set, not just the read-only bit. A newly written file normally
    // has the archive bit already, so adding read-only would give 33 where the row asks for 1.
    if (realWord != 0 && testsystem::name() == u"windows")
        TESTSYSTEM_MADE_OR_SKIP(testsystem::setAttributeWord(indexFile, realWord));
    else if (realWord != 0)
        QVERIFY(testsystem::setReadOnly(indexFile, true));
    // This assigns the fault list and the next step appends to it, so the order counts. In the row
    // with the index refused, both faults lie on the same file: its word reads 33, and then its
    // deletion fails.
    if (inject33)
        s.ops.faults = {{FaultyOps::Attributes33, index}};
    if (deleteRefused)
        s.ops.faults.append({FaultyOps::Delete, index});
    // The destination has no list yet, so there is no question about appending to one. The yes is
    // for the move and the no for removing the emptied folders.
    s.window.answers = {true, false};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.errorMemory, error);
    // The line and the copies are there in every row, whatever became of the sources.
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\n"));
    QCOMPARE(readBytes(s.trees.dest(QStringLiteral("s/b/1.dat"))), QByteArray("L\r\n"));
    QCOMPARE(exists(s.trees.source(QStringLiteral("s/b/1.idx"))), indexKept);
    QCOMPARE(exists(s.trees.source(QStringLiteral("s/b/1.dat"))), logKept);
    if (error == 0)
        checkCompleted(s.window);
    else
        checkErrorShown(s.window, error);
    // Both rows with a real word leave the index in place. Windows refuses to delete a read-only
    // file, so the attribute is taken off to let the file go with the rest of the tree.
    if (realWord != 0)
        testsystem::setReadOnly(indexFile, false);
}

// Here the failure is a real one from the system and not one put in through s.ops.faults, so it
// also shows that the run's own file operations report it.
void TestTransferFaults::sourceHeldOpenWithoutSharing() {
    Setup s;
    s.use(
        {s.trees.addThread(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"), "A\r\n"),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"), "B\r\n"),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("3"),
                           "C\r\n")});
    // As a browser still writing the log would hold it.
    QString why;
    // The holder must live until the run is over, or the log would be free again before its copy
    // is tried. Without a holder there is nothing to test, and the row is skipped with the reason
    // in why.
    const std::unique_ptr<testsystem::Holder> held =
        testsystem::holdWithoutSharing(s.trees.source(QStringLiteral("s/b/2.dat")), &why);
    if (!held)
        QSKIP(qPrintable(why));
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    // That thread fails and keeps its files; the others are moved.
    QCOMPARE(outcome.end, RunEnd::Finished);
    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::CopyFailed));
    checkErrorShown(s.window, 9);
    checkTransferred(s, QStringLiteral("s/a/1"), "A\r\n", true);
    checkTransferred(s, QStringLiteral("s/c/3"), "C\r\n", true);
    // Only the log is held. The index could be deleted but has to stay as well, because a thread
    // with one file copied and the other not is not a moved thread.
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/2.idx"))));
    QVERIFY(exists(s.trees.source(QStringLiteral("s/b/2.dat"))));
    QCOMPARE(s.list(), QByteArray("s\\a\\1.idx\r\ns\\b\\2.idx\r\ns\\c\\3.idx\r\n"));
}

void TestTransferFaults::pathOverTwoHundredSixtyCharacters() {
    Setup s;
    // Each name fits a file system's limit; the whole path is far past 260 characters.
    const QString server = QString(120, u's');
    const QString board = QString(120, u'b');
    s.use({s.trees.addThread(server, board, QStringLiteral("1"), "long\r\n")});
    // The names make 120 + 1 + 120 + 6 = 247 characters, and the log root in front brings the path
    // over 260. The check makes sure that the root is long enough for this, as it depends on where
    // the tree is made.
    QVERIFY(s.trees.source(server + u'/' + board + QStringLiteral("/1.dat")).size() > 260);
    s.window.answers = {true, true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.errorMemory, 0);
    checkTransferred(s, server + u'/' + board + QStringLiteral("/1"), "long\r\n", true);
    checkCompleted(s.window);
}

// Each row spoils a single part of an otherwise ordinary record. The test puts real files at the
// decoy path, so a run that only joined the parts would find something there to copy and delete.
void TestTransferFaults::unsafeRecordIsLeftAlone_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("decoy"); // where a path built without checks would lead
    // Joined to the log root, this leads out of it, to a folder b beside log. The next row stays
    // inside the log root but climbs out of its server folder.
    QTest::newRow("server ..") << QStringLiteral("..") << QStringLiteral("b") << QStringLiteral("1")
                               << QStringLiteral("../b/1");
    QTest::newRow("board ..") << QStringLiteral("s") << QStringLiteral("..") << QStringLiteral("1")
                              << QStringLiteral("s/../1");
    QTest::newRow("separator in key") << QStringLiteral("s") << QStringLiteral("b")
                                      << QStringLiteral("x/1") << QStringLiteral("s/b/x/1");
    QTest::newRow("empty board") << QStringLiteral("s") << QString() << QStringLiteral("1")
                                 << QStringLiteral("s//1");
    // On POSIX the asterisk is an ordinary character, so a file of this name can really exist and
    // serve as a decoy.
    QTest::newRow("wildcard key") << QStringLiteral("s") << QStringLiteral("b")
                                  << QStringLiteral("*") << QStringLiteral("s/b/*");
    QTest::newRow("drive colon") << QStringLiteral("C:") << QStringLiteral("b")
                                 << QStringLiteral("1") << QStringLiteral("C:/b/1");
    QTest::newRow("control character") << QStringLiteral("s") << QStringLiteral("b")
                                       << QStringLiteral("1\t2") << QStringLiteral("s/b/1\t2");
    // Names Windows takes for devices or rewrites; POSIX keeps them as they are.
    if (testsystem::name() == u"windows") {
        // No ordinary file can be called CON, so the decoy here is a neighbour in the same board,
        // which must stay as it is. NUL.dat in the next row is a device as well, whatever its
        // ending.
        QTest::newRow("device key") << QStringLiteral("s") << QStringLiteral("b")
                                    << QStringLiteral("CON") << QStringLiteral("s/b/1");
        QTest::newRow("device board") << QStringLiteral("s") << QStringLiteral("NUL.dat")
                                      << QStringLiteral("1") << QStringLiteral("s/b/1");
        // Windows drops a dot or a space at the end of a name, so "b." would open b and the record
        // would reach the files of s/b/1. The same holds for the server "s " below.
        QTest::newRow("trailing dot") << QStringLiteral("s") << QStringLiteral("b.")
                                      << QStringLiteral("1") << QStringLiteral("s/b/1");
        QTest::newRow("trailing space") << QStringLiteral("s ") << QStringLiteral("b")
                                        << QStringLiteral("1") << QStringLiteral("s/b/1");
    }
}

void TestTransferFaults::unsafeRecordIsLeftAlone() {
    QFETCH(QString, server);
    QFETCH(QString, board);
    QFETCH(QString, key);
    QFETCH(QString, decoy);
    Setup s;
    // cleanPath works out the dots and doubled separators by text alone: s/../1 becomes 1 directly
    // under the log root, and s//1 becomes s/1. That is where the joined path would end.
    const QString decoyBase = QDir::cleanPath(s.trees.logRoot() + u'/' + decoy);
    StoreFixture::writeFile(decoyBase + QStringLiteral(".idx"), "decoy index\r\n");
    StoreFixture::writeFile(decoyBase + QStringLiteral(".dat"), "decoy log\r\n");
    // The file system is asked, because the name may be one it does not allow. On POSIX all the
    // names can be made, so a missing decoy there would mean that the test checks nothing.
    const bool decoyMade = QFile::exists(decoyBase + QStringLiteral(".dat"));
    if (testsystem::name() == u"posix")
        QVERIFY(decoyMade);
    // The bad record stands between two good ones, so the run has to pass over it and still move
    // the thread behind it.
    s.use(
        {s.trees.addThread(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"), "A\r\n"),
         Trees::record(server, board, key),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("3"),
                           "C\r\n")});
    s.window.answers = {true, true};

    const RunOutcome outcome = s.run(TransferMode::Move);

    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::UnsafeRecord));
    checkErrorShown(s.window, 6);
    // An unsafe record gets no line, unlike a thread whose copy merely failed: the line would
    // carry the same bad path to whoever reads the list.
    QCOMPARE(s.list(), QByteArray("s\\a\\1.idx\r\ns\\c\\3.idx\r\n"));
    // The whole destination is compared, not just the log tree. A copy made for the server ".."
    // row would land beside log, as b/1.dat, and show up here.
    QCOMPARE(s.destFiles(),
             (QStringList{QStringLiteral("list.idx"), QStringLiteral("log/s/a/1.dat"),
                          QStringLiteral("log/s/a/1.idx"), QStringLiteral("log/s/c/3.dat"),
                          QStringLiteral("log/s/c/3.idx")}));
    // Windows allows no file of some of these names, so there is no decoy to protect there.
    if (decoyMade) {
        QCOMPARE(readBytes(decoyBase + QStringLiteral(".idx")), QByteArray("decoy index\r\n"));
        QCOMPARE(readBytes(decoyBase + QStringLiteral(".dat")), QByteArray("decoy log\r\n"));
    }
    checkTransferred(s, QStringLiteral("s/a/1"), "A\r\n", true);
    checkTransferred(s, QStringLiteral("s/c/3"), "C\r\n", true);
}

void TestTransferFaults::replacesDestinationFilesAndListsAgain() {
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "new\r\n")});
    // The old files are longer than the new log of 5 bytes. If the new text were written over the
    // start of the old file, the remaining 295 bytes would show in the comparison.
    StoreFixture::writeFile(s.trees.dest(QStringLiteral("s/b/1.idx")), QByteArray(300, 'i'));
    StoreFixture::writeFile(s.trees.dest(QStringLiteral("s/b/1.dat")), QByteArray(300, 'd'));
    StoreFixture::writeFile(s.trees.listPath(), "s\\b\\1.idx\r\n");
    s.window.answers = {true};

    QCOMPARE(s.run(TransferMode::Copy).errorMemory, 0);

    checkTransferred(s, QStringLiteral("s/b/1"), "new\r\n", false);
    QCOMPARE(readBytes(s.trees.dest(QStringLiteral("s/b/1.idx"))),
             readBytes(s.trees.source(QStringLiteral("s/b/1.idx"))));
    // Lines are appended without a look at what the list already holds, so a thread copied again
    // is listed twice.
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\ns\\b\\1.idx\r\n"));
    checkCompleted(s.window);
}

void TestTransferFaults::lineWithoutCp932Form_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::newRow("copy") << TransferMode::Copy;
    QTest::newRow("move") << TransferMode::Move;
}

void TestTransferFaults::lineWithoutCp932Form() {
    QFETCH(TransferMode, mode);
    Setup s;
    // U+1F600 has no form in code page 932, but a file name can hold it. So the copy succeeds and
    // only the list line fails. It lies beyond 16 bits and takes two units in a QString, hence
    // fromUcs4.
    const QString key = QStringLiteral("1") + QString::fromUcs4(U"\U0001F600");
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), key, "L\r\n"),
           s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"),
                             "M\r\n")});
    s.window.answers = {true, true};

    QCOMPARE(s.run(mode).errorMemory, errorNumber(TransferError::LineNotEncodable));

    // The list holds no stand-in for the character; the next thread's line follows cleanly.
    QCOMPARE(s.list(), QByteArray("s\\b\\2.idx\r\n"));
    // Unlisted, the thread is copied but never deleted: a move keeps its source files.
    checkTransferred(s, QStringLiteral("s/b/") + key, "L\r\n", false);
    checkTransferred(s, QStringLiteral("s/b/2"), "M\r\n", mode == TransferMode::Move);
    checkErrorShown(s.window, 16);
}

// 20 is expected when the list is no longer the file at its path, 19 when it is there but cannot
// be flushed. The copy row shows that a run without deletions looks at its list too.
void TestTransferFaults::listLostDuringTheRun_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("another file renamed over it")
        << TransferMode::Move << QStringLiteral("replace") << 20;
    QTest::newRow("removed") << TransferMode::Move << QStringLiteral("remove") << 20;
    QTest::newRow("flush fails") << TransferMode::Move << QStringLiteral("flush") << 19;
    QTest::newRow("copy, replaced") << TransferMode::Copy << QStringLiteral("replace") << 20;
}

void TestTransferFaults::listLostDuringTheRun() {
    QFETCH(TransferMode, mode);
    QFETCH(QString, how);
    QFETCH(int, error);
    Setup s;
    s.use(
        {s.trees.addThread(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"), "A\r\n"),
         s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"),
                           "B\r\n")});
    s.window.answers = {true, true};
    const QString list = s.trees.listPath();
    if (how == QStringLiteral("remove"))
        TESTSYSTEM_MADE_OR_SKIP(deletionWhileOpenShows(QFileInfo(list).absolutePath()));
    // The hook can step in once for each of the two lines, so the files set aside are called .old1
    // and .old2. QFile::rename does not replace an existing file, and with one fixed name the
    // second rename would fail. The counter stands outside the hook to keep its value between
    // calls.
    int replaced = 0;
    if (how == QStringLiteral("flush")) {
        s.ops.faults = {{FaultyOps::FlushList, QString()}};
    } else {
        // Another program steps in once the first line is written.
        s.ops.afterEach = [&] {
            // After each operation the last trace entry is the one just done. In the removed row
            // the list is gone when the second line is written, and the test for the file keeps
            // the hook from removing it twice.
            if (s.ops.trace.last().startsWith(QStringLiteral("appendListLine")) &&
                QFileInfo::exists(list)) {
                if (how == QStringLiteral("replace")) {
                    StoreFixture::writeFile(list + QStringLiteral(".new"), "x\\y\\9.idx\r\n");
                    // Windows renames nothing over a file in use, only the file itself away:
                    // the old list moves aside and the new one takes its name.
                    const QString aside = list + QStringLiteral(".old%1").arg(++replaced);
                    // Inside the hook a failed QVERIFY returns from the hook only. The run goes
                    // on, but QtTest has already marked the test as failed.
                    QVERIFY(QFile::rename(list, aside));
                    QVERIFY(QFile::rename(list + QStringLiteral(".new"), list));
                } else {
                    QVERIFY(QFile::remove(list));
                }
            }
        };
    }

    const RunOutcome outcome = s.run(mode);

    QCOMPARE(outcome.errorMemory, error);
    checkErrorShown(s.window, error);
    QVERIFY(s.window.infoText != expected::doneInfo);
    // Nothing was deleted: the lines may be in a file that no one will read.
    checkTransferred(s, QStringLiteral("s/a/1"), "A\r\n", false);
    checkTransferred(s, QStringLiteral("s/b/2"), "B\r\n", false);
}

void TestTransferFaults::durableBeforeEachDeletion_data() {
    QTest::addColumn<TransferMode>("mode");
    QTest::addColumn<int>("batchLimit");
    // Five threads fit into one group of 64, while groups of two give three: 2, 2 and 1. The
    // counts at the end of the test round up in the same way: (5 + 2 - 1) / 2 = 3 and (5 + 64 - 1)
    // / 64 = 1.
    QTest::newRow("move, one group") << TransferMode::Move << 64;
    QTest::newRow("move, groups of two") << TransferMode::Move << 2;
    QTest::newRow("copy") << TransferMode::Copy << 2;
}

// A power cut loses whatever was not flushed. So before a source file goes, the trace must show
// its copies flushed after they were written, the folders that name them flushed after that,
// and its line written, then the list flushed and found at its path.
void TestTransferFaults::durableBeforeEachDeletion() {
    QFETCH(TransferMode, mode);
    QFETCH(int, batchLimit);
    Setup s;
    QList<ThreadRecord> threads;
    // Neighbouring threads go to different servers: 0, 2 and 4 to s0, 1 and 3 to s1. A group of
    // two therefore spans two boards, and later groups copy into folders that an earlier group
    // made.
    for (int i = 0; i < 5; ++i)
        threads.append(s.trees.addThread(QStringLiteral("s") + QString::number(i % 2),
                                         QStringLiteral("b"), QString::number(i),
                                         "log " + QByteArray::number(i) + "\r\n"));
    s.use(threads);
    s.batchLimit = batchLimit;
    s.window.answers = {true, true, true};

    QCOMPARE(s.run(mode).errorMemory, 0);

    const QStringList& trace = s.ops.trace;
    // A step that is not found counts as the end of the trace and not as -1. So "< deleted" fails
    // for a missing step just as for one that comes too late.
    auto after = [&](qsizetype from, const QString& step) {
        const qsizetype at = trace.indexOf(step, from);
        return at < 0 ? trace.size() : at;
    };
    if (mode == TransferMode::Copy) {
        // A copy deletes nothing, so it has no need to wait for the disk. The filter finds the
        // word anywhere in an entry and so covers both the flush of the copies and that of the
        // list.
        QVERIFY(trace.filter(QStringLiteral("flush")).isEmpty());
        return;
    }
    const QString dst = s.trees.destLogRoot();
    // The flush of the group that holds a path, after its copy.
    auto flushOf = [&](const QString& path, qsizetype from) {
        // One flushCopies entry names all the paths of its group, parted by spaces. Splitting it
        // compares whole paths, so a folder is not taken for found because a file below it is
        // named. This needs paths without spaces.
        for (qsizetype at = from; at < trace.size(); ++at) {
            if (trace[at].startsWith(QStringLiteral("flushCopies ")) &&
                trace[at].split(u' ').contains(path))
                return at;
        }
        return trace.size();
    };
    for (int i = 0; i < 5; ++i) {
        const QString relative = QStringLiteral("s%1/b/%2").arg(i % 2).arg(i);
        // The index file's deletion is the mark that the copies, folders and line of this thread
        // are measured against.
        const qsizetype deleted =
            trace.indexOf(QStringLiteral("deleteFile ") + s.trees.source(relative + ".idx"));
        QVERIFY2(deleted >= 0, qPrintable(relative));
        for (const char* ext : {".idx", ".dat"}) {
            const QString file = s.trees.dest(relative + QLatin1String(ext));
            const qsizetype copied = trace.indexOf(QStringLiteral("copyFile ") + file);
            // The test for copied >= 0 has to come first: with -1, flushOf would start reading
            // before the beginning of the trace.
            QVERIFY2(copied >= 0 && flushOf(file, copied) < deleted, qPrintable(file));
        }
        // Each folder made on the way is named in its parent; the board names the files.
        const qsizetype firstCopy =
            trace.indexOf(QStringLiteral("copyFile ") + s.trees.dest(relative + ".idx"));
        // From the top down: the log root is named in the destination folder, s0 in the log root,
        // and b in s0. For threads 2 and 4 the search finds the folders made for thread 0, whose
        // flush came in an earlier group.
        for (const QString& folder : {dst, dst + QStringLiteral("/s%1").arg(i % 2),
                                      dst + QStringLiteral("/s%1/b").arg(i % 2)}) {
            const qsizetype made = trace.indexOf(QStringLiteral("makeFolder ") + folder);
            QVERIFY(made >= 0);
            const QString parent = folder.left(folder.lastIndexOf(u'/'));
            QVERIFY2(flushOf(parent, made) < deleted, qPrintable(folder));
        }
        QVERIFY(flushOf(dst + QStringLiteral("/s%1/b").arg(i % 2), firstCopy) < deleted);
        const qsizetype line =
            trace.indexOf(QStringLiteral("appendListLine s%1\\b\\%2.idx").arg(i % 2).arg(i));
        QVERIFY(line >= 0);
        // Each search starts where the one before it ended, which proves the order: line, flush of
        // the list, look at its path, deletion. indexOf compares whole entries, so the space at
        // the end of these two names belongs to the text.
        const qsizetype listFlushed = after(line, QStringLiteral("flushList "));
        QVERIFY(listFlushed < deleted);
        QVERIFY(after(listFlushed, QStringLiteral("listIsAtItsPath ")) < deleted);
        // And the list is looked at again once the sources are gone.
        QVERIFY(after(deleted, QStringLiteral("listIsAtItsPath ")) < trace.size());
    }
    // One flush of the copies per group.
    QCOMPARE(trace.filter(QStringLiteral("flushCopies")).size(), (5 + batchLimit - 1) / batchLimit);
    // One flush of the list per group.
    QCOMPARE(trace.filter(QStringLiteral("flushList")).size(), (5 + batchLimit - 1) / batchLimit);
}

void TestTransferFaults::leftoversOfAKilledRun() {
    Setup s;
    s.use({s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"),
                             "A\r\n")});
    const QString board = s.trees.dest(QStringLiteral("s/b/"));
    // The stale names have digits and lower-case letters between prefix and ending. Each of the
    // others departs from that form in one way, and must stay: nothing in the middle, a capital
    // letter, a longer ending, no leading dot, no prefix at all.
    const QStringList stale{QStringLiteral(".stowlet-3f9zq.part"),
                            QStringLiteral(".stowlet-0.part")};
    const QStringList others{QStringLiteral(".stowlet-.part"), QStringLiteral(".stowlet-X1.part"),
                             QStringLiteral(".stowlet-1.partial"), QStringLiteral("stowlet-1.part"),
                             QStringLiteral("1.part")};
    for (const QString& name : stale + others)
        StoreFixture::writeFile(board + name, "half");
    // A source folder that holds only a leftover counts as emptied.
    StoreFixture::writeFile(s.trees.source(QStringLiteral("s/b/.stowlet-k2.part")), "half");
    s.window.answers = {true, true, true};

    QCOMPARE(s.run(TransferMode::Move).errorMemory, 0);

    checkTransferred(s, QStringLiteral("s/b/1"), "A\r\n", true);
    // Names with a leading dot are hidden on POSIX. Without the Hidden flag the listing would
    // leave them out, both the leftovers that should be gone and the files that should have
    // stayed.
    QStringList left = QDir(board).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted by the same comparison, since the order in which QDir returns names
    // need not match that of QStringList::sort.
    left.sort();
    QStringList expectedLeft =
        others + QStringList{QStringLiteral("1.dat"), QStringLiteral("1.idx")};
    expectedLeft.sort();
    QCOMPARE(left, expectedLeft);
    QVERIFY(!exists(s.trees.source(QStringLiteral("s"))));
}

// Both lines are moved in one group: the second finds its sources gone, which is no failure.
void TestTransferFaults::threadListedTwice() {
    Setup s;
    const ThreadRecord a =
        s.trees.addThread(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("1"), "A\r\n");
    // The two records are equal, so the second thread is copied over the first one's copies from
    // the same sources. This works only because the sources of a group are deleted after all its
    // copies are made.
    s.use({a, a});
    s.window.answers = {true, true};

    QCOMPARE(s.run(TransferMode::Move).errorMemory, 0);

    checkTransferred(s, QStringLiteral("s/b/1"), "A\r\n", true);
    // The list follows the records and not the files: two records give two lines, even though they
    // name the same thread.
    QCOMPARE(s.list(), QByteArray("s\\b\\1.idx\r\ns\\b\\1.idx\r\n"));
    checkCompleted(s.window);
}

QTEST_MAIN(TestTransferFaults)
#include "tst_transferfaults.moc"
