#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace transfer {

enum class CopyResult {
    Copied,
    SameFile, // the target is the source itself, reached by another path: nothing written
    Failed,   // the target, if there was one, is unchanged
};

enum class LineResult {
    Written,
    NotEncodable, // the text has no CP932 form: nothing written
    NotWritten,   // the write failed: the list keeps the bytes it had
};

// Attribute word bits, as the store's home system defines them.
namespace attribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
} // namespace attribute

// The file services the transfer run uses. A test that cannot be made (the folder cannot be
// read, the medium is gone) answers nothing rather than a guess; so does a reading.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    // A normal file: not a folder, not hidden (a name starting with "."), not a system file.
    virtual std::optional<bool> fileExists(const QString& path) = 0;
    // A folder or a normal file of that name; hidden entries do not count.
    virtual std::optional<bool> entryExists(const QString& path) = 0;
    // Creates one folder level; its parent must exist.
    virtual bool makeFolder(const QString& path) = 0;
    // Writes the copy beside the target and renames it over the target when complete, so an
    // existing target is never left half-written. durable: the copy is on the medium before
    // this returns.
    virtual CopyResult copyFile(const QString& from, const QString& to, bool durable) = 0;
    virtual std::optional<qint64> fileLength(const QString& path) = 0;
    // The attribute word (bits in namespace attribute).
    virtual std::optional<int> attributes(const QString& path) = 0;
    virtual bool deleteFile(const QString& path) = 0;
    // Every entry of a folder, hidden ones included, without "." and "..".
    virtual std::optional<QStringList> listFolder(const QString& path) = 0;
    // Removes a folder only when it is empty.
    virtual bool removeFolder(const QString& path) = 0;

    // Copies do not reach the medium on their own; a move flushes them, a group at a time,
    // before it deletes their sources. This starts writing a file out without waiting, so
    // that the flushes of a group go out together; a hint only:
    virtual void startFlush(const QString& path) = 0;
    // The file's content is on the medium:
    virtual bool flushFile(const QString& path) = 0;
    // The folder's entries (files renamed into it, folders made in it) are on the medium:
    virtual bool flushFolder(const QString& path) = 0;

    // The destination list: opened for appending (created when missing) for the whole run.
    virtual bool openList(const QString& path) = 0;
    // Appends text and CR LF in CP932.
    virtual LineResult appendListLine(const QString& text) = 0;
    // The lines appended so far, and the list's own name when the open created it, are on the
    // medium.
    virtual bool flushList() = 0;
    // Whether the open list is still the file at its path. Another program may have renamed a
    // file over it or removed it; lines written since then went into a file nobody will read.
    virtual bool listIsAtItsPath() = 0;
    virtual bool closeList() = 0;

    // The bytes free on the file system holding the path; nothing when it cannot be read.
    virtual std::optional<qint64> freeSpace(const QString& path) = 0;
};

} // namespace transfer
