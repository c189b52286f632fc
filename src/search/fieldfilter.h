#pragma once

#include "classrun.h"
#include "logstore/textpattern.h"
#include "posttext.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

// What a pattern on a title or memo needs to find in the raw bytes of the field, so that a
// field which cannot match is never decoded and folded: a spelling of one of the texts every
// match holds, or else the run of one class's characters that every match holds. A field is
// decoded as its bytes stand, so every run of its text is a run of its bytes.
namespace fieldfilter {

class Filter {
public:
    explicit Filter(const textpattern::Pattern& pattern);

    // False only where no match can be.
    bool mayMatch(QByteArrayView field) const;

private:
    bool m_byLiterals = false;
    std::vector<posttext::Query> m_literals; // each searched as a folded value
    std::unique_ptr<const classrun::ByteRun> m_run;
};

} // namespace fieldfilter
