#pragma once

#include <QString>

// The texts the destination choice and the transfer run show, exactly as users know them.
namespace transfer::text {

inline const QString lineBreak = QStringLiteral("\r\n");

// Destination choice.
inline const QString saveDialogTitle = QStringLiteral("移動先フォルダの指定");
inline const QString saveDialogFilter = QStringLiteral("idx file|*.idx|All|*.*");
inline const QString sameFolder =
    QStringLiteral("(´,_ゝ｀) 元のフォルダと同じとこですよ？ ﾍ(^^ﾍ)(ﾉ^^)ﾉ");
// The run's message boxes.
inline const QString moveConfirmTitle = QStringLiteral("確認するヨ");
inline const QString lowSpace =
    QStringLiteral("Σ(ﾟДﾟ ) 容量が大変少なくなっています。続行しますか？") + lineBreak +
    QStringLiteral("続行した場合、途中で中断する可能性があります");
inline const QString listExistsSuffix = QStringLiteral("はすでに存在するファイルです。(ﾟдﾟ)") +
                                        lineBreak + QStringLiteral("追記しますか？");
inline const QString chooseAgain = QStringLiteral("移動先を指定し直してください");
inline const QString backupNotice =
    QStringLiteral("( ´、ゝ`)ファイル移動の際には、念のためバックアップをお取りください");
inline const QString moveConfirm = QStringLiteral("本当によろしいですか？(((；ﾟДﾟ))ｶﾞｸｶﾞｸﾌﾞﾙﾌﾞﾙ");
inline const QString removeEmptied = QStringLiteral("空になったフォルダは削除しますか？");
inline const QString noSpace = QStringLiteral("空き容量が足りないため続行できません");
inline const QString moveDone =
    QStringLiteral("ログファイルを移動しますた。(´∀｀)") + lineBreak +
    QStringLiteral("ブラウザを起動してインデックスファイルを再構築してください");
// What the main window shows afterwards.
inline const QString readOnlyStop = QStringLiteral("書き込み先が読みとり専用のため中止しました。");
inline const QString doneItem = QStringLiteral("（・∀・∀・) 完了！");
inline const QString doneInfo = QStringLiteral("(´∀｀) 完了しますた。");
inline const QString failedItem = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗");
inline const QString failedInfo = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗しますた。");
inline const QString errorPrefix = QStringLiteral("ErrorNO:");

// Label3 while the threads are copied or moved: those handled so far of all checked.
inline QString progress(bool move, int done, int total) {
    return (move ? QStringLiteral("移動中… ") : QStringLiteral("コピー中… ")) +
           QString::number(done) + u'/' + QString::number(total);
}
// The information box after the user stopped a run.
inline QString stopped(bool move, int done, int total) {
    return (move ? QStringLiteral("(・∀・)移動を中止しました。") + lineBreak +
                       QStringLiteral("移動したスレッド: ")
                 : QStringLiteral("(・∀・)コピーを中止しました。") + lineBreak +
                       QStringLiteral("コピーしたスレッド: ")) +
           QString::number(done) + u'/' + QString::number(total);
}

} // namespace transfer::text
