#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Entries of the file system as a directory listing of the store's home system shows them.
namespace platform {

enum class EntryKind {
    Missing,
    NormalFile,
    Folder,
    Other, // hidden, system, or neither file nor folder (a device, a FIFO)
};

// What one look at a path tells.
struct EntryState {
    EntryKind kind = EntryKind::Missing;
    qint64 length = -1; // of a regular file, hidden or not; -1 for anything else
    int attributes = 0; // the attribute word, as attributeWord() gives it
};
// Nothing when that cannot be told; a path where nothing is is Missing.
std::optional<EntryState> entryState(const QString& path);

// What the path names. Hidden and system entries are Other: a listing of normal files and
// folders does not show them. A name starting with "." counts as hidden on every system.
// Nothing when that cannot be told (the folder cannot be read, the medium is gone).
std::optional<EntryKind> entryKind(const QString& path);

// The attribute word: read-only 1, hidden 2, system 4, directory 16, archive 32. Windows
// gives it as it stands. POSIX has no such word: a file whose owner-write bit is clear is
// read-only (1) and nothing else, a name starting with "." is hidden, a folder has 16.
std::optional<int> attributeWord(const QString& path);

// Creates one folder level; true also when the folder was there already.
bool makeFolder(const QString& path);

// Deletes a file (never a folder).
bool deleteFile(const QString& path);

// Removes a folder only when it is empty.
bool removeEmptyFolder(const QString& path);

// Every entry of a folder, hidden and system ones included, without "." and "..". With atMost
// given, at most that many, read no further than needed: whether a folder of thousands of
// files is empty costs one small read.
std::optional<QStringList> listFolder(const QString& path, int atMost = -1);

// True when the name starts with ".", which POSIX tools hide and the store's readers skip.
bool hasDotName(const QString& path);

} // namespace platform
