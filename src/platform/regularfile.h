#pragma once

#include <QString>

// Reading a regular file from its start with plain system calls, for the thousands of index
// files a search opens. Anything that is not a normal file (a folder, a FIFO, a device, and on
// Windows a hidden or system file) is refused at open, without waiting on it.
namespace platform {

class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool open(const QString& path);
    // Bytes read, 0 at the end, -1 on a failure.
    qint64 read(char* buffer, qint64 size);
    // The same from offset on, without moving the position read() goes on from; several
    // threads may call it at once.
    qint64 readAt(qint64 offset, char* buffer, qint64 size) const;
    // The length when it was opened, so that a file of normal size takes a single read.
    qint64 size() const { return m_size; }

private:
    void* m_handle = nullptr;
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace platform
