#include "copyfile.h"

#include "durablefile.h"
#include "winpath.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>

namespace platform {
namespace {

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : path.left(slash == 0 ? 1 : slash);
}

// FILE_ATTRIBUTE_* of what the path names, or nothing when it cannot be told; *missing says
// whether there is nothing there at all.
std::optional<DWORD> attributesOf(const QString& path, bool* missing) {
    *missing = false;
    const DWORD word = GetFileAttributesW(widePath(path).c_str());
    if (word != INVALID_FILE_ATTRIBUTES)
        return word;
    const DWORD error = GetLastError();
    *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return std::nullopt;
}

bool isRegular(DWORD word) {
    return !(word & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

} // namespace

CopyOutcome copyFile(const QString& from, const QString& to) {
    bool missing = false;
    const std::optional<DWORD> source = attributesOf(from, &missing);
    if (!source || !isRegular(*source))
        return CopyOutcome::Failed;
    if (const std::optional<DWORD> target = attributesOf(to, &missing)) {
        // By identity (volume and file index), not by spelling: a short name, another letter
        // case or a mapped drive still reach the source.
        const std::optional<FileIdentity> a = identityOf(from);
        const std::optional<FileIdentity> b = identityOf(to);
        if (!a || !b)
            return CopyOutcome::Failed;
        if (*a == *b)
            return CopyOutcome::SameFile;
        if (!isRegular(*target))
            return CopyOutcome::Failed;
    } else if (!missing) {
        return CopyOutcome::Failed;
    }

    const QString folder = folderOf(to);
    QString temporary;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        temporary = folder + u'/' + temporaryName();
        // CopyFile keeps the modification time and the attributes; it refuses a taken name.
        made = CopyFileW(widePath(from).c_str(), widePath(temporary).c_str(), TRUE) != 0;
        if (!made && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return CopyOutcome::Failed;
    }
    if (!made)
        return CopyOutcome::Failed;
    // The rename is written through: a move counts the copy as safe once its content is
    // flushed, and by then its name must be on the disk too.
    if (!replaceFile(temporary, to)) {
        DeleteFileW(widePath(temporary).c_str());
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

} // namespace platform
