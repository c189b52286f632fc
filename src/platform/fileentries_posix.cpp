#include "fileentries.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

bool hasDotName(const QString& path) {
    return QStringView(path).sliced(path.lastIndexOf(u'/') + 1).startsWith(u'.');
}

std::optional<EntryKind> entryKind(const QString& path) {
    if (path.isEmpty())
        return EntryKind::Missing;
    // One stat; the transfer asks this several times per thread.
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional(EntryKind::Missing)
                                                   : std::nullopt;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return EntryKind::Other;
    if (hasDotName(path))
        return EntryKind::Other;
    return S_ISREG(st.st_mode) ? EntryKind::NormalFile : EntryKind::Folder;
}

std::optional<int> attributeWord(const QString& path) {
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    int word = 0;
    if ((st.st_mode & S_IWUSR) == 0)
        word |= 1;
    if (hasDotName(path))
        word |= 2;
    if (S_ISDIR(st.st_mode))
        word |= 16;
    return word;
}

std::optional<qint64> regularFileLength(const QString& path) {
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<qint64>(st.st_size);
}

bool makeFolder(const QString& path) {
    const QByteArray name = native(path);
    if (::mkdir(name.constData(), 0777) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // It was there already (a hidden folder is not seen by the tests): usable all the same.
    struct stat st;
    return ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool deleteFile(const QString& path) {
    const QByteArray name = native(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(name.constData()) == 0;
}

bool removeEmptyFolder(const QString& path) {
    // rmdir removes nothing but an empty folder, whatever happened since it was listed.
    return !path.isEmpty() && ::rmdir(native(path).constData()) == 0;
}

std::optional<QStringList> listFolder(const QString& path) {
    DIR* dir = ::opendir(native(path).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
        errno = 0;
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

} // namespace platform
