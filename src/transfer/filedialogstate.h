#pragma once

#include <QString>

namespace transfer {

// The main window's one file dialog object, shared by the choice of the favorite list and the
// choice of the destination: each dialog opens with the file name the last one returned.
struct FileDialogState {
    QString fileName;
};

// A filter in the form "name|patterns|name|patterns" as a Qt name filter list
// ("name (patterns);;name (patterns)"). Several patterns of one entry are separated by ';'.
// "*.*" means every file, so it becomes "*", which on this system also lists names without
// a dot.
QString qtNameFilters(const QString& pipeFilter);

} // namespace transfer
