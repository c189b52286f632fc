#include "posttext.h"

#include "logstore/cp932spellings.h"
#include "logstore/fastdecode.h"
#include "logstore/folding.h"
#include "logstore/storepaths.h"
#include "logstore/storetext.h"
#include "logstore/threadlog.h"
#include "needleset.h"
#include "platform/perthread.h"
#include "postbytes.h"
#include "viewer/postformat.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace posttext {
namespace {

// Characters the formatter writes of its own (header words, numbers, the replacements of
// references and line breaks): a post can show them without its line holding them.
// Taken from the formatter, so that the two cannot drift apart.
QSet<char16_t> formatterCharacters() {
    QSet<char16_t> chars;
    const QString sample = FormatPost(
        QStringLiteral("<b>n</b>＠｀&lt;&gt;,\x01,,b&lt;br&gt;<br> <br> <br>&x;＠｀&lt;&gt;"), 0);
    for (QChar c : sample)
        chars.insert(c.unicode());
    for (char16_t d = u'0'; d <= u'9'; ++d)
        chars.insert(d);
    for (char16_t c : {u'n', u'b', char16_t(0x01)})
        chars.remove(c);
    return chars;
}

// For folded searches: every decodable character by what it folds to. A half-width letter
// and a following sound mark fold into one character, which the letter alone stands for.
QHash<char16_t, QList<char16_t>> buildFoldSources() {
    QHash<char16_t, QList<char16_t>> sources;
    const auto add = [&sources](const QString& folded, char16_t from) {
        for (QChar f : folded) {
            QList<char16_t>& list = sources[f.unicode()];
            if (!list.contains(from))
                list.append(from);
        }
    };
    for (char16_t c : cp932spellings::decodable()) {
        add(folding::fold(QString(QChar(c))), c);
        if (c >= 0xFF61 && c <= 0xFF9F) {
            for (char16_t mark : {char16_t(0xFF9E), char16_t(0xFF9F)}) {
                const QChar pair[2] = {QChar(c), QChar(mark)};
                add(folding::fold(QStringView(pair, 2)), c);
            }
        }
    }
    return sources;
}

const QHash<char16_t, QList<char16_t>>& foldSources() {
    static const QHash<char16_t, QList<char16_t>> sources = buildFoldSources();
    return sources;
}

// For folded searches: the byte sequences of the units (a character, or a half-width letter
// with a sound mark) that fold to exactly one character, by that character.
QHash<char16_t, QList<QByteArray>> buildFoldUnits() {
    QHash<char16_t, QList<QByteArray>> units;
    const auto add = [&units](const QString& folded, const QList<QByteArray>& spellings) {
        if (folded.size() != 1)
            return;
        QList<QByteArray>& list = units[folded.front().unicode()];
        for (const QByteArray& s : spellings) {
            if (!list.contains(s))
                list.append(s);
        }
    };
    for (char16_t c : cp932spellings::decodable()) {
        add(folding::fold(QString(QChar(c))), cp932spellings::of(c));
        if (c < 0xFF61 || c > 0xFF9F)
            continue;
        for (char16_t mark : {char16_t(0xFF9E), char16_t(0xFF9F)}) {
            const QChar pair[2] = {QChar(c), QChar(mark)};
            QList<QByteArray> spellings;
            for (const QByteArray& first : cp932spellings::of(c)) {
                for (const QByteArray& second : cp932spellings::of(mark))
                    spellings.append(first + second);
            }
            add(folding::fold(QStringView(pair, 2)), spellings);
        }
    }
    return units;
}

const QHash<char16_t, QList<QByteArray>>& foldUnits() {
    static const QHash<char16_t, QList<QByteArray>> units = buildFoldUnits();
    return units;
}

// A rough guess of how often a byte sequence turns up in a log; only the order matters.
int frequency(const QByteArray& spelling) {
    const auto b0 = static_cast<unsigned char>(spelling[0]);
    if (spelling.size() == 1)
        return 60;
    const auto b1 = static_cast<unsigned char>(spelling[1]);
    if (b0 == 0x82)
        return b1 >= 0x9F ? 20 : 4; // hiragana; full-width letters and digits
    if (b0 == 0x81 || b0 == 0x83)
        return 8; // symbols, katakana
    return 1;     // kanji and the rest
}

int frequency(const Query::Anchor& anchor) {
    int sum = 0;
    for (const QByteArray& s : anchor.spellings)
        sum += frequency(s);
    return sum;
}

// Whether a class run can only be shown by the characters of a post's text, which the raw
// bytes hold, so that they may be looked for there. The formatter's own characters break any
// run, but for the post number's digits: a space stands on either side of them, so a longer
// run of digits is never the formatter's.
bool runOnlyInPostText(const classrun::ByteRun& run) {
    static const QSet<char16_t> written = formatterCharacters();
    const int numberDigits = static_cast<int>(QString::number(KeptPosts).size());
    for (char16_t c : written) {
        for (QChar f : textpattern::narrowFold(QString(QChar(c)))) {
            if (run.takes(f.unicode()) &&
                !(f.isDigit() && f.unicode() < 0x80 && run.length() > numberDigits))
                return false;
        }
    }
    return true;
}

bool worthAnchoring(char16_t c) {
    return c >= 0x20 && c != 0x7F && c != 0xFFFD;
}

// postbytes::visibleBytes of the line, in a buffer of the thread's own.
const QByteArray& visibleOf(QByteArrayView line) {
    static platform::PerThread<QByteArray> visibleBuffers;
    static platform::PerThread<QByteArray> scratchBuffers;
    QByteArray& visible = visibleBuffers.get();
    postbytes::visibleBytes(line, visible, scratchBuffers.get());
    return visible;
}

// Whether the line may show every run of the value; false only when it surely cannot.
bool segmentsMayMatch(QByteArrayView line, const Query& query) {
    if (query.segments().isEmpty())
        return true;
    const QByteArray& visible = visibleOf(line);
    for (const Query::Segment& segment : query.segments()) {
        if (!postbytes::holdsRun(visible, segment))
            return false;
    }
    return true;
}

bool lineMatches(const char* data, const LineSpan& line, int index, const Query& query) {
    const qsizetype size = std::min(line.end - line.start, ThreadLog::MaxLineBytes);
    const QByteArrayView bytes(data + line.start, size);
    return segmentsMayMatch(bytes, query) && query.postMatches(bytes, index);
}

using ByteSet = std::array<bool, 256>;

// Whether a tag taken out of line [from, end) could end right before a character of the run.
bool tagEndsBeforeRun(const char* data, qsizetype from, qsizetype end, const ByteSet& afterTag) {
    for (qsizetype q = from; q + 1 < end; ++q) {
        if ((data[q] == '>' || data[q] == ';') && afterTag[static_cast<unsigned char>(data[q + 1])])
            return true;
    }
    return false;
}

size_t lineOf(const std::vector<LineSpan>& lines, qsizetype place) {
    const auto it =
        std::upper_bound(lines.begin(), lines.end(), place,
                         [](qsizetype p, const LineSpan& line) { return p < line.start; });
    return static_cast<size_t>(it - lines.begin()) - 1;
}

bool lineHoldsAnchors(const char* data, const LineSpan& line, const Query& query) {
    return holdsAnchors(data, line.start, line.end, query);
}

// Adds the lines where a tag that the formatter takes out could join characters: one of
// beforeTag's bytes right before its '<' or '&', and one of afterTag's right after a '>' or ';'
// later in the line.
void tagLines(const char* data, const std::vector<LineSpan>& lines, const ByteSet& beforeTag,
              const ByteSet& afterTag, std::vector<size_t>& found) {
    const qsizetype end = lines.back().end;
    const auto next = [&](qsizetype from) {
        return needleset::findPreceded(data, from, end, '<', '&', beforeTag);
    };
    for (qsizetype at = next(lines.front().start); at >= 0;) {
        const size_t line = lineOf(lines, at);
        if (at > lines[line].start && tagEndsBeforeRun(data, at, lines[line].end, afterTag)) {
            found.push_back(line);
            at = next(lines[line].end);
        } else {
            at = next(at);
        }
    }
}

void sortOnce(std::vector<size_t>& lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

struct RunPair {
    qsizetype k; // characters k and k + 1 of the run
    std::vector<postbytes::BytePair> pairs;
};

// For a run whose characters have one-byte forms: the two characters in a row whose byte pairs
// are fewest in the first bytes of the data, or nothing when the run has a character of
// two-byte forms only, which is rare enough to look for alone.
std::optional<RunPair> rarestPair(const char* data, qsizetype start, qsizetype end,
                                  const Query::Segment& run) {
    const auto oneByte = [](const QList<QByteArray>& forms) {
        return std::any_of(forms.begin(), forms.end(),
                           [](const QByteArray& s) { return s.size() == 1; });
    };
    if (!std::all_of(run.begin(), run.end(), oneByte))
        return std::nullopt;
    constexpr qsizetype sampleBytes = 4096;
    constexpr int mostPairs = 8; // beyond this the pass costs more than it saves
    const qsizetype sampleEnd = std::min(end, start + sampleBytes);
    std::optional<RunPair> best;
    int bestHits = 0;
    for (qsizetype k = 0; k + 1 < run.size(); ++k) {
        std::vector<postbytes::BytePair> pairs = postbytes::pairsOf(run, k);
        if (pairs.size() > size_t(mostPairs))
            continue;
        int hits = 0;
        for (qsizetype at = postbytes::findAnyPair(data, start, sampleEnd, pairs); at >= 0;
             at = postbytes::findAnyPair(data, at + 1, sampleEnd, pairs))
            ++hits;
        if (!best || hits < bestHits) {
            best = RunPair{k, std::move(pairs)};
            bestHits = hits;
        }
    }
    return best;
}

// For a value with a run of characters: the lines that hold the longest run in one piece, or
// a tag that might have split it, are the only ones to test.
std::optional<int> scanByRun(const char* data, const std::vector<LineSpan>& lines, int firstIndex,
                             const Query& query, const std::atomic<bool>* cancel) {
    const qsizetype start = lines.front().start;
    const qsizetype end = lines.back().end;
    if (!holdsAnchors(data, start, end, query))
        return std::nullopt;
    const Query::Pivot& pivot = query.pivot();
    const Query::Segment& run = query.segments()[pivot.segment];
    const qsizetype j = pivot.character;
    std::vector<size_t> candidates;
    const auto addCandidate = [&](qsizetype at) {
        const size_t line = lineOf(lines, at);
        candidates.push_back(line);
        return lines[line].end;
    };
    // A character with a one-byte form (a Latin letter, a half-width kana) stands in every
    // post, and looking for it stops everywhere; two characters in a row are rare. "Stowlet"
    // in the benchmark's logs of 200 KB: 240 us a log on one thread looking for its S, 110 us
    // looking for the rarest of its letter pairs in any case and width.
    if (const std::optional<RunPair> pair = rarestPair(data, start, end, run)) {
        for (qsizetype at = postbytes::findAnyPair(data, start, end, pair->pairs); at >= 0;) {
            if (postbytes::runBefore(data, start, at, run, pair->k - 1) &&
                postbytes::runAt(data, at, end, run, pair->k))
                at = postbytes::findAnyPair(data, addCandidate(at), end, pair->pairs);
            else
                at = postbytes::findAnyPair(data, at + 1, end, pair->pairs);
        }
    } else {
        for (const QByteArray& s : run[j]) {
            for (qsizetype at = postbytes::find(data, start, end, s); at >= 0;) {
                if (postbytes::runBefore(data, start, at, run, j - 1) &&
                    postbytes::runAt(data, at + s.size(), end, run, j + 1))
                    at = postbytes::find(data, addCandidate(at), end, s);
                else
                    at = postbytes::find(data, at + 1, end, s);
            }
        }
    }
    tagLines(data, lines, pivot.beforeTag, pivot.afterTag, candidates);
    sortOnce(candidates);
    for (const size_t line : candidates) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        if (lineHoldsAnchors(data, lines[line], query) &&
            lineMatches(data, lines[line], firstIndex + static_cast<int>(line), query))
            return firstIndex + static_cast<int>(line);
    }
    return std::nullopt;
}

// The first of lines (index firstIndex onwards) that matches. Only lines that hold a
// spelling of every anchor are decoded; the next place of each spelling is remembered, so
// the data is scanned once per spelling however many candidates there are.
std::optional<int> scanLines(const char* data, const std::vector<LineSpan>& lines, int firstIndex,
                             const Query& query, const std::atomic<bool>* cancel) {
    const QList<Query::Anchor>& anchors = query.anchors();
    if (lines.empty())
        return std::nullopt;
    if (anchors.isEmpty()) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (cancel && (i & 63) == 0 && cancel->load(std::memory_order_relaxed))
                return std::nullopt;
            if (lineMatches(data, lines[i], firstIndex + static_cast<int>(i), query))
                return firstIndex + static_cast<int>(i);
        }
        return std::nullopt;
    }
    if (query.pivot().segment >= 0)
        return scanByRun(data, lines, firstIndex, query, cancel);
    const qsizetype end = lines.back().end;
    // Next known place of each spelling, anchor by anchor; -2 until first looked for.
    std::vector<std::vector<qsizetype>> next(static_cast<size_t>(anchors.size()));
    for (qsizetype a = 0; a < anchors.size(); ++a)
        next[static_cast<size_t>(a)].assign(static_cast<size_t>(anchors[a].spellings.size()), -2);
    const auto nextPlace = [&](qsizetype a, qsizetype from) {
        qsizetype best = -1;
        std::vector<qsizetype>& places = next[static_cast<size_t>(a)];
        for (size_t k = 0; k < places.size(); ++k) {
            qsizetype& p = places[k];
            if (p != -1 && p < from)
                p = postbytes::find(data, from, end,
                                    anchors[a].spellings[static_cast<qsizetype>(k)]);
            if (p >= 0 && (best < 0 || p < best))
                best = p;
        }
        return best;
    };
    size_t li = 0;
    while (li < lines.size()) {
        size_t candidate = li;
        for (qsizetype a = 0; a < anchors.size(); ++a) {
            const qsizetype place = nextPlace(a, lines[li].start);
            if (place < 0)
                return std::nullopt; // no later line holds this anchor
            candidate = std::max(candidate, lineOf(lines, place));
        }
        if (candidate != li) {
            li = candidate;
            continue;
        }
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        if (lineMatches(data, lines[li], firstIndex + static_cast<int>(li), query))
            return firstIndex + static_cast<int>(li);
        ++li;
    }
    return std::nullopt;
}

// Whether a tag that the formatter takes out of the line could join characters: one of
// beforeTag's bytes right before its '<' or '&', and one of afterTag's right after a '>' or
// ';' later in the line.
bool lineHasJoiningTag(const char* data, const LineSpan& line, const ByteSet& beforeTag,
                       const ByteSet& afterTag) {
    for (qsizetype at = needleset::findPreceded(data, line.start, line.end, '<', '&', beforeTag);
         at >= 0; at = needleset::findPreceded(data, at, line.end, '<', '&', beforeTag)) {
        if (tagEndsBeforeRun(data, at, line.end, afterTag))
            return true;
    }
    return false;
}

bool isHalfWidthLetter(char b) {
    const auto u = static_cast<unsigned char>(b);
    return u >= 0xA1 && u <= 0xDF;
}

// For a pattern's literals: the lines that may show one of them, in one pass for all. Each
// literal's longest run holds its pivot character in one of its byte forms (or, for a
// half-width letter with its sound mark, the letter at least, with a tag after it where one
// splits the two); so all those forms are looked for at once. A line where one stands is
// taken when the run stands around it in one piece, or when the line has a tag that could
// have split the run. A literal without a run is looked for by its rarest character alone.
std::vector<size_t> literalLines(const char* data, const std::vector<LineSpan>& lines,
                                 const std::vector<Query>& literals) {
    const qsizetype start = lines.front().start;
    const qsizetype end = lines.back().end;
    enum class Form { Alone, InRun, SplitLetter };
    struct Owner {
        const Query* literal;
        Form form;
    };
    needleset::NeedleSet needles;
    std::vector<std::vector<Owner>> owners;
    ByteSet beforeTag{};
    ByteSet afterTag{};
    const auto own = [&](const QByteArray& needle, const Owner& owner) {
        const auto k = static_cast<size_t>(needles.add(needle));
        owners.resize(std::max(owners.size(), k + 1));
        owners[k].push_back(owner);
    };
    for (const Query& literal : literals) {
        const Query::Pivot& pivot = literal.pivot();
        if (pivot.segment < 0) {
            for (const QByteArray& s : literal.anchors().front().spellings)
                own(s, {&literal, Form::Alone});
            continue;
        }
        for (const QByteArray& s : literal.segments()[pivot.segment][pivot.character]) {
            own(s, {&literal, Form::InRun});
            if (s.size() == 2 && isHalfWidthLetter(s[0])) {
                for (const char opener : {'<', '&'})
                    own(QByteArray(1, s[0]) + opener, {&literal, Form::SplitLetter});
            }
        }
        for (size_t b = 0; b < 256; ++b) {
            beforeTag[b] = beforeTag[b] || pivot.beforeTag[b];
            afterTag[b] = afterTag[b] || pivot.afterTag[b];
        }
    }
    // Whether the line of a place is taken: 1 yes, 0 no, -1 when only a tag could tell.
    const auto takes = [&](qsizetype at) {
        int answer = 0;
        for (size_t k = 0; k < owners.size(); ++k) {
            if (!needles.at(data, at, end, static_cast<qsizetype>(k)))
                continue;
            const qsizetype after = at + needles.needles()[static_cast<qsizetype>(k)].size();
            for (const Owner& o : owners[k]) {
                if (o.form == Form::Alone)
                    return 1;
                const Query::Pivot& pivot = o.literal->pivot();
                const Query::Segment& run = o.literal->segments()[pivot.segment];
                if (o.form == Form::InRun &&
                    postbytes::runBefore(data, start, at, run, pivot.character - 1) &&
                    postbytes::runAt(data, after, end, run, pivot.character + 1))
                    return 1;
                answer = -1;
            }
        }
        return answer;
    };
    std::vector<size_t> found;
    size_t tagsLookedAt = lines.size(); // the line whose tags were found to join nothing
    for (qsizetype at = needles.find(data, start, end); at >= 0;) {
        const int answer = takes(at);
        size_t line = lines.size();
        if (answer < 0) {
            const size_t l = lineOf(lines, at);
            if (l != tagsLookedAt) {
                if (lineHasJoiningTag(data, lines[l], beforeTag, afterTag))
                    line = l;
                else
                    tagsLookedAt = l;
            }
        } else if (answer > 0) {
            line = lineOf(lines, at);
        }
        if (line < lines.size()) {
            found.push_back(line);
            at = needles.find(data, lines[line].end, end);
        } else {
            at = needles.find(data, at + 1, end);
        }
    }
    return found;
}

// Whether the bytes of a post may show the class run: its bytes as the formatter leaves them
// hold it in one piece, since the formatter's own characters are none of the class's.
bool classRunMayShow(QByteArrayView line, const classrun::ByteRun& run) {
    const QByteArray& visible = visibleOf(line);
    return run.find(visible.constData(), 0, visible.size()) >= 0;
}

// For a class run: the lines whose raw bytes may hold it in one piece, or around a tag that
// the formatter takes out.
std::vector<size_t> classRunLines(const char* data, const std::vector<LineSpan>& lines,
                                  const classrun::ByteRun& run) {
    const qsizetype end = lines.back().end;
    std::vector<size_t> found;
    for (qsizetype at = run.find(data, lines.front().start, end); at >= 0;) {
        const size_t line = lineOf(lines, at);
        found.push_back(line);
        at = run.find(data, lines[line].end, end);
    }
    tagLines(data, lines, run.unitBytes(), run.unitBytes(), found);
    sortOnce(found);
    return found;
}

// For a pattern: the first of lines that it matches. With literals, only the lines that may
// show one of them are tried; with a class run, only those whose bytes may hold it; else every
// line. Ends with nothing, setting *limitHit, at the first post on which the engine gives up:
// the log is not tried any further.
std::optional<int> scanPatternLines(const char* data, const std::vector<LineSpan>& lines,
                                    int firstIndex, const Query& query,
                                    const std::atomic<bool>* cancel, bool* limitHit) {
    if (lines.empty())
        return std::nullopt;
    const std::vector<Query>& literals = query.alternatives();
    const classrun::ByteRun* run = literals.empty() ? query.classRun() : nullptr;
    std::vector<size_t> candidates;
    if (!literals.empty()) {
        candidates = literalLines(data, lines, literals);
    } else if (run) {
        candidates = classRunLines(data, lines, *run);
    } else {
        candidates.resize(lines.size());
        std::iota(candidates.begin(), candidates.end(), size_t(0));
    }
    for (const size_t li : candidates) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        const LineSpan& line = lines[li];
        const QByteArrayView bytes(data + line.start,
                                   std::min(line.end - line.start, ThreadLog::MaxLineBytes));
        const auto shows = [&](const Query& literal) {
            return lineHoldsAnchors(data, line, literal) && segmentsMayMatch(bytes, literal);
        };
        if (!literals.empty() && std::none_of(literals.begin(), literals.end(), shows))
            continue;
        if (run && !classRunMayShow(bytes, *run))
            continue;
        const int index = firstIndex + static_cast<int>(li);
        switch (query.postAnswer(bytes, index)) {
        case textpattern::Answer::Match:
            return index;
        case textpattern::Answer::Limit:
            *limitHit = true;
            return std::nullopt;
        case textpattern::Answer::NoMatch:
            break;
        }
    }
    return std::nullopt;
}

// Takes a log in blocks of any size and searches its complete lines as they come, keeping only
// the unfinished last line between blocks. The buffers stay with the thread for the next log.
class Scanner {
public:
    static constexpr qsizetype Block = ReadBlockBytes;

    Scanner(const Query& query, const std::atomic<bool>* cancel)
        : m_query(query), m_cancel(cancel), m_buf(buffer()) {}
    ~Scanner() {
        // A huge line may have grown the buffer; give that back.
        if (m_buf.size() > 4 * Block)
            m_buf = QByteArray();
    }

    // Room for n more bytes behind those kept.
    char* space(qsizetype n) {
        if (m_buf.size() < m_have + n)
            m_buf.resize(m_have + n);
        return m_buf.data() + m_have;
    }

    // got bytes were written into space(); eof when there are no more. True when the search
    // is over: a match, the last kept post passed, the end, or a cancel.
    bool commit(qsizetype got, bool eof) {
        m_have += got;
        const char* data = m_buf.constData();
        qsizetype pos = 0;
        if (m_skipLF && m_have > 0) {
            m_skipLF = false;
            if (data[0] == '\n')
                pos = 1;
        }
        if (m_discarding) {
            const void* cr = std::memchr(data + pos, '\r', static_cast<size_t>(m_have - pos));
            if (!cr) {
                m_have = 0;
                return eof;
            }
            m_discarding = false;
            pos = static_cast<const char*>(cr) - data + 1;
            pos = afterLineEnd(pos, eof);
        }
        m_lines.clear();
        const size_t budget = static_cast<size_t>(KeptPosts - m_nextIndex);
        while (m_lines.size() < budget) {
            const void* cr = std::memchr(data + pos, '\r', static_cast<size_t>(m_have - pos));
            if (!cr)
                break;
            const qsizetype at = static_cast<const char*>(cr) - data;
            m_lines.push_back({pos, at});
            pos = afterLineEnd(at + 1, eof);
        }
        if (m_lines.size() < budget && pos < m_have) {
            if (eof) {
                m_lines.push_back({pos, m_have});
                pos = m_have;
            } else if (m_have - pos > ThreadLog::MaxLineBytes) {
                // Only the beginning of an overlong line is shown; the rest is not kept.
                m_lines.push_back({pos, pos + ThreadLog::MaxLineBytes});
                pos = m_have;
                m_discarding = true;
            }
        }
        m_result =
            m_query.mode() == Mode::Pattern
                ? scanPatternLines(data, m_lines, m_nextIndex, m_query, m_cancel, &m_limitHit)
                : scanLines(data, m_lines, m_nextIndex, m_query, m_cancel);
        m_nextIndex += static_cast<int>(m_lines.size());
        if (m_result || m_limitHit || eof || m_nextIndex >= KeptPosts ||
            (m_cancel && m_cancel->load(std::memory_order_relaxed)))
            return true;
        m_have -= pos;
        std::memmove(m_buf.data(), data + pos, static_cast<size_t>(m_have));
        return false;
    }

    std::optional<int> result() const { return m_result; }
    bool limitHit() const { return m_limitHit; }

private:
    static QByteArray& buffer() {
        static platform::PerThread<QByteArray> buffers;
        return buffers.get();
    }

    // Past the LF of a CR LF; when the CR ends the data so far, the LF may open the next block.
    qsizetype afterLineEnd(qsizetype pos, bool eof) {
        if (pos < m_have) {
            if (m_buf.constData()[pos] == '\n')
                ++pos;
        } else if (!eof) {
            m_skipLF = true;
        }
        return pos;
    }

    const Query& m_query;
    const std::atomic<bool>* m_cancel;
    QByteArray& m_buf;
    qsizetype m_have = 0;
    int m_nextIndex = 0;
    bool m_skipLF = false;
    bool m_discarding = false;
    std::vector<LineSpan> m_lines;
    std::optional<int> m_result;
    bool m_limitHit = false;
};

} // namespace

bool holdsAnchors(const char* data, qsizetype from, qsizetype end, const Query& query) {
    for (const Query::Anchor& anchor : query.anchors()) {
        const auto found = [&](const QByteArray& s) {
            return postbytes::find(data, from, end, s) >= 0;
        };
        if (std::none_of(anchor.spellings.begin(), anchor.spellings.end(), found))
            return false;
    }
    return true;
}

Query::Query(const QString& value, Mode mode)
    : m_target(mode == Mode::Folded ? folding::fold(value) : value), m_mode(mode) {
    if (m_target.isEmpty()) {
        m_canMatch = false;
        return;
    }
    if (mode == Mode::Pattern) {
        m_pattern =
            std::make_shared<const textpattern::Pattern>(value, textpattern::PostMatchLimit);
        m_canMatch = m_pattern->isValid();
        if (m_canMatch)
            preparePattern();
        return;
    }
    static const QSet<char16_t> written = formatterCharacters();
    static const QSet<char16_t> writtenFolded = [] {
        QSet<char16_t> folded;
        for (char16_t c : written) {
            for (QChar f : folding::fold(QString(QChar(c))))
                folded.insert(f.unicode());
        }
        return folded;
    }();
    const QSet<char16_t>& own = mode == Mode::Folded ? writtenFolded : written;
    QSet<char16_t> seen;
    Segment run;
    bool runUsable = true;
    const auto endRun = [&] {
        if (run.size() >= 2 && runUsable)
            m_segments.append(run);
        run.clear();
        runUsable = true;
    };
    for (QChar qc : m_target) {
        const char16_t c = qc.unicode();
        if (own.contains(c) || !worthAnchoring(c)) {
            endRun();
            continue;
        }
        run.append(mode == Mode::Exact ? cp932spellings::of(c) : foldUnits().value(c));
        runUsable = runUsable && !run.back().isEmpty();
        if (seen.contains(c))
            continue;
        seen.insert(c);
        Anchor anchor{c, {}};
        if (mode == Mode::Exact) {
            anchor.spellings = cp932spellings::of(c);
        } else {
            for (char16_t source : foldSources().value(c)) {
                for (const QByteArray& s : cp932spellings::of(source)) {
                    if (!anchor.spellings.contains(s))
                        anchor.spellings.append(s);
                }
            }
        }
        if (anchor.spellings.isEmpty()) {
            // Neither a log nor the formatter can produce this character.
            m_canMatch = false;
            m_anchors.clear();
            m_segments.clear();
            return;
        }
        m_anchors.append(anchor);
    }
    endRun();
    std::stable_sort(m_anchors.begin(), m_anchors.end(),
                     [](const Anchor& a, const Anchor& b) { return frequency(a) < frequency(b); });
    if (m_segments.isEmpty())
        return;
    m_pivot.segment = 0;
    for (qsizetype i = 1; i < m_segments.size(); ++i) {
        if (m_segments[i].size() > m_segments[m_pivot.segment].size())
            m_pivot.segment = i;
    }
    const Segment& longest = m_segments[m_pivot.segment];
    const auto cost = [](const QList<QByteArray>& forms) {
        int sum = 0;
        for (const QByteArray& s : forms)
            sum += frequency(s);
        return sum;
    };
    for (qsizetype k = 0; k < longest.size(); ++k) {
        if (cost(longest[k]) < cost(longest[m_pivot.character]))
            m_pivot.character = k;
        for (const QByteArray& s : longest[k]) {
            if (k + 1 < longest.size())
                m_pivot.beforeTag[static_cast<unsigned char>(s.back())] = true;
            if (k > 0)
                m_pivot.afterTag[static_cast<unsigned char>(s.front())] = true;
            // A tag may also stand between a half-width letter and its sound mark.
            for (qsizetype b = 1; b < s.size(); ++b) {
                m_pivot.beforeTag[static_cast<unsigned char>(s[b - 1])] = true;
                m_pivot.afterTag[static_cast<unsigned char>(s[b])] = true;
            }
        }
    }
}

void Query::preparePattern() {
    if (const std::optional<QStringList>& literals = m_pattern->requiredLiterals()) {
        bool everyPost = false;
        for (const QString& literal : *literals) {
            Query alternative(literal, Mode::Folded);
            if (!alternative.canMatch())
                continue; // no post can show it
            if (alternative.anchors().isEmpty()) {
                // Only characters the formatter writes: every post must be tried.
                everyPost = true;
                break;
            }
            m_alternatives.push_back(std::move(alternative));
        }
        if (!everyPost) {
            m_canMatch = !m_alternatives.empty();
            return;
        }
        m_alternatives.clear();
    }
    const std::optional<textpattern::CharRun>& run = m_pattern->requiredRun();
    if (!run)
        return;
    auto bytes = std::make_shared<const classrun::ByteRun>(*run);
    if (bytes->usable() && runOnlyInPostText(*bytes))
        m_classRun = std::move(bytes);
}

bool Query::postMatches(QByteArrayView lineBytes, int index) const {
    if (!m_canMatch)
        return false;
    if (m_mode == Mode::Pattern)
        return postAnswer(lineBytes, index) == textpattern::Answer::Match;
    const QString post = FormatPost(storetext::decode(lineBytes), index);
    if (m_mode == Mode::Exact)
        return post.contains(m_target);
    return folding::fold(post).contains(m_target);
}

textpattern::Answer Query::postAnswer(QByteArrayView lineBytes, int index) const {
    if (m_mode != Mode::Pattern)
        return postMatches(lineBytes, index) ? textpattern::Answer::Match
                                             : textpattern::Answer::NoMatch;
    if (!m_canMatch)
        return textpattern::Answer::NoMatch;
    return m_pattern->search(FormatPost(fastdecode::decode(lineBytes), index));
}

std::optional<int> firstMatch(QByteArrayView logBytes, const Query& query,
                              const std::atomic<bool>* cancel, bool* limitHit) {
    if (!query.canMatch())
        return std::nullopt;
    Scanner scanner(query, cancel);
    for (;;) {
        const qsizetype n = std::min(Scanner::Block, logBytes.size());
        if (n > 0)
            std::memcpy(scanner.space(n), logBytes.data(), static_cast<size_t>(n));
        logBytes = logBytes.sliced(n);
        if (scanner.commit(n, logBytes.isEmpty())) {
            if (limitHit && scanner.limitHit())
                *limitHit = true;
            return scanner.result();
        }
    }
}

std::optional<int> firstMatchInLines(const char* data, const std::vector<LineSpan>& lines,
                                     int firstIndex, const Query& query,
                                     const std::atomic<bool>* cancel) {
    if (!query.canMatch())
        return std::nullopt;
    return scanLines(data, lines, firstIndex, query, cancel);
}

std::optional<int> firstMatchInFile(const QString& path, const Query& query,
                                    const std::atomic<bool>* cancel, bool* limitHit) {
    if (!query.canMatch() || !storepaths::isNormalFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    Scanner scanner(query, cancel);
    for (;;) {
        const qint64 got = file.read(scanner.space(Scanner::Block), Scanner::Block);
        if (got < 0)
            return std::nullopt;
        if (scanner.commit(got, got == 0)) {
            if (limitHit && scanner.limitHit())
                *limitHit = true;
            return scanner.result();
        }
    }
}

std::optional<int> firstMatchOfRecord(const QString& logRoot, const ThreadRecord& record,
                                      const Query& query, const std::atomic<bool>* cancel,
                                      bool* limitHit) {
    const std::optional<QString> path =
        storepaths::threadFilePath(logRoot, record, QStringLiteral(".dat"));
    if (!path)
        return std::nullopt;
    return firstMatchInFile(*path, query, cancel, limitHit);
}

} // namespace posttext
