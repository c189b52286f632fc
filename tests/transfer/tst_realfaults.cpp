// Faults made for real rather than through the file-operations seam: a move killed with
// SIGKILL between two of its file operations, and a destination on a small file system that
// fills up.

#include "runfixture.h"
#include "threadset.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

extern char** environ;

using namespace transfer;
using namespace runcheck;
using namespace threadset;

namespace {

struct ChildResult {
    bool killed = false; // by SIGKILL
    int exitCode = -1;
    QByteArray output;
};

// Runs a program to its end, with one of its output streams (1 or 2) in a file that is read
// back.
ChildResult runProgram(QByteArrayList args, QByteArrayList env, int stream,
                       const QString& outputPath) {
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, stream, QFile::encodeName(outputPath).constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ChildResult result;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = readBytes(outputPath);
    return result;
}

// This process's environment without the variables the move child takes.
QByteArrayList plainEnvironment() {
    QByteArrayList env;
    for (char** e = environ; *e; ++e) {
        if (!QByteArray(*e).startsWith("STOWLET_TEST_KILL_AFTER=") &&
            !QByteArray(*e).startsWith("STOWLET_TEST_CUT_POWER="))
            env.append(*e);
    }
    return env;
}

// Runs the move child over the trees; killAfter 0 lets it finish. With cutPowerOf, the child
// cuts the power of the file system there instead of only dying.
ChildResult runChild(const Trees& trees, const QList<Thread>& threads, int killAfter,
                     const QByteArray& cutPowerOf = QByteArray()) {
    QByteArrayList args{STOWLET_MOVE_CHILD, QFile::encodeName(trees.logRoot()),
                        QFile::encodeName(trees.listPath()), "3"};
    for (const Thread& t : threads)
        args.append(t.relative.toLatin1());
    QByteArrayList env = plainEnvironment();
    if (killAfter > 0)
        env.append("STOWLET_TEST_KILL_AFTER=" + QByteArray::number(killAfter));
    if (!cutPowerOf.isEmpty())
        env.append("STOWLET_TEST_CUT_POWER=" + cutPowerOf);
    return runProgram(args, env, 1, trees.root() + QStringLiteral("/child.out"));
}

constexpr int threadCount = 8;
constexpr int logBytes = 3000;

} // namespace

class TestRealFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedMove_data();
    void killedMove();
    void powerCut_data();
    void powerCut();
    void fullDisk();

private:
    void moments();

    QStringList m_steps; // the file operations of a whole move, in order
};

void TestRealFaults::initTestCase() {
    Trees trees;
    const QList<Thread> threads = makeThreads(trees, threadCount, logBytes);
    const ChildResult whole = runChild(trees, threads, 0);
    QCOMPARE(whole.exitCode, 0);
    m_steps = QString::fromUtf8(whole.output).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(m_steps.takeLast(), QStringLiteral("error 0"));
    checkNothingLost(threads, trees.logRoot(), trees.destLogRoot(), trees.listPath());
}

void TestRealFaults::killedMove_data() {
    moments();
}

void TestRealFaults::powerCut_data() {
    moments();
}

// The moments of a move at which a fault strikes: after each kind of step, and a few at random.
void TestRealFaults::moments() {
    QTest::addColumn<int>("killAfter");
    const auto first = [&](const QString& prefix, int nth = 1) {
        for (qsizetype i = 0; i < m_steps.size(); ++i) {
            if (m_steps[i].startsWith(prefix) && --nth == 0)
                return static_cast<int>(i + 1);
        }
        return 0;
    };
    const QList<std::pair<const char*, int>> steps{
        {"first folder made", first(QStringLiteral("makeFolder"))},
        {"list opened", first(QStringLiteral("openList"))},
        {"first copy", first(QStringLiteral("copyFile"))},
        {"second copy of a thread", first(QStringLiteral("copyFile"), 2)},
        {"copy in the second group", first(QStringLiteral("copyFile"), 7)},
        {"a group flushed", first(QStringLiteral("flushCopies"))},
        {"first line", first(QStringLiteral("appendListLine"))},
        {"last line of a group", first(QStringLiteral("appendListLine"), 3)},
        {"list flushed", first(QStringLiteral("flushList"))},
        {"list identity checked", first(QStringLiteral("listIsAtItsPath"))},
        {"list checked after the deletions", first(QStringLiteral("listIsAtItsPath"), 2)},
        {"index deleted, log not yet", first(QStringLiteral("deleteFile"))},
        {"both files of a thread deleted", first(QStringLiteral("deleteFile"), 2)},
        {"a folder removed", first(QStringLiteral("removeFolder"))},
        {"last operation", static_cast<int>(m_steps.size())},
    };
    for (const auto& [name, n] : steps) {
        QVERIFY2(n > 0, name);
        QTest::addRow("%s (%d)", name, n) << n;
    }
    for (int i = 0; i < 4; ++i) {
        const int n = 1 + static_cast<int>(QRandomGenerator::global()->bounded(m_steps.size()));
        QTest::addRow("random %d: after %s", n, qPrintable(m_steps[n - 1].section(u' ', 0, 0)))
            << n;
    }
}

void TestRealFaults::killedMove() {
    QFETCH(int, killAfter);
    Trees trees;
    const QList<Thread> threads = makeThreads(trees, threadCount, logBytes);

    const ChildResult killed = runChild(trees, threads, killAfter);
    QVERIFY2(killed.killed, "the child was not killed");
    checkNothingLost(threads, trees.logRoot(), trees.destLogRoot(), trees.listPath());

    // The next run finishes the move and leaves no temporary file behind.
    const ChildResult next = runChild(trees, threads, 0);
    QCOMPARE(next.exitCode, 0);
    QVERIFY2(next.output.endsWith("error 0\n"), next.output.right(200).constData());
    checkNothingLost(threads, trees.logRoot(), trees.destLogRoot(), trees.listPath());
    for (const Thread& t : threads) {
        QVERIFY(holds(trees.dest(t.relative + QStringLiteral(".dat")), t.log));
        QVERIFY(readBytes(trees.listPath()).contains(t.line()));
    }
    QCOMPARE(leftoversBelow(trees.destFolder()), QStringList());
}

namespace {

// An ext4 file system of the test's own in an image file, mounted while it lives; refusal()
// says why not where mounting is refused.
class Ext4Disk {
public:
    Ext4Disk() {
        m_image = m_dir.path() + QStringLiteral("/disk.img");
        m_point = m_dir.path() + QStringLiteral("/disk");
        QDir().mkpath(m_point);
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(64 << 20)) {
            m_refusal = QStringLiteral("cannot make the disk image");
            return;
        }
        image.close();
        if (!run({"mkfs.ext4", "-q", "-F", QFile::encodeName(m_image)}))
            return;
        mount();
    }
    ~Ext4Disk() {
        if (m_mounted)
            run({"umount", QFile::encodeName(m_point)});
    }
    const QString& refusal() const { return m_refusal; }
    const QString& point() const { return m_point; }

    // After the power came back: the journal is replayed at the next mount.
    bool remount() {
        if (m_mounted && !run({"umount", QFile::encodeName(m_point)}))
            return false;
        m_mounted = false;
        return mount();
    }

private:
    bool mount() {
        m_mounted =
            run({"mount", "-o", "loop", QFile::encodeName(m_image), QFile::encodeName(m_point)});
        return m_mounted;
    }
    bool run(const QByteArrayList& command) {
        const ChildResult done =
            runProgram(command, plainEnvironment(), 2, m_dir.path() + QStringLiteral("/errors"));
        if (done.exitCode != 0)
            m_refusal = QString::fromLatin1(command.join(' ')) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(done.output).trimmed();
        return done.exitCode == 0;
    }

    QTemporaryDir m_dir;
    QString m_image, m_point, m_refusal;
    bool m_mounted = false;
};

} // namespace

// Source and destination on an ext4 disk whose power is cut at a moment of the move: what was
// not on the medium by then is gone. Whatever was on it must leave every thread whole in one
// tree, and the next run must finish the move.
void TestRealFaults::powerCut() {
    QFETCH(int, killAfter);
    Ext4Disk disk;
    if (!disk.refusal().isEmpty())
        QSKIP(qPrintable(QStringLiteral("cannot mount an ext4 disk image here (") + disk.refusal() +
                         QStringLiteral("); the power-cut case needs root")));
    // Only paths: they name the same files again once the disk is back.
    Trees trees(disk.point());
    const QList<Thread> threads = makeThreads(trees, threadCount, logBytes);
    // Everything the move starts from is on the medium.
    ::sync();
    const ChildResult cut = runChild(trees, threads, killAfter, QFile::encodeName(trees.root()));
    QVERIFY2(cut.killed, "the child was not killed");
    QVERIFY2(disk.remount(), qPrintable(disk.refusal()));
    checkNothingLost(threads, trees.logRoot(), trees.destLogRoot(), trees.listPath());

    const ChildResult next = runChild(trees, threads, 0);
    QCOMPARE(next.exitCode, 0);
    checkNothingLost(threads, trees.logRoot(), trees.destLogRoot(), trees.listPath());
    for (const Thread& t : threads) {
        QVERIFY(holds(trees.dest(t.relative + QStringLiteral(".dat")), t.log));
        QVERIFY(readBytes(trees.listPath()).contains(t.line()));
    }
}

// A destination on a small file system, filled up to leave a little less room at each level,
// so that the disk runs out at a copy, at a line or in between.
void TestRealFaults::fullDisk() {
    QTemporaryDir mountPoint;
    const QByteArray point = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=2m") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a small file system here (") +
                         QString::fromLocal8Bit(std::strerror(errno)) +
                         QStringLiteral("); the full-disk case needs root")));
    const auto unmount = qScopeGuard([&] { ::umount2(point.constData(), MNT_DETACH); });
    const QString disk = mountPoint.path();
    const auto freeBytes = [&] {
        struct statvfs st;
        return ::statvfs(point.constData(), &st) == 0
                   ? static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize)
                   : qint64(-1);
    };
    // A list that nearly fills its first block: the first appended line needs a new one.
    QByteArray before;
    while (before.size() < 4096 - 24)
        before += "x\\y\\1.idx\r\n";
    QSet<int> errors;
    for (qint64 room = 0; room <= 160 * 1024; room += 4096) {
        Setup s;
        // Index files larger than the room the run keeps beyond each log file.
        const QList<Thread> threads = makeThreads(s.trees, 6, 6000, 14000);
        s.use(recordsOf(threads));
        QDir(disk).removeRecursively();
        QDir().mkpath(disk);
        const QString listPath = disk + QStringLiteral("/list.idx");
        StoreFixture::writeFile(listPath, before);
        {
            QFile filler(disk + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const qint64 fill = freeBytes() - room;
            QVERIFY(fill < 0 || filler.write(QByteArray(fill, 'f')) == fill);
        }
        s.window.answers = QList<bool>(5, true);
        const DestinationPaths dest = destinationFor(listPath);
        // The real free-space readings of the small disk.
        const RunOutcome outcome = [&] {
            FileOperations real;
            TransferRun transfer(s.window.prompts, real);
            transfer.setBatchLimit(3, std::numeric_limits<qint64>::max());
            return s.window.transfer(transfer, TransferMode::Move, s.results, s.trees.logRoot(),
                                     dest);
        }();
        const QString at = QStringLiteral("room %1").arg(room);

        checkNothingLost(threads, s.trees.logRoot(), dest.destLogRoot, listPath);
        QVERIFY2(readBytes(listPath).startsWith(before), qPrintable(at));
        const bool allWell = outcome.end == RunEnd::Finished && outcome.errorMemory == 0;
        QVERIFY2((s.window.infoText == expected::doneInfo) == allWell, qPrintable(at));
        QCOMPARE(leftoversBelow(disk), QStringList());
        errors.insert(outcome.end == RunEnd::SpaceFailure ? -outcome.errorMemory
                                                          : outcome.errorMemory);
    }
    qInfo() << "outcomes (negative: stopped for space)" << errors;
    // The disk ran out while a line was written, at least at one level.
    QVERIFY(errors.contains(errorNumber(TransferError::LineNotWritten)) ||
            errors.contains(-errorNumber(TransferError::LineNotWritten)));
}

QTEST_MAIN(TestRealFaults)
#include "tst_realfaults.moc"
