/*
 * Checks how paths into a log store are built from text that the store itself supplies, and that
 * text which could lead out of the store is refused. Most tests work on strings alone: cutting the
 * folder off a path, judging one component, and joining a favorite line or the fields of a record
 * to the log root. The last two need real files, which StoreFixture makes. Favorite lines part
 * their folders with backslashes and the built paths with slashes, so one path can appear in both
 * forms.
 */
#include "logstore/sourcepaths.h"
#include "logstore/storepaths.h"
#include "platform/firstline.h"

#include "../common/storefixture.h"

#include <QtTest>

class TestStorePaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderPart_data();
    void folderPart();
    void safeComponents_data();
    void safeComponents();
    void indexPathOfLine_data();
    void indexPathOfLine();
    void threadFilePathRefusesUnsafeFields();
    void normalFilesOnly();
    void pickingTheFavoriteList();
};

void TestStorePaths::folderPart_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("logRoot");
    // Both separators are understood in plain strings, so the rows hold on each platform.
    // logRootOf adds its part with a slash and leaves the backslashes before it alone.
    QTest::newRow("windows") << QStringLiteral("C:\\store\\favorite.idx")
                             << QStringLiteral("C:\\store") << QStringLiteral("C:\\store/log");
    QTest::newRow("posix") << QStringLiteral("/home/u/store/favorite.idx")
                           << QStringLiteral("/home/u/store")
                           << QStringLiteral("/home/u/store/log");
    QTest::newRow("drive root") << QStringLiteral("D:\\list.idx") << QStringLiteral("D:")
                                << QStringLiteral("D:/log");
    // The whole run of separators before the name goes, not just the last one.
    QTest::newRow("doubled separator") << QStringLiteral("C:\\a\\\\f.idx")
                                       << QStringLiteral("C:\\a") << QStringLiteral("C:\\a/log");
    // The root keeps its slash, since cutting it would leave an empty folder, and logRootOf must
    // not add a second one: "/" gives "/log".
    QTest::newRow("posix root") << QStringLiteral("/favorite.idx") << QStringLiteral("/")
                                << QStringLiteral("/log");
    // A bare name has an empty folder but the same log root as the row above, so only the folder
    // tells the two cases apart.
    QTest::newRow("no folder") << QStringLiteral("favorite.idx") << QString()
                               << QStringLiteral("/log");
}

void TestStorePaths::folderPart() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, logRoot);
    QCOMPARE(storepaths::folderPart(path), folder);
    QCOMPARE(storepaths::logRootOf(folder), logRoot);
}

// A component is one name between separators. Names that mean another folder, separators, colons,
// wildcards, control characters and the empty name are refused. Dots inside a name are fine, so a
// search for ".." would refuse too much: "a..b" must pass.
void TestStorePaths::safeComponents_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << QStringLiteral("kankon") << true;
    QTest::newRow("host") << QStringLiteral("anago.bbs.example.jp") << true;
    QTest::newRow("japanese") << QStringLiteral("板") << true;
    QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dotdot") << QStringLiteral("..") << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("drive colon") << QStringLiteral("C:") << false;
    QTest::newRow("star") << QStringLiteral("*") << false;
    QTest::newRow("question") << QStringLiteral("12?4") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    // The length 3 carries the NUL into the string. Without it the text would end at "a", which is
    // a good component.
    QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3) << false;
}

void TestStorePaths::safeComponents() {
    QFETCH(QString, component);
    QFETCH(bool, safe);
    QCOMPARE(storepaths::isSafeComponent(component), safe);
}

void TestStorePaths::indexPathOfLine_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path"); // null: refused
    const QString root = QStringLiteral("/s/log");
    QTest::newRow("plain") << root << QStringLiteral("a\\b\\1.idx")
                           << QStringLiteral("/s/log/a/b/1.idx");
    QTest::newRow("japanese") << root << QStringLiteral("サーバ\\板\\1.idx")
                              << QStringLiteral("/s/log/サーバ/板/1.idx");
    // A root that already ends in a separator must not produce a doubled one.
    QTest::newRow("root with separator") << QStringLiteral("/s/log/") << QStringLiteral("a\\1.idx")
                                         << QStringLiteral("/s/log/a/1.idx");
    // Each component is judged as it stands and nothing is resolved: "a\..\b\1.idx" would end up
    // inside the root, yet it is refused. A doubled or a final backslash leaves an empty
    // component, which is refused as well.
    for (const QString& bad :
         {QStringLiteral("..\\..\\etc\\passwd"), QStringLiteral("\\abs\\b\\1.idx"),
          QStringLiteral("a\\..\\b\\1.idx"), QStringLiteral("/etc/passwd"),
          QStringLiteral("C:\\x\\1.idx"), QString(), QStringLiteral("a\\\\1.idx"),
          QStringLiteral("a\\b\\"), QStringLiteral("板\\*.idx")})
        QTest::newRow(qPrintable(bad)) << root << bad << QString();
}

void TestStorePaths::indexPathOfLine() {
    QFETCH(QString, root);
    QFETCH(QString, line);
    QFETCH(QString, path);
    // A refusal comes back without a value. value_or turns it into the null string that the
    // refused rows hold, and path.isNull() below reads the same mark.
    const std::optional<QString> built = storepaths::indexPathOfLine(root, line);
    QCOMPARE(built.value_or(QString()), path);
    // The form the search opens files with must name the same file, or refuse the same line.
    QByteArray native("left over from the line before");
    // The buffer starts out filled, so a function that appended to it instead of replacing its
    // text would fail the comparison below.
    QCOMPARE(storepaths::nativeIndexPathOfLine(storepaths::nativeRootOf(root), line, native),
             !path.isNull());
    if (!path.isNull())
        QCOMPARE(native, platform::pathBytes(path));
}

void TestStorePaths::threadFilePathRefusesUnsafeFields() {
    ThreadRecord r = makeRecord(QStringLiteral("0\t0\t0\tt\tsrv\tbrd\t123"), 1);
    // The relative path has the backslashes of a favorite line and no suffix; threadFilePath uses
    // slashes and adds the suffix it is given.
    QCOMPARE(storepaths::relativePathOf(r), QStringLiteral("srv\\brd\\123"));
    QCOMPARE(storepaths::threadFilePath(QStringLiteral("/r/log"), r, QStringLiteral(".dat")),
             QStringLiteral("/r/log/srv/brd/123.dat"));
    const QList<QPair<int, QString>> unsafe = {
        {ThreadRecord::Server, QStringLiteral("..")},
        {ThreadRecord::BoardFolder, QStringLiteral("a/b")},
        {ThreadRecord::ThreadKey, QStringLiteral("*")},
        {ThreadRecord::ThreadKey, QStringLiteral(".")},
        {ThreadRecord::Server, QString()},
        {ThreadRecord::BoardFolder, QStringLiteral("C:")},
    };
    // Only one field of a good record is changed at a time, so a refusal must come from that field
    // and cannot hide behind another bad one.
    for (const auto& [field, value] : unsafe) {
        ThreadRecord bad = r;
        bad[field] = value;
        QVERIFY2(!storepaths::threadFilePath(QStringLiteral("/r/log"), bad, QStringLiteral(".idx")),
                 qPrintable(value));
    }
}

void TestStorePaths::normalFilesOnly() {
    StoreFixture store;
    StoreFixture::writeFile(store.root() + QStringLiteral("/a.idx"), "x");
    // The content is the same as that of a.idx, so only the leading dot can make the difference.
    StoreFixture::writeFile(store.root() + QStringLiteral("/.hidden.idx"), "x");
    QVERIFY(storepaths::isNormalFile(store.root() + QStringLiteral("/a.idx")));
    QVERIFY(!storepaths::isNormalFile(store.root() + QStringLiteral("/.hidden.idx")));
    // The store's root exists, but it is a folder, so a mere test for existence would not do.
    QVERIFY(!storepaths::isNormalFile(store.root()));
    QVERIFY(!storepaths::isNormalFile(store.root() + QStringLiteral("/none")));
}

void TestStorePaths::pickingTheFavoriteList() {
    StoreFixture store;
    store.writeFavorite({});
    const QString other = store.root() + QStringLiteral("/Favorite.idx");
    StoreFixture::writeFile(other, "");
    const QString suffixed = store.root() + QStringLiteral("/myfavorite.idx");
    StoreFixture::writeFile(suffixed, "");

    SourcePaths paths;
    QCOMPARE(applyFavoritePick(paths, store.favoritePath()), FavoritePick::Accepted);
    QCOMPARE(paths.sourceFolder, store.root());
    QCOMPARE(paths.logRoot, store.logRoot());

    // This name only ends in favorite.idx and is accepted without a question, so a comparison with
    // the whole name would be too strict.
    QCOMPARE(applyFavoritePick(paths, suffixed), FavoritePick::Accepted);
    // Letter case counts: the paths are set, but the name needs a confirmation.
    QCOMPARE(applyFavoritePick(paths, other), FavoritePick::AskName);
    // AskName comes after the paths have been changed, so a caller that asks the user already
    // holds the new ones.
    QCOMPARE(paths.favoritePath, other);
    QCOMPARE(paths.sourceFolder, store.root());

    // A missing file changes only favoritePath.
    const SourcePaths before = paths;
    // The folder differs from the store's, so a sourceFolder or logRoot wrongly derived from the
    // missing file would show below.
    const QString missing = QStringLiteral("/nowhere/else/favorite.idx");
    QCOMPARE(applyFavoritePick(paths, missing), FavoritePick::Missing);
    QCOMPARE(paths.favoritePath, missing);
    QCOMPARE(paths.sourceFolder, before.sourceFolder);
    QCOMPARE(paths.logRoot, before.logRoot);
}

QTEST_GUILESS_MAIN(TestStorePaths)
#include "tst_storepaths.moc"
