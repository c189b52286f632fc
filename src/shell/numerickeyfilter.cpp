/*
 * Typed keys and pastes face the same two tests: the length of the text as it would stand
 * afterwards, then each character against one accepted set. The box state is only read; the result
 * says what to do with the input.
 */
#include "numerickeyfilter.h"

namespace {

bool acceptedKey(int key, bool minus) {
    return key == keycode::CtrlC || key == keycode::CtrlX || (key >= u'0' && key <= u'9') ||
           key == u'/' || (key == u'-' && minus);
}

} // namespace

QString wouldBeText(const TextBoxState& box, const QString& insert) {
    const qsizetype size = box.text.size();
    const qsizetype start = qBound(qsizetype(0), qsizetype(box.selStart), size);
    // The end is bounded below by the clamped start: for "12345" with selStart 3 and selLength 9
    // the bounds are 3 and 5, so "45" is replaced.
    const qsizetype end = qBound(start, start + qMax(qsizetype(0), qsizetype(box.selLength)), size);
    return box.text.left(start) + insert + box.text.mid(end);
}

KeyVerdict FilterNumericKey(int keyAscii, const TextBoxState& box, int nLimit, bool nMinus) {
    if (keyAscii == keycode::Backspace)
        return {keyAscii, false};
    // A key code stands for one character; codes beyond one UTF-16 unit are never accepted.
    const QString typed = keyAscii >= 0 && keyAscii <= 0xFFFF
                              ? QString(QChar(static_cast<char16_t>(keyAscii)))
                              : QStringLiteral("??");
    if (wouldBeText(box, typed).size() > nLimit || !acceptedKey(keyAscii, nMinus))
        return {0, true};
    return {keyAscii, false};
}

bool acceptPaste(const QString& pasted, const TextBoxState& box, int nLimit, bool nMinus) {
    if (wouldBeText(box, pasted).size() > nLimit)
        return false;
    for (QChar c : pasted) {
        // Codes 3 and 24 pass acceptedKey as shortcuts, but in pasted text they are control
        // characters.
        if (!acceptedKey(c.unicode(), nMinus) || c.unicode() < 0x20)
            return false;
    }
    return true;
}
