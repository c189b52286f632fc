/*
 * Turns a pipe-separated filter into Qt's form by taking its parts in pairs, a name and then its
 * patterns.
 */
#include "filedialogstate.h"

#include <QStringList>

namespace transfer {

QString qtNameFilters(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // A last name without patterns is dropped: "Text|*.txt;*.log|All" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace transfer
