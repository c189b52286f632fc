#pragma once

#include "filedialogstate.h"

#include <QString>

#include <optional>

namespace transfer {

// The transfer target. Empty until the user picks a list file; a new pick sets all three
// at once so they always describe the same tree.
struct DestinationPaths {
    QString destListPath; // path as picked in the save dialog
    QString destFolder;   // folder holding that file
    QString destLogRoot;  // destFolder + the log folder
};

// What the save dialog is asked to show.
struct SaveDialogRequest {
    QString title;
    QString filter;               // "name|patterns|…"; see qtNameFilters()
    bool overwritePrompt = false; // confirm before returning a file that already exists
    QString fileName;             // the name the dialog opens with
};

// The dialogs of the destination choice, answered by the main window (or by a test).
class DestinationDialogs {
public:
    virtual ~DestinationDialogs() = default;
    // The chosen path, or nothing when the user cancelled or the dialog failed.
    virtual std::optional<QString> showSave(const SaveDialogRequest& request) = 0;
    // An OK/Cancel box without an icon, OK the default; true for OK.
    virtual bool askOkCancel(const QString& text, const QString& title) = 0;
};

enum class DestinationChoice {
    Unchanged, // cancelled, or the source folder refused: paths and buttons stay as they were
    Chosen,    // new paths set: enable both transfer buttons
};

// The destination button: asks for a destination list file until the user picks one outside
// the source folder (sourceFolder, compared exactly) or gives up. The dialog state keeps the
// last returned name, so the dialog reopens with it.
DestinationChoice chooseDestination(DestinationPaths& destination, FileDialogState& dialog,
                                    const QString& sourceFolder, DestinationDialogs& dialogs);

// The three paths for a chosen destination list file.
DestinationPaths destinationFor(const QString& listPath);

} // namespace transfer
