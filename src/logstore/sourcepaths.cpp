/*
 * Records the chosen path first and derives the folders only when the file exists, so after
 * Missing the earlier sourceFolder and logRoot stay beside the new favoritePath.
 */
#include "sourcepaths.h"

#include "storepaths.h"

FavoritePick applyFavoritePick(SourcePaths& paths, const QString& chosen) {
    paths.favoritePath = chosen;
    if (!storepaths::isNormalFile(chosen))
        return FavoritePick::Missing;
    paths.sourceFolder = storepaths::folderPart(chosen);
    paths.logRoot = storepaths::logRootOf(paths.sourceFolder);
    return chosen.endsWith(QStringLiteral("favorite.idx"), Qt::CaseSensitive)
               ? FavoritePick::Accepted
               : FavoritePick::AskName;
}
