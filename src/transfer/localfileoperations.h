#pragma once

#include "fileoperations.h"

#include "platform/durablefile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>

#include <memory>

namespace transfer {

// The file services on this machine's file system.
//
// Attribute words: Windows keeps them on every file. On POSIX they are made from the mode:
// a file whose owner-write bit is clear is read-only (1) and nothing else, since POSIX has no
// archive or system bit; a name starting with "." is hidden (2); a folder has 16. So a
// read-only file reads as exactly 1 there, the word the move keeps a thread for.
class LocalFileOperations : public FileOperations {
public:
    ~LocalFileOperations() override;

    std::optional<FileState> fileState(const QString& path) override;
    bool makeFolder(const QString& path) override;
    platform::CopyOutcome copyFile(const QString& from, const QString& to) override;
    bool deleteFile(const QString& path) override;
    std::optional<QStringList> listFolder(const QString& path, int atMost = -1) override;
    bool removeFolder(const QString& path) override;
    // With the open list as the anchor that reports the system's failures to write them out.
    bool flushCopies(const QStringList& files, const QStringList& folders) override;

    // A list that does not end with a line end gets CR LF before the first appended line, so
    // that the new line does not run into its last one.
    bool openList(const QString& path) override;
    // A line that fails half-way is cut off again, so the list never keeps half a line.
    LineResult appendListLine(const QString& text) override;
    bool flushList() override;
    // By device and inode (volume and file index), not by name; and the lines written since
    // the list was opened are still in it.
    bool listIsAtItsPath() override;
    bool takeOverList(const QStringList& lines) override;
    bool closeList() override;

    std::optional<qint64> freeSpace(const QString& path) override;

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
