/*
 * Looks at, lists, creates and removes file system entries through POSIX calls. One stat supplies
 * kind, length and attribute word together, with the word put together from the mode bits and the
 * name. On Linux, listings with a small limit bypass readdir and take entries straight from the
 * kernel; other listings go through opendir. Failures come back as false or nothing, apart from a
 * missing path, which is an answer of its own.
 */
#include "fileentries.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <fcntl.h>
#include <sys/syscall.h>
#endif

namespace platform {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

#ifdef __linux__
std::optional<QStringList> firstEntries(const QString& path, int atMost) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QStringList names;
    alignas(8) char buffer[2048];
    bool failed = false;
    // The folder is opened even for a limit of 0, so an unreadable one still gives nothing rather
    // than an empty list.
    while (names.size() < atMost) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        // Records vary in length, so d_reclen leads to the next. "." and ".." do not count: with
        // atMost 1 an empty folder gives no names, and a folder of thousands stops at its first
        // real one.
        for (long at = 0; at < got && names.size() < atMost;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(QFile::decodeName(name));
            at += entry->d_reclen;
        }
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    return names;
}
#endif

} // namespace

bool hasDotName(const QString& path) {
    // Without a slash lastIndexOf gives -1, so the slice starts at 0. In "a/.git" the slash is at
    // 1 and the name starts at 2.
    return QStringView(path).sliced(path.lastIndexOf(u'/') + 1).startsWith(u'.');
}

std::optional<EntryState> entryState(const QString& path) {
    if (path.isEmpty())
        return EntryState{};
    // One stat for everything the transfer asks of a file.
    struct stat st;
    // ENOENT and ENOTDIR prove that nothing is there; other errors, such as a denied search of a
    // parent folder, leave the answer open. stat follows links, so a dangling link is Missing.
    if (::stat(native(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional(EntryState{}) : std::nullopt;
    EntryState state;
    const bool dotName = hasDotName(path);
    if ((!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || dotName)
        state.kind = EntryKind::Other;
    else
        state.kind = S_ISREG(st.st_mode) ? EntryKind::NormalFile : EntryKind::Folder;
    if (S_ISREG(st.st_mode))
        state.length = static_cast<qint64>(st.st_size);
    if ((st.st_mode & S_IWUSR) == 0)
        state.attributes |= 1;
    if (dotName)
        state.attributes |= 2;
    if (S_ISDIR(st.st_mode))
        state.attributes |= 16;
    // The bits add up: a hidden folder its owner may write to has 2 + 16 = 18.
    return state;
}

bool makeFolder(const QString& path) {
    const QByteArray name = native(path);
    if (::mkdir(name.constData(), 0777) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // It was there already (a hidden folder is not seen by the tests): usable all the same.
    struct stat st;
    // EEXIST also comes when a file has the name, so stat must confirm a folder; a link to a
    // folder passes.
    return ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool deleteFile(const QString& path) {
    const QByteArray name = native(path);
#ifndef __linux__
    // Some systems let a privileged unlink take a folder; Linux never does.
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
#endif
    return ::unlink(name.constData()) == 0;
}

bool removeEmptyFolder(const QString& path) {
    // rmdir removes nothing but an empty folder, whatever happened since it was listed.
    return !path.isEmpty() && ::rmdir(native(path).constData()) == 0;
}

std::optional<QStringList> listFolder(const QString& path, int atMost) {
#ifdef __linux__
    // readdir reads 32 KB of entries at a time, some 800 names: a few are read here.
    if (atMost >= 0 && atMost <= 64)
        return firstEntries(path, atMost);
#endif
    DIR* dir = ::opendir(native(path).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (atMost >= 0 && names.size() >= atMost)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
        // readdir returns null both at the end and on an error, and errno alone tells them apart.
        // It is cleared before the next call because decoding and appending names may have set it.
        errno = 0;
    }
    // Taken before closedir, which may change errno.
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

} // namespace platform
