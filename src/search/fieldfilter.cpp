#include "fieldfilter.h"

#include "postbytes.h"

#include <algorithm>

namespace fieldfilter {
namespace {

// Whether the bytes hold every character of the literal that is looked for and every run.
bool mayHold(QByteArrayView field, const posttext::Query& literal) {
    if (!posttext::holdsAnchors(field.data(), 0, field.size(), literal))
        return false;
    const auto held = [&](const posttext::Query::Segment& run) {
        return postbytes::holdsRun(field, run);
    };
    return std::all_of(literal.segments().begin(), literal.segments().end(), held);
}

} // namespace

Filter::Filter(const textpattern::Pattern& pattern) {
    if (const std::optional<QStringList>& literals = pattern.requiredLiterals()) {
        m_byLiterals = true;
        for (const QString& text : *literals) {
            posttext::Query literal(text, posttext::Mode::Folded);
            if (!literal.canMatch())
                continue; // no byte sequence stands for one of its characters
            if (literal.anchors().isEmpty()) {
                // Only characters that are not looked for in bytes: nothing to go by.
                m_byLiterals = false;
                m_literals.clear();
                break;
            }
            m_literals.push_back(std::move(literal));
        }
        if (m_byLiterals)
            return;
    }
    if (const std::optional<textpattern::CharRun>& run = pattern.requiredRun()) {
        auto bytes = std::make_unique<const classrun::ByteRun>(*run);
        if (bytes->usable())
            m_run = std::move(bytes);
    }
}

bool Filter::mayMatch(QByteArrayView field) const {
    if (m_byLiterals) {
        return std::any_of(m_literals.begin(), m_literals.end(),
                           [&](const posttext::Query& literal) { return mayHold(field, literal); });
    }
    return !m_run || m_run->find(field.data(), 0, field.size()) >= 0;
}

} // namespace fieldfilter
