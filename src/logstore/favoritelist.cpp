/*
 * Loads a favorite list through storetext::readLines and hands back either its lines or a message
 * for the user that names the path or the line count, never both.
 */
#include "favoritelist.h"

#include "storetext.h"

#include <QDir>

namespace favoritelist {

Read read(const QString& path) {
    Read result;
    std::optional<QStringList> lines = storetext::readLines(path);
    if (!lines) {
        result.message = QStringLiteral("（;・∀・）お気に入りファイルを開けませんでした。\r\n") +
                         QDir::toNativeSeparators(path);
        return result;
    }
    // The limit itself is allowed: 5001 lines pass, 5002 give the message.
    if (lines->size() > MaxLines) {
        result.message = QStringLiteral("（;・∀・）お気に入りファイルの行数が多すぎます。\r\n") +
                         QString::number(lines->size()) + QStringLiteral("行（上限") +
                         QString::number(MaxLines) + QStringLiteral("行）");
        return result;
    }
    result.lines = std::move(lines);
    return result;
}

} // namespace favoritelist
