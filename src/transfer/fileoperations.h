#pragma once

#include "platform/copyfile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace transfer {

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

// What one look at a path tells.
struct FileState {
    bool normalFile = false; // a file there that is not hidden (a name starting with ".") nor a
                             // system file
    bool folder = false;     // a folder there that is not hidden
    std::optional<qint64> length;  // of a regular file, hidden or not
    std::optional<int> attributes; // the attribute word (bits in namespace attribute)
};

// The file services the transfer run uses. A test that cannot be made (the folder cannot be
// read, the medium is gone) answers nothing rather than a guess; so does a reading.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    // A path where nothing is has a state too: neither file nor folder.
    virtual std::optional<FileState> fileState(const QString& path) = 0;
    // Creates one folder level; its parent must exist.
    virtual bool makeFolder(const QString& path) = 0;
    // The copy takes the target's name only once it is whole, so an existing target is never
    // left half-written (platform::copyFile). It is not flushed: see flushCopies().
    virtual platform::CopyOutcome copyFile(const QString& from, const QString& to) = 0;
    virtual bool deleteFile(const QString& path) = 0;
    // Every entry of a folder, hidden ones included, without "." and ".."; with atMost given,
    // no more than that many.
    virtual std::optional<QStringList> listFolder(const QString& path, int atMost = -1) = 0;
    // Removes a folder only when it is empty.
    virtual bool removeFolder(const QString& path) = 0;

    // Copies do not reach the medium on their own; a move flushes a group of them at once,
    // before it deletes their sources. True when the files and the folders that name them (the
    // folders they went into and those that hold folders made for them) are on the medium.
    virtual bool flushCopies(const QStringList& files, const QStringList& folders) = 0;

    // The destination list: opened for appending (created when missing) for the whole run.
    virtual bool openList(const QString& path) = 0;
    // Appends text and CR LF in CP932.
    virtual LineResult appendListLine(const QString& text) = 0;
    // The lines appended so far, and the list's own name when the open created it, are on the
    // medium.
    virtual bool flushList() = 0;
    // Whether the open list is still the file at its path, with the lines written to it.
    // Another program may have renamed a file over it, removed it or written it anew; lines
    // written before went into a file nobody will read, or are gone.
    virtual bool listIsAtItsPath() = 0;
    // When the list is no longer at its path: opens the file now there (made when the path is
    // empty) as the list from now on, appends those of lines that it does not hold yet, and puts
    // it and its name on the medium. False when that could not be done; lines that were written
    // stay written.
    virtual bool takeOverList(const QStringList& lines) = 0;
    virtual bool closeList() = 0;

    // The bytes free on the file system holding the path; nothing when it cannot be read.
    virtual std::optional<qint64> freeSpace(const QString& path) = 0;
};

} // namespace transfer
