#pragma once

#include "platform/largebuffer.h"
#include "threadrecord.h"

#include <QString>

#include <optional>
#include <vector>

// The log of the thread shown in the popup: one post per line, with a fixed last post that
// marks the end. The only view of a thread that the viewer reads; nothing is written back.
//
// A load keeps the bytes of the posts as the file holds them, in one block, and a post is
// decoded each time it is read: a page shows a few dozen posts of a thousand, and decoding
// them all would cost more than reading the file and keep twice its size.
class ThreadLog {
public:
    static constexpr int LineCount = 1006; // entries 0 to 1005
    static constexpr int MaxPosts = 1005;  // room for these and the end marker
    // A post longer than this many bytes is cut there: real posts are a few kilobytes, and a
    // broken file of one huge line would otherwise hold the popup for a long time.
    static constexpr qsizetype MaxLineBytes = 1024 * 1024;

    ThreadLog() = default;
    ThreadLog(ThreadLog&&) = default;
    ThreadLog& operator=(ThreadLog&&) = default;

    // Entry index: post index + 1 below lastPost, the end marker at lastPost, blank after it
    // and outside 0 to LineCount - 1. A text of its own, valid after the next load too.
    QString line(int index) const;
    // Puts text into entry index (0 to LineCount - 1), for logs made in memory.
    void setLine(int index, const QString& text);
    // Every entry blank; lastPost stays.
    void clear();
    // The bytes the loaded posts keep.
    qsizetype keptBytes() const { return qsizetype(m_bytes.size()); }

    // Index of the end marker: 0 to MaxPosts. Changed only by a load that reads a file.
    int lastPost = 0;

    struct Span {
        qsizetype start = 0;
        qsizetype size = 0;
    };

    // The posts a load kept, as the file holds them: one block of bytes and where each post lies
    // in it, post index order (the end marker is not among them). Empty when entries were set
    // in memory, since line() then answers from those.
    QByteArrayView postBytes() const {
        return m_set.empty() ? QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size()))
                             : QByteArrayView();
    }
    const std::vector<Span>& postSpans() const {
        static const std::vector<Span> none;
        return m_set.empty() ? m_posts : none;
    }

private:
    friend bool LoadThreadLog(ThreadLog& log, const QString& logRoot, const ThreadRecord& record);
    void emptyKeepingRoom(); // as clear(), with the memory kept for the next load

    platform::LargeBuffer m_bytes; // the file from its start to the end of the last kept post
    std::vector<Span> m_posts;     // where each loaded post's bytes lie in m_bytes
    int m_markerAt = -1;           // where a load put the end marker
    std::vector<std::optional<QString>> m_set; // entries set in memory, LineCount or none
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
