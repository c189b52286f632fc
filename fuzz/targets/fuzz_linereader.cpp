// The CP932 line reader: any bytes split into lines and decode without loss or crash.

#include "fuzz/fuzzinput.h"
#include "logstore/storetext.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzinput::bytes(data, size);
    const QList<QByteArray> lines = storetext::splitLines(bytes);
    qsizetype total = 0;
    for (const QByteArray& line : lines) {
        if (line.contains('\r'))
            std::abort();
        const QString text = storetext::decode(line);
        // CP932 never decodes to more code units than it has bytes, and nothing vanishes.
        if (text.size() > line.size() || (text.isEmpty() && !line.isEmpty()))
            std::abort();
        total += line.size();
        if (const std::optional<QByteArray> again = storetext::encode(text)) {
            if (!text.contains(QChar(0xFFFD)) && storetext::decode(*again) != text)
                std::abort();
        }
    }
    if (total > bytes.size())
        std::abort();
    return 0;
}
