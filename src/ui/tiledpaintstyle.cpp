#include "tiledpaintstyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Below the span count at which the raster engine starts sharing a fill out.
constexpr int tile = 64;

class TiledPaintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const QRect all = option->rect;
        if (control != CC_ScrollBar || (all.width() <= tile && all.height() <= tile)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Each tile is drawn by the style into an image of its own, which bounds every fill the
        // style makes, whatever clip it sets itself, and then laid over what is below it.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        for (int top = all.top(); top <= all.bottom(); top += tile) {
            for (int left = all.left(); left <= all.right(); left += tile) {
                const QRect part = QRect(left, top, tile, tile) & all;
                QImage image((QSizeF(part.size()) * ratio).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::transparent);
                {
                    QPainter inTile(&image);
                    inTile.setRenderHints(painter->renderHints());
                    inTile.setFont(painter->font());
                    inTile.translate(-part.topLeft());
                    QProxyStyle::drawComplexControl(control, option, &inTile, widget);
                }
                painter->drawImage(part.topLeft(), image);
            }
        }
    }
};

} // namespace

QStyle* makeTiledPaintStyle(QObject* owner) {
    // A style of the application's kind; the proxy owns it.
    auto* style = new TiledPaintStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(owner);
    return style;
}
