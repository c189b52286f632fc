#pragma once

#include <QString>

// The texts of the favorite list's choice: its open dialog and the question that follows a
// file not named favorite.idx.
namespace favoritepick {
inline const QString dialogTitle = QStringLiteral("Favorite.idxファイルの指定");
inline const QString dialogFilter = QStringLiteral("favorite file|favorite.idx|All|*.*");
inline const QString nameQuestion =
    QStringLiteral("?(・∀・)? ファイル名がfavorite.idxじゃないけどイイ？");
inline const QString nameQuestionTitle = QStringLiteral("確認するあるよ");
} // namespace favoritepick
