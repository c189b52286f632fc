/*
 * Looks at, lists, creates and removes file system entries through the wide Win32 calls, with
 * paths converted by widePath(). One attribute query supplies kind, length and attribute word
 * together. Where a call fails, GetLastError() separates a harmless outcome, such as a missing
 * path, an existing folder or the end of a listing, from a real failure, so it has to be read
 * before another system call replaces it.
 */
#include "fileentries.h"

#include "winpath.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform {
namespace {

// Bits outside this mask are dropped: a compressed file with the archive bit, 0x820, is reported
// as 0x20, that is 32.
constexpr DWORD WordBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

// An unknown drive, server or share and an impossible name count as nothing being there; other
// errors, such as denied access, leave the answer open.
bool isMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH ||
           error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_DRIVE;
}

// missing is written only on failure, so the caller sets it beforehand; it may be null.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> attributeData(const QString& path, bool* missing) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data))
        return data;
    if (missing)
        *missing = isMissingError(GetLastError());
    return std::nullopt;
}

} // namespace

bool hasDotName(const QString& path) {
    // Either separator may come last: in "C:/a\.b" they are at 2 and 4, so the name starts at 5.
    // With neither, -1 + 1 starts at 0.
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return QStringView(path).sliced(slash + 1).startsWith(u'.');
}

std::optional<EntryState> entryState(const QString& path) {
    if (path.isEmpty())
        return EntryState{};
    bool missing = false;
    const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = attributeData(path, &missing);
    if (!data)
        return missing ? std::optional(EntryState{}) : std::nullopt;
    const DWORD word = data->dwFileAttributes;
    EntryState state;
    if ((word & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) ||
        hasDotName(path))
        state.kind = EntryKind::Other;
    else
        state.kind = (word & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::NormalFile;
    // Tested on the word, not on kind, so a hidden file keeps its length although it is Other. A
    // high half of 1 and a low half of 5 make 4294967301 bytes.
    if (!(word & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        state.length =
            static_cast<qint64>((quint64(data->nFileSizeHigh) << 32) | data->nFileSizeLow);
    state.attributes = static_cast<int>(word & WordBits);
    return state;
}

bool makeFolder(const QString& path) {
    const std::wstring name = widePath(path);
    if (CreateDirectoryW(name.c_str(), nullptr))
        return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    // A file of the same name gives the same error, so the attributes must confirm a folder.
    const DWORD word = GetFileAttributesW(name.c_str());
    return word != INVALID_FILE_ATTRIBUTES && (word & FILE_ATTRIBUTE_DIRECTORY);
}

bool deleteFile(const QString& path) {
    // DeleteFile refuses a read-only file, as the store's users expect of it.
    return !path.isEmpty() && DeleteFileW(widePath(path).c_str()) != 0;
}

bool removeEmptyFolder(const QString& path) {
    // RemoveDirectoryW refuses a folder with entries, so no listing is needed first.
    return !path.isEmpty() && RemoveDirectoryW(widePath(path).c_str()) != 0;
}

std::optional<QStringList> listFolder(const QString& path, int atMost) {
    std::wstring pattern = widePath(path);
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // A drive's root has no "." entry: an empty root finds nothing at all.
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return QStringList();
        return std::nullopt;
    }
    QStringList names;
    bool full = false;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != u"." && name != u"..")
            names.append(name);
        // Counted after "." and ".." are skipped, so atMost 1 reads past both to the first real
        // name.
        full = atMost >= 0 && names.size() >= atMost;
    } while (!full && FindNextFileW(search, &found));
    // A listing stopped at its limit has no failed call behind it, so full is tested before the
    // error code, which is read ahead of FindClose.
    const bool complete = full || GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!complete)
        return std::nullopt;
    return names;
}

} // namespace platform
