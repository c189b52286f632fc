// One instance per user, with real processes of the built program (offscreen). Each case
// gets its own temporary folder, where the local socket lives on POSIX, so no real Stowlet is
// met there. Windows names its pipes for the user alone.

#include "ui/singleinstance.h"

#include "../common/testsystem.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void laterStartHandsOverAndEnds();
    void runningInstanceGreetsWithItsProcessId();
    void socketOfACrashedInstanceIsTakenOver();

private:
    // Starts the program, which should find the listening instance and end by itself.
    void startSecond(SingleInstance& first);
    std::unique_ptr<QTemporaryDir> m_dir;
    // The variables that name the temporary folder: TMPDIR on POSIX, TMP and TEMP on Windows.
    QList<std::pair<const char*, QByteArray>> m_originalTemp;
};

void TestSingleInstance::initTestCase() {
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        m_originalTemp.append({name, qgetenv(name)});
}

void TestSingleInstance::init() {
    m_dir.reset();
    for (const auto& [name, value] : m_originalTemp)
        qputenv(name, value);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const auto& [name, value] : m_originalTemp)
        qputenv(name, QFile::encodeName(QDir::toNativeSeparators(m_dir->path())));
    QCOMPARE(QDir::tempPath(), m_dir->path());
}

void TestSingleInstance::startSecond(SingleInstance& first) {
    QSignalSpy front(&first, &SingleInstance::frontRequested);
    QProcess second;
    second.start(QStringLiteral(STOWLET_EXE), {});
    QVERIFY(second.waitForStarted());
    QVERIFY(front.wait(20000));
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(front.count(), 1);
}

void TestSingleInstance::laterStartHandsOverAndEnds() {
    SingleInstance first;
    QVERIFY(first.start());
    startSecond(first);
}

void TestSingleInstance::runningInstanceGreetsWithItsProcessId() {
    SingleInstance first;
    QVERIFY(first.start());
    QLocalSocket later;
    later.connectToServer(SingleInstance::serverName());
    QVERIFY(later.waitForConnected(5000));
    QTRY_VERIFY(later.canReadLine());
    QCOMPARE(SingleInstance::runningPid(later.readLine()), QCoreApplication::applicationPid());
    // Only a whole greeting names a process that may take the foreground.
    for (const char* line : {"stowlet 12", "stowlet x\n", "stowlet -4\n", "ok\n", ""})
        QCOMPARE(SingleInstance::runningPid(line), 0);
}

void TestSingleInstance::socketOfACrashedInstanceIsTakenOver() {
    QProcess crashed;
    crashed.start(QStringLiteral(STOWLET_EXE), {});
    QVERIFY(crashed.waitForStarted());
    // Wait until it listens, then kill it so that its socket file stays behind.
    bool listening = false;
    for (int tries = 0; tries < 200 && !listening; ++tries) {
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::serverName());
        listening = probe.waitForConnected(100);
        if (!listening)
            QTest::qWait(50);
    }
    QVERIFY(listening);
    QCOMPARE(crashed.state(), QProcess::Running);
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    if (testsystem::name() == u"posix")
        QVERIFY(QFile::exists(m_dir->filePath(SingleInstance::serverName())));

    SingleInstance next;
    QVERIFY(next.start());
    startSecond(next);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
