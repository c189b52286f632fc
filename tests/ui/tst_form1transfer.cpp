// The destination button and the copy and move buttons of the main window, on real temporary
// stores, with every box and file dialog answered by script.

#include "../common/storefixture.h"
#include "mainwindow.h"
#include "platform/freespace.h"
#include "transfer/destination.h"
#include "transfer/fileoperations.h"
#include "ui/infobox.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "../common/transferexpected.h"

namespace {

namespace expected {
using namespace transferexpected;

// A box as "buttons|title|text".
QString box(const char* buttons, const QString& text, const QString& title = app) {
    // Builds the same form that Window::boxes() produces, so buttons, title and text are compared
    // as one string. Without a title the box is expected to carry the app title, as in
    // "ok|<app>|<text>".
    return QString::fromLatin1(buttons) + u'|' + title + u'|' + text;
}
// The boxes of a completed move in the order they must appear. Tests compare the whole list, so an
// extra, missing or swapped box fails.
const QStringList moveBoxes{box("ok", backup), box("yesno", confirm, confirmTitle),
                            box("yesno", removeEmptied), box("ok", moveDone)};
} // namespace expected

// Every file below a folder, hidden ones included, by its path relative to the folder.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    // A map sorts by path, so two trees compare equal whatever order the iterator visits them in.
    QMap<QString, QByteArray> files;
    // Folders themselves are not reported, so an empty folder left behind does not show in the
    // result and has to be checked separately.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Cuts the folder name and the slash after it. The folder must be given without a trailing
        // slash, or the first letter of each name would be lost too.
        files.insert(file.mid(folder.size() + 1), readBytes(file));
    }
    return files;
}

// A source store listing threads A, B and C in this order, and an empty destination folder.
class Stores : public StoreFixture {
public:
    // The order counts: runOutcomes() pairs index 0, 1 and 2 with the letters A, B and C. Each
    // entry is also the thread's path below the log folder, without extension.
    static constexpr const char* threads[] = {"sa.example.jp/news/101", "sa.example.jp/news/102",
                                              "sb.example.jp/pc/103"};

    Stores() {
        // Only the folder is made. The list file does not exist yet, so a first run has nothing to
        // append to and does not ask about it.
        QDir().mkpath(destFolder());
        for (const char* base : threads)
            m_lines << addThread(QByteArray(base).split('/'));
        // Written once with the lines in array order, which is the order the destination list must
        // keep.
        writeFavorite(m_lines);
    }

    QString destFolder() const { return m_dest.path() + QStringLiteral("/dst"); }
    QString listPath() const { return destFolder() + QStringLiteral("/list.idx"); }
    // The text depends on the key alone, so a test can work out the expected bytes without reading
    // the source, and a log copied under the wrong name is noticed.
    static QByteArray logOf(const QByteArray& key) { return "log of " + key + "\r\n"; }

    // A fourth line whose index file names its board "..": the run must leave it alone.
    void addUnsafeThread() {
        // The files really lie under "news" and only field 5 says "..", so the test can look for
        // 104.dat in its real place after the run.
        const QByteArray line = writeThread(
            logRoot(), "sa.example.jp", "news", "104",
            indexLine({{3, "unsafe"}, {4, "sa.example.jp"}, {5, ".."}, {6, "104"}}), logOf("104"));
        // Rewrites the favorite list with four lines, while m_lines keeps its three. Call it
        // before the window reads the list.
        writeFavorite(m_lines + QList<QByteArray>{line});
    }

private:
    QByteArray addThread(const QList<QByteArray>& parts) {
        // The parts are server, board and key, in that order. For thread A, field 3 is "title
        // 101", 4 is "sa.example.jp", 5 is "news" and 6 is "101".
        return writeThread(
            logRoot(), parts[0], parts[1], parts[2],
            indexLine({{3, "title " + parts[2]}, {4, parts[0]}, {5, parts[1]}, {6, parts[2]}}),
            logOf(parts[2]));
    }

    // Deletes its folder when the object goes. The tests declare the store before the window, so
    // the window is destroyed first.
    QTemporaryDir m_dest;
    QList<QByteArray> m_lines;
};

// This machine's file services with given free-space readings, one per call; the last repeats.
class GivenSpace : public transfer::FileOperations {
public:
    // Needs at least one entry before the first call, because front() on an empty list is not
    // allowed.
    QList<qint64> readings;

    std::optional<qint64> freeSpace(const QString&) override {
        // With 10'000'000, 1'000'000 and 10'000 the first two calls take the first two values, and
        // each call from the third on gets 10'000, which stays in the list.
        return readings.size() > 1 ? readings.takeFirst() : readings.front();
    }
};

// A source store of many threads in a few boards, each a little slow to copy, so that a run
// takes long enough for the window to be watched while it goes on.
class ManyThreads : public StoreFixture {
public:
    // The checks on a stopped run need it to end between the first and the last thread, so the
    // count must leave room for several progress steps before the stop.
    static constexpr int count = 40;

    ManyThreads() {
        QDir().mkpath(destFolder());
        QList<QByteArray> lines;
        for (int i = 0; i < count; ++i) {
            // The remainders by 2 and 3 spread the threads over six folders, so neighbours in the
            // list lie in different ones. Number 5, for example, becomes s1.example.jp/b2/1005.
            const QByteArray server = "s" + QByteArray::number(i % 2) + ".example.jp";
            const QByteArray board = "b" + QByteArray::number(i % 3);
            const QByteArray key = QByteArray::number(1000 + i);
            lines << writeThread(
                logRoot(), server, board, key,
                indexLine({{3, "title " + key}, {4, server}, {5, board}, {6, key}}),
                "log of " + key + "\r\n");
            // Kept without extension, since the test adds .idx and .dat itself and turns the
            // slashes round to find the line in the list.
            m_relatives << QString::fromLatin1(server + '/' + board + '/' + key);
        }
        writeFavorite(lines);
    }
    QString destFolder() const { return m_dest.path() + QStringLiteral("/dst"); }
    QString listPath() const { return destFolder() + QStringLiteral("/list.idx"); }
    const QStringList& relatives() const { return m_relatives; }

private:
    QTemporaryDir m_dest;
    QStringList m_relatives;
};

// Slows down copyFile() alone; the other file services stay those of the base class.
class SlowCopies : public transfer::FileOperations {
public:
    platform::CopyOutcome copyFile(const QString& from, const QString& to) override {
        // Pauses whichever thread does the copying. If that were the window's own thread, the
        // ticks and progress checked in the long run would stall.
        QThread::msleep(15);
        return FileOperations::copyFile(from, to);
    }
};

// Drives the main window as a user would: answers are queued in prompts, buttons are clicked by
// name, and the questions recorded there are read back.
struct Window : MainWindow<> {
    Window() { form.show(); }

    void chooseDestination(const QString& path) {
        // The answer has to be queued before the click, because the dialog is asked while the
        // click is being handled.
        prompts.setNextFile(path);
        click("Cmd2");
    }
    // A search of every thread and a destination chosen; nothing asked so far is kept.
    void readyToTransfer(const QString& favorite, const QString& destination) {
        // The order is fixed: Cmd2 stays disabled until a search has run, so a destination cannot
        // be chosen earlier.
        chooseFavorite(favorite);
        searchAll();
        chooseDestination(destination);
        forget();
    }
    void forget() {
        prompts.messages.clear();
        prompts.fileQuestions.clear();
    }

    // In the order destination, copy, move, so {true, false, false} means that only a destination
    // can be chosen.
    QList<bool> buttonStates() {
        return {form.cmd2()->isEnabled(), form.moveStart(0)->isEnabled(),
                form.moveStart(1)->isEnabled()};
    }
    QStringList boxes() const {
        QStringList shown;
        for (const ScriptedPrompts::Message& m : prompts.messages) {
            // Whatever is neither Ok nor OkCancel is written as "yesno".
            const char* buttons = m.buttons == MessageButtons::Ok         ? "ok"
                                  : m.buttons == MessageButtons::OkCancel ? "okcancel"
                                                                          : "yesno";
            shown << expected::box(buttons, m.text, m.title);
        }
        return shown;
    }
};

// What runOutcomes() changes before the run: nothing, a fourth record with ".." as its board, a
// folder where the list file should be, or free space that runs out after one thread.
enum class Setup { Plain, UnsafeRecord, ListIsFolder, SpaceForOne };

} // namespace

// Lets the data table store a Setup and QFETCH read it back. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestForm1Transfer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the tests, and none of them runs if it fails. A slot
    // ending in _data fills the rows for the test of the same name.
    void initTestCase();
    void destinationChoice_data();
    void destinationChoice();
    void buttonStates();
    void runOutcomes_data();
    void runOutcomes();
    void sampleStoreCopyThenMove();
    void longRunKeepsTheWindowAnswering_data();
    void longRunKeepsTheWindowAnswering();
};

void TestForm1Transfer::initTestCase() {
    // The runs read this machine's free space; below the warning limit every run would ask.
    const std::optional<qint64> space = platform::availableBytes(QDir::tempPath());
    // A reading that could not be taken fails here as well, before its value is used.
    QVERIFY2(space && *space > 100'000'000, "the temporary folder needs 100 MB free");
}

void TestForm1Transfer::destinationChoice_data() {
    // Files: "fav" the favorite list, "src" another file beside it, "dst" a file elsewhere,
    // "old" an earlier destination, "-" a cancelled dialog.
    QTest::addColumn<bool>("earlier");        // "old" was chosen before
    QTest::addColumn<QStringList>("dialogs"); // what each save dialog returns
    QTest::addColumn<QList<bool>>("oks");     // answers to the same-folder box
    QTest::addColumn<QString>("destination"); // afterwards; empty: none
    QTest::newRow("cancel") << false << QStringList{"-"} << QList<bool>{} << "";
    QTest::newRow("cancel keeps the old") << true << QStringList{"-"} << QList<bool>{} << "old";
    QTest::newRow("favorite list, OK, then elsewhere")
        << false << QStringList{"fav", "dst"} << QList<bool>{true} << "dst";
    // Each refused file costs one box and reopens the dialog, so three dialogs go with two
    // answers.
    QTest::newRow("same folder twice, then elsewhere")
        << true << QStringList{"src", "fav", "dst"} << QList<bool>{true, true} << "dst";
    QTest::newRow("same folder, Cancel keeps the old")
        << true << QStringList{"src"} << QList<bool>{false} << "old";
    // Cancel in the box ends the choice at once, so no second dialog is expected.
    QTest::newRow("same folder, Cancel") << false << QStringList{"src"} << QList<bool>{false} << "";
    QTest::newRow("same folder, OK, then cancel")
        << true << QStringList{"src", "-"} << QList<bool>{true} << "old";
}

void TestForm1Transfer::destinationChoice() {
    QFETCH(bool, earlier);
    QFETCH(QStringList, dialogs);
    QFETCH(QList<bool>, oks);
    QFETCH(QString, destination);
    Stores s;
    // Turns the short names of the rows into real paths. "-" has no entry and is handled where the
    // answers are queued.
    const QMap<QString, QString> file{{"fav", s.favoritePath()},
                                      {"src", s.root() + QStringLiteral("/other.idx")},
                                      {"dst", s.listPath()},
                                      {"old", s.destFolder() + QStringLiteral("/old/old.idx")}};
    Window w;
    w.chooseFavorite(s.favoritePath());
    w.searchAll();
    if (earlier)
        w.chooseDestination(file["old"]);
    // Read after the earlier choice, since that choice already changes the name the next dialog
    // opens with.
    const QString opensWith = w.module.fileDialog.fileName;
    w.forget();

    // An empty optional stands for a cancelled dialog.
    for (const QString& answer : dialogs)
        w.prompts.setNextFile(answer == u"-" ? std::nullopt : std::optional<QString>(file[answer]));
    for (bool ok : oks)
        w.prompts.setNextAnswer(ok ? MessageAnswer::Ok : MessageAnswer::Cancel);
    // One click runs the whole chain of dialogs and boxes, which is why the answers for it are
    // queued beforehand.
    w.click("Cmd2");

    // A default-constructed value stands for no destination. Otherwise the window must hold
    // exactly what destinationFor() gives for the last accepted file.
    const transfer::DestinationPaths paths = destination.isEmpty()
                                                 ? transfer::DestinationPaths()
                                                 : transfer::destinationFor(file[destination]);
    QCOMPARE(w.module.destination.destListPath, paths.destListPath);
    QCOMPARE(w.module.destination.destFolder, paths.destFolder);
    QCOMPARE(w.module.destination.destLogRoot, paths.destLogRoot);
    const bool enabled = !destination.isEmpty();
    QCOMPARE(w.buttonStates(), (QList<bool>{true, enabled, enabled}));
    // Makes one copy of the box for each queued answer, so a row without answers expects no box.
    QCOMPARE(w.boxes(), QStringList(oks.size(), expected::box("okcancel", expected::sameFolder)));

    // Each dialog opens with the name the one before returned; so does the favorite list's.
    QCOMPARE(w.prompts.fileQuestions.size(), dialogs.size());
    // In the row "same folder twice" the dialogs open with old, src and fav, and the favorite
    // dialog afterwards with dst. A refused file still becomes the next name; a cancelled dialog
    // leaves the name as it was.
    QString name = opensWith;
    for (qsizetype i = 0; i < dialogs.size(); ++i) {
        const ScriptedPrompts::FileQuestion& q = w.prompts.fileQuestions[i];
        QVERIFY(q.save);
        QCOMPARE(q.request.title, expected::saveTitle);
        QCOMPARE(q.request.filter, expected::saveFilter);
        QVERIFY(q.request.overwritePrompt);
        QCOMPARE(q.request.fileName, name);
        if (dialogs[i] != u"-")
            name = file[dialogs[i]];
    }
    // This also shows that the open and save dialogs share one remembered name.
    w.click("Cmd1"); // cancelled
    QCOMPARE(w.prompts.fileQuestions.last().request.fileName, name);
}

void TestForm1Transfer::buttonStates() {
    Stores s;
    Window w;
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, false}));
    w.chooseFavorite(s.favoritePath());
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, false}));
    w.searchAll();
    // A search enables the destination button alone; copy and move wait for a destination.
    QCOMPARE(w.buttonStates(), (QList<bool>{true, false, false}));
    w.chooseDestination(s.listPath());
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, true}));

    // Nothing checked: the run ends silently before it starts working.
    w.forget();
    w.click("CmdSelect(0)");
    w.click("MoveStart(1)");
    QCOMPARE(w.boxes(), QStringList());
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, true}));
    QCOMPARE(w.items().size(), 3);

    // A run that starts working leaves both buttons disabled.
    w.click("CmdSelect(1)");
    w.click("MoveStart(0)");
    QCOMPARE(w.items(), QStringList{expected::doneItem});
    QCOMPARE(w.buttonStates(), (QList<bool>{true, false, false}));
    // Taken after the finished copy, to prove at the end that the declined run wrote nothing.
    const QByteArray list = readBytes(s.listPath());

    // A later search enables them; declining to append to the list now there changes nothing.
    w.searchAll();
    // No destination is chosen again here, so the one from before must have outlived the search.
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, true}));
    w.forget();
    w.prompts.setNextAnswer(MessageAnswer::No);
    w.click("MoveStart(0)");
    // The first box asks about the existing list, and answering No leads to the second. The run
    // ends before any work, so the buttons stay enabled and the three threads stay listed.
    QCOMPARE(w.boxes(), (QStringList{expected::box("yesno", s.listPath() + expected::listExists),
                                     expected::box("ok", expected::chooseAgain)}));
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, true}));
    QCOMPARE(w.items().size(), 3);
    QCOMPARE(readBytes(s.listPath()), list);
}

void TestForm1Transfer::runOutcomes_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("done");      // the threads copied (A, B, C)
    QTest::addColumn<QStringList>("items"); // List1 afterwards
    QTest::addColumn<bool>("listEnabled");
    QTest::addColumn<QString>("info");    // Text1
    QTest::addColumn<bool>("labelsKept"); // else both are emptied
    QTest::addColumn<QStringList>("boxes");
    using namespace expected;
    QTest::newRow("copy") << 0 << Setup::Plain << "ABC" << QStringList{doneItem} << false
                          << doneInfo << false << QStringList();
    QTest::newRow("move") << 1 << Setup::Plain << "ABC" << QStringList{doneItem} << false
                          << doneInfo << false << moveBoxes;
    // The three good threads are still moved and the usual boxes appear, but the run ends with the
    // error text instead of the done message, and the list is empty yet enabled.
    QTest::newRow("move with an unsafe record")
        << 1 << Setup::UnsafeRecord << "ABC" << QStringList() << true << "ErrorNO:6" << true
        << moveBoxes;
    // The run stops before the first thread and reports it in Text1, without a box.
    QTest::newRow("list cannot be opened") << 0 << Setup::ListIsFolder << "" << QStringList()
                                           << true << readOnlyStop << true << QStringList();
    // Thread A stays copied and listed although the run fails at the next one.
    QTest::newRow("space for one thread")
        << 0 << Setup::SpaceForOne << "A" << QStringList{failedItem} << false << failedInfo << false
        << QStringList{box("ok", noSpace)};
}

void TestForm1Transfer::runOutcomes() {
    QFETCH(int, button);
    QFETCH(Setup, setup);
    QFETCH(QString, done);
    QFETCH(QStringList, items);
    QFETCH(bool, listEnabled);
    QFETCH(QString, info);
    QFETCH(bool, labelsKept);
    QFETCH(QStringList, boxes);
    Stores s;
    // The store must be in its final state before the window reads the favorite list.
    if (setup == Setup::UnsafeRecord)
        s.addUnsafeThread();
    // A folder with the list's name cannot be opened as a file for writing.
    if (setup == Setup::ListIsFolder)
        QDir().mkpath(s.listPath());
    // Declared before the window, so it outlives the form that is given its address.
    GivenSpace space;
    space.readings = {10'000'000, 1'000'000, 10'000}; // the second thread finds too little
    Window w;
    if (setup == Setup::SpaceForOne)
        w.form.setTransferFiles(&space);
    w.readyToTransfer(s.favoritePath(), s.listPath());
    // Without a selected row the labels could be empty beforehand, and "kept" could not be told
    // from "emptied".
    w.form.list1()->setCurrentRow(1); // shows the checked count and the thread's information
    const QString label3 = w.form.label3()->text();
    const QString label5 = w.form.label5()->text();
    QVERIFY(!label5.isEmpty());

    // No answers are queued, so a move has to get through its boxes on what the prompts reply by
    // default.
    w.click(button == 0 ? "MoveStart(0)" : "MoveStart(1)");

    QCOMPARE(w.boxes(), boxes);
    QCOMPARE(w.items(), items);
    QCOMPARE(w.form.list1()->isEnabled(), listEnabled);
    QCOMPARE(w.form.text1()->text(), info);
    QCOMPARE(w.form.label3()->text(), labelsKept ? label3 : QString());
    QCOMPARE(w.form.label5()->text(), labelsKept ? label5 : QString());
    // Holds for each row, including the one where the list could not be opened: a new search is
    // needed before another run.
    QCOMPARE(w.buttonStates(), (QList<bool>{true, false, false}));

    // The list names the threads copied, in the source list's order, and the files follow.
    QByteArray list;
    // Builds the expected list along the way. If only A is done it is "sa.example.jp\news\101.idx"
    // with CR LF, and the loop still checks that B and C are absent from the destination.
    for (int t = 0; t < 3; ++t) {
        const QString base = QString::fromLatin1(Stores::threads[t]);
        const QByteArray key = base.section(u'/', -1).toLatin1();
        const bool copied = done.contains(QLatin1Char("ABC"[t]));
        if (copied)
            list += base.toLatin1().replace('/', '\\') + ".idx\r\n";
        const QString dat = QStringLiteral("/log/") + base + QStringLiteral(".dat");
        QCOMPARE(readBytes(s.destFolder() + dat), copied ? Stores::logOf(key) : "<missing>");
        // A log may be gone from the source only if it was moved. After a copy, or for a thread
        // not reached, it must still be there unchanged.
        QCOMPARE(readBytes(s.root() + dat),
                 copied && button == 1 ? "<missing>" : Stores::logOf(key));
    }
    // With a folder at that path there is no list content to compare.
    if (setup != Setup::ListIsFolder)
        QCOMPARE(readBytes(s.listPath()), list);
    if (setup == Setup::UnsafeRecord)
        QCOMPARE(readBytes(s.logRoot() + QStringLiteral("/sa.example.jp/news/104.dat")),
                 Stores::logOf("104"));
}

void TestForm1Transfer::sampleStoreCopyThenMove() {
    // The sample store is copied here first, so the move does not empty the examples themselves.
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    const QString copied = dir.path() + QStringLiteral("/copy");
    const QString moved = dir.path() + QStringLiteral("/moved");
    // The map is a temporary, but the range takes it over and keeps it alive for the whole loop.
    for (const auto& [name, bytes] :
         filesBelow(QStringLiteral(STOWLET_EXAMPLES "/store")).asKeyValueRange())
        StoreFixture::writeFile(store + u'/' + name, bytes);
    QDir().mkpath(copied);
    QDir().mkpath(moved);
    // The state before both runs: it gives the expected result, proves that the copy left the
    // source alone, and later shows that the move lost nothing.
    const QMap<QString, QByteArray> before = filesBelow(store);

    // What a transfer of everything must give: the favorite lines whose two files are there,
    // in their order, and those files.
    QByteArray list;
    QMap<QString, QByteArray> tree;
    // Splitting at the line feed leaves the carriage return on each line, which the next test
    // relies on.
    for (const QByteArray& line : before.value(QStringLiteral("favorite.idx")).split('\n')) {
        if (!line.endsWith(".idx\r"))
            continue;
        // Five characters are ".idx" and the carriage return. A line "s\b\1.idx" plus CR thus
        // becomes "log/s/b/1".
        const QString base =
            QStringLiteral("log/") + QString::fromLatin1(line.chopped(5)).replace(u'\\', u'/');
        const QString idx = base + QStringLiteral(".idx");
        const QString dat = base + QStringLiteral(".dat");
        if (!before.contains(idx) || !before.contains(dat))
            continue;
        // The line still has its carriage return, so adding the line feed restores it byte for
        // byte.
        list += line + '\n';
        tree.insert(idx, before[idx]);
        tree.insert(dat, before[dat]);
    }
    // At least ten threads, so that a missing or nearly empty sample folder cannot make the
    // comparisons below pass on nothing.
    QVERIFY(tree.size() >= 20);
    tree.insert(QStringLiteral("favorite.idx"), list);

    Window w;
    w.chooseFavorite(store + QStringLiteral("/favorite.idx"));
    w.searchAll();
    // The tree now holds two files per thread plus the list. Integer division drops the odd one:
    // 21 files give 10 threads.
    QCOMPARE(w.items().size(), tree.size() / 2);
    w.chooseDestination(copied + QStringLiteral("/favorite.idx"));
    w.click("MoveStart(0)");
    QCOMPARE(w.boxes(), QStringList());
    QCOMPARE(w.form.text1()->text(), expected::doneInfo);
    QCOMPARE(filesBelow(copied), tree);
    QCOMPARE(filesBelow(store), before);

    // Then move everything, removing the folders the move empties.
    w.searchAll();
    w.chooseDestination(moved + QStringLiteral("/favorite.idx"));
    w.forget();
    // These answer the first three entries of moveBoxes in order: the notice, the confirmation and
    // the question about emptied folders.
    w.prompts.setNextAnswer(MessageAnswer::Ok);
    w.prompts.setNextAnswer(MessageAnswer::Yes);
    w.prompts.setNextAnswer(MessageAnswer::Yes);
    w.click("MoveStart(1)");
    QCOMPARE(w.boxes(), expected::moveBoxes);
    QCOMPARE(w.form.text1()->text(), expected::doneInfo);
    QCOMPARE(w.items(), QStringList{expected::doneItem});

    const QMap<QString, QByteArray> source = filesBelow(store);
    const QMap<QString, QByteArray> destination = filesBelow(moved);
    // Each file from before must exist with its old bytes in at least one of the two trees.
    for (const auto& [name, bytes] : before.asKeyValueRange())
        QVERIFY2(source.value(name) == bytes || destination.value(name) == bytes, qPrintable(name));
    QCOMPARE(destination, tree);
    QCOMPARE(source.keys(), QStringList{QStringLiteral("favorite.idx")});
    // filesBelow() does not see empty folders, so they are looked for here. A log folder that is
    // gone altogether gives the same empty list.
    QCOMPARE(QDir(store + QStringLiteral("/log"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestForm1Transfer::longRunKeepsTheWindowAnswering_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("stopHow"); // 0 let it end, 1 press 中止, 2 press Esc
    QTest::newRow("copy") << 0 << 0;
    QTest::newRow("move") << 1 << 0;
    QTest::newRow("copy stopped by its button") << 0 << 1;
    QTest::newRow("move stopped by Esc") << 1 << 2;
}

// The threads go on a thread of their own: the window repaints, ticks and takes clicks while
// they are copied, shows how far the run is, and stops it when asked.
void TestForm1Transfer::longRunKeepsTheWindowAnswering() {
    QFETCH(int, button);
    QFETCH(int, stopHow);
    const bool move = button == 1;
    ManyThreads s;
    Window w;
    SlowCopies files;
    w.form.setTransferFiles(&files);
    w.chooseFavorite(s.favoritePath());
    w.searchAll();
    w.chooseDestination(s.listPath());
    // Read before the run starts writing its progress there; a stopped run has to put this text
    // back.
    const QString labelBefore = w.form.label3()->text();
    if (move) {
        w.prompts.setNextAnswer(MessageAnswer::Yes);
        w.prompts.setNextAnswer(MessageAnswer::Yes);
    }
    // The pressed button turns into the stop button during the run, so both pointers are kept for
    // checks before and after.
    QPushButton* pressed = w.button(move ? "MoveStart(1)" : "MoveStart(0)");
    QPushButton* other = w.button(move ? "MoveStart(0)" : "MoveStart(1)");

    // The run must still be going when this click returns, as the next check demands.
    QTest::mouseClick(pressed, Qt::LeftButton);

    QVERIFY(w.form.transferWork()->isRunning());
    QCOMPARE(pressed->text(), QStringLiteral("中止"));
    QVERIFY(pressed->isEnabled());
    // While the run goes on, no second run, search or change of paths may be started.
    for (QPushButton* off : {other, w.button("CmdStart"), w.button("Cmd1"), w.button("Cmd2")})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    // The window's own events go on meanwhile: a timer ticks and the progress moves.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // The timer lives on the window's thread and ticks only if that thread's event loop is being
    // served.
    ticker.start(5);
    // A set, so its size counts different progress texts and not how often the label was looked
    // at.
    QSet<QString> progress;
    const QString prefix = move ? QStringLiteral("移動中… ") : QStringLiteral("コピー中… ");
    // A failed check returns from this lambda only and marks the test as failed. It is separate
    // from the wait condition because the macro's bare return does not fit a function that returns
    // bool.
    const auto watch = [&] {
        const QString text = w.form.label3()->text();
        QVERIFY2(text.startsWith(prefix), qPrintable(text));
        progress.insert(text);
    };
    // qWaitFor() handles events between its looks at the condition. It also gives up when the run
    // has ended, so a run that was too quick is caught by the next check and not by a timeout.
    QVERIFY(QTest::qWaitFor([&] {
        watch();
        return progress.size() >= 4 || !w.form.transferWork()->isRunning();
    }));
    QVERIFY(w.form.transferWork()->isRunning());
    QVERIFY(ticks >= 3);
    // Asked for only after four different progress texts, so that some threads should be done and
    // others still waiting.
    if (stopHow == 1)
        QTest::mouseClick(pressed, Qt::LeftButton);
    else if (stopHow == 2)
        QTest::keyClick(&w.form, Qt::Key_Escape);
    // The label is no longer watched here, since its text changes when the run ends.
    QVERIFY(QTest::qWaitFor([&] { return !w.form.transferWork()->isRunning(); }, 60'000));

    // Every thread is whole in one tree and named by the list when it is in the destination.
    const QByteArray list = readBytes(s.listPath());
    int done = 0;
    for (const QString& relative : s.relatives()) {
        const QString source = s.logRoot() + u'/' + relative;
        const QString dest = s.destFolder() + QStringLiteral("/log/") + relative;
        // Counts as arrived only with both files present and its line in the list, for example
        // "s0.example.jp\b0\1000" for the first thread.
        const bool inDest = QFile::exists(dest + QStringLiteral(".idx")) &&
                            QFile::exists(dest + QStringLiteral(".dat")) &&
                            list.contains(QString(relative).replace(u'/', u'\\').toLatin1());
        const bool inSource = QFile::exists(source + QStringLiteral(".idx")) &&
                              QFile::exists(source + QStringLiteral(".dat"));
        // A half-copied thread does not count as arrived, so it must still be whole in the source.
        // After a move it may not be in both places; after a copy that is normal.
        QVERIFY2(inSource || inDest, qPrintable(relative));
        QVERIFY2(!move || !(inSource && inDest), qPrintable(relative));
        done += inDest ? 1 : 0;
    }
    QCOMPARE(pressed->text(),
             move ? QStringLiteral("移動スタート") : QStringLiteral("コピースタート"));
    // Finished or stopped, a run needs a new search before the next one, while searching and
    // choosing files are possible again.
    QVERIFY(!pressed->isEnabled() && !other->isEnabled());
    QVERIFY(w.button("CmdStart")->isEnabled() && w.button("Cmd1")->isEnabled() &&
            w.button("Cmd2")->isEnabled());
    if (stopHow == 0) {
        QCOMPARE(done, ManyThreads::count);
        QCOMPARE(w.form.text1()->text(), expected::doneInfo);
        return;
    }
    // Stopped: the threads before stay done, the rest untouched, and the window says how many.
    QVERIFY(done > 0 && done < ManyThreads::count);
    // The number comes from the files on disk, so the message must agree with what was really
    // transferred: seven threads give "7/40".
    const QString stopped =
        (move ? QStringLiteral("(・∀・)移動を中止しました。\r\n移動したスレッド: ")
              : QStringLiteral("(・∀・)コピーを中止しました。\r\nコピーしたスレッド: ")) +
        QString::number(done) + u'/' + QString::number(ManyThreads::count);
    QCOMPARE(w.form.text1()->text(), stopped);
    QCOMPARE(w.form.label3()->text(), labelBefore);
    QCOMPARE(w.items(), QStringList());
}

// Supplies main() with an application object for the widgets. The include after it is needed
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestForm1Transfer)
#include "tst_form1transfer.moc"
