// The post search for a regular expression, with its byte prefilter from the pattern's
// literals, against the plain search that formats and matches every post. First byte: the
// length of the pattern in bytes (up to 255); then the pattern in CP932; then the log.

#include "fuzz/fuzzinput.h"
#include "logstore/storetext.h"
#include "search/posttext.h"
#include "tests/common/plainpostsearch.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t patternBytes = std::min<size_t>(fuzzinput::takeByte(data, size), size);
    const QString pattern = storetext::decode(fuzzinput::bytes(data, patternBytes));
    const QByteArray log = fuzzinput::bytes(data + patternBytes, size - patternBytes);
    const posttext::Query query(pattern, posttext::Mode::Pattern);
    bool limitHit = false;
    const std::optional<int> fast = posttext::firstMatch(log, query, nullptr, &limitHit);
    // Where the engine gave up, the fast search stops and the plain one goes on.
    if (!limitHit && fast != posttext::firstMatchSlow(log, query))
        std::abort();
    return 0;
}
