#pragma once

#include <QString>

namespace platform {

enum class CopyOutcome {
    Copied,
    SameFile, // the target is the source itself, reached by another path: nothing written
    Failed,   // the target, if there was one, is unchanged
};

// Copies a regular file over a target without ever putting either at risk: the content is
// written to a file that is not yet under the target's name (where the system can, one with no
// name at all, which a crash simply discards; else a hidden temporary file beside the target)
// and takes the target's name in one step once it is whole. A target that is the source by
// identity (another form of the path, a link) is left alone. The copy keeps the source's
// modification time. Nothing is flushed: see flushGroup().
CopyOutcome copyFile(const QString& from, const QString& to);

// Whether a file name is one copyFile() gives its temporary files. A process killed during a
// copy may leave such a file behind; nothing else is named this way.
bool isTemporaryName(const QString& name);
// A new such name.
QString temporaryName();

} // namespace platform
