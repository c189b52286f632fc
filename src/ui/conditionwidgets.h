#pragma once

#include "search/conditionpanel.h"
#include "shell/panellayout.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QObject;
class QStyle;
class QWidget;

// The controls of one condition, named as the window's control arrays: "Combo1(2)" …
struct ConditionWidgets {
    QGroupBox* frame3 = nullptr;
    QComboBox* combo1 = nullptr; // field choice
    QComboBox* combo2 = nullptr; // value
    QComboBox* combo3 = nullptr; // comparison
    QLabel* label6 = nullptr;
    QLabel* label7 = nullptr;
    QLabel* label10 = nullptr;
    QCheckBox* checkAnd = nullptr;
    QCheckBox* checkOr = nullptr;
    QCheckBox* check2 = nullptr; // "not"
};

namespace conditionwidgets {

// The window's check boxes are designed for a narrower font: this style, owned by owner, puts
// the box closer to its text so that "and" stays readable.
QStyle* makeCheckBoxStyle(QObject* owner);

// Creates condition i's controls, hidden: the frame in frame2, its controls in the frame, and
// the and/or boxes in frame2. The check boxes take checkBoxStyle. Element 0 is placed by its
// design; the copies take the same places.
ConditionWidgets create(int i, QWidget* frame2, const panellayout::Design& design,
                        QStyle* checkBoxStyle);

// Places the controls of a condition where the panel layout puts them, moves them into
// their frame (the and/or boxes into frame2) and shows them.
void place(ConditionWidgets& w, int i, const panellayout::Condition& c, QWidget* frame2);

// Shows the model's state of a condition; the widgets do not report these changes back.
void show(ConditionWidgets& w, const ConditionControls& c);

// How a value box treats the input method.
void applyImeMode(QComboBox* box, ImeMode mode);

} // namespace conditionwidgets
