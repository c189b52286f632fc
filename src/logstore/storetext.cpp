#include "storetext.h"

#include "platform/regularfile.h"

#include <QFile>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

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

UConverter* decoder() {
    thread_local ConverterPtr conv = [] {
        UErrorCode err = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open("windows-31j", &err));
        if (c) {
            ucnv_setToUCallBack(c.get(), toUnicodeReplacement, nullptr, nullptr, nullptr, &err);
        }
        return c;
    }();
    return conv.get();
}

UConverter* encoder() {
    thread_local ConverterPtr conv = [] {
        UErrorCode err = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open("windows-31j", &err));
        if (c) {
            ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                  &err);
        }
        return c;
    }();
    return conv.get();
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
    UConverter* conv = decoder();
    if (!conv)
        return QString(bytes.size(), QChar(0xFFFD));
    ucnv_resetToUnicode(conv);
    // CP932 never yields more UTF-16 units than it has bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len =
        ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &err);
    if (U_FAILURE(err))
        return QString(bytes.size(), QChar(0xFFFD));
    out.truncate(len);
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
    UConverter* conv = encoder();
    if (!conv)
        return std::nullopt;
    ucnv_resetFromUnicode(conv);
    QByteArray out(text.size() * 2 + 2, Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                        reinterpret_cast<const UChar*>(text.constData()),
                                        static_cast<int32_t>(text.size()), &err);
    if (U_FAILURE(err))
        return std::nullopt;
    out.truncate(len);
    return out;
}

std::optional<QStringList> readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringList lines;
    const QList<QByteArray> raw = splitLines(bytes);
    lines.reserve(raw.size());
    for (const QByteArray& line : raw)
        lines.append(decode(line));
    return lines;
}

std::optional<QString> readFirstLine(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (path.sliced(slash + 1).startsWith(u'.'))
        return std::nullopt;
    QByteArray bytes;
    char block[2048];
    const auto firstLineOf = [&bytes](qsizetype searchFrom) -> std::optional<QString> {
        const qsizetype cr = bytes.indexOf('\r', searchFrom);
        if (cr < 0)
            return std::nullopt;
        bytes.truncate(cr);
        return decode(bytes);
    };
    // Thousands of index files are read per search: plain system calls, and no more than the
    // first line. Hidden and system files count as missing.
    platform::RegularFile file;
    if (!file.open(path))
        return std::nullopt;
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        const qsizetype before = bytes.size();
        bytes.append(block, got);
        if (std::optional<QString> line = firstLineOf(before))
            return line;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return decode(bytes);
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
