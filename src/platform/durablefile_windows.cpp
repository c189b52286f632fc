#include "durablefile.h"

#include "winpath.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

namespace platform {
namespace {

HANDLE openExisting(const QString& path, DWORD access, DWORD flags) {
    return CreateFileW(widePath(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

HANDLE handleOf(QFileDevice& open) {
    return open.handle() < 0 ? INVALID_HANDLE_VALUE
                             : reinterpret_cast<HANDLE>(_get_osfhandle(open.handle()));
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool flushFile(const QString& path) {
    // FlushFileBuffers wants a handle that may write, which a read-only file refuses: a copy
    // of a read-only index keeps that attribute, so it is taken off for the flush.
    const std::wstring wide = widePath(path);
    HANDLE handle = openExisting(path, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    const DWORD word = GetFileAttributesW(wide.c_str());
    const bool readOnly = handle == INVALID_HANDLE_VALUE && word != INVALID_FILE_ATTRIBUTES &&
                          (word & FILE_ATTRIBUTE_READONLY);
    if (readOnly && SetFileAttributesW(wide.c_str(), word & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        handle = openExisting(path, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    bool flushed = handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
    if (handle != INVALID_HANDLE_VALUE)
        flushed = CloseHandle(handle) != 0 && flushed;
    if (readOnly)
        flushed = SetFileAttributesW(wide.c_str(), word) != 0 && flushed;
    return flushed;
}

} // namespace

bool flushFile(QFileDevice& open) {
    const HANDLE handle = handleOf(open);
    return open.isOpen() && open.flush() && handle != INVALID_HANDLE_VALUE &&
           FlushFileBuffers(handle) != 0;
}

bool flushFolder(const QString& path) {
    // NTFS journals its names, and replaceFile() writes a rename through; a folder's own handle
    // cannot be flushed without administrator rights.
    const DWORD word = GetFileAttributesW(widePath(path).c_str());
    return word != INVALID_FILE_ATTRIBUTES && (word & FILE_ATTRIBUTE_DIRECTORY);
}

bool flushGroup(const QStringList& files, const QStringList& folders, QFileDevice&) {
    // Without administrator rights there is nothing that flushes a whole volume: each file on
    // its own.
    bool flushed = true;
    for (const QString& file : files)
        flushed = flushFile(file) && flushed;
    for (const QString& folder : folders)
        flushed = flushFolder(folder) && flushed;
    return flushed;
}

bool replaceFile(const QString& from, const QString& to) {
    return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool openForAppending(QFile& file, const QString& path) {
    // Qt's own open never shares deletion, which would keep the browser from replacing its
    // list while a run holds it.
    const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return false;
    }
    return true;
}

std::optional<FileIdentity> identityOf(const QString& path) {
    // Backup semantics let the handle name a folder too; no access is asked for.
    const HANDLE handle = openExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
    const std::optional<FileIdentity> identity = identityOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return identity;
}

bool isDeleted(QFileDevice& open) {
    FILE_STANDARD_INFO info{};
    const HANDLE handle = handleOf(open);
    return handle != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) &&
           info.DeletePending;
}

std::optional<FileIdentity> identityOf(QFileDevice& open) {
    return identityOfHandle(handleOf(open));
}

} // namespace platform
