/*
 * Stacks copies of condition 0's design down the sliding panel, then derives the panel's height,
 * the scroll bar's place and the scroll range from the stack. Row spacing follows combo1's height,
 * so changing it moves the lower rows, every later frame and the scroll limits.
 */
#include "panellayout.h"

namespace panellayout {
namespace {

int rounded(double value) {
    return static_cast<int>(numbers::roundHalfEven(value));
}

} // namespace

Layout compute(const Design& d, int mHeight, int fieldItems) {
    Layout layout;
    const int frameTop = d.frame3.top;
    const int fieldTop = d.combo1.top;
    const int fieldLeft = d.combo1.left;
    const int fieldWidth = d.combo1.width;
    const int fieldHeight = d.combo1.height;
    // Three rows with a gap of 75 after each, plus 30 at the bottom: the default design gives 270
    // + 3 * 375 + 30 = 1425, used instead of frame3's designed height.
    const int frameHeight = fieldTop + 3 * (fieldHeight + 75) + 30;
    layout.frameHeight = frameHeight;

    for (int i = 0; i < Conditions; ++i) {
        Condition& c = layout.conditions[static_cast<size_t>(i)];
        c.frame3 = {d.frame3.left, frameTop + i * (frameHeight + 80), d.frame3.width, frameHeight};
        c.combo1 = {fieldLeft, fieldTop, fieldWidth, d.combo1.height};
        c.combo2 = {fieldLeft, fieldTop + fieldHeight + 75, fieldWidth + 800, d.combo2.height};
        c.combo3 = {fieldLeft, fieldTop + 2 * fieldHeight + 150, fieldWidth + 150, d.combo3.height};
        c.check2 = {d.check2.left, fieldTop + 40, d.check2.width, d.check2.height};
        // The and/or boxes sit in Frame2, not in their Frame3, so their top follows the frame's
        // place in the stack.
        c.checkAnd = {d.checkAnd.left, c.frame3.top - 10, d.checkAnd.width, d.checkAnd.height};
        c.checkOr = {d.checkOr.left, c.frame3.top - 10, d.checkOr.width, d.checkOr.height};
        c.label6 = {d.label6.left, fieldTop + 60, d.label6.width, d.label6.height};
        c.label7 = {d.label7.left, fieldTop + fieldHeight + 135, d.label7.width, d.label7.height};
        c.label10 = {d.label10.left, fieldTop + 2 * fieldHeight + 210, d.label10.width,
                     d.label10.height};
        // The drop-down list is sized in pixels, but its height is taken from twips as is.
        layout.dropDowns[static_cast<size_t>(i)] =
            QRect(twips::toPixels(c.combo1.left), twips::toPixels(c.combo1.top),
                  twips::toPixels(c.combo1.width), mHeight * fieldItems + c.combo1.height + 2);
    }

    layout.frame2 = d.frame2;
    layout.frame2.height = frameTop + Conditions * (frameHeight + 80);
    layout.picture1 = d.picture1;
    layout.picture1.width = layout.frame2.width;
    layout.vscroll1 = {layout.picture1.left + layout.picture1.width, layout.picture1.top,
                       d.vscroll1.width, layout.picture1.height};

    // One scroll step is 40 twips, as in frame2Top; the two must change together. By default (9300
    // - 3975) / 40 = 133.125 gives 133, and the large and small steps become 27 and 13.
    layout.scrollMax = rounded((layout.frame2.height - layout.picture1.height) / 40.0);
    layout.scrollLarge = rounded(layout.scrollMax * 0.2);
    layout.scrollSmall = rounded(layout.scrollMax * 0.1);
    return layout;
}

} // namespace panellayout
