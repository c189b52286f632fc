// Folding of any UTF-16 text.

#include "fuzz/fuzzinput.h"
#include "logstore/folding.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzinput::utf16(data, size);
    const QString folded = folding::fold(text);
    // Folding only widens and combines, so it never lengthens the text.
    if (folded.size() > text.size())
        std::abort();
    return 0;
}
