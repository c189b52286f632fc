// Resolving a press in the popup page, at any caret of any text.

#include "fuzz/fuzzinput.h"
#include "viewer/pageclick.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The caret runs from -8 to 247, so it also falls before the text and past the end of short
    // ones.
    const int caret = fuzzinput::takeByte(data, size) - 8;
    const int lastPost = fuzzinput::takeByte(data, size) * 4;
    const QString text = fuzzinput::utf16(data, size);
    const PageClick click = resolvePageClick(text, caret, lastPost);
    // Both ends are allowed: with lastPost 8, posts 0 to 8 pass and 9 aborts.
    if (click.kind == PageClick::JumpToPost && (click.post < 0 || click.post > lastPost))
        std::abort();
    // An address may still be refused by openableAddress; only one it accepts must be http or
    // https.
    if (click.kind == PageClick::OpenAddress) {
        if (const std::optional<QUrl> url = openableAddress(click.address)) {
            const QString scheme = url->scheme();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                std::abort();
        }
    }
    (void)caretInPageText(text, caret);
    return 0;
}
