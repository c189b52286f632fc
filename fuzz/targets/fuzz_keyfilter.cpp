// The numeric key filter and the paste rule over any box state.

#include "fuzz/fuzzinput.h"
#include "shell/numerickeyfilter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input bytes are spent in a fixed order: key, limit, sign flag, selection, and then
    // whatever is left becomes the box text.
    const int key = fuzzinput::takeByte(data, size) | (fuzzinput::takeByte(data, size) << 8);
    const int limit = fuzzinput::takeByte(data, size) % 16;
    const bool minus = fuzzinput::takeByte(data, size) & 1;
    TextBoxState box;
    // Start and length each run from -2 to 21, so selections before the text or past its end are
    // tried as well.
    box.selStart = fuzzinput::takeByte(data, size) % 24 - 2;
    box.selLength = fuzzinput::takeByte(data, size) % 24 - 2;
    box.text = fuzzinput::utf16(data, size);

    const KeyVerdict verdict = FilterNumericKey(key, box, limit, minus);
    // The filter may pass the key unchanged or turn it into 0, nothing else.
    if (verdict.key != 0 && verdict.key != key)
        std::abort();
    // A swallowed key must beep, unless there was no key to begin with.
    if (verdict.key == 0 && key != 0 && !verdict.beep)
        std::abort();
    // Key 8 is exempt from the length rule.
    if (verdict.key != 0 && key != 8 && wouldBeText(box, QString(QChar(key))).size() > limit)
        std::abort();
    if (acceptPaste(box.text.left(3), box, limit, minus) &&
        wouldBeText(box, box.text.left(3)).size() > limit)
        std::abort();
    return 0;
}
