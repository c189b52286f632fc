#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class QFont;

// With one size for all items the result list measures a single item instead of every title.
// That item is the widest, so that the widest title still scrolls fully into view.
class ResultItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int widestRow = -1;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The row of the widest title. Titles are ranked by their characters' advances, each looked up
// once; the few at the top are measured whole, as the view measures them, since kerning can
// change a title's width by a pixel or two.
int widestTitle(const QStringList& titles, const QFont& font);
