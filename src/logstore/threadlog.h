#pragma once

#include "threadrecord.h"

#include <QString>
#include <QStringList>

// The log of the thread shown in the popup: one post per line, with a fixed last post that
// marks the end. The only view of a thread that the viewer reads; nothing is written back.
struct ThreadLog {
    static constexpr int LineCount = 1006; // entries 0 to 1005
    static constexpr int MaxPosts = 1005;  // room for these and the end marker
    // A post longer than this many bytes is cut there: real posts are a few kilobytes, and a
    // broken file of one huge line would otherwise hold the popup for a long time.
    static constexpr qsizetype MaxLineBytes = 1024 * 1024;

    // Fixed size (LineCount); post numbers are index + 1. endMarker sits at lastPost and
    // the slots after it are blank.
    QStringList logLines = QStringList(LineCount);
    // Index of the end marker: 0 to MaxPosts. Changed only by a load that reads a file.
    int lastPost = 0;
};

namespace threadlog {
// A post in the store's own line format, shown after the last post of every thread.
inline const QString endMarker =
    QStringLiteral("Stowlet,,Stowlet ,  ★★ ★★★ ★★★ ★★★　ログここまで　★★★ ★★★ ★★★ ★★");
} // namespace threadlog

// Loads the .dat of a record from logRoot into log. The table is emptied first in every case.
// Returns true when the popup is to be opened on the loaded log. Returns false, leaving
// lastPost as it was, when the file is missing, hidden or unreadable, or when a record field
// would name a file outside the log tree.
// An empty file gives only the end marker (lastPost 0); a file of more than MaxPosts lines
// gives its first MaxPosts lines; a line of more than MaxLineBytes bytes gives its beginning.
[[nodiscard]] bool LoadThreadLog(ThreadLog& log, const QString& logRoot,
                                 const ThreadRecord& record);
