#include "posttext.h"

#include "folding.h"
#include "logstore/cp932spellings.h"
#include "logstore/storepaths.h"
#include "logstore/storetext.h"
#include "logstore/threadlog.h"
#include "viewer/postformat.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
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

bool worthAnchoring(char16_t c) {
    return c >= 0x20 && c != 0x7F && c != 0xFFFD;
}

// Where s next occurs in data[from, end), or -1.
qsizetype findSpelling(const char* data, qsizetype from, qsizetype end, const QByteArray& s) {
    const char first = s[0];
    while (from < end) {
        const void* hit = std::memchr(data + from, first, static_cast<size_t>(end - from));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char*>(hit) - data;
        if (s.size() == 1)
            return at;
        if (at + 1 < end && data[at + 1] == s[1])
            return at;
        from = at + 1;
    }
    return -1;
}

struct LineSpan {
    qsizetype start;
    qsizetype end; // the CR, or the end of the data
};

bool lineMatches(const char* data, const LineSpan& line, int index, const Query& query) {
    const qsizetype size = std::min(line.end - line.start, ThreadLog::MaxLineBytes);
    return query.postMatches(QByteArrayView(data + line.start, size), index);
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
                p = findSpelling(data, from, end, anchors[a].spellings[static_cast<qsizetype>(k)]);
            if (p >= 0 && (best < 0 || p < best))
                best = p;
        }
        return best;
    };
    const auto lineOf = [&lines](qsizetype place) {
        const auto it =
            std::upper_bound(lines.begin(), lines.end(), place,
                             [](qsizetype p, const LineSpan& line) { return p < line.start; });
        return static_cast<size_t>(it - lines.begin()) - 1;
    };
    size_t li = 0;
    while (li < lines.size()) {
        size_t candidate = li;
        for (qsizetype a = 0; a < anchors.size(); ++a) {
            const qsizetype place = nextPlace(a, lines[li].start);
            if (place < 0)
                return std::nullopt; // no later line holds this anchor
            candidate = std::max(candidate, lineOf(place));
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
        m_result = scanLines(data, m_lines, m_nextIndex, m_query, m_cancel);
        m_nextIndex += static_cast<int>(m_lines.size());
        if (m_result || eof || m_nextIndex >= KeptPosts ||
            (m_cancel && m_cancel->load(std::memory_order_relaxed)))
            return true;
        m_have -= pos;
        std::memmove(m_buf.data(), data + pos, static_cast<size_t>(m_have));
        return false;
    }

    std::optional<int> result() const { return m_result; }

private:
    static QByteArray& buffer() {
        thread_local QByteArray buf;
        return buf;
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
};

} // namespace

Query::Query(const QString& value, Mode mode)
    : m_target(mode == Mode::Folded ? folding::fold(value) : value), m_mode(mode) {
    if (m_target.isEmpty()) {
        m_canMatch = false;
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
    for (QChar qc : m_target) {
        const char16_t c = qc.unicode();
        if (own.contains(c) || !worthAnchoring(c) || seen.contains(c))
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
            return;
        }
        m_anchors.append(anchor);
    }
    std::stable_sort(m_anchors.begin(), m_anchors.end(),
                     [](const Anchor& a, const Anchor& b) { return frequency(a) < frequency(b); });
}

bool Query::postMatches(QByteArrayView lineBytes, int index) const {
    if (!m_canMatch)
        return false;
    const QString post = FormatPost(storetext::decode(lineBytes), index);
    if (m_mode == Mode::Exact)
        return post.contains(m_target);
    return folding::fold(post).contains(m_target);
}

std::optional<int> firstMatch(QByteArrayView logBytes, const Query& query,
                              const std::atomic<bool>* cancel) {
    if (!query.canMatch())
        return std::nullopt;
    Scanner scanner(query, cancel);
    for (;;) {
        const qsizetype n = std::min(Scanner::Block, logBytes.size());
        if (n > 0)
            std::memcpy(scanner.space(n), logBytes.data(), static_cast<size_t>(n));
        logBytes = logBytes.sliced(n);
        if (scanner.commit(n, logBytes.isEmpty()))
            return scanner.result();
    }
}

std::optional<int> firstMatchInFile(const QString& path, const Query& query,
                                    const std::atomic<bool>* cancel) {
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
        if (scanner.commit(got, got == 0))
            return scanner.result();
    }
}

std::optional<int> firstMatchOfRecord(const QString& logRoot, const ThreadRecord& record,
                                      const Query& query, const std::atomic<bool>* cancel) {
    const std::optional<QString> path =
        storepaths::threadFilePath(logRoot, record, QStringLiteral(".dat"));
    if (!path)
        return std::nullopt;
    return firstMatchInFile(*path, query, cancel);
}

std::optional<int> firstMatchSlow(QByteArrayView logBytes, const Query& query) {
    const QList<QByteArray> lines = storetext::splitLines(logBytes);
    const int count = static_cast<int>(std::min<qsizetype>(lines.size(), KeptPosts));
    for (int i = 0; i < count; ++i) {
        const QByteArray& line = lines[i];
        if (query.postMatches(
                QByteArrayView(line).first(std::min(line.size(), ThreadLog::MaxLineBytes)), i))
            return i;
    }
    return std::nullopt;
}

} // namespace posttext
