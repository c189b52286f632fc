/*
 * Compares the free-space readings with statvfs called directly on the same file system. A path
 * that does not exist yet is measured at its nearest existing folder, and one that cannot be
 * examined must give no value, because zero would look like a full disk.
 */
#include "transfer/freespace.h"
#include "transfer/localfileoperations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/statvfs.h>

using namespace transfer;

namespace {

// Blocks open to ordinary users times the fragment size: 1000 blocks of 4096 bytes give 4096000. A
// failure gives -1, which the caller rules out first.
qint64 statvfsBytes(const QString& path) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return -1;
    return static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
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
    const qint64 before = statvfsBytes(dir.path());
    const std::optional<qint64> existing = availableBytes(dir.path());
    const std::optional<qint64> missing =
        availableBytes(dir.path() + QStringLiteral("/no/such/log"));
    const std::optional<qint64> read =
        LocalFileOperations().freeSpace(dir.path() + QStringLiteral("/log"));
    const qint64 after = statvfsBytes(dir.path());
    QVERIFY(before >= 0 && existing && missing && read);
    // Other tests write beside this one, so the readings may drift a little.
    const qint64 slack = 64 << 20;
    // Each reading may lie up to 64 MiB outside the range spanned by the two direct measurements.
    for (qint64 reading : {*existing, *missing, *read}) {
        QVERIFY2(reading >= std::min(before, after) - slack &&
                     reading <= std::max(before, after) + slack,
                 qPrintable(QString::number(reading)));
    }
}

void TestFreeSpace::failsRatherThanReadingZero_data() {
    QTest::addColumn<QString>("relative"); // below a temporary folder; null: an empty path
    QTest::newRow("empty path") << QString();
    QTest::newRow("link loop") << QStringLiteral("loop/log");
    // 300 characters exceed the usual limit of 255 bytes for a name, so the lookup fails with an
    // error other than missing.
    QTest::newRow("name too long") << QString(300, u'x') + QStringLiteral("/log");
}

void TestFreeSpace::failsRatherThanReadingZero() {
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // The link names itself, so resolving loop/log cannot end.
    QVERIFY(QFile::link(QStringLiteral("loop"), dir.path() + QStringLiteral("/loop")));
    const QString path = relative.isNull() ? QString() : dir.path() + u'/' + relative;
    QCOMPARE(availableBytes(path), std::nullopt);
    QCOMPARE(LocalFileOperations().freeSpace(path), std::nullopt);
}

QTEST_MAIN(TestFreeSpace)
#include "tst_freespace.moc"
