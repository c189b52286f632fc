#pragma once

#include "logstore/numbers.h"

#include <QRect>

// Window geometry is designed in twips; the widgets take pixels at 15 twips a pixel.
namespace twips {

constexpr int PerPixel = 15;

inline int toPixels(int twips) {
    return static_cast<int>(numbers::roundHalfEven(twips / static_cast<double>(PerPixel)));
}

// A rectangle given as left, top, width and height in twips.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline QRect toPixels(const Rect& r) {
    return QRect(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height));
}

} // namespace twips
