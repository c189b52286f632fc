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

// Applies a name from the open dialog: favoritePath always, the folders only for a file
// that exists. Any other name than favorite.idx comes back as AskName for the caller to confirm.
FavoritePick applyFavoritePick(SourcePaths& paths, const QString& chosen);
