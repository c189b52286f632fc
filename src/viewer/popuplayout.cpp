#include "popuplayout.h"

namespace popuplayout {
namespace {

constexpr double frame = 30;       // room right of and below the scroll bar, in the border
constexpr double textPadding = 90; // Text1 is this much wider than the page
constexpr double cursorAbove = 300;
constexpr double cursorRight = 500;

} // namespace

double measuringTextHeight(const LayoutInput& in) {
    // The tallest page the screen can hold, its horizontal scroll bar aside.
    return in.screenHeight - Margin - double(in.scrollBarPx) * twips::PerPixel;
}

PopupGeometry LayoutPopup(const LayoutInput& in, const twips::SizeF& label1) {
    const double bar = double(in.scrollBarPx) * twips::PerPixel;
    PopupGeometry g;
    g.label1 = twips::RectF{Margin, Margin, 0, 0};
    g.text1 = twips::RectF{Margin, Margin, label1.width + textPadding, label1.height + bar};

    if (in.screenHeight > g.text1.height) {
        g.window.height = g.text1.height + Margin + frame;
    } else {
        g.window.height = in.screenHeight;
        g.text1.height = g.window.height - Margin - frame;
    }
    if (g.text1.width + textPadding > in.screenWidth / 2)
        g.text1.width = in.screenWidth / 2;

    g.vscroll1 = twips::RectF{Margin + g.text1.width, frame, bar, g.window.height - 2 * frame};
    g.vscrollMaximum = in.lastPost;
    g.window.width = Margin + g.text1.width + g.vscroll1.width + frame;

    // Hang the window above and a little left of the pointer, so the pointer starts inside
    // it; pull it back onto the screen where it would stick out at the top or the right.
    const double top = double(in.cursorY) * twips::PerPixel - g.window.height + cursorAbove;
    g.window.top = top < 0 ? 0 : top;
    const double x = double(in.cursorX) * twips::PerPixel;
    if (x + g.window.width - cursorRight > in.screenWidth)
        g.window.left = in.screenWidth - g.window.width;
    else
        g.window.left = x - cursorRight;

    g.border = DrawBorder(g.window.width, g.window.height);
    return g;
}

std::array<BorderLine, 4> DrawBorder(double w, double h) {
    return {
        BorderLine{15, 15, w - 15, 15},
        BorderLine{15, h - 30, w - 15, h - 30},
        BorderLine{15, 15, 15, h - 15},
        BorderLine{w - 30, 15, w - 30, h - 15},
    };
}

WatchAnswer pointerWatch(bool popupOpen, int cursorX, int cursorY, const twips::RectF& popup) {
    if (!popupOpen)
        return WatchAnswer::StopTimer;
    const double x = double(cursorX) * twips::PerPixel;
    const double y = double(cursorY) * twips::PerPixel;
    if (x < popup.left - 45 || x > popup.left + popup.width + 60)
        return WatchAnswer::Close;
    if (y < popup.top - 45 || y > popup.top + popup.height + 45)
        return WatchAnswer::Close;
    return WatchAnswer::Stay;
}

} // namespace popuplayout
