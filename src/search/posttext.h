#pragma once

#include "classrun.h"
#include "logstore/textpattern.h"
#include "postbytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class ThreadRecord;

// Searching the posts of a thread's log: does any kept post, as the popup shows it (links
// stripped), contain a value? Made to run on many worker threads at once; a log that cannot
// match is rejected from its raw bytes, without decoding.
namespace posttext {

enum class Mode {
    Folded,  // "を含む": case and width folded on both sides, as the title's comparison
    Exact,   // "を含む(大小区別)": code unit by code unit
    Pattern, // "正規表現に一致": a regular expression, case and width ignored (textpattern)
};

// Only the first posts of a log are kept by the popup, so only these are searched.
constexpr int KeptPosts = 1005;
// Logs are read in blocks of this size (a log of a full thread is about one block).
constexpr qsizetype ReadBlockBytes = 256 * 1024;

// A prepared value. Cheap to share between threads: nothing in it changes after construction.
class Query {
public:
    Query(const QString& value, Mode mode);

    const QString& target() const { return m_target; }
    Mode mode() const { return m_mode; }

    // False when no post can ever contain the value (it is empty, or holds a character that no
    // formatted post can show), or the pattern does not compile.
    bool canMatch() const { return m_canMatch; }

    // Whether the post of line index (0-based), formatted and folded as the popup's search
    // does, contains the value. The slow, exact test.
    bool postMatches(QByteArrayView lineBytes, int index) const;
    // The same, telling also when a pattern made the engine give up on the post.
    textpattern::Answer postAnswer(QByteArrayView lineBytes, int index) const;

    // For a pattern: the compiled pattern (also when it does not compile), and one value per
    // text of which every match holds one, each searched as a folded value. No alternatives:
    // the pattern is tried on every post, or, with a class run, on those whose bytes may hold
    // the run.
    const textpattern::Pattern* pattern() const { return m_pattern.get(); }
    const std::vector<Query>& alternatives() const { return m_alternatives; }
    const classrun::ByteRun* classRun() const { return m_classRun.get(); }

    // A character every matching post must hold, as the raw byte sequences it may stand in.
    struct Anchor {
        char16_t target; // the character of the (folded) value
        QList<QByteArray> spellings;
    };
    // Rarest first. Empty when the value is made only of characters that the formatting
    // itself writes (digits, the header's words): then every line must be decoded.
    const QList<Anchor>& anchors() const { return m_anchors; }

    // A run of two or more such characters, each as the byte sequences that may stand for it
    // (for a folded value also a half-width letter with its sound mark). A post shows the run
    // only where the bytes hold it in one piece once bold and link tags are taken out, since
    // everything else the formatter replaces it replaces by characters of its own.
    using Segment = postbytes::Run;
    const QList<Segment>& segments() const { return m_segments; }

    // The longest run, which the search looks for in the raw bytes, and the character of it
    // with the rarest byte forms. A log holds the run either in one piece or around a tag the
    // formatter takes out: a tag begins with '<' or '&' and ends with '>' or ';', and the bytes
    // just outside it are then among these.
    struct Pivot {
        qsizetype segment = -1; // -1 when there are no runs
        qsizetype character = 0;
        std::array<bool, 256> beforeTag{};
        std::array<bool, 256> afterTag{};
    };
    const Pivot& pivot() const { return m_pivot; }

private:
    QString m_target;
    Mode m_mode;
    bool m_canMatch = true;
    QList<Anchor> m_anchors;
    QList<Segment> m_segments;
    Pivot m_pivot;
    void preparePattern();

    std::shared_ptr<const textpattern::Pattern> m_pattern;
    std::vector<Query> m_alternatives;
    std::shared_ptr<const classrun::ByteRun> m_classRun;
};

// Whether data[from, end) holds one of the spellings of each of the query's anchors; false
// only where no text of it can match.
bool holdsAnchors(const char* data, qsizetype from, qsizetype end, const Query& query);

// The index (0-based; the popup shows it as number index + 1) of the first kept post of the
// log bytes that matches, or nothing. Stops at the first match; decodes only the lines that
// hold every anchor. When cancel is set the search may end early with nothing. When a
// pattern makes the engine give up on a post, the search of the log ends there with nothing
// and sets *limitHit.
std::optional<int> firstMatch(QByteArrayView logBytes, const Query& query,
                              const std::atomic<bool>* cancel = nullptr, bool* limitHit = nullptr);

// One line of a block of log bytes: from its first byte up to its CR, or the block's end.
struct LineSpan {
    qsizetype start;
    qsizetype end;
};

// The same for lines already in memory (at most KeptPosts, each at most ThreadLog::MaxLineBytes
// long), line i being post firstIndex + i: the first that matches, or nothing.
std::optional<int> firstMatchInLines(const char* data, const std::vector<LineSpan>& lines,
                                     int firstIndex, const Query& query,
                                     const std::atomic<bool>* cancel = nullptr);

// The same for a log file, read in large blocks and no further than it needs. A missing,
// hidden or unreadable file matches nothing.
std::optional<int> firstMatchInFile(const QString& path, const Query& query,
                                    const std::atomic<bool>* cancel = nullptr,
                                    bool* limitHit = nullptr);

// The same for the .dat of a record below logRoot: the file the popup would load. A record
// whose fields would name a file outside the log tree matches nothing.
std::optional<int> firstMatchOfRecord(const QString& logRoot, const ThreadRecord& record,
                                      const Query& query, const std::atomic<bool>* cancel = nullptr,
                                      bool* limitHit = nullptr);

} // namespace posttext
