#pragma once

#include "fileoperations.h"

#include <QString>

namespace transfer {

// Copies a file over a target without ever putting either at risk: the content goes to a
// hidden temporary file beside the target, which replaces the target only when it is whole;
// a target that is the source itself (reached by another path or a link) is refused. The copy
// keeps the source's modification time. durable: the copy and its name are on the medium
// before this returns.
CopyResult copyReplacing(const QString& from, const QString& to, bool durable);

// Whether a file name is one copyReplacing() gives its temporary files. A process killed during
// a copy leaves such a file behind; nothing else is named this way.
bool isTemporaryName(const QString& name);

} // namespace transfer
