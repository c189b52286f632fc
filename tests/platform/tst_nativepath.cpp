// The path spellings of Windows, as text: the same rules on every build.

#include "platform/nativepath.h"

#include <QtTest>

// Works on strings alone: the expected values are written out, and the paths and drives named need
// not exist.
class TestNativePath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void driveNames_data();
    void driveNames();
    void extendedPaths_data();
    void extendedPaths();
    void windowsFileNames_data();
    void windowsFileNames();
};

// The drive is the part that names the volume: an upper-case letter with its colon, or server and
// share with backslashes. An empty result means that the path names neither.
void TestNativePath::driveNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("file at a drive's root")
        << QStringLiteral("D:\\list.idx") << QStringLiteral("D:");
    QTest::newRow("bare drive, lower case") << QStringLiteral("d:") << QStringLiteral("D:");
    QTest::newRow("Qt's slashes") << QStringLiteral("c:/Log/log") << QStringLiteral("C:");
    QTest::newRow("network path") << QStringLiteral("\\\\server\\share\\log\\s")
                                  << QStringLiteral("\\\\server\\share");
    QTest::newRow("network path in slashes")
        << QStringLiteral("//server/share") << QStringLiteral("\\\\server\\share");
    // A server alone is not a volume; without a share there is nothing to name.
    QTest::newRow("server without share") << QStringLiteral("\\\\server\\") << QString();
    QTest::newRow("POSIX path") << QStringLiteral("/home/u/log") << QString();
    QTest::newRow("relative") << QStringLiteral("log\\s") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestNativePath::driveNames() {
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QCOMPARE(platform::driveName(path), drive);
}

void TestNativePath::extendedPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extended");
    // The "." is dropped and "s/.." cancels out, which leaves Log\b\1.idx below C:.
    QTest::newRow("drive path") << QStringLiteral("C:/Log/./s/../b/1.idx")
                                << QStringLiteral("\\\\?\\C:\\Log\\b\\1.idx");
    // The backslash after the colon has to stay, as it makes this the root and not a
    // drive-relative path.
    QTest::newRow("drive root") << QStringLiteral("D:/") << QStringLiteral("\\\\?\\D:\\");
    QTest::newRow("network path") << QStringLiteral("//server/share/log/1.dat")
                                  << QStringLiteral("\\\\?\\UNC\\server\\share\\log\\1.dat");
    QTest::newRow("already extended")
        << QStringLiteral("\\\\?\\C:\\x") << QStringLiteral("\\\\?\\C:\\x");
    // C:x depends on the current folder of drive C, so it cannot take the prefix and comes back
    // unchanged.
    QTest::newRow("drive-relative") << QStringLiteral("C:x") << QStringLiteral("C:x");
    // A 0x5C trail byte decoded from CP932 is a character of its own, never a separator.
    QTest::newRow("ソ and 表 stay whole")
        << QStringLiteral("C:/ソフト/表/1.idx") << QStringLiteral("\\\\?\\C:\\ソフト\\表\\1.idx");
}

void TestNativePath::extendedPaths() {
    QFETCH(QString, path);
    QFETCH(QString, extended);
    QCOMPARE(platform::extendedPath(path), extended);
}

// Plain means that Windows would create a file of exactly this name.
void TestNativePath::windowsFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("thread key") << QStringLiteral("1234567890") << true;
    QTest::newRow("with extension") << QStringLiteral("1234.dat") << true;
    QTest::newRow("Japanese") << QStringLiteral("ソフトウェア板") << true;
    QTest::newRow("CON") << QStringLiteral("CON") << false;
    QTest::newRow("con, any case") << QStringLiteral("con") << false;
    // A device name stays reserved when an extension follows it, so the part before the dot
    // decides.
    QTest::newRow("NUL.dat") << QStringLiteral("NUL.dat") << false;
    QTest::newRow("COM1.idx") << QStringLiteral("COM1.idx") << false;
    QTest::newRow("LPT9") << QStringLiteral("lpt9") << false;
    // The numbered devices in these rows start at 1, and 0 passes as an ordinary name.
    QTest::newRow("COM0 is a name") << QStringLiteral("COM0") << true;
    // The whole name is compared with CON; a common beginning is not enough.
    QTest::newRow("CONSOLE is a name") << QStringLiteral("CONSOLE") << true;
    // Windows drops dots and spaces at the end of a name, so "b." would land on the file b. A
    // leading space is kept and therefore allowed.
    QTest::newRow("trailing dot") << QStringLiteral("b.") << false;
    QTest::newRow("trailing space") << QStringLiteral("b ") << false;
    QTest::newRow("leading space") << QStringLiteral(" b") << true;
    QTest::newRow("quote") << QStringLiteral("a\"b") << false;
    QTest::newRow("pipe") << QStringLiteral("a|b") << false;
    QTest::newRow("angle") << QStringLiteral("a<b") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestNativePath::windowsFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(platform::isWindowsFileName(name), plain);
}

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
