#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace favoritelist {

// The list holds at most this many lines (line indices 0 to 5000).
constexpr int MaxLines = 5001;

struct Read {
    std::optional<QStringList> lines; // set when the list could be used
    QString message;                  // why not, otherwise
};

// Reads a favorite list whole. A list that cannot be opened, or that has more lines than it
// may hold, gives a message instead of lines.
Read read(const QString& path);

// A thread's entry number is its position counted from the end of the list.
inline int entryNumber(int lineCount, int lineIndex) {
    return lineCount - lineIndex;
}

} // namespace favoritelist
