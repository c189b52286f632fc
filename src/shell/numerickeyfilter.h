#pragma once

#include <QString>

// What a text box holds when a key arrives: its text, caret and selection.
struct TextBoxState {
    QString text;
    int selStart = 0;  // caret position, or the start of the selection
    int selLength = 0; // length of the selection
};

struct KeyVerdict {
    int key = 0; // the key code to use: unchanged when accepted, 0 when refused
    bool beep = false;
};

// Key codes of the control keys the filter knows.
namespace keycode {
constexpr int Backspace = 8;
constexpr int CtrlC = 3;
constexpr int CtrlV = 22;
constexpr int CtrlX = 24;
} // namespace keycode

// The text the box would hold with its selection replaced by insert.
QString wouldBeText(const TextBoxState& box, const QString& insert);

// The numeric key filter: Backspace always passes; any other key only while the would-be
// text stays within nLimit characters, and then only digits, "/", Ctrl+C, Ctrl+X, and "-"
// when nMinus is set. A refused key beeps.
KeyVerdict FilterNumericKey(int keyAscii, const TextBoxState& box, int nLimit, bool nMinus);

// A paste is taken only when every pasted character would pass as a typed key and the text
// with the paste in place of the selection fits nLimit.
bool acceptPaste(const QString& pasted, const TextBoxState& box, int nLimit, bool nMinus);
