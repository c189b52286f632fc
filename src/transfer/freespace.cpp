#include "freespace.h"

#include "platform/freespace.h"

#include <QFileInfo>

#include <limits>

namespace transfer {

std::optional<qint64> availableBytes(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return platform::availableBytes(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> freeSpaceText(const QString& path, const QLocale& locale) {
    const std::optional<qint64> bytes = availableBytes(path);
    if (!bytes)
        return std::nullopt;
    return formatByteCount(*bytes, locale);
}

QLocale numberLocale() {
    return QLocale(QLocale::system().name());
}

QString formatByteCount(qint64 bytes, const QLocale& locale) {
    return locale.toString(bytes);
}

std::optional<qint64> readByteCount(const QString& text, const QLocale& locale) {
    // The usual form, ASCII digits grouped by the locale's separator, is read directly: the
    // locale's own parser is slow for a reading taken per thread.
    const QString group = locale.groupSeparator();
    qint64 value = 0;
    int digits = 0;
    bool plain = !text.isEmpty();
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            const int d = c.unicode() - u'0';
            if (value > (std::numeric_limits<qint64>::max() - d) / 10)
                return std::nullopt;
            value = value * 10 + d;
            ++digits;
        } else if (digits > 0 && !group.isEmpty() &&
                   QStringView(text).sliced(i).startsWith(group)) {
            i += group.size() - 1;
        } else {
            plain = false;
        }
    }
    if (plain && digits > 0 && !text.endsWith(group))
        return value;
    bool ok = false;
    const qlonglong parsed = locale.toLongLong(text, &ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

} // namespace transfer
