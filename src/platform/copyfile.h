#pragma once

#include <QString>

#include <functional>

namespace platform {

enum class CopyOutcome {
    Copied,
    SameFile, // the target is the source itself, reached by another path: nothing written
    Failed,   // the target, if there was one, is unchanged
};

// Copies a regular file over a target through a new file beside the target, named by
// temporaryName() (asked again while a name is taken), which replaces the target in one step
// once it is whole. The copy keeps the source's modification time. A target that is the
// source by identity is left alone. durable: the copy and its name are on the medium before
// this returns.
CopyOutcome copyThroughTemporary(const QString& from, const QString& to,
                                 const std::function<QString()>& temporaryName, bool durable);

} // namespace platform
