/*
 * Carries out the same helpers with Win32 calls, on absolute paths with backslashes. What Windows
 * lacks, such as FIFOs, is answered with a fixed reason, which the tests can turn into a skip.
 * Links and drive mappings are looked at again after the call, because under Wine success may mean
 * that nothing was made. Handles and drive letters belong to holders that release them on
 * destruction.
 */
#include "testsystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace testsystem {
namespace {

// Makes the path absolute against the current folder, since a drive mapping needs a full path as
// its target.
std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

// Reads the thread's last error, so call it before another system call can replace the number.
QString failure(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(" failed: error ") +
           QString::number(GetLastError());
}

// Takes over a handle that must be valid: the destructor closes it without a check, so the caller
// sorts out INVALID_HANDLE_VALUE first.
struct HandleHolder : Holder {
    explicit HandleHolder(HANDLE h) : handle(h) {}
    ~HandleHolder() override { CloseHandle(handle); }
    HANDLE handle;
};

struct SubstDrive : DriveMapping {
    ~SubstDrive() override {
        // An empty drive means that no mapping was made, so there is none to remove.
        if (drive.isEmpty())
            return;
        const std::wstring device = drive.toStdWString();
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, device.c_str(), nullptr);
    }
};

} // namespace

QString name() {
    return QStringLiteral("windows");
}

std::optional<qint64> systemFreeBytes(const QString& path) {
    ULARGE_INTEGER bytes{};
    if (!GetDiskFreeSpaceExW(native(path).c_str(), &bytes, nullptr, nullptr))
        return std::nullopt;
    // The first figure is what the current user may still use, so a disk quota lowers it.
    return static_cast<qint64>(bytes.QuadPart);
}

QString makeSymlink(const QString& target, const QString& link) {
    // Relative targets stay relative, as a loop needs.
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    // The target is looked up from the link's folder, as the system will do when following the
    // link, and not from the current folder.
    const QFileInfo resolved(QFileInfo(link).dir(), target);
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Windows fixes at creation whether a link leads to a file or a folder. A target that does not
    // exist yet counts as a folder.
    if (resolved.isDir() || !resolved.exists())
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (!CreateSymbolicLinkW(native(link).c_str(), to.c_str(), flags))
        return failure("CreateSymbolicLink");
    // Wine answers success and makes nothing.
    if (GetFileAttributesW(native(link).c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() != ERROR_CANT_RESOLVE_FILENAME)
        return QStringLiteral("CreateSymbolicLink made no link here (Wine)");
    return QString();
}

QString makeHardLink(const QString& existing, const QString& link) {
    // The system call takes the new name first, the reverse of this function's order.
    return CreateHardLinkW(native(link).c_str(), native(existing).c_str(), nullptr)
               ? QString()
               : failure("CreateHardLink");
}

QString makeFifo(const QString&) {
    return QStringLiteral("Windows has no FIFOs in its file system");
}

QString makeDeviceAlias(const QString&) {
    return QStringLiteral("Windows file names cannot lead to a device");
}

QString replaceFile(const QString& replacement, const QString& target) {
    // Here the file being replaced comes first. It must already exist, and no backup of it is
    // kept.
    return ReplaceFileW(native(target).c_str(), native(replacement).c_str(), nullptr, 0, nullptr,
                        nullptr)
               ? QString()
               : failure("ReplaceFile");
}

bool setReadOnly(const QString& path, bool on) {
    const std::wstring name = native(path);
    const DWORD word = GetFileAttributesW(name.c_str());
    if (word == INVALID_FILE_ATTRIBUTES)
        return false;
    // The other attributes are carried over, because SetFileAttributesW replaces the whole word.
    const DWORD wanted = on ? (word | FILE_ATTRIBUTE_READONLY) : (word & ~FILE_ATTRIBUTE_READONLY);
    return SetFileAttributesW(name.c_str(), wanted) != 0;
}

QString setAttributeWord(const QString& path, int word) {
    const std::wstring name = native(path);
    // A word of 0 is asked for as FILE_ATTRIBUTE_NORMAL, the system's way to say that no attribute
    // is set.
    if (!SetFileAttributesW(name.c_str(),
                            word == 0 ? FILE_ATTRIBUTE_NORMAL : static_cast<DWORD>(word)))
        return failure("SetFileAttributes");
    // The directory bit is the file system's own; it is not set, only read.
    const DWORD now = GetFileAttributesW(name.c_str()) & 0x27;
    // Both sides are masked alike, so bits outside 0x27 do not count. After word 0 the system may
    // report 0x80 for a normal file, and 0x80 & 0x27 is 0, which matches.
    if (now != (static_cast<DWORD>(word) & 0x27))
        return QStringLiteral("the system reports the word ") + QString::number(now) +
               QStringLiteral(" after setting ") + QString::number(word) +
               QStringLiteral(" (Wine keeps the archive bit on every file)");
    return QString();
}

std::unique_ptr<Holder> limitOpenFiles(int, QString* why) {
    *why = QStringLiteral("Windows sets no limit on the files a process opens");
    return nullptr;
}

std::unique_ptr<Holder> makeFedFifo(const QString&, const QByteArray&, QString* why) {
    *why = QStringLiteral("Windows has no FIFOs in its file system");
    return nullptr;
}

std::unique_ptr<Holder> holdWithoutSharing(const QString& path, QString* why) {
    // A share mode of 0 makes other attempts to open the file for reading, writing or deleting
    // fail until the handle is closed.
    const HANDLE h =
        CreateFileW(native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *why = failure("CreateFile without sharing");
        return nullptr;
    }
    return std::make_unique<HandleHolder>(h);
}

QString shortName(const QString& folder, QString* why) {
    wchar_t buffer[1024];
    const DWORD n = GetShortPathNameW(native(folder).c_str(), buffer, 1024);
    // On success n is the length without the closing null, so at most 1023 fits; a larger n is the
    // size the buffer would have needed.
    if (n == 0 || n >= 1024) {
        *why = failure("GetShortPathName");
        return QString();
    }
    const QString result = QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
    // A folder without a short name comes back under its own name, which would be no other
    // spelling to test with.
    if (result.compare(QFileInfo(folder).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
        *why = QStringLiteral("this file system gives the folder no short name");
        return QString();
    }
    return result;
}

std::unique_ptr<DriveMapping> mapDrive(const QString& folder, QString* why) {
    // The last free letter, as subst users pick them.
    const DWORD used = GetLogicalDrives();
    for (char letter = 'Y'; letter >= 'D'; --letter) {
        // Bit 0 stands for A, so D is bit 3 and Y is bit 24; a set bit means that the letter is
        // taken.
        if (used & (1u << (letter - 'A')))
            continue;
        auto mapping = std::make_unique<SubstDrive>();
        mapping->drive = QChar::fromLatin1(letter) + QStringLiteral(":");
        const std::wstring device = mapping->drive.toStdWString();
        if (!DefineDosDeviceW(0, device.c_str(), native(folder).c_str())) {
            // Emptied so that the destructor does not try to remove a mapping that was never made.
            mapping->drive.clear();
            *why = failure("DefineDosDevice");
            return nullptr;
        }
        // Wine answers success and maps nothing.
        if (GetDiskFreeSpaceExW((device + L"\\").c_str(), nullptr, nullptr, nullptr) == 0) {
            *why = QStringLiteral("DefineDosDevice made no usable drive here (Wine)");
            return nullptr;
        }
        // The letter stays mapped beyond this process's use of it, so the caller must let the
        // mapping go before the folder is deleted.
        return mapping;
    }
    *why = QStringLiteral("no free drive letter");
    return nullptr;
}

} // namespace testsystem
