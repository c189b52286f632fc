/*
 * Narrows entryState() to its kind or attribute word, leaving system differences there.
 */
#include "fileentries.h"

namespace platform {

std::optional<EntryKind> entryKind(const QString& path) {
    const std::optional<EntryState> state = entryState(path);
    return state ? std::optional(state->kind) : std::nullopt;
}

std::optional<int> attributeWord(const QString& path) {
    const std::optional<EntryState> state = entryState(path);
    // A missing path has no word, though entryKind() does report it.
    if (!state || state->kind == EntryKind::Missing)
        return std::nullopt;
    return state->attributes;
}

} // namespace platform
