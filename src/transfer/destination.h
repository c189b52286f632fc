#pragma once

#include "filedialogstate.h"

#include "prompts/prompts.h"

#include <QString>

namespace transfer {

// The transfer target. Empty until the user picks a list file; a new pick sets all three
// at once so they always describe the same tree.
struct DestinationPaths {
    QString destListPath; // path as picked in the save dialog
    QString destFolder;   // folder holding that file
    QString destLogRoot;  // destFolder + the log folder
};

enum class DestinationChoice {
    Unchanged, // cancelled, or the source folder refused: paths and buttons stay as they were
    Chosen,    // new paths set: enable both transfer buttons
};

// The destination button: asks for a destination list file until the user picks one outside
// the source folder (sourceFolder, compared exactly) or gives up. The dialog state keeps the
// last returned name, so the dialog reopens with it.
DestinationChoice chooseDestination(DestinationPaths& destination, FileDialogState& dialog,
                                    const QString& sourceFolder, Prompts& prompts);

// The three paths for a chosen destination list file.
DestinationPaths destinationFor(const QString& listPath);

} // namespace transfer
