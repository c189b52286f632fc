#pragma once

#include "logstore/storetext.h"
#include "logstore/threadlog.h"
#include "search/posttext.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>

// The post search the plain way, line by line with every line decoded: what the fast paths of
// posttext::firstMatch must agree with, in the tests and the fuzz targets.
namespace posttext {

inline std::optional<int> firstMatchSlow(QByteArrayView logBytes, const Query& query) {
    const QList<QByteArray> lines = storetext::splitLines(logBytes);
    const int count = static_cast<int>(std::min<qsizetype>(lines.size(), KeptPosts));
    for (int i = 0; i < count; ++i) {
        const QByteArray& line = lines[i];
        if (query.postMatches(
                QByteArrayView(line).first(std::min(line.size(), ThreadLog::MaxLineBytes)), i))
            return i;
    }
    return std::nullopt;
}

} // namespace posttext
