/*
 * Checks that platform::availableBytes agrees with the free space the test helper reads from the
 * system, and that it gives no value when it cannot measure. The first test brackets its readings
 * between two of the helper's, since the disk is in use meanwhile. The second walks a table of
 * unusable paths, some of which are faults on one system alone.
 */
#include "platform/freespace.h"

#include "../common/testsystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::availableBytes;

namespace {

// Turns a failed reading into -1, which no real amount of free space can be.
qint64 systemBytes(const QString& path) {
    return testsystem::systemFreeBytes(path).value_or(-1);
}

} // namespace

class TestFreeSpace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measuresTheNearestExistingFolder();
    void failsRatherThanReadingZero_data();
    void failsRatherThanReadingZero();
};

void TestFreeSpace::measuresTheNearestExistingFolder() {
    QTemporaryDir dir;
    const qint64 before = systemBytes(dir.path());
    const std::optional<qint64> existing = availableBytes(dir.path());
    const std::optional<qint64> missing =
        availableBytes(dir.path() + QStringLiteral("/no/such/log"));
    // A relative path is resolved against the current folder, so that is moved into the temporary
    // one and put back before dir is removed at the end.
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const std::optional<qint64> relative = availableBytes(QStringLiteral("log"));
    QVERIFY(QDir::setCurrent(current));
    const qint64 after = systemBytes(dir.path());
    QVERIFY(before >= 0 && existing && missing && relative);
    // Other tests write beside this one, so the readings may drift a little.
    const qint64 slack = 64 << 20;
    // With 1000 MB before and 990 MB after, readings from 926 to 1064 MB pass.
    for (qint64 reading : {*existing, *missing, *relative}) {
        QVERIFY2(reading >= std::min(before, after) - slack &&
                     reading <= std::max(before, after) + slack,
                 qPrintable(QString::number(reading)));
    }
}

void TestFreeSpace::failsRatherThanReadingZero_data() {
    QTest::addColumn<QString>("relative"); // below a temporary folder; null: an empty path
    QTest::addColumn<QString>("absolute"); // a path of its own instead
    QTest::addColumn<QString>("system");   // where the fault exists; empty: everywhere
    QTest::newRow("empty path") << QString() << QString() << QString();
    // POSIX measures the folder itself; Windows reads the drive and never looks at folders.
    QTest::newRow("link loop") << QStringLiteral("loop/log") << QString()
                               << QStringLiteral("posix");
    // Common file systems allow 255 bytes for one name, so 300 letters cannot be looked up.
    QTest::newRow("name too long")
        << QString(300, u'x') + QStringLiteral("/log") << QString() << QStringLiteral("posix");
    QTest::newRow("missing drive")
        << QString() << QStringLiteral("Q:/log") << QStringLiteral("windows");
    QTest::newRow("missing network share")
        << QString() << QStringLiteral("//nosuchserver/share/log") << QStringLiteral("windows");
}

void TestFreeSpace::failsRatherThanReadingZero() {
    QFETCH(QString, relative);
    QFETCH(QString, absolute);
    QFETCH(QString, system);
    if (!system.isEmpty() && system != testsystem::name())
        QSKIP(qPrintable(QStringLiteral("this fault exists only on ") + system));
    QTemporaryDir dir;
    // The link's target is its own name, so resolving it goes round until the system gives up.
    if (relative.startsWith(u"loop"))
        TESTSYSTEM_MADE_OR_SKIP(
            testsystem::makeSymlink(QStringLiteral("loop"), dir.path() + QStringLiteral("/loop")));
    // An absolute path wins; otherwise a null relative, as opposed to a filled one, stands for the
    // empty path.
    const QString path = !absolute.isEmpty() ? absolute
                         : relative.isNull() ? QString()
                                             : dir.path() + u'/' + relative;
    // Zero would read as a full disk, so a failure has to be no value at all.
    QCOMPARE(availableBytes(path), std::nullopt);
}

QTEST_MAIN(TestFreeSpace)
#include "tst_freespace.moc"
