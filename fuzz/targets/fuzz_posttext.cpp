// The post search with its byte prefilter against the plain search that decodes every post.
// First byte: the mode (low bit) and the length of the value in bytes (the rest, up to 31);
// then the value in CP932; then the log.

#include "fuzz/fuzzinput.h"
#include "logstore/storetext.h"
#include "search/posttext.h"
#include "tests/common/plainpostsearch.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t selector = fuzzinput::takeByte(data, size);
    const size_t valueBytes = std::min<size_t>(selector >> 1, size);
    const QString value = storetext::decode(fuzzinput::bytes(data, valueBytes));
    const QByteArray log = fuzzinput::bytes(data + valueBytes, size - valueBytes);
    const posttext::Query query(value,
                                selector & 1 ? posttext::Mode::Exact : posttext::Mode::Folded);
    if (posttext::firstMatch(log, query) != posttext::firstMatchSlow(log, query))
        std::abort();
    return 0;
}
