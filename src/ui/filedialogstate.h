#pragma once

#include <QString>

// What the one file dialog of the main window carries from one use to the next: the file
// name last chosen, which the next open or save dialog starts from.
struct FileDialogState {
    QString fileName;
};
