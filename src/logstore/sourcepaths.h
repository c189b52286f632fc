#pragma once

#include <QString>

// The chosen favorite list and the folders derived from it.
struct SourcePaths {
    QString favoritePath;
    QString sourceFolder; // non-empty once a favorite list has been chosen
    QString logRoot;
};

enum class FavoritePick {
    Missing,  // no such file: only favoritePath changed
    AskName,  // paths set; the name is not favorite.idx, so the user must confirm it
    Accepted, // paths set
};

// Takes the file name a dialog returned: sets favoritePath, and the folders when the file is
// there. A name that does not end with exactly "favorite.idx" needs the user's confirmation.
FavoritePick applyFavoritePick(SourcePaths& paths, const QString& chosen);

namespace favoritepick {
inline const QString dialogTitle = QStringLiteral("Favorite.idxファイルの指定");
inline const QString dialogFilter = QStringLiteral("favorite file|favorite.idx|All|*.*");
inline const QString nameQuestion =
    QStringLiteral("?(・∀・)? ファイル名がfavorite.idxじゃないけどイイ？");
inline const QString nameQuestionTitle = QStringLiteral("確認するあるよ");
} // namespace favoritepick
