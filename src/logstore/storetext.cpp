#include "storetext.h"

#include "fastdecode.h"
#include "indexline.h"
#include "platform/perthread.h"

#include <QFile>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstring>
#include <memory>

namespace storetext {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU substitutes U+001A for some invalid CP932 bytes; the store wants U+FFFD everywhere.
void toUnicodeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                          UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR)
        return;
    *err = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// ICU's own stop callback lets unmappable "default ignorable" characters (U+200B, U+FEFF …)
// vanish without an error; a line that loses characters must not be written as if it were whole.
void refuseUnmappable(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                      UConverterCallbackReason, UErrorCode*) {}

// A CP932 converter of this thread's own, set up once by prepare (ICU converters are not
// shared between threads).
template <typename Prepare>
UConverter* converterOfThisThread(platform::PerThread<ConverterPtr>& converters, Prepare prepare) {
    return converters
        .get([&prepare] {
            UErrorCode err = U_ZERO_ERROR;
            ConverterPtr c(ucnv_open("windows-31j", &err));
            if (c)
                prepare(c.get(), &err);
            return c;
        })
        .get();
}

UConverter* decoder() {
    static platform::PerThread<ConverterPtr> converters;
    return converterOfThisThread(converters, [](UConverter* c, UErrorCode* err) {
        ucnv_setToUCallBack(c, toUnicodeReplacement, nullptr, nullptr, nullptr, err);
    });
}

UConverter* encoder() {
    static platform::PerThread<ConverterPtr> converters;
    return converterOfThisThread(converters, [](UConverter* c, UErrorCode* err) {
        ucnv_setFromUCallBack(c, refuseUnmappable, nullptr, nullptr, nullptr, err);
    });
}

// ICU's "windows-31j" is IBM's table, which permutes 0x1A, 0x1C and 0x7F (as U+001C, U+007F and
// U+001A) where CP932 keeps every byte below 0x80 as itself. None of the three can be half of a
// double-byte character, so text is converted in pieces around them and they are copied as
// they are; ICU never sees them.
bool isPermutedControl(char16_t c) {
    return c == 0x1A || c == 0x1C || c == 0x7F;
}

bool appendDecoded(QString& out, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return true;
    UConverter* conv = decoder();
    if (!conv)
        return false;
    ucnv_resetToUnicode(conv);
    // CP932 never yields more UTF-16 units than it has bytes.
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data() + at),
                                      static_cast<int32_t>(bytes.size()), bytes.data(),
                                      static_cast<int32_t>(bytes.size()), &err);
    if (U_FAILURE(err))
        return false;
    out.truncate(at + len);
    return true;
}

bool appendEncoded(QByteArray& out, QStringView text) {
    if (text.isEmpty())
        return true;
    UConverter* conv = encoder();
    if (!conv)
        return false;
    ucnv_resetFromUnicode(conv);
    const qsizetype at = out.size();
    const qsizetype room = text.size() * 2 + 2;
    out.resize(at + room);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = ucnv_fromUChars(conv, out.data() + at, static_cast<int32_t>(room),
                                        reinterpret_cast<const UChar*>(text.data()),
                                        static_cast<int32_t>(text.size()), &err);
    if (U_FAILURE(err))
        return false;
    out.truncate(at + len);
    return true;
}

bool isAscii(QByteArrayView bytes) {
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QList<QByteArray> splitLines(QByteArrayView bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '\r')
            continue;
        lines.append(bytes.sliced(start, i - start).toByteArray());
        if (i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

QString decode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return QString();
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size();
        if (!end && !isPermutedControl(static_cast<unsigned char>(bytes[i])))
            continue;
        if (!appendDecoded(out, bytes.sliced(start, i - start)))
            return QString(bytes.size(), QChar(0xFFFD));
        if (!end)
            out.append(QChar(char16_t(static_cast<unsigned char>(bytes[i]))));
        start = i + 1;
    }
    return out;
}

std::optional<QByteArray> encode(const QString& text) {
    if (text.isEmpty())
        return QByteArray();
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && !isPermutedControl(text[i].unicode()))
            continue;
        if (!appendEncoded(out, QStringView(text).sliced(start, i - start)))
            return std::nullopt;
        if (!end)
            out.append(static_cast<char>(text[i].unicode()));
        start = i + 1;
    }
    return out;
}

std::optional<QStringList> readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Split as splitLines does, decoding each line where it lies in the file's bytes.
    QStringList lines;
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    const qsizetype n = all.size();
    while (start < n) {
        const auto* cr = static_cast<const char*>(
            std::memchr(all.data() + start, '\r', static_cast<size_t>(n - start)));
        const qsizetype end = cr ? cr - all.data() : n;
        lines.append(fastdecode::decode(all.sliced(start, end - start)));
        start = end + 1;
        if (cr && start < n && all[start] == '\n')
            ++start;
    }
    return lines;
}

std::optional<QString> readFirstLine(const QString& path) {
    const std::optional<QByteArray> bytes = indexline::readFirstLineBytes(path);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

bool appendLine(const QString& path, const QString& text) {
    const std::optional<QByteArray> encoded = encode(text);
    if (!encoded)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = *encoded + QByteArrayLiteral("\r\n");
    if (file.write(line) != line.size())
        return false;
    return file.flush();
}

} // namespace storetext
