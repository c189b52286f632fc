#pragma once

#include "threadrecord.h"

#include <QString>

#include <optional>

// Where the files of a store lie. Paths chosen in a file dialog use the platform's form;
// store lines hold relative paths with backslashes, which become folder separators here.
namespace storepaths {

// The text before the last folder separator of a path; a separator left at its end is
// dropped too. A file directly in the root folder of this system gives that root ("/").
QString folderPart(const QString& path);

// The log tree beside a favorite list's folder.
QString logRootOf(const QString& folder);

// A component that may be used as a folder or file name inside the log tree: not empty, not
// "." or "..", free of separators, drive colons, wildcards and control characters, and a name
// the file system takes as it stands (on Windows no device name, no trailing dot or space).
bool isSafeComponent(QStringView component);

// The index file named by a favorite line, or nothing when the line would lead outside the
// log tree (an absolute path, "..", an empty or otherwise unsafe component).
std::optional<QString> indexPathOfLine(const QString& logRoot, const QString& favoriteLine);

// The same paths in the form the system's file calls take (platform::pathBytes), for reading
// thousands of index files without a QString path each: nativeRootOf gives the start of every
// index path of a log tree; nativeIndexPathOfLine puts that start and the rest of the favorite
// line's index path into path, reusing its memory, and is false where indexPathOfLine gives
// nothing.
QByteArray nativeRootOf(const QString& logRoot);
bool nativeIndexPathOfLine(const QByteArray& nativeRoot, QStringView favoriteLine,
                           QByteArray& path);

// S\B\K of a record, as the store writes it.
QString relativePathOf(const ThreadRecord& record);

// root/S/B/K + suffix for a record, or nothing when the server, board folder or thread key
// is unsafe. The only way files are named from record fields.
std::optional<QString> threadFilePath(const QString& root, const ThreadRecord& record,
                                      const QString& suffix);
// The same from the three fields themselves.
std::optional<QString> threadFilePath(const QString& root, const QString& server,
                                      const QString& board, const QString& key,
                                      const QString& suffix);

// A regular file that is there and not hidden (a name starting with "." counts as hidden).
bool isNormalFile(const QString& path);

} // namespace storepaths
