#include "transfer/fileoperations.h"

#include "../common/storefixture.h"
#include "../common/testsystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace transfer;

// Needed for enum columns in the data tables, which are carried in a QVariant.
Q_DECLARE_METATYPE(platform::CopyOutcome)
Q_DECLARE_METATYPE(LineResult)

namespace {

// A folder holding: file, .hidden, folder/, .hiddenfolder/, loop -> loop.
class Tree {
public:
    // The sizes of the two files matter elsewhere: lengthAndAttributes expects 7 bytes for
    // "content" and 6 for "secret".
    Tree() {
        StoreFixture::writeFile(path(QStringLiteral("file")), "content");
        StoreFixture::writeFile(path(QStringLiteral(".hidden")), "secret");
        QDir().mkpath(path(QStringLiteral("folder")));
        QDir().mkpath(path(QStringLiteral(".hiddenfolder")));
        // The link's target is its own relative name, so following it never arrives anywhere. An
        // empty string from makeSymlink means that the link was made.
        hasLoop =
            testsystem::makeSymlink(QStringLiteral("loop"), path(QStringLiteral("loop"))).isEmpty();
    }
    bool hasLoop = false; // Wine makes no links
    QString path(const QString& relative) const { return m_dir.path() + u'/' + relative; }
    QString root() const { return m_dir.path(); }

private:
    // Removes the folder and its content on destruction, so the paths handed out are good only
    // while the Tree lives.
    QTemporaryDir m_dir;
};

// Qt's permission flags for an octal mode.
int posixPermissions(int mode) {
    // Each octal bit is translated on its own, and the owner's bits set both Qt's Owner and User
    // flags. For example, 0466 gives read for owner and user, and read and write for group and
    // others.
    int flags = 0;
    if (mode & 0400)
        flags |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        flags |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100)
        flags |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040)
        flags |= QFileDevice::ReadGroup;
    if (mode & 0020)
        flags |= QFileDevice::WriteGroup;
    if (mode & 0010)
        flags |= QFileDevice::ExeGroup;
    if (mode & 0004)
        flags |= QFileDevice::ReadOther;
    if (mode & 0002)
        flags |= QFileDevice::WriteOther;
    if (mode & 0001)
        flags |= QFileDevice::ExeOther;
    return flags;
}

} // namespace

class TestFileOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void existence_data();
    void existence();
    void makesOneFolderLevel();
    void copy_data();
    void copy();
    void failedCopyLeavesTheTarget();
    void copyKeepsTheModificationTime();
    void lengthAndAttributes_data();
    void lengthAndAttributes();
    void deletesFilesOnly();
    void listsAndRemovesOnlyEmptyFolders();
    void appendsLines_data();
    void appendsLines();
    void listThatCannotBeOpened_data();
    void listThatCannotBeOpened();
    void readOnlyList();
};

// The columns separate a normal file from any visible entry: a folder counts as an entry but not
// as a file, and a hidden item counts as neither.
void TestFileOperations::existence_data() {
    QTest::addColumn<QString>("relative"); // null: an empty path
    QTest::addColumn<int>("file");         // 1 found, 0 missing, -1 cannot tell
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("attributes"); // set on Windows first; -1 leaves them
    QTest::newRow("normal file") << QStringLiteral("file") << 1 << 1 << -1;
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << 0 << 0 << -1;
    QTest::newRow("folder") << QStringLiteral("folder") << 0 << 1 << -1;
    QTest::newRow("hidden folder") << QStringLiteral(".hiddenfolder") << 0 << 0 << -1;
    QTest::newRow("missing") << QStringLiteral("none") << 0 << 0 << -1;
    // A path that runs through a file is plainly missing, so it expects 0 and not the -1 of a path
    // that could not be examined.
    QTest::newRow("below a file") << QStringLiteral("file/x") << 0 << 0 << -1;
    QTest::newRow("empty path") << QString() << 0 << 0 << -1;
    // Wine reports a path through a link loop as missing, not as unreadable.
    if (testsystem::name() == u"posix")
        QTest::newRow("link loop") << QStringLiteral("loop/x") << -1 << -1 << -1;
    // The attributes of Windows, which POSIX has not.
    if (testsystem::name() == u"windows") {
        // With the archive bit, as files usually carry it.
        QTest::newRow("hidden attribute") << QStringLiteral("file") << 0 << 0 << 34;
        // Attribute words are sums of bits: 36 is archive 32 plus system 4, and the row above has
        // 34, archive 32 plus hidden 2. Either extra bit takes the file out of the normal ones.
        QTest::newRow("system attribute") << QStringLiteral("file") << 0 << 0 << 36;
        QTest::newRow("hidden folder attribute") << QStringLiteral("folder") << 0 << 0 << 2;
        // 33 is archive 32 plus read-only 1. Neither bit hides the file, so it is still found.
        QTest::newRow("read-only, archive") << QStringLiteral("file") << 1 << 1 << 33;
    }
}

void TestFileOperations::existence() {
    QFETCH(QString, relative);
    QFETCH(int, file);
    QFETCH(int, entry);
    QFETCH(int, attributes);
    Tree tree;
    FileOperations ops;
    // Only the null row passes an empty path. Joining it to the tree would test the tree's root
    // folder instead.
    const QString path = relative.isNull() ? QString() : tree.path(relative);
    if (attributes >= 0)
        TESTSYSTEM_MADE_OR_SKIP(testsystem::setAttributeWord(path, attributes));
    const std::optional<FileState> state = ops.fileState(path);
    // No value means that the state could not be determined, which is different from a state that
    // says missing. The flags are compared only when there is one.
    QCOMPARE(state.has_value(), file >= 0);
    if (state) {
        QCOMPARE(state->normalFile, file == 1);
        QCOMPARE(state->normalFile || state->folder, entry == 1);
    }
}

void TestFileOperations::makesOneFolderLevel() {
    Tree tree;
    FileOperations ops;
    QVERIFY(ops.makeFolder(tree.path(QStringLiteral("new"))));
    QVERIFY(QFileInfo(tree.path(QStringLiteral("new"))).isDir());
    // The parent a does not exist, so the call fails, and the next check makes sure that the
    // parent was not created on the way.
    QVERIFY(!ops.makeFolder(tree.path(QStringLiteral("a/b"))));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("a"))));
    // A folder that is already there counts as success, even a hidden one; a file in its place is
    // a failure and keeps its content.
    QVERIFY(ops.makeFolder(tree.path(QStringLiteral(".hiddenfolder"))));
    QVERIFY(!ops.makeFolder(tree.path(QStringLiteral("file"))));
    QCOMPARE(readBytes(tree.path(QStringLiteral("file"))), QByteArray("content"));
}

void TestFileOperations::copy_data() {
    QTest::addColumn<QString>("target"); // how the target is reached
    QTest::addColumn<platform::CopyOutcome>("result");
    QTest::newRow("new file") << QStringLiteral("out/copy") << platform::CopyOutcome::Copied;
    // The old target has 1000 bytes and the source 16, so a copy that overwrote without shortening
    // the file would leave a tail and fail the comparison.
    QTest::newRow("replaces a longer file")
        << QStringLiteral("out/old") << platform::CopyOutcome::Copied;
    // The following rows reach the source by other routes. SameFile must come from the identity of
    // the file, as comparing path strings would miss the links and the dotted path.
    QTest::newRow("the source itself")
        << QStringLiteral("src/file") << platform::CopyOutcome::SameFile;
    QTest::newRow("through a linked folder")
        << QStringLiteral("alias/file") << platform::CopyOutcome::SameFile;
    QTest::newRow("through a dotted path")
        << QStringLiteral("out/../src/./file") << platform::CopyOutcome::SameFile;
    QTest::newRow("a hard link") << QStringLiteral("out/hard") << platform::CopyOutcome::SameFile;
    QTest::newRow("a link to the source")
        << QStringLiteral("out/link") << platform::CopyOutcome::SameFile;
    QTest::newRow("a folder") << QStringLiteral("out/folder") << platform::CopyOutcome::Failed;
    QTest::newRow("missing folder") << QStringLiteral("none/copy") << platform::CopyOutcome::Failed;
}

void TestFileOperations::copy() {
    QFETCH(QString, target);
    QFETCH(platform::CopyOutcome, result);
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    const QByteArray content = "line 1\r\nline 2\r\n";
    StoreFixture::writeFile(root + QStringLiteral("src/file"), content);
    StoreFixture::writeFile(root + QStringLiteral("out/old"), QByteArray(1000, 'o'));
    QDir().mkpath(root + QStringLiteral("out/folder"));
    // All links are attempted in every row, but a row is skipped only if the link it needs could
    // not be made. The plain rows therefore run on systems without links.
    const QString alias =
        testsystem::makeSymlink(root + QStringLiteral("src"), root + QStringLiteral("alias"));
    const QString link = testsystem::makeSymlink(root + QStringLiteral("src/file"),
                                                 root + QStringLiteral("out/link"));
    const QString hard = testsystem::makeHardLink(root + QStringLiteral("src/file"),
                                                  root + QStringLiteral("out/hard"));
    if (target.startsWith(u"alias/"))
        TESTSYSTEM_MADE_OR_SKIP(alias);
    else if (target == u"out/link")
        TESTSYSTEM_MADE_OR_SKIP(link);
    else if (target == u"out/hard")
        TESTSYSTEM_MADE_OR_SKIP(hard);
    FileOperations ops;

    QCOMPARE(ops.copyFile(root + QStringLiteral("src/file"), root + target), result);

    // The source must survive every outcome. This matters most for SameFile, where emptying the
    // target before copying would empty the source as well.
    QCOMPARE(readBytes(root + QStringLiteral("src/file")), content);
    if (result == platform::CopyOutcome::Copied)
        QCOMPARE(readBytes(root + target), content);
    // A folder as target is neither replaced by a file nor given a copy inside it.
    QVERIFY(QFileInfo(root + QStringLiteral("out/folder")).isDir());
    QCOMPARE(QDir(root + QStringLiteral("out/folder")).isEmpty(), true);
}

void TestFileOperations::failedCopyLeavesTheTarget() {
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    StoreFixture::writeFile(root + QStringLiteral("out/target"), "good");
    QDir().mkpath(root + QStringLiteral("src/folder"));
    FileOperations ops;
    // A folder cannot be copied as a file, and the existing target must keep its old content
    // through the failure. The second call has a missing source and must not create its target.
    QCOMPARE(ops.copyFile(root + QStringLiteral("src/folder"), root + QStringLiteral("out/target")),
             platform::CopyOutcome::Failed);
    QCOMPARE(ops.copyFile(root + QStringLiteral("src/none"), root + QStringLiteral("out/new")),
             platform::CopyOutcome::Failed);
    QCOMPARE(readBytes(root + QStringLiteral("out/target")), QByteArray("good"));
    // No temporary file or empty target is left behind.
    QCOMPARE(QDir(root + QStringLiteral("out"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("target")});
}

void TestFileOperations::copyKeepsTheModificationTime() {
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from");
    StoreFixture::writeFile(from, "x");
    // Far in the past, so a copy stamped with the current time cannot pass, and in whole seconds,
    // so no fraction can be lost in a coarser file time.
    const QDateTime then = QDateTime::fromSecsSinceEpoch(1'000'000'000);
    {
        // ReadWrite keeps the content, and setFileTime needs an open file. The block closes it
        // before the copy starts, so no later write through this handle can change the time.
        QFile f(from);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    FileOperations ops;
    QCOMPARE(ops.copyFile(from, dir.path() + QStringLiteral("/to")), platform::CopyOutcome::Copied);
    QCOMPARE(QFileInfo(dir.path() + QStringLiteral("/to")).lastModified(), then);
}

void TestFileOperations::lengthAndAttributes_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("mode"); // POSIX: owner, group, other in octal; Windows: the word to
                                   // set; -1 leaves it
    QTest::addColumn<qint64>("length");
    // The attribute word expected, with -1 for none. A length of -1 likewise stands for no value.
    QTest::addColumn<int>("word");
    if (testsystem::name() == u"windows") {
        // As Windows gives them: a new file carries the archive bit.
        QTest::newRow("new file") << QStringLiteral("file") << -1 << qint64(7) << 32;
        QTest::newRow("read-only only") << QStringLiteral("file") << 1 << qint64(7) << 1;
        QTest::newRow("read-only, archive") << QStringLiteral("file") << 33 << qint64(7) << 33;
        // 39 is 32 + 4 + 2 + 1: archive, system, hidden and read-only together, reported without
        // loss.
        QTest::newRow("all bits") << QStringLiteral("file") << 39 << qint64(7) << 39;
        QTest::newRow("no bits") << QStringLiteral("file") << 0 << qint64(7) << 0;
        // A folder has the directory bit 16 and no length, which is not the same as a length of
        // zero.
        QTest::newRow("folder") << QStringLiteral("folder") << -1 << qint64(-1) << 16;
    } else {
        QTest::newRow("writable file") << QStringLiteral("file") << 0644 << qint64(7) << 0;
        QTest::newRow("read-only file") << QStringLiteral("file") << 0444 << qint64(7) << 1;
        // The owner's write permission decides the read-only bit in these rows: 0466 lacks it and
        // gives 1 although others may write, while 0200 has it and gives 0.
        QTest::newRow("others may write") << QStringLiteral("file") << 0466 << qint64(7) << 1;
        QTest::newRow("owner may only write") << QStringLiteral("file") << 0200 << qint64(7) << 0;
        // On POSIX the hidden bit 2 comes from the leading dot of the name, with no stored
        // attribute behind it.
        QTest::newRow("hidden file") << QStringLiteral(".hidden") << 0644 << qint64(6) << 2;
        QTest::newRow("folder") << QStringLiteral("folder") << 0755 << qint64(-1) << 16;
    }
    QTest::newRow("missing") << QStringLiteral("none") << -1 << qint64(-1) << -1;
}

void TestFileOperations::lengthAndAttributes() {
    QFETCH(QString, relative);
    QFETCH(int, mode);
    QFETCH(qint64, length);
    QFETCH(int, word);
    Tree tree;
    const QString path = tree.path(relative);
    if (mode >= 0 && testsystem::name() == u"windows")
        TESTSYSTEM_MADE_OR_SKIP(testsystem::setAttributeWord(path, mode));
    else if (mode >= 0)
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(posixPermissions(mode))));
    FileOperations ops;
    const std::optional<FileState> state = ops.fileState(path);
    // A missing path must still yield a state, one with neither length nor attributes; having no
    // state at all is kept for paths that cannot be examined.
    QVERIFY(state);
    QCOMPARE(state->length, length < 0 ? std::nullopt : std::optional<qint64>(length));
    QCOMPARE(state->attributes, word < 0 ? std::nullopt : std::optional<int>(word));
    if (testsystem::name() == u"windows")
        testsystem::setAttributeWord(path, 0); // so the temporary folder can go
}

void TestFileOperations::deletesFilesOnly() {
    Tree tree;
    FileOperations ops;
    QVERIFY(ops.deleteFile(tree.path(QStringLiteral("file"))));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("file"))));
    // Deleting what is already gone counts as a failure, so the result tells whether this call
    // removed the file.
    QVERIFY(!ops.deleteFile(tree.path(QStringLiteral("file"))));
    QVERIFY(!ops.deleteFile(tree.path(QStringLiteral("folder"))));
    QVERIFY(QFileInfo(tree.path(QStringLiteral("folder"))).isDir());
}

void TestFileOperations::listsAndRemovesOnlyEmptyFolders() {
    Tree tree;
    FileOperations ops;
    std::optional<QStringList> names = ops.listFolder(tree.root());
    QVERIFY(names);
    // The order of the names is not part of the contract, so they are sorted before comparing; the
    // dot sorts ahead of the letters.
    names->sort();
    // Hidden names must be listed too, since a folder that holds only those is not empty, while
    // the entries . and .. must not appear.
    QStringList all{QStringLiteral(".hidden"), QStringLiteral(".hiddenfolder"),
                    QStringLiteral("file"), QStringLiteral("folder")};
    if (tree.hasLoop)
        all.append(QStringLiteral("loop"));
    QCOMPARE(*names, all);
    // An empty folder gives an empty list, but a missing folder or a file gives no list. A caller
    // can thus tell nothing inside from not readable.
    QCOMPARE(ops.listFolder(tree.path(QStringLiteral("folder"))),
             std::optional<QStringList>(QStringList()));
    QCOMPARE(ops.listFolder(tree.path(QStringLiteral("none"))), std::nullopt);
    QCOMPARE(ops.listFolder(tree.path(QStringLiteral("file"))), std::nullopt);

    // A folder with content is refused as a whole, and the hidden file is read afterwards to show
    // that nothing was removed first.
    QVERIFY(!ops.removeFolder(tree.root()));
    QCOMPARE(readBytes(tree.path(QStringLiteral(".hidden"))), QByteArray("secret"));
    QVERIFY(!ops.removeFolder(tree.path(QStringLiteral("file"))));
    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("file"))));
    // A link is not removed as a folder. Where the link could not be made, the path is missing and
    // the refusal holds as well.
    QVERIFY(!ops.removeFolder(tree.path(QStringLiteral("loop"))));
    QVERIFY(ops.removeFolder(tree.path(QStringLiteral("folder"))));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("folder"))));
}

void TestFileOperations::appendsLines_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Two lines are appended: 板\スレ\1.idx, then one with no CP932 form, then a\b\2.idx.
    const QByteArray lines = "\x94\xc2\\\x83\x58\x83\x8c\\1.idx\r\na\\b\\2.idx\r\n";
    QTest::newRow("new file") << false << QByteArray() << lines;
    // No separator is put in front of the first line of an empty file, so the result equals that
    // of a new one.
    QTest::newRow("empty file") << true << QByteArray() << lines;
    QTest::newRow("ends with CR LF") << true << QByteArray("x\r\n") << "x\r\n" + lines;
    // A lone CR already counts as a line end, so nothing is added before the new lines.
    QTest::newRow("ends with CR") << true << QByteArray("x\r") << "x\r" + lines;
    // The unfinished line is closed with CR LF first; otherwise the first entry would be glued to
    // the x.
    QTest::newRow("no line end") << true << QByteArray("x") << "x\r\n" + lines;
    // A lone LF does not count as a line end, so CR LF follows it and the bytes become x, LF, CR,
    // LF before the new lines.
    QTest::newRow("lone LF") << true << QByteArray("x\n") << "x\n\r\n" + lines;
}

void TestFileOperations::appendsLines() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString list = dir.path() + QStringLiteral("/list.idx");
    if (exists)
        StoreFixture::writeFile(list, before);
    FileOperations ops;

    QVERIFY(ops.openList(list));
    QCOMPARE(ops.appendListLine(QStringLiteral("板\\スレ\\1.idx")), LineResult::Written);
    // The emoji has no CP932 form. The whole line must be left out, including the encodable part
    // before it, and the list must go on accepting lines.
    QCOMPARE(ops.appendListLine(QStringLiteral("a\\b\\") + QString::fromUcs4(U"\U0001F600")),
             LineResult::NotEncodable);
    QCOMPARE(ops.appendListLine(QStringLiteral("a\\b\\2.idx")), LineResult::Written);
    QVERIFY(ops.closeList());

    // Read after closeList, when everything appended has to be in the file.
    QCOMPARE(readBytes(list), after);
}

void TestFileOperations::listThatCannotBeOpened_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("in a missing folder") << QStringLiteral("none/list.idx");
}

void TestFileOperations::listThatCannotBeOpened() {
    QFETCH(QString, relative);
    Tree tree;
    FileOperations ops;
    QVERIFY(!ops.openList(tree.path(relative)));
    // Appending after a failed open is allowed and reports NotWritten. The check below shows that
    // the open made no missing folder.
    QCOMPARE(ops.appendListLine(QStringLiteral("a\\b\\1.idx")), LineResult::NotWritten);
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("none"))));
}

void TestFileOperations::readOnlyList() {
    // Refused even where the system would let this user write it (root).
    QTemporaryDir dir;
    const QString list = dir.path() + QStringLiteral("/list.idx");
    StoreFixture::writeFile(list, "x\r\n");
    QVERIFY(testsystem::setReadOnly(list, true));
    FileOperations ops;
    // The refusal comes at the open, before any line is offered, and the bytes stay as they were.
    QVERIFY(!ops.openList(list));
    QCOMPARE(readBytes(list), QByteArray("x\r\n"));
    // Lifts the protection again for the removal of the temporary folder, as Windows can refuse to
    // delete a read-only file.
    testsystem::setReadOnly(list, false);
}

QTEST_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
