#include "folding.h"

#include "platform/perthread.h"

#include <QHash>

#include <unicode/uchar.h>
#include <unicode/utrans.h>

#include <memory>

namespace folding {
namespace {

struct TransliteratorCloser {
    void operator()(UTransliterator* t) const { utrans_close(t); }
};

using TransliteratorPtr = std::unique_ptr<UTransliterator, TransliteratorCloser>;

UTransliterator* toFullWidth() {
    static platform::PerThread<TransliteratorPtr> transliterators;
    return transliterators
        .get([] {
            UErrorCode err = U_ZERO_ERROR;
            const UChar id[] = u"Halfwidth-Fullwidth";
            return TransliteratorPtr(
                utrans_openU(id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &err));
        })
        .get();
}

// Characters the width transform changes, apart from ASCII which is handled directly: a few
// Latin-1 signs, the won sign and the half-width forms block.
bool needsTransform(char16_t c) {
    switch (c) {
    case 0x00A2:
    case 0x00A3:
    case 0x00A5:
    case 0x00A6:
    case 0x00AC:
    case 0x00AF:
    case 0x20A9:
        return true;
    default:
        return (c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE);
    }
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

// The width of ASCII is mapped here directly; everything else has been widened by ICU.
char16_t foldOne(char16_t c) {
    if (c == u' ')
        return 0x3000;
    if (c > 0x20 && c < 0x7F)
        c = static_cast<char16_t>(c + 0xFEE0);
    // A sound mark that did not combine with the letter before it stays a spacing mark.
    if (c == 0x3099)
        c = 0x309B;
    else if (c == 0x309A)
        c = 0x309C;
    c = mendCodePage(c);
    if (c >= 0xFF41 && c <= 0xFF5A)
        return static_cast<char16_t>(c - 0x20);
    // From U+3000 on, only the full-width Latin letters have an upper case that applies here,
    // and they are done above.
    if (c < 0x80 || c >= 0x3000)
        return c;
    return static_cast<char16_t>(u_toupper(c));
}

QString transliterated(QStringView segment) {
    UTransliterator* trans = toFullWidth();
    if (!trans)
        return segment.toString();
    // Composition only shortens the text, so the segment's own length is room enough.
    QString buf = segment.toString();
    int32_t len = static_cast<int32_t>(buf.size());
    int32_t limit = len;
    UErrorCode err = U_ZERO_ERROR;
    utrans_transUChars(trans, reinterpret_cast<UChar*>(buf.data()), &len,
                       static_cast<int32_t>(buf.size()), 0, &limit, &err);
    if (U_FAILURE(err))
        return segment.toString();
    buf.truncate(len);
    return buf;
}

// The same few half-width words come back title after title, and ICU takes thousands of
// instructions for each; what it gave for short ones is kept, up to a bound.
QString transformSegment(QStringView segment) {
    if (segment.size() > 32)
        return transliterated(segment);
    static platform::PerThread<QHash<QString, QString>> cache;
    QHash<QString, QString>& seen = cache.get();
    const QString key = segment.toString();
    const auto found = seen.constFind(key);
    if (found != seen.constEnd())
        return *found;
    if (seen.size() >= 4096)
        seen.clear();
    QString wide = transliterated(segment);
    seen.insert(key, wide);
    return wide;
}

} // namespace

QString fold(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype o = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    while (i < n) {
        const char16_t c = src[i];
        // What foldOne gives for ASCII, without its checks for the other characters.
        if (c < 0x80) {
            if (c == u' ')
                dst[o++] = 0x3000;
            else if (c > 0x20 && c < 0x7F)
                dst[o++] = static_cast<char16_t>(c + 0xFEE0 - (c >= u'a' && c <= u'z' ? 0x20 : 0));
            else
                dst[o++] = c;
            ++i;
            continue;
        }
        // Kana and kanji: foldOne keeps them, apart from the few it mends.
        if (c >= 0x3000 && c < 0xFF00 && c != 0x301C && c != 0x3099 && c != 0x309A) {
            dst[o++] = c;
            ++i;
            continue;
        }
        if (!needsTransform(c)) {
            dst[o++] = foldOne(c);
            ++i;
            continue;
        }
        // A run of half-width forms goes through ICU together, so that a letter and its
        // sound mark combine; composition never makes the text longer.
        qsizetype j = i + 1;
        while (j < n && needsTransform(src[j]))
            ++j;
        const QString wide = transformSegment(text.sliced(i, j - i));
        for (QChar w : wide)
            dst[o++] = foldOne(w.unicode());
        i = j;
    }
    out.truncate(o);
    return out;
}

} // namespace folding
