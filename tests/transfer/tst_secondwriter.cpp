// Another program writes the destination list while a move runs, as the browser that owns it
// does: a process of its own renames a new list over it, swaps it, renames it away, deletes it
// or deletes and writes it anew, at chosen moments of a move of several groups, at moments of
// its own while the move goes on, and between two runs.

#include "runfixture.h"
#include "threadset.h"

#include "../common/testsystem.h"

#include <QProcess>
#include <QRandomGenerator>

using namespace transfer;
using namespace runcheck;
using namespace threadset;

namespace {

constexpr int threadCount = 10;
constexpr int groupSize = 3;

const QStringList ways{QStringLiteral("replace"),  QStringLiteral("swap"),
                       QStringLiteral("away"),     QStringLiteral("remove"),
                       QStringLiteral("recreate"), QStringLiteral("rewrite")};

// Why a deletion of the list could not be noticed here, or nothing.
QString whyTheRunCannotTell(const QString& how, const QString& folder) {
    return how == u"remove" || how == u"recreate" ? deletionWhileOpenShows(folder) : QString();
}

QStringList writerArguments(const QString& how, const QString& list, int delayMs = -1) {
    QStringList args{how, list};
    if (delayMs >= 0)
        args.append(QString::number(delayMs));
    return args;
}

// Runs the other program to its end; empty when it did what it was asked, else why not.
QString writeList(const QString& how, const QString& list) {
    QProcess writer;
    writer.start(QStringLiteral(STOWLET_LIST_WRITER), writerArguments(how, list));
    if (!writer.waitForFinished(30'000))
        return QStringLiteral("the writer did not finish");
    if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return QString::fromLocal8Bit(writer.readAllStandardError()).trimmed();
    return QString();
}

// The trace position of the nth operation of this name, counted from 1; 0 when there is none.
int nthStep(const QStringList& trace, const QString& name, int nth) {
    for (qsizetype i = 0; i < trace.size(); ++i) {
        if (trace[i].section(u' ', 0, 0) == name && --nth == 0)
            return static_cast<int>(i + 1);
    }
    return 0;
}

int lastStep(const QStringList& trace, const QString& name) {
    for (qsizetype i = trace.size(); i > 0; --i) {
        if (trace[i - 1].section(u' ', 0, 0) == name)
            return static_cast<int>(i);
    }
    return 0;
}

// After the run found the list replaced it deleted nothing.
void checkNoDeletionAfterTheTakeOver(const QStringList& trace) {
    const int takenOver = nthStep(trace, QStringLiteral("takeOverList"), 1);
    if (takenOver == 0)
        return;
    QVERIFY2(lastStep(trace, QStringLiteral("deleteFile")) < takenOver,
             "a source was deleted after the list was found replaced");
}

struct Move {
    Setup s;
    QList<Thread> threads;
    Move() {
        threads = makeThreads(s.trees, threadCount, 2000);
        s.use(recordsOf(threads));
        s.batchLimit = groupSize;
        // A list the browser had before: appended to, moved, the emptied folders removed.
        StoreFixture::writeFile(s.trees.listPath(), "browser\\old\\1.idx\r\n");
        s.window.answers = {true, true, true};
    }
    RunOutcome run() { return s.run(TransferMode::Move); }
};

} // namespace

class TestSecondWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void atAMomentOfTheMove_data();
    void atAMomentOfTheMove();
    void whileTheMoveGoesOn_data();
    void whileTheMoveGoesOn();
    void betweenRuns_data();
    void betweenRuns();

private:
    QStringList m_steps; // the operations of a whole move, in order
};

void TestSecondWriter::atAMomentOfTheMove_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("after");    // the trace position after which the list is written
    QTest::addColumn<bool>("noticed"); // a look at the list comes after it
    Move whole;
    QCOMPARE(whole.run().errorMemory, 0);
    const QStringList& t = whole.s.ops.trace;
    const QString check = QStringLiteral("listIsAtItsPath");
    const QList<std::pair<const char*, int>> moments{
        {"before the first group", nthStep(t, QStringLiteral("openList"), 1)},
        {"during a group's copies", nthStep(t, QStringLiteral("copyFile"), 2 * groupSize + 3)},
        {"between the list's flush and its check", nthStep(t, QStringLiteral("flushList"), 2)},
        // The second group's first check, just before its deletions.
        {"between the check and the deletions", nthStep(t, check, 3)},
        {"during the deletions", nthStep(t, QStringLiteral("deleteFile"), 2 * groupSize + 3)},
        {"after the last deletion", lastStep(t, QStringLiteral("deleteFile"))},
        {"after the last group", lastStep(t, QStringLiteral("removeFolder"))},
    };
    // A writer is noticed when the run looks at the list after it and it took something of
    // the run's: once the list is open, or, for a list written anew in place, once the run has
    // written to it. Before that the run takes what it finds; after its last look the other
    // program is on its own.
    const auto noticed = [&](const QString& how, int n) {
        const int from = how == u"rewrite" ? nthStep(t, QStringLiteral("appendListLine"), 1)
                                           : nthStep(t, QStringLiteral("openList"), 1);
        return n >= from && n < lastStep(t, check);
    };
    for (const QString& how : ways) {
        for (const auto& [moment, n] : moments) {
            QVERIFY2(n > 0, moment);
            QTest::addRow("%s, %s", qPrintable(how), moment) << how << n << noticed(how, n);
        }
        const int opened = nthStep(t, QStringLiteral("openList"), 1);
        QTest::addRow("%s, before the list is opened", qPrintable(how))
            << how << opened - 1 << noticed(how, opened - 1);
        const int n = 1 + static_cast<int>(QRandomGenerator::global()->bounded(t.size() - 1));
        QTest::addRow("%s, random: after %s (%d)", qPrintable(how),
                      qPrintable(t[n - 1].section(u' ', 0, 0)), n)
            << how << n << noticed(how, n);
    }
}

// At a moment the trace of a whole move names, the other program writes the list, and the
// move waits for it; then the move goes on.
void TestSecondWriter::atAMomentOfTheMove() {
    QFETCH(QString, how);
    QFETCH(int, after);
    QFETCH(bool, noticed);
    Move m;
    const QString list = m.s.trees.listPath();
    TESTSYSTEM_MADE_OR_SKIP(whyTheRunCannotTell(how, m.s.trees.destFolder()));
    QString refused;
    int touchedAt = 0;
    m.s.ops.afterEach = [&] {
        if (m.s.ops.trace.size() == after) {
            refused = writeList(how, list);
            touchedAt = after;
        }
    };

    const RunOutcome outcome = m.run();

    TESTSYSTEM_MADE_OR_SKIP(refused);
    QVERIFY(touchedAt > 0);
    const QStringList& trace = m.s.ops.trace;
    checkNoDeletionAfterTheTakeOver(trace);
    // Before the run opened the list or after its last look at it, what the other program does
    // is its own affair.
    if (!noticed) {
        QCOMPARE(outcome.errorMemory, 0);
        if (touchedAt < lastStep(trace, QStringLiteral("listIsAtItsPath")))
            checkNothingLost(m.threads, m.s.trees.logRoot(), m.s.trees.destLogRoot(), list);
        return;
    }
    // Whenever a check came after the other program, the run says so and never that it is
    // done, and every moved thread is named in the file at the list's path.
    QCOMPARE(outcome.errorMemory, errorNumber(TransferError::ListReplaced));
    QVERIFY(m.s.window.infoText != expected::doneInfo);
    checkNothingLost(m.threads, m.s.trees.logRoot(), m.s.trees.destLogRoot(), list);
    // The browser's own line stays where the other program put it.
    if (how != u"away" && how != u"remove")
        QVERIFY(readBytes(list).startsWith("browser\\own"));
}

void TestSecondWriter::whileTheMoveGoesOn_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("delayMs");
    // As long as a whole move takes here, started as the writer would be.
    Move whole;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(whole.run().errorMemory, 0);
    const int span = static_cast<int>(std::max<qint64>(clock.elapsed(), 5));
    for (int i = 0; i < 6; ++i) {
        const QString& how = ways[i % ways.size()];
        const int delay = static_cast<int>(QRandomGenerator::global()->bounded(span));
        QTest::addRow("%s after %d ms", qPrintable(how), delay) << how << delay;
    }
}

// The other program acts when it will, while the move goes on without waiting for it.
void TestSecondWriter::whileTheMoveGoesOn() {
    QFETCH(QString, how);
    QFETCH(int, delayMs);
    Move m;
    const QString list = m.s.trees.listPath();
    TESTSYSTEM_MADE_OR_SKIP(whyTheRunCannotTell(how, m.s.trees.destFolder()));
    // When each operation of the run ended, on the clock the writer reports on.
    QList<qint64> ended;
    m.s.ops.afterEach = [&] { ended.append(testsystem::monotonicMs()); };
    QProcess writer;
    writer.start(QStringLiteral(STOWLET_LIST_WRITER), writerArguments(how, list, delayMs));
    QVERIFY(writer.waitForStarted());

    const RunOutcome outcome = m.run();

    QVERIFY(writer.waitForFinished(30'000));
    const qint64 written = writer.readAllStandardOutput().trimmed().toLongLong();
    checkNoDeletionAfterTheTakeOver(m.s.ops.trace);
    const int lastCheck = lastStep(m.s.ops.trace, QStringLiteral("listIsAtItsPath"));
    QVERIFY(lastCheck > 1);
    // Done before the run's last look at the list began: noticed, and nothing lost. Later, the
    // other program is on its own.
    if (written > 0 && written < ended[lastCheck - 2]) {
        QCOMPARE(outcome.errorMemory, errorNumber(TransferError::ListReplaced));
        checkNothingLost(m.threads, m.s.trees.logRoot(), m.s.trees.destLogRoot(), list);
    }
    for (const Thread& t : std::as_const(m.threads))
        QVERIFY(holds(m.s.trees.dest(t.relative + QStringLiteral(".dat")), t.log));
}

void TestSecondWriter::betweenRuns_data() {
    QTest::addColumn<QString>("how");
    for (const QString& how : ways)
        QTest::newRow(qPrintable(how)) << how;
}

// The list changes between two runs to it: the second finds what is there then and goes well.
void TestSecondWriter::betweenRuns() {
    QFETCH(QString, how);
    Move m;
    const QString list = m.s.trees.listPath();
    const QList<Thread> first = m.threads.mid(0, threadCount / 2);
    const QList<Thread> second = m.threads.mid(threadCount / 2);
    m.s.use(recordsOf(first));
    QCOMPARE(m.run().errorMemory, 0);
    checkNothingLost(first, m.s.trees.logRoot(), m.s.trees.destLogRoot(), list);

    TESTSYSTEM_MADE_OR_SKIP(writeList(how, list));
    m.s.use(recordsOf(second));
    // The list is asked about again only when the other program left one.
    m.s.window.answers = {true, true};
    if (QFileInfo::exists(list))
        m.s.window.answers.prepend(true);
    const RunOutcome outcome = m.run();

    QCOMPARE(outcome.errorMemory, 0);
    checkCompleted(m.s.window);
    checkNothingLost(second, m.s.trees.logRoot(), m.s.trees.destLogRoot(), list);
}

QTEST_MAIN(TestSecondWriter)
#include "tst_secondwriter.moc"
