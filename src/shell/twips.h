#pragma once

#include "logstore/numbers.h"

#include <QRect>

// Window geometry is designed in twips; the widgets take pixels at 15 twips a pixel.
namespace twips {

constexpr int PerPixel = 15;

// Pixels for a length in twips, rounded half to even.
inline int toPixels(double twips) {
    return static_cast<int>(numbers::roundHalfEven(twips / PerPixel));
}

// A rectangle given as left, top, width and height in whole twips, as the windows are designed.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A rectangle in twips that may fall between pixels, as the popup computes its places.
struct RectF {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct SizeF {
    double width = 0;
    double height = 0;
};

inline QRect toPixels(const Rect& r) {
    return QRect(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height));
}

inline QRect toPixels(const RectF& r) {
    return QRect(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height));
}

} // namespace twips
