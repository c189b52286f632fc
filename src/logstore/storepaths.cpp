/*
 * Builds the paths of a store's files and refuses text that would leave the log tree. A favorite
 * line becomes an index path by two routes, indexPathOfLine as a QString and nativeIndexPathOfLine
 * as bytes in a reused buffer; both must refuse the same lines, so they share isUnsafeCharacter,
 * isDotName and platform::isPlainName. Fields of a record go through isSafeComponent in
 * threadFilePath. The roots are taken as given.
 */
#include "storepaths.h"

#include "platform/fileentries.h"
#include "platform/filenames.h"
#include "platform/firstline.h"

#include <array>
#include <cstring>

namespace storepaths {
namespace {

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

QString joined(const QString& root, const QString& relative) {
    if (!root.isEmpty() && isSeparator(root.back()))
        return root + relative;
    return root + u'/' + relative;
}

} // namespace

QString folderPart(const QString& path) {
    qsizetype last = path.size() - 1;
    while (last >= 0 && !isSeparator(path[last]))
        --last;
    if (last < 0)
        return QString();
    QString folder = path.left(last);
    if (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    // For "/x" nothing is left after the cut, and an empty result is what a path without a
    // separator gives.
    if (folder.isEmpty() && path.front() == u'/')
        return QStringLiteral("/");
    return folder;
}

QString logRootOf(const QString& folder) {
    return joined(folder, QStringLiteral("log"));
}

namespace {

bool isUnsafeCharacter(char16_t u) {
    return u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || u == u'*' || u == u'?';
}

bool isDotName(QStringView component) {
    return component == u"." || component == u"..";
}

} // namespace

bool isSafeComponent(QStringView component) {
    if (component.isEmpty() || isDotName(component))
        return false;
    for (QChar c : component) {
        if (isUnsafeCharacter(c.unicode()))
            return false;
    }
    return platform::isPlainName(component);
}

std::optional<QString> indexPathOfLine(const QString& logRoot, const QString& favoriteLine) {
    // One pass over the line: each backslash-separated component is checked where it stands.
    QString relative = favoriteLine;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = relative.indexOf(u'\\', start);
        const bool last = end < 0;
        if (last)
            end = relative.size();
        // Only backslashes cut, so a "/" in the line is refused as an unsafe character, and a
        // leading, doubled or trailing backslash, or an empty line, is refused as an empty
        // component.
        if (!isSafeComponent(QStringView(relative).sliced(start, end - start)))
            return std::nullopt;
        if (last)
            break;
        relative[end] = u'/';
        start = end + 1;
    }
    return joined(logRoot, relative);
}

QByteArray nativeRootOf(const QString& logRoot) {
    // Joining with nothing makes the root end in a separator, so components can be written right
    // behind it.
    return platform::pathBytes(joined(logRoot, QString()));
}

bool nativeIndexPathOfLine(const QByteArray& nativeRoot, QStringView favoriteLine,
                           QByteArray& path) {
    // One pass, checking each backslash-separated component as isSafeComponent does (every
    // character it refuses is ASCII). Store lines are nearly always ASCII, which the file-name
    // encoding keeps as it is.
    static const std::array<bool, 128> unsafe = [] {
        std::array<bool, 128> t{};
        for (char16_t u = 0; u < 128; ++u)
            t[u] = isUnsafeCharacter(u);
        return t;
    }();
    path.resize(nativeRoot.size() + favoriteLine.size());
    char* out = path.data();
    std::memcpy(out, nativeRoot.constData(), static_cast<size_t>(nativeRoot.size()));
    qsizetype o = nativeRoot.size();
    const char16_t* line = favoriteLine.utf16();
    const qsizetype n = favoriteLine.size();
    qsizetype start = 0;
    for (;;) {
        qsizetype i = start;
        char16_t all = 0;
        for (; i < n && line[i] != u'\\'; ++i) {
            const char16_t u = line[i];
            // After a refusal, path holds a half-written path that must not be used.
            if (u < 0x80 && unsafe[u])
                return false;
            // Any unit from 0x80 up sets a bit that keeps all at 0x80 or more, so one test after
            // the loop finds it; the byte written for such a unit only holds its place.
            all |= u;
            out[o++] = static_cast<char>(u);
        }
        const QStringView component = favoriteLine.sliced(start, i - start);
        if (component.isEmpty() || isDotName(component) || !platform::isPlainName(component))
            return false;
        if (all >= 0x80) {
            const QByteArray encoded = platform::pathBytes(component.toString());
            // Steps back over the placeholder bytes and writes the encoded component there.
            // Growing by its full size leaves room for the rest of the line: two characters of 3
            // bytes each move o back 2 and on 6, in a buffer 6 larger. The resize may move the
            // memory, so out is fetched again.
            o -= component.size();
            path.resize(path.size() + encoded.size());
            out = path.data();
            std::memcpy(out + o, encoded.constData(), static_cast<size_t>(encoded.size()));
            o += encoded.size();
        }
        if (i == n)
            break;
        out[o++] = '/';
        start = i + 1;
    }
    path.truncate(o);
    return true;
}

// Nothing is checked here: the result is text for a store line, not a path to open.
QString relativePathOf(const ThreadRecord& record) {
    return record[ThreadRecord::Server] + u'\\' + record[ThreadRecord::BoardFolder] + u'\\' +
           record[ThreadRecord::ThreadKey];
}

std::optional<QString> threadFilePath(const QString& root, const ThreadRecord& record,
                                      const QString& suffix) {
    return threadFilePath(root, record[ThreadRecord::Server], record[ThreadRecord::BoardFolder],
                          record[ThreadRecord::ThreadKey], suffix);
}

std::optional<QString> threadFilePath(const QString& root, const QString& server,
                                      const QString& board, const QString& key,
                                      const QString& suffix) {
    // A safe key followed by a suffix that is safe to append stays one safe component.
    if (!isSafeComponent(server) || !isSafeComponent(board) || !isSafeComponent(key) ||
        (!suffix.isEmpty() && !isSafeComponent(suffix)))
        return std::nullopt;
    QString path;
    // At most three separators are added, so 4 is enough.
    path.reserve(root.size() + server.size() + board.size() + key.size() + suffix.size() + 4);
    path += root;
    if (path.isEmpty() || !isSeparator(path.back()))
        path += u'/';
    path += server;
    path += u'/';
    path += board;
    path += u'/';
    path += key;
    path += suffix;
    return path;
}

bool isNormalFile(const QString& path) {
    return platform::entryKind(path) == platform::EntryKind::NormalFile;
}

} // namespace storepaths
