// The post formatter and its two rewriting primitives over any text.

#include "fuzz/fuzzinput.h"
#include "logstore/threadlog.h"
#include "viewer/page.h"
#include "viewer/postformat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t mode = fuzzinput::takeByte(data, size);
    const QString text = fuzzinput::utf16(data, size);

    const QString post = FormatPost(text, mode);
    // Every post has its header line, its body and the blank line after it.
    if (CountLineBreaks(post) < 3 || !post.startsWith(QStringLiteral("■ ")) ||
        !post.endsWith(QStringLiteral("\r\n\r\n")))
        std::abort();

    // The primitives with tokens cut from the input itself.
    const qsizetype cut = text.isEmpty() ? 0 : mode % (text.size() + 1);
    const QString token = text.left(std::min<qsizetype>(cut, 4));
    if (!token.isEmpty()) {
        const QString replaced = ReplaceToken(text, token, QStringLiteral("x"), mode & 1);
        if (!text.contains(token) && replaced != text)
            std::abort();
        (void)StripSpans(text, token, text.right(2), QStringLiteral("☆"));
        (void)StripSpans(text, token, text.right(1), token);
    }

    ThreadLog log;
    log.setLine(0, text);
    log.setLine(1, threadlog::endMarker);
    log.lastPost = 1;
    (void)composePage(log, 0, mode);
    (void)FindPost(log, text.left(3), 0);
    return 0;
}
