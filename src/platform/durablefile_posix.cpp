/*
 * Gets written data onto the medium with fsync or, on Linux where the file system allows it, one
 * syncfs, and tells files apart by device and inode number. A group flush first checks the
 * anchor's file system and the folders; failing that, it starts the writes of the files, then
 * flushes files and folders path by path, folders last.
 */
#include "durablefile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace platform {
namespace {

// A signal can interrupt open, so EINTR means another try; other errors leave a negative
// descriptor, which flushDescriptor() turns into false.
int openForFlush(const QString& path, int flags) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool flushDescriptor(int fd) {
    return fd >= 0 && ::fsync(fd) == 0;
}

bool flushPath(const QString& path, int flags) {
    const int fd = openForFlush(path, flags);
    const bool flushed = flushDescriptor(fd);
    // close can report a write error of its own, so its failure fails the flush even after a good
    // fsync.
    if (fd >= 0 && ::close(fd) != 0)
        return false;
    return flushed;
}

#ifdef __linux__
// Whether one syncfs on anchor puts everything written in folders on the medium: they lie on
// anchor's file system, and it is one whose syncfs writes out every file and name and waits
// for them. FUSE and network file systems may not, and are flushed file by file.
bool wholeSystemFlush(QFileDevice& anchor, const QStringList& folders) {
    struct stat anchorStat;
    struct statfs system;
    if (anchor.handle() < 0 || ::fstat(anchor.handle(), &anchorStat) != 0 ||
        ::fstatfs(anchor.handle(), &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        break;
    default:
        return false;
    }
    // syncfs reaches one file system, so a single folder with another st_dev, or one that stat
    // cannot reach, sends the whole group to the path-by-path flush.
    for (const QString& folder : folders) {
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 ||
            st.st_dev != anchorStat.st_dev)
            return false;
    }
    return true;
}
#endif

FileIdentity identityOf(const struct stat& st) {
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

} // namespace

bool flushFile(QFileDevice& open) {
    // fsync covers what the kernel already has, so Qt's buffer goes out first; a file open for
    // reading alone has nothing to write out.
    return open.isOpen() && (!(open.openMode() & QIODevice::WriteOnly) || open.flush()) &&
           flushDescriptor(open.handle());
}

bool flushFolder(const QString& path) {
    return flushPath(path, O_RDONLY | O_DIRECTORY);
}

bool flushGroup(const QStringList& files, const QStringList& folders, QFileDevice& anchor) {
#ifdef __linux__
    if (wholeSystemFlush(anchor, folders))
        return ::syncfs(anchor.handle()) == 0;
    // Every write started before the first flush waits, so that they go out together.
    for (const QString& file : files) {
        const int fd = openForFlush(file, O_RDONLY | O_NONBLOCK);
        // Offset 0 and length 0 mean the whole file. Failures are ignored here because this pass
        // merely starts the writing; the fsync below decides the result.
        if (fd >= 0) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }
#else
    Q_UNUSED(anchor);
#endif
    // The flush stands left of && so that it runs even after a failure: with the first of three
    // files failing, the other two are still flushed and the answer stays false.
    bool flushed = true;
    for (const QString& file : files)
        flushed = flushPath(file, O_RDONLY | O_NONBLOCK) && flushed;
    for (const QString& folder : folders)
        flushed = flushFolder(folder) && flushed;
    return flushed;
}

bool replaceFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool openForAppending(QFile& file, const QString& path) {
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

bool isDeleted(QFileDevice& open) {
    struct stat st;
    // An unlinked file lives on through its descriptor with a link count of 0; one that keeps a
    // second hard link counts 1 and is not deleted.
    return open.handle() >= 0 && ::fstat(open.handle(), &st) == 0 && st.st_nlink == 0;
}

std::optional<FileIdentity> identityOf(QFileDevice& open) {
    struct stat st;
    if (open.handle() < 0 || ::fstat(open.handle(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

} // namespace platform
