#pragma once

#include <QFile>
#include <QString>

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

// Asks the system to start writing a file's content out, without waiting. Flushing a group of
// files goes much faster when every one of them was started first. Only a hint: false when it
// could not be given, and the flush itself still decides.
bool startFlush(const QString& path);

// The content of a written file is on the medium when these return true.
bool flushFile(const QString& path);
bool flushFile(QFileDevice& open);

// The folder's entries (files created, renamed into it or removed) are on the medium. Where the
// system makes names durable by other means, this only checks that the folder is there.
bool flushFolder(const QString& path);

// Renames a file over another in one step: afterwards the target is the whole new file or, when
// this fails, still the old one.
bool replaceFile(const QString& from, const QString& to);

// Opens a file for appending without a buffer, making it when it is missing, so that other
// programs may still delete it or rename it away meanwhile: POSIX never stops them, and on
// Windows the sharing allows it. A program that replaces the file is then seen by identityOf.
bool openForAppending(QFile& file, const QString& path);

// Nothing when the file cannot be reached.
std::optional<FileIdentity> identityOf(const QString& path);
std::optional<FileIdentity> identityOf(QFileDevice& open);

} // namespace platform
