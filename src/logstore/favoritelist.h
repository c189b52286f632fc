#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace favoritelist {

// Longest list accepted; the result table has one slot per line.
constexpr int MaxLines = 5001;

struct Read {
    std::optional<QStringList> lines; // set when the list could be used
    QString message;                  // why not, otherwise
};

// Reads a favorite list whole. A list that cannot be opened, or that has more lines than it
// may hold, gives a message instead of lines.
Read read(const QString& path);

// Entry numbers run backwards: the last line is 1, the first is lineCount.
inline int entryNumber(int lineCount, int lineIndex) {
    return lineCount - lineIndex;
}

} // namespace favoritelist
