/*
 * Works on the text of a path alone, without asking the file system. Two helpers recognise the
 * possible roots, a drive letter with its colon or a network share; driveName returns that root,
 * while extendedPath puts it behind the literal prefix and rebuilds the remainder part by part.
 * The check of a file name stands apart and judges a single name, not a path.
 */
#include "nativepath.h"

#include <QList>

namespace platform {
namespace {

bool isSlash(QChar c) {
    return c == u'/' || c == u'\\';
}

bool isDriveLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool hasDrive(QStringView path) {
    return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == u':';
}

// The length of "\\server\share" at the start of a network path, or 0.
qsizetype shareLength(QStringView path) {
    // The shortest share, "\\a\b", has five characters; a third slash would mean an empty server
    // name.
    if (path.size() < 5 || !isSlash(path[0]) || !isSlash(path[1]) || isSlash(path[2]))
        return 0;
    qsizetype i = 2;
    while (i < path.size() && !isSlash(path[i]))
        ++i;
    // i stands on the slash after the server, and a share name must follow: "\\server" and
    // "\\server\\x" both give 0.
    if (i + 1 >= path.size() || isSlash(path[i + 1]))
        return 0;
    ++i;
    while (i < path.size() && !isSlash(path[i]))
        ++i;
    // Excludes the slash after the share: "\\srv\data\x" gives 10.
    return i;
}

} // namespace

QString driveName(const QString& path) {
    if (hasDrive(path))
        return path.left(2).toUpper();
    if (const qsizetype share = shareLength(path)) {
        QString name = path.left(share);
        name.replace(u'/', u'\\');
        return name;
    }
    return QString();
}

QString extendedPath(const QString& absolutePath) {
    const QStringView path(absolutePath);
    if (path.startsWith(u"\\\\?\\"))
        return absolutePath;
    QString head;
    qsizetype rest = 0;
    // "C:x" is relative to the drive's current folder, so without a slash at index 2 it gets no
    // prefix.
    if (hasDrive(path) && path.size() >= 3 && isSlash(path[2])) {
        head = QStringLiteral("\\\\?\\") + path.left(2).toString();
        rest = 3;
    } else if (const qsizetype share = shareLength(path)) {
        // The two leading slashes are cut because "UNC\" takes their place.
        head = QStringLiteral("\\\\?\\UNC\\") + path.sliced(2, share - 2).toString();
        head.replace(u'/', u'\\');
        rest = share;
    } else {
        QString plain = absolutePath;
        return plain.replace(u'/', u'\\');
    }
    // The extended form is taken literally, so "." and ".." are resolved here.
    QList<QStringView> parts;
    for (QStringView part : path.sliced(rest).tokenize(u'/', Qt::SkipEmptyParts)) {
        for (QStringView name : part.tokenize(u'\\', Qt::SkipEmptyParts)) {
            if (name == u".")
                continue;
            if (name == u"..") {
                // At the root ".." is dropped, so "C:\..\a" becomes "\\?\C:\a" and never climbs
                // out of the drive or share.
                if (!parts.isEmpty())
                    parts.removeLast();
                continue;
            }
            parts.append(name);
        }
    }
    QString result = head + u'\\';
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += u'\\';
        result += parts[i];
    }
    return result;
}

bool isWindowsFileName(QStringView name) {
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            return false;
    }
    // A device name stays a device with any extension: "NUL.dat" is NUL.
    const qsizetype dot = name.indexOf(u'.');
    // Trimmed so that "NUL .txt" is caught as well.
    const QStringView stem = (dot < 0 ? name : name.left(dot)).trimmed();
    static const char16_t* const devices[] = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const char16_t* device : devices)
        if (stem.compare(QStringView(device), Qt::CaseInsensitive) == 0)
            return false;
    // Exactly four characters with a digit from 1 to 9: "COM1.log" is refused, "COM0" and "COM10"
    // pass.
    if (stem.size() == 4 &&
        (stem.left(3).compare(u"COM", Qt::CaseInsensitive) == 0 ||
         stem.left(3).compare(u"LPT", Qt::CaseInsensitive) == 0) &&
        stem[3] >= u'1' && stem[3] <= u'9')
        return false;
    return true;
}

} // namespace platform
