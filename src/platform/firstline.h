#pragma once

#include <QByteArray>
#include <QString>

// The first line of a file, for the thousands of index files a search reads. Paths travel as
// bytes in the system's file-name form, so that a search builds each one without a QString.
namespace platform {

// The path in the form readFirstLine takes: the file-name encoding on POSIX, UTF-8 on Windows.
// Both keep ASCII (and so '/' and '.') as it is.
QByteArray pathBytes(const QString& path);

// Reads the file up to its first CR into line, which keeps its memory between calls; false
// when the file is not a normal file (a folder, a FIFO, a device; on Windows a hidden or
// system file), cannot be read, or is empty.
bool readFirstLine(const QByteArray& pathBytes, QByteArray& line);

// One file of readFirstLines: its path, where its line goes, and what readFirstLine answered.
struct FirstLineRead {
    const QByteArray* pathBytes = nullptr;
    QByteArray* line = nullptr;
    bool found = false;
};

// readFirstLine for each of count files, with the reads of all of them under way at once where
// the system can be told what is going to be read (POSIX: all are opened and advised before the
// first is read). Otherwise one after another.
void readFirstLines(FirstLineRead* reads, int count);

} // namespace platform
