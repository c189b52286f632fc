#pragma once

#include "platform/copyfile.h"
#include "platform/durablefile.h"
#include "platform/fileentries.h"
#include "platform/freespace.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace transfer {

enum class LineResult {
    Written,
    NotEncodable, // the text has no CP932 form: nothing written
    NotWritten,   // the write failed: the list keeps the bytes it had
};

// The attribute word of a read-only file, as the store's home system defines it: the move keeps
// a thread whose index file carries it and nothing else.
namespace attribute {
constexpr int ReadOnly = 1;
} // namespace attribute

// What one look at a path tells.
struct FileState {
    bool normalFile = false; // a file there that is not hidden (a name starting with ".") nor a
                             // system file
    bool folder = false;     // a folder there that is not hidden
    std::optional<qint64> length;  // of a regular file, hidden or not
    std::optional<int> attributes; // the attribute word (bits in namespace attribute)
};

// The file services the transfer run uses, on this machine's file system. A test that cannot
// be made (the folder cannot be read, the medium is gone) answers nothing rather than a guess;
// so does a reading. Tests derive from it to put faults in.
//
// Attribute words: Windows keeps them on every file. On POSIX they are made from the mode: a
// file whose owner-write bit is clear is read-only (1) and nothing else, since POSIX has no
// archive or system bit; a name starting with "." is hidden (2); a folder has 16. So a
// read-only file reads as exactly 1 there, the word the move keeps a thread for.
class FileOperations {
public:
    FileOperations();
    virtual ~FileOperations();
    FileOperations(const FileOperations&) = delete;
    FileOperations& operator=(const FileOperations&) = delete;

    // A path where nothing is has a state too: neither file nor folder.
    virtual std::optional<FileState> fileState(const QString& path);
    // Creates one folder level; its parent must exist.
    virtual bool makeFolder(const QString& path) { return platform::makeFolder(path); }
    // The copy takes the target's name only once it is whole, so an existing target is never
    // left half-written. It is not flushed: see flushCopies().
    virtual platform::CopyOutcome copyFile(const QString& from, const QString& to) {
        return platform::copyFile(from, to);
    }
    virtual bool deleteFile(const QString& path) { return platform::deleteFile(path); }
    // Every entry of a folder, hidden ones included, without "." and ".."; with atMost given,
    // no more than that many.
    virtual std::optional<QStringList> listFolder(const QString& path, int atMost = -1) {
        return platform::listFolder(path, atMost);
    }
    // Removes a folder only when it is empty.
    virtual bool removeFolder(const QString& path) { return platform::removeEmptyFolder(path); }

    // Copies do not reach the medium on their own; a move flushes a group of them at once,
    // before it deletes their sources. True when the files and the folders that name them (the
    // folders they went into and those that hold folders made for them) are on the medium.
    // The open list is the anchor that reports the system's failures to write them out.
    virtual bool flushCopies(const QStringList& files, const QStringList& folders);

    // The destination list: opened for appending (created when missing) for the whole run. A
    // list that does not end with a line end gets CR LF before the first appended line, so
    // that the new line does not run into its last one.
    virtual bool openList(const QString& path);
    // Appends text and CR LF in CP932. A line that fails half-way is cut off again, so the
    // list never keeps half a line.
    virtual LineResult appendListLine(const QString& text);
    // The lines appended so far, and the list's own name when the open created it, are on the
    // medium.
    virtual bool flushList();
    // Whether the open list is still the file at its path (by device and inode, volume and file
    // index, not by name) with the lines written to it since it was opened. Another program
    // may have renamed a file over it, removed it or written it anew; lines written before went
    // into a file nobody will read, or are gone.
    virtual bool listIsAtItsPath();
    // When the list is no longer at its path: opens the file now there (made when the path is
    // empty) as the list from now on, appends those of lines that it does not hold yet, and puts
    // it and its name on the medium. False when that could not be done; lines that were written
    // stay written.
    virtual bool takeOverList(const QStringList& lines);
    virtual bool closeList();

    // The bytes free on the file system holding the path; nothing when it cannot be read.
    virtual std::optional<qint64> freeSpace(const QString& path) {
        return platform::availableBytes(path);
    }

private:
    // The bytes of one line and CR LF; a line that fails half-way is cut off again.
    bool appendListBytes(const QByteArray& line);
    // The lines of the file at the list's path from a byte on, when it is the open list.
    std::optional<QSet<QByteArray>> linesOfTheList(qint64 from);

    std::unique_ptr<QFile> m_list;
    QString m_listPath;
    std::optional<platform::FileIdentity> m_listIdentity;
    qint64 m_firstWrittenAt = 0; // where the lines this run appended begin
    QList<QByteArray> m_written; // those lines, as bytes without their line end
    bool m_lineEndPending = false;
    bool m_listNameFlushed = true; // false while a list the open created may lack its name
};

} // namespace transfer
