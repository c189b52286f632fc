#pragma once

#include "shell/twips.h"

#include <array>

// The places of the condition panel, in twips: the first condition's design and the panel's
// layout computed from it for all six conditions.
namespace panellayout {

constexpr int Conditions = 6;

// The design of condition 0 and of the panel around it.
struct Design {
    twips::Rect frame3{90, 270, 3075, 1410}; // Frame3(0) in Frame2
    twips::Rect combo1{585, 270, 1590, 300}; // field choice
    twips::Rect combo2{585, 630, 2355, 300}; // value
    twips::Rect combo3{585, 990, 1635, 300}; // comparison
    twips::Rect check2{2340, 270, 645, 240}; // "not"
    twips::Rect label6{90, 315, 600, 240};
    twips::Rect label7{90, 675, 600, 240};
    twips::Rect label10{2205, 1050, 735, 240};
    twips::Rect checkAnd{1845, 270, 600, 240};
    twips::Rect checkOr{2520, 270, 510, 240};
    twips::Rect picture1{60, 585, 3300, 3975}; // the viewport
    twips::Rect frame2{0, 0, 3255, 4425};      // the sliding panel in Picture1
    twips::Rect vscroll1{3375, 630, 240, 3930};
};

// Where one condition's controls go. Frame3 is placed in Frame2; the and/or boxes too; the
// others inside their Frame3.
struct Condition {
    twips::Rect frame3, combo1, combo2, combo3, check2, label6, label7, label10, checkAnd, checkOr;
};

struct Layout {
    int frameHeight = 0;
    std::array<Condition, Conditions> conditions;
    twips::Rect frame2;
    twips::Rect picture1;
    twips::Rect vscroll1;
    int scrollMax = 0;
    int scrollLarge = 0;
    int scrollSmall = 0;
    // The drop-down of each field selector, in pixels: left, top, width, height.
    std::array<QRect, Conditions> dropDowns;
};

// mHeight: height of "M" in the window font, in twips; fieldItems: entries in a field
// selector at build time. Both size the drop-downs.
Layout compute(const Design& design = Design(), int mHeight = 0, int fieldItems = 0);

// Frame2's top for a scroll value, in twips.
inline int frame2Top(int scrollValue) {
    return -40 * scrollValue;
}

} // namespace panellayout
