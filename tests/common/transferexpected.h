/*
 * Holds the expected wording of the transfer's questions, titles and results as shared constants
 * for tests to compare with. Nothing is computed or taken from the program, so a changed text
 * there does not change the expectation along with it. Spelling, faces, character widths and CR LF
 * pairs are part of each text.
 */
#pragma once

// The transfer's texts as users know them, written out here rather than taken from the code
// under test.

#include <QString>

namespace transferexpected {
inline const QString app = QStringLiteral("Stowlet");
inline const QString confirmTitle = QStringLiteral("確認するヨ");
inline const QString lowSpace = QStringLiteral(
    "Σ(ﾟДﾟ ) "
    "容量が大変少なくなっています。続行しますか？\r\n続行した場合、途中で中断する可能性があります");
// Begins in mid-sentence with a particle, so the subject has to come before it.
inline const QString listExists =
    QStringLiteral("はすでに存在するファイルです。(ﾟдﾟ)\r\n追記しますか？");
inline const QString saveTitle = QStringLiteral("移動先フォルダの指定");
// Labels and patterns alternate between the bars: two filters, each followed by its own pattern.
inline const QString saveFilter = QStringLiteral("idx file|*.idx|All|*.*");
inline const QString sameFolder =
    QStringLiteral("(´,_ゝ｀) 元のフォルダと同じとこですよ？ ﾍ(^^ﾍ)(ﾉ^^)ﾉ");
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
// The Item texts are shorter than the Info texts of the same outcome and are not interchangeable.
inline const QString doneItem = QStringLiteral("（・∀・∀・) 完了！");
inline const QString doneInfo = QStringLiteral("(´∀｀) 完了しますた。");
inline const QString failedItem = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗");
inline const QString failedInfo = QStringLiteral("･ﾟ･(ﾉД｀)･ﾟ･失敗しますた。");
} // namespace transferexpected
