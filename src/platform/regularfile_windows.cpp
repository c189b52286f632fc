#include "regularfile.h"

#include "winpath.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform {

RegularFile::~RegularFile() {
    if (m_handle)
        CloseHandle(m_handle);
}

bool RegularFile::open(const QString& path) {
    // Shared for everything, so that a browser writing the store at the same time is not
    // disturbed by a search.
    const HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
        CloseHandle(h);
        return false;
    }
    m_handle = h;
    m_size = (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

qint64 RegularFile::read(char* buffer, qint64 size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(qMin<qint64>(size, 1 << 30));
    if (!ReadFile(static_cast<HANDLE>(m_handle), buffer, want, &got, nullptr))
        return -1;
    return got;
}

qint64 RegularFile::readAt(qint64 offset, char* buffer, qint64 size) const {
    // On a handle opened for plain reads the offset goes with the call; the system takes
    // such reads on one handle one after another.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(qMin<qint64>(size, 1 << 30));
    if (!ReadFile(static_cast<HANDLE>(m_handle), buffer, want, &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

} // namespace platform
