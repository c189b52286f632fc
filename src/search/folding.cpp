#include "folding.h"

#include <unicode/uchar.h>
#include <unicode/utrans.h>

#include <memory>

namespace folding {
namespace {

struct TransliteratorCloser {
    void operator()(UTransliterator* t) const { utrans_close(t); }
};

UTransliterator* toFullWidth() {
    thread_local std::unique_ptr<UTransliterator, TransliteratorCloser> trans = [] {
        UErrorCode err = U_ZERO_ERROR;
        const UChar id[] = u"Halfwidth-Fullwidth";
        return std::unique_ptr<UTransliterator, TransliteratorCloser>(
            utrans_openU(id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &err));
    }();
    return trans.get();
}

// Characters the width transform may change, apart from ASCII which is handled directly.
bool needsTransform(char16_t c) {
    return (c >= 0x00A2 && c <= 0x00AF) || (c >= 0x2190 && c <= 0x2193) || c == 0x20A9 ||
           c == 0x25A0 || c == 0x25CB || c == 0x2985 || c == 0x2986 || c == 0x2502 || c >= 0xFF61;
}

// CP932 reads these as one character where input methods here type another.
char16_t mendCodePage(char16_t c) {
    switch (c) {
    case 0x301C:
        return 0xFF5E; // wave dash -> full-width tilde
    case 0x2016:
        return 0x2225; // double vertical line -> parallel to
    case 0x2212:
        return 0xFF0D; // minus sign -> full-width hyphen-minus
    case 0x2014:
        return 0x2015; // em dash -> horizontal bar
    default:
        return c;
    }
}

QString transformSegment(const QString& segment) {
    UTransliterator* trans = toFullWidth();
    if (!trans)
        return segment;
    // Composition only shortens the text, so the segment's own length is room enough.
    QString buf = segment;
    int32_t len = static_cast<int32_t>(buf.size());
    int32_t limit = len;
    UErrorCode err = U_ZERO_ERROR;
    utrans_transUChars(trans, reinterpret_cast<UChar*>(buf.data()), &len,
                       static_cast<int32_t>(buf.size()), 0, &limit, &err);
    if (U_FAILURE(err))
        return segment;
    buf.truncate(len);
    return buf;
}

} // namespace

QString fold(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            out.append(QChar(0x3000));
            ++i;
        } else if (c > 0x20 && c < 0x7F) {
            out.append(QChar(static_cast<char16_t>(c + 0xFEE0)));
            ++i;
        } else if (needsTransform(c)) {
            // A run of half-width forms goes through ICU together, so that a letter and its
            // sound mark combine.
            qsizetype j = i + 1;
            while (j < n && needsTransform(text[j].unicode()))
                ++j;
            out.append(transformSegment(text.mid(i, j - i)));
            i = j;
        } else {
            out.append(QChar(c));
            ++i;
        }
    }
    for (qsizetype k = 0; k < out.size(); ++k) {
        char16_t c = out[k].unicode();
        // A sound mark that did not combine with the letter before it stays a spacing mark.
        if (c == 0x3099)
            c = 0x309B;
        else if (c == 0x309A)
            c = 0x309C;
        c = mendCodePage(c);
        if (!QChar::isSurrogate(c))
            c = static_cast<char16_t>(u_toupper(c));
        out[k] = QChar(c);
    }
    return out;
}

} // namespace folding
