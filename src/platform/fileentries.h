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

// What the path names. Hidden and system entries are Other: a listing of normal files and
// folders does not show them. A name starting with "." counts as hidden on every system.
// Nothing when that cannot be told (the folder cannot be read, the medium is gone).
std::optional<EntryKind> entryKind(const QString& path);

// The attribute word: read-only 1, hidden 2, system 4, directory 16, archive 32. Windows
// gives it as it stands. POSIX has no such word: a file whose owner-write bit is clear is
// read-only (1) and nothing else, a name starting with "." is hidden, a folder has 16.
std::optional<int> attributeWord(const QString& path);

// The length of a regular file; nothing for anything else.
std::optional<qint64> regularFileLength(const QString& path);

// Creates one folder level; true also when the folder was there already.
bool makeFolder(const QString& path);

// Deletes a file (never a folder).
bool deleteFile(const QString& path);

// Removes a folder only when it is empty.
bool removeEmptyFolder(const QString& path);

// Every entry of a folder, hidden and system ones included, without "." and "..".
std::optional<QStringList> listFolder(const QString& path);

// True when the name starts with ".", which POSIX tools hide and the store's readers skip.
bool hasDotName(const QString& path);

} // namespace platform
