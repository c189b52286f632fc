// Stores that a broken or hostile browser, or another user, could leave behind: the search
// must end with a clear message or skip the thread, never crash, hang or read outside the tree.

#include "logstore/storetext.h"
#include "search/searchrun.h"

#include "../common/storefixture.h"
#include "../common/testsystem.h"

#include <QtTest>

class TestHostileSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tooLongFavoriteList();
    void indexLineOfTenThousandFields();
    void strangeIndexFiles();
    void linesLeadingOutOfTheTree();
    void strangeLogFilesInAPostSearch();
};

namespace {

search::Outcome searchAll(const StoreFixture& store) {
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    panel.selectField(0, ChoiceAll);
    return search::run(panel, store.favoritePath(), store.logRoot());
}

// Empty when the system made what the test asked for, or where it cannot (Windows has neither
// FIFOs nor names leading to devices) with the reason noted: the entry then stays missing.
// Otherwise why it was not made: on POSIX everything can be.
QString unmade(const QString& why) {
    if (why.isEmpty() || testsystem::name() == u"posix")
        return why;
    qInfo("not tried here: %s", qPrintable(why));
    return QString();
}

} // namespace

void TestHostileSearch::tooLongFavoriteList() {
    StoreFixture store;
    QList<QByteArray> lines;
    for (int i = 0; i < 10000; ++i)
        lines.append("s\\b\\" + QByteArray::number(i) + ".idx");
    store.writeFavorite(lines);
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    // The run stops before the window is emptied and any index file is read.
    const search::Start start = search::begin(panel, store.favoritePath());
    QVERIFY(start.message.contains(QStringLiteral("10000")));
    QVERIFY(start.favoriteLines.isEmpty());
}

void TestHostileSearch::indexLineOfTenThousandFields() {
    StoreFixture store;
    QList<QByteArray> fields;
    for (int i = 0; i < 10000; ++i)
        fields.append(QByteArray::number(i));
    fields[3] = "title";
    store.writeFavorite({store.addIndex("s", "b", "1", fields.join('\t'))});
    const search::Outcome out = searchAll(store);
    QCOMPARE(out.table.resultCount(), 1);
    const ThreadRecord& r = out.table.resultRecords[0];
    QCOMPARE(r[3], QStringLiteral("title"));
    QCOMPARE(r[20], QStringLiteral("20"));
    QCOMPARE(r[ThreadRecord::EntryNo], QStringLiteral("1"));
}

void TestHostileSearch::strangeIndexFiles() {
    StoreFixture store;
    const QString board = store.logRoot() + QStringLiteral("/s/b");
    QDir().mkpath(board + QStringLiteral("/dir.idx"));
    // Windows has neither FIFOs nor names leading to devices: those entries stay missing there.
    for (const QString& why : {testsystem::makeFifo(board + QStringLiteral("/fifo.idx")),
                               testsystem::makeDeviceAlias(board + QStringLiteral("/zero.idx"))}) {
        QVERIFY2(unmade(why).isEmpty(), qPrintable(why));
    }
    const QString why = testsystem::makeSymlink(board + QStringLiteral("/nowhere"),
                                                board + QStringLiteral("/dangling.idx"));
    QVERIFY2(unmade(why).isEmpty(), qPrintable(why));
    // A FIFO that holds a whole line, its writer open while the search runs.
    QString fedWhy;
    const std::unique_ptr<testsystem::Holder> fed = testsystem::makeFedFifo(
        board + QStringLiteral("/fed.idx"), QByteArray("0\t0\t0\tfed\r\n"), &fedWhy);
    if (testsystem::name() == u"posix")
        QVERIFY2(fed, qPrintable(fedWhy));
    else if (!fed)
        qInfo("not tried here: %s", qPrintable(fedWhy));
    StoreFixture::writeFile(board + QStringLiteral("/nulbyte.idx"),
                            QByteArray("0\t0\t0\tnul\0here\xff\x80\tx", 19) + "\r\n");
    // A first line of 10 MB without any line end.
    StoreFixture::writeFile(board + QStringLiteral("/huge.idx"),
                            "0\t0\t0\thuge\t" + QByteArray(10 * 1024 * 1024, 'x'));
    const QByteArray good =
        store.addIndex("s", "b", "good", StoreFixture::indexLine({{3, "good"}}));
    store.writeFavorite({"s\\b\\dir.idx", "s\\b\\fifo.idx", "s\\b\\fed.idx", "s\\b\\zero.idx",
                         "s\\b\\dangling.idx", "s\\b\\nulbyte.idx", "s\\b\\huge.idx", good});
    const search::Outcome out = searchAll(store);
    QCOMPARE(out.message, QString());
    QCOMPARE(out.listItems.size(), 3);
    QCOMPARE(out.listItems[0], QStringLiteral("good"));
    QCOMPARE(out.listItems[1], QStringLiteral("huge"));
    QCOMPARE(out.listItems[2], QString::fromUtf16(u"nul\0here\uFFFD\uFFFD", 10));
}

void TestHostileSearch::linesLeadingOutOfTheTree() {
    StoreFixture store;
    // A thread the user can reach only through "..", an absolute path or a drive form.
    StoreFixture::writeFile(store.root() + QStringLiteral("/outside/b/1.idx"),
                            StoreFixture::indexLine({{3, "outside"}}) + "\r\n");
    const QByteArray absolute = QFile::encodeName(store.root()) + "\\outside\\b\\1.idx";
    store.writeFavorite({"..\\outside\\b\\1.idx", absolute, "s\\..\\..\\outside\\b\\1.idx",
                         QByteArray("C:\\outside\\b\\1.idx"), QByteArray(".\\s\\b\\1.idx")});
    const search::Outcome out = searchAll(store);
    QCOMPARE(out.table.resultCount(), 0);
    QCOMPARE(out.listItems, QStringList{search::noMatchLine});
}

void TestHostileSearch::strangeLogFilesInAPostSearch() {
    // The logs are asked into the cache ahead of the workers: a log that is a FIFO, a device
    // or a folder must neither hold that up nor be searched.
    StoreFixture store;
    const QString board = store.logRoot() + QStringLiteral("/s/b/");
    QList<QByteArray> lines;
    for (const char* key : {"fifo", "zero", "dir", "good"})
        lines.append(store.addIndex(
            "s", "b", key, StoreFixture::indexLine({{3, key}, {4, "s"}, {5, "b"}, {6, key}})));
    for (const QString& why : {testsystem::makeFifo(board + QStringLiteral("fifo.dat")),
                               testsystem::makeDeviceAlias(board + QStringLiteral("zero.dat"))}) {
        QVERIFY2(unmade(why).isEmpty(), qPrintable(why));
    }
    QDir().mkpath(board + QStringLiteral("dir.dat"));
    StoreFixture::writeFile(board + QStringLiteral("good.dat"), "a,,d,word\r\n");
    store.writeFavorite(lines);
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    panel.selectField(0, ChoicePostText);
    panel.setValueText(0, QStringLiteral("word"));
    panel.selectCompare(0, 0);
    const search::Outcome out = search::run(panel, store.favoritePath(), store.logRoot());
    QCOMPARE(out.listItems, QStringList{QStringLiteral("good")});
}

QTEST_GUILESS_MAIN(TestHostileSearch)
#include "tst_hostilesearch.moc"
