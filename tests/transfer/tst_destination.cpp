/*
 * Runs chooseDestination against scripted prompts and checks everything it leaves behind: the
 * choice returned, the three destination paths, the same-folder boxes shown and the name kept in
 * the dialog state. A table row supplies the answers, which are queued before the call because the
 * call takes its input from the prompts object. The recorded dialog requests are then walked in
 * order to see what each one opened with. A second table covers the conversion of pipe-separated
 * filters to the form Qt's file dialogs take.
 */
#include "transfer/destination.h"
#include "transfer/filedialogstate.h"

#include "../common/scriptedprompts.h"

#include <QtTest>

using namespace transfer;

// Lets the enum travel in a QVariant, which addColumn and QFETCH need for a column of this type.
Q_DECLARE_METATYPE(DestinationChoice)

namespace {

// Stands for a cancelled file dialog in the table; choose() turns it into std::nullopt, so it
// never reaches the code as a path.
const QString cancel = QStringLiteral("<cancel>");

} // namespace

class TestDestination : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choose_data();
    void choose();
    void nameFilters_data();
    void nameFilters();
};

void TestDestination::choose_data() {
    // One entry for each file dialog expected, so the length of the list is checked as the number
    // of dialogs too.
    QTest::addColumn<QStringList>("saves");
    QTest::addColumn<QList<bool>>("oks");
    QTest::addColumn<DestinationChoice>("choice");
    QTest::addColumn<QStringList>("paths"); // list, folder, log root afterwards
    QTest::addColumn<int>("sameFolderBoxes");
    QTest::addColumn<QString>("dialogName"); // the name the next dialog opens with

    const auto chosen = DestinationChoice::Chosen;
    const auto unchanged = DestinationChoice::Unchanged;
    // The same three paths that destinationFor gives for /old/list.idx in choose(), so a row
    // ending in Unchanged compares with its starting state.
    const QStringList old{QStringLiteral("/old/list.idx"), QStringLiteral("/old"),
                          QStringLiteral("/old/log")};
    const QString favorite = QStringLiteral("/store/favorite.idx");
    auto paths = [](const char* list, const char* folder, const char* logRoot) {
        return QStringList{QString::fromLatin1(list), QString::fromLatin1(folder),
                           QString::fromLatin1(logRoot)};
    };

    QTest::newRow("cancel") << QStringList{cancel} << QList<bool>{} << unchanged << old << 0
                            << favorite;
    QTest::newRow("another folder")
        << QStringList{QStringLiteral("/dest/list.idx")} << QList<bool>{} << chosen
        << paths("/dest/list.idx", "/dest", "/dest/log") << 0 << QStringLiteral("/dest/list.idx");
    // The favorite list lies in /store, the source folder of every row, so the box appears; Cancel
    // there ends the choice without a second dialog.
    QTest::newRow("the favorite list, Cancel")
        << QStringList{favorite} << QList<bool>{false} << unchanged << old << 1 << favorite;
    QTest::newRow("source folder, OK, another folder")
        << QStringList{QStringLiteral("/store/other.idx"), QStringLiteral("/dest/list.idx")}
        << QList<bool>{true} << chosen << paths("/dest/list.idx", "/dest", "/dest/log") << 1
        << QStringLiteral("/dest/list.idx");
    // OK in the box only leads back to the file dialog. Cancelling that one keeps the old paths,
    // yet the dialog state holds the refused name.
    QTest::newRow("source folder, OK, cancel")
        << QStringList{QStringLiteral("/store/other.idx"), cancel} << QList<bool>{true} << unchanged
        << old << 1 << QStringLiteral("/store/other.idx");
    QTest::newRow("source folder twice")
        << QStringList{favorite, favorite, QStringLiteral("/dest/list.idx")}
        << QList<bool>{true, true} << chosen << paths("/dest/list.idx", "/dest", "/dest/log") << 2
        << QStringLiteral("/dest/list.idx");
    // Folders are compared with regard to letter case: /Store is not /store, so no box appears.
    QTest::newRow("letter case differs")
        << QStringList{QStringLiteral("/Store/list.idx")} << QList<bool>{} << chosen
        << paths("/Store/list.idx", "/Store", "/Store/log") << 0
        << QStringLiteral("/Store/list.idx");
    // Only the source folder itself is questioned, not one below it. The log root is still the
    // folder plus log, here /store/log/log.
    QTest::newRow("below the source folder")
        << QStringList{QStringLiteral("/store/log/list.idx")} << QList<bool>{} << chosen
        << paths("/store/log/list.idx", "/store/log", "/store/log/log") << 0
        << QStringLiteral("/store/log/list.idx");
    // The root keeps its slash as a folder, but joining must not double it: "/" gives "/log", not
    // "//log".
    QTest::newRow("root folder") << QStringList{QStringLiteral("/list.idx")} << QList<bool>{}
                                 << chosen << paths("/list.idx", "/", "/log") << 0
                                 << QStringLiteral("/list.idx");
    // A backslash separates folder and name as well. The list path keeps it, while the log root is
    // joined with a forward slash: "D:" gives "D:/log".
    QTest::newRow("drive root") << QStringList{QStringLiteral("D:\\list.idx")} << QList<bool>{}
                                << chosen << paths("D:\\list.idx", "D:", "D:/log") << 0
                                << QStringLiteral("D:\\list.idx");
}

void TestDestination::choose() {
    QFETCH(QStringList, saves);
    QFETCH(QList<bool>, oks);
    QFETCH(DestinationChoice, choice);
    QFETCH(QStringList, paths);
    QFETCH(int, sameFolderBoxes);
    QFETCH(QString, dialogName);
    DestinationPaths destination = destinationFor(QStringLiteral("/old/list.idx"));
    FileDialogState dialog{QStringLiteral("/store/favorite.idx")};
    ScriptedPrompts prompts;
    prompts.answerUnscriptedWithEscape();
    for (const QString& save : saves)
        prompts.setNextFile(save == cancel ? std::nullopt : std::optional<QString>(save));
    for (const bool ok : oks)
        prompts.setNextAnswer(ok ? MessageAnswer::Ok : MessageAnswer::Cancel);

    QCOMPARE(chooseDestination(destination, dialog, QStringLiteral("/store"), prompts), choice);

    QCOMPARE(
        (QStringList{destination.destListPath, destination.destFolder, destination.destLogRoot}),
        paths);
    QCOMPARE(dialog.fileName, dialogName);
    const QString box =
        QStringLiteral("Stowlet|(´,_ゝ｀) 元のフォルダと同じとこですよ？ ﾍ(^^ﾍ)(ﾉ^^)ﾉ");
    QStringList boxes;
    for (const ScriptedPrompts::Message& m : std::as_const(prompts.messages))
        boxes.append(m.title + u'|' + m.text);
    // Builds that many copies of the text, so count, title and wording are compared at once; zero
    // expects no box.
    QCOMPARE(boxes, QStringList(sameFolderBoxes, box));
    // Every dialog is set up anew and opens with the name the one before returned.
    QCOMPARE(prompts.fileQuestions.size(), saves.size());
    QString opensWith = QStringLiteral("/store/favorite.idx");
    for (qsizetype i = 0; i < prompts.fileQuestions.size(); ++i) {
        const FileDialogRequest& r = prompts.fileQuestions[i].request;
        QCOMPARE(r.title, QStringLiteral("移動先フォルダの指定"));
        QCOMPARE(r.filter, QStringLiteral("idx file|*.idx|All|*.*"));
        QVERIFY(r.overwritePrompt);
        QCOMPARE(r.fileName, opensWith);
        // A cancelled dialog returns no name, so the expected one stays. After /store/other.idx is
        // refused, the next request must open with /store/other.idx.
        if (saves[i] != cancel)
            opensWith = saves[i];
    }
}

void TestDestination::nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    // The pattern *.* becomes a plain *, since Qt would otherwise match only names with a dot in
    // them.
    QTest::newRow("destination") << QStringLiteral("idx file|*.idx|All|*.*")
                                 << QStringLiteral("idx file (*.idx);;All (*)");
    QTest::newRow("favorite list") << QStringLiteral("favorite file|favorite.idx|All|*.*")
                                   << QStringLiteral("favorite file (favorite.idx);;All (*)");
    // Semicolons between patterns become spaces, the separator inside the parentheses of a Qt
    // filter.
    QTest::newRow("several patterns")
        << QStringLiteral("Logs|*.dat;*.idx") << QStringLiteral("Logs (*.dat *.idx)");
    QTest::newRow("empty") << QString() << QString();
}

void TestDestination::nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(qtNameFilters(filter), qt);
}

QTEST_MAIN(TestDestination)
#include "tst_destination.moc"
