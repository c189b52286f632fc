#pragma once

#include "shell/twips.h"

#include <array>

// Geometry of the popup as plain arithmetic. Lengths are twips (see twips.h); the window
// converts to pixels once, with twips::toPixels().
namespace popuplayout {

struct LayoutInput {
    double screenWidth = 0;  // twips (pixels * 15)
    double screenHeight = 0; // twips
    int scrollBarPx = 0;     // width of a vertical scroll bar, pixels
    int cursorX = 0;         // cursorPoint, screen pixels
    int cursorY = 0;
    int lastPost = 0;
};

struct BorderLine {
    double x1, y1, x2, y2;
    friend bool operator==(const BorderLine& a, const BorderLine& b) {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
};

struct PopupGeometry {
    twips::RectF window;   // on the screen
    twips::RectF text1;    // inside the window
    twips::RectF vscroll1; // inside the window
    int vscrollMaximum = 0;
    twips::RectF label1; // back to nothing after the measuring
    std::array<BorderLine, 4> border{};
};

// Laying the popup out around its first page, in two phases:
// 1. Before measuring: Label1 and Text1 at (45, 45), Text1 as high as measuringTextHeight();
//    then, with measuring on, ShowPage(0) fills Label1, which takes the page's size.
// 2. LayoutPopup() with Label1's measured size gives every place and size. The window
//    applies them, draws the border, turns measuring off and shows itself, not modal.
inline constexpr double Margin = 45; // Label1 and Text1 sit this far into the window
double measuringTextHeight(const LayoutInput& in);
PopupGeometry LayoutPopup(const LayoutInput& in, const twips::SizeF& label1);

// Frame lines of a w x h twip window, in the order top, bottom, left, right. Bottom and
// right are inset 30 twips, the other two 15.
std::array<BorderLine, 4> DrawBorder(double w, double h);

// A tick of the pointer watch, with cursorPoint just read.
enum class WatchAnswer {
    Stay,      // pointer over the popup or within its margins
    Close,     // close the popup and disable the timer
    StopTimer, // no popup is open: only disable the timer
};
// popup is the window's rectangle in twips. A small slack around it (a little more on the
// right) keeps the popup open while the pointer crosses the frame.
WatchAnswer pointerWatch(bool popupOpen, int cursorX, int cursorY, const twips::RectF& popup);

} // namespace popuplayout
