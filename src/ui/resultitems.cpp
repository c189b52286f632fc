/*
 * Picks the widest title of a list cheaply and reports that row's size for whichever row is asked
 * about. Without a usable row the delegate measures the item itself.
 */
#include "resultitems.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

QSize ResultItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // A row of -1, or one the model does not have, gives an invalid index, and the asked item is
    // measured instead.
    const QModelIndex widest = widestRow >= 0 ? index.siblingAtRow(widestRow) : QModelIndex();
    return QStyledItemDelegate::sizeHint(option, widest.isValid() ? widest : index);
}

int widestTitle(const QStringList& titles, const QFont& font) {
    const QFontMetricsF metrics(font);
    QHash<char16_t, qreal> advances;
    std::vector<std::pair<qreal, int>> estimates;
    estimates.reserve(static_cast<size_t>(titles.size()));
    for (qsizetype k = 0; k < titles.size(); ++k) {
        qreal width = 0;
        for (const QChar c : titles[k]) {
            auto known = advances.constFind(c.unicode());
            if (known == advances.constEnd())
                known = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
            width += *known;
        }
        estimates.emplace_back(width, static_cast<int>(k));
    }
    // Only the first 16 estimates need to be in order; a shorter list is measured whole.
    constexpr size_t measured = 16;
    const size_t top = std::min(measured, estimates.size());
    std::partial_sort(estimates.begin(), estimates.begin() + static_cast<std::ptrdiff_t>(top),
                      estimates.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = -1;
    qreal widestWidth = -1;
    for (size_t k = 0; k < top; ++k) {
        const qreal width = metrics.horizontalAdvance(titles[estimates[k].second]);
        // Of equally wide titles the first measured stays. Starting from -1 lets even a title of
        // no width win, so only an empty list returns -1.
        if (width > widestWidth) {
            widestWidth = width;
            widest = estimates[k].second;
        }
    }
    return widest;
}
