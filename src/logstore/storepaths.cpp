#include "storepaths.h"

#include "platform/fileentries.h"
#include "platform/filenames.h"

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
    if (folder.isEmpty() && path.front() == u'/')
        return QStringLiteral("/");
    return folder;
}

QString logRootOf(const QString& folder) {
    return joined(folder, QStringLiteral("log"));
}

bool isSafeComponent(QStringView component) {
    if (component.isEmpty() || component == u"." || component == u"..")
        return false;
    for (QChar c : component) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || u == u'*' || u == u'?')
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
        if (!isSafeComponent(QStringView(relative).sliced(start, end - start)))
            return std::nullopt;
        if (last)
            break;
        relative[end] = u'/';
        start = end + 1;
    }
    return joined(logRoot, relative);
}

QString relativePathOf(const ThreadRecord& record) {
    return record[ThreadRecord::Server] + u'\\' + record[ThreadRecord::BoardFolder] + u'\\' +
           record[ThreadRecord::ThreadKey];
}

std::optional<QString> threadFilePath(const QString& root, const ThreadRecord& record,
                                      const QString& suffix) {
    const QString& server = record[ThreadRecord::Server];
    const QString& board = record[ThreadRecord::BoardFolder];
    const QString& key = record[ThreadRecord::ThreadKey];
    // A safe key followed by a suffix that is safe to append stays one safe component.
    if (!isSafeComponent(server) || !isSafeComponent(board) || !isSafeComponent(key) ||
        (!suffix.isEmpty() && !isSafeComponent(suffix)))
        return std::nullopt;
    QString path;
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
