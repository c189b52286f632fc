#pragma once

// One transfer run over real trees, and what its outcomes look like in the main window.

#include "transferfixture.h"

#include "transfer/transferrun.h"

#include <QDirIterator>
#include <QtTest>

Q_DECLARE_METATYPE(transfer::TransferMode)
Q_DECLARE_METATYPE(FaultyOps::Op)
Q_DECLARE_METATYPE(transfer::RunEnd)

namespace runcheck {
using namespace transfer;

// The texts as users know them.
namespace expected {
inline const QString app = QStringLiteral("Stowlet");
inline const QString confirmTitle = QStringLiteral("確認するヨ");
inline const QString lowSpace = QStringLiteral(
    "Σ(ﾟДﾟ ) "
    "容量が大変少なくなっています。続行しますか？\r\n続行した場合、途中で中断する可能性があります");
inline const QString listExists =
    QStringLiteral("はすでに存在するファイルです。(ﾟдﾟ)\r\n追記しますか？");
inline const QString chooseAgain = QStringLiteral("移動先を指定し直してください");
inline const QString backup =
    QStringLiteral("( ´、ゝ`)ファイル移動の際には、念のためバックアップをお取りください");
inline const QString confirm = QStringLiteral("本当によろしいですか？(((；ﾟДﾟ))ｶﾞｸｶﾞｸﾌﾞﾙﾌﾞﾙ");
inline const QString removeEmptied = QStringLiteral("空になったフォルダは削除しますか？");
inline const QString noSpace = QStringLiteral("空き容量が足りないため続行できません");
inline const QString moveDone =
    QStringLiteral("ログファイルを移動しますた。(´∀｀)"
                   "\r\nブラウザを起動してインデックスファイルを再構築してください");
inline const QString readOnlyStop = QStringLiteral("書き込み先が読みとり専用のため中止しました。");
inline const QString doneItem = QStringLiteral("（・∀・∀・) 完了！");
inline const QString doneInfo = QStringLiteral("(´∀｀) 完了しますた。");
inline const QString failedItem = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗");
inline const QString failedInfo = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗しますた。");
} // namespace expected

inline QString yesNo(const QString& text, const QString& title = expected::app) {
    return QStringLiteral("yesno|") + title + u'|' + text;
}
inline QString ok(const QString& text) {
    return QStringLiteral("ok|") + expected::app + u'|' + text;
}
inline const QStringList moveQuestions{ok(expected::backup),
                                       yesNo(expected::confirm, expected::confirmTitle),
                                       yesNo(expected::removeEmptied)};

// One run over real trees.
struct Setup {
    Trees trees;
    ScriptedWindow window;
    FaultyOps ops;
    ResultTable results;

    void use(const QList<ThreadRecord>& inListOrder) {
        results = Trees::resultsOf(inListOrder);
        window.showResults(results);
    }
    RunOutcome run(TransferMode mode, const DestinationPaths& destination) {
        TransferRun transfer(window, ops);
        return transfer.run(mode, results, trees.logRoot(), destination);
    }
    RunOutcome run(TransferMode mode) { return run(mode, trees.destination()); }

    QByteArray list() const { return readBytes(trees.listPath()); }
    // Every file below the destination folder, relative to it.
    QStringList destFiles() const {
        QStringList files;
        QDirIterator it(trees.destFolder(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(trees.destFolder().size() + 1));
        files.sort();
        return files;
    }
};

inline bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// The thread's files are in the destination with the source's bytes, or (moved) only there.
inline void checkTransferred(const Setup& s, const QString& base, const QByteArray& log,
                             bool moved) {
    const QString idx = base + QStringLiteral(".idx");
    const QString dat = base + QStringLiteral(".dat");
    QCOMPARE(readBytes(s.trees.dest(dat)), log);
    QVERIFY(readBytes(s.trees.dest(idx)).startsWith("0\t0\t0\ttitle "));
    QCOMPARE(exists(s.trees.source(idx)), !moved);
    QCOMPARE(exists(s.trees.source(dat)), !moved);
    if (!moved)
        QCOMPARE(readBytes(s.trees.source(dat)), log);
}

// A run that ended with every thread done.
inline void checkCompleted(const ScriptedWindow& w) {
    QCOMPARE(w.listItems, QStringList{expected::doneItem});
    QVERIFY(!w.listEnabled);
    QCOMPARE(w.infoText, expected::doneInfo);
    QCOMPARE(w.label3, QString());
    QCOMPARE(w.label5, QString());
    QVERIFY(!w.buttonsEnabled);
}

// A run that ended after the last thread with a failure on the way.
inline void checkErrorShown(const ScriptedWindow& w, int number) {
    QCOMPARE(w.infoText, QStringLiteral("ErrorNO:") + QString::number(number));
    QCOMPARE(w.listItems, QStringList());
    QVERIFY(w.listEnabled);
    QCOMPARE(w.label3, QStringLiteral("エントリー3"));
    QCOMPARE(w.label5, QStringLiteral("選択数3"));
    QVERIFY(!w.buttonsEnabled);
}

// A run that stopped before copying anything, at the read-only message.
inline void checkReadOnlyStop(const Setup& s) {
    QCOMPARE(s.window.infoText, expected::readOnlyStop);
    QCOMPARE(s.window.listItems, QStringList());
    QVERIFY(s.window.listEnabled);
    QCOMPARE(s.window.label3, QStringLiteral("エントリー3"));
    QVERIFY(!s.window.buttonsEnabled);
    QVERIFY(!exists(s.trees.destLogRoot() + QStringLiteral("/s")));
}

// A run that ended before it changed anything.
inline void checkUnchanged(const Setup& s, const QStringList& listBefore) {
    QCOMPARE(s.window.listItems, listBefore);
    QCOMPARE(s.window.infoText, QStringLiteral("info before"));
    QCOMPARE(s.window.label3, QStringLiteral("エントリー3"));
    QVERIFY(s.window.buttonsEnabled);
    QVERIFY(s.window.listEnabled);
    QVERIFY(!exists(s.trees.destLogRoot()));
}

} // namespace runcheck
