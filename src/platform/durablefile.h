#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

// Getting written files onto the medium, and telling files apart, on every system we run on.
namespace platform {

// What makes a file the same file, whatever path reaches it.
struct FileIdentity {
    quint64 volume = 0;
    quint64 file = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.volume == b.volume && a.file == b.file;
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};

// The content of a written file is on the medium when this returns true.
bool flushFile(QFileDevice& open);

// The folder's entries (files created, renamed into it or removed) are on the medium. Where the
// system makes names durable by other means, this only checks that the folder is there.
bool flushFolder(const QString& path);

// Puts the files written since anchor was opened, and the folders that name them, on the
// medium together. anchor is a file kept open on the destination from before the first of them
// was written, so that a failure of the system's own writing-out in between is reported too.
//
// Where every folder lies on anchor's file system and that system writes everything out at
// once (on Linux ext2/3/4, XFS, Btrfs, F2FS and tmpfs), one syncfs does it all: for a group of
// 128 files of 1 and 20 KB on ext4, 6.7 ms, against 32 ms for an fsync of each file after
// sync_file_range had started them all, and 120 to 157 ms for an fdatasync of each. Elsewhere
// (other file systems, network shares, Windows without the right to flush a folder) each file
// and then each folder is flushed on its own.
bool flushGroup(const QStringList& files, const QStringList& folders, QFileDevice& anchor);

// Renames a file over another in one step: afterwards the target is the whole new file or, when
// this fails, still the old one.
bool replaceFile(const QString& from, const QString& to);

// Opens a file for appending without a buffer, making it when it is missing, so that other
// programs may still delete it or rename it away meanwhile: POSIX never stops them, and on
// Windows the sharing allows it. A program that replaces the file is then seen by identityOf.
bool openForAppending(QFile& file, const QString& path);

// Whether an open file has been deleted meanwhile: it has no name any more, or (Windows) it
// keeps its name only until the last handle to it is closed, and then goes with everything
// written to it.
bool isDeleted(QFileDevice& open);

// Nothing when the file cannot be reached.
std::optional<FileIdentity> identityOf(const QString& path);
std::optional<FileIdentity> identityOf(QFileDevice& open);

} // namespace platform
