#include "textpattern.h"

#include "cp932spellings.h"
#include "folding.h"
#include "platform/regexengine.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace textpattern {
namespace {

bool isAscii(QChar c) {
    return c.unicode() < 0x80;
}

bool isHalfWidthKana(QChar c) {
    return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F;
}

bool isSoundMark(QChar c) {
    return c.unicode() == 0xFF9E || c.unicode() == 0xFF9F;
}

QChar narrowOne(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    if (u == 0x3000)
        return QChar(u' ');
    return c;
}

// The engine's pattern with, for each of its characters, the position in the typed pattern
// that it stands for.
struct Rewritten {
    QString engine;
    std::vector<qsizetype> offsets;

    void append(QStringView text, qsizetype at) {
        engine += text;
        offsets.insert(offsets.end(), static_cast<size_t>(text.size()), at);
    }
};

// Characters of the pattern that are not ASCII, folded as the text is; what becomes ASCII is
// written so that it can only be a literal.
void appendFolded(Rewritten& out, QStringView run, qsizetype at, bool quoted) {
    std::vector<qsizetype> sources;
    const QString folded = narrowFold(run, &sources);
    for (qsizetype k = 0; k < folded.size(); ++k) {
        const QChar f = folded[k];
        const qsizetype from = at + sources[static_cast<size_t>(k)];
        if (!isAscii(f)) {
            out.append(folded.sliced(k, 1), from);
            continue;
        }
        const QString literal =
            QStringLiteral("\\x{") + QString::number(f.unicode(), 16) + QStringLiteral("}");
        out.append(quoted ? QStringLiteral("\\E") + literal + QStringLiteral("\\Q") : literal,
                   from);
    }
}

Rewritten rewrite(const QString& p, int matchLimit) {
    Rewritten out;
    out.append(platform::regexEngineOptions() + QStringLiteral("(*LIMIT_MATCH=") +
                   QString::number(matchLimit) + u')',
               0);
    bool quoted = false;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < n && quoted) {
            if (p[i + 1] == u'E') {
                quoted = false;
                out.append(p.sliced(i, 2), i);
                i += 2;
                continue;
            }
        } else if (c == u'\\' && i + 1 < n) {
            const QChar next = p[i + 1];
            if (next == u'Q')
                quoted = true;
            if (isAscii(next)) {
                out.append(p.sliced(i, 2), i);
                i += 2;
                continue;
            }
            // A backslash before any other character makes it a literal; so does \x{..}.
            const qsizetype len =
                next.isHighSurrogate() && i + 2 < n && p[i + 2].isLowSurrogate() ? 2 : 1;
            appendFolded(out, p.sliced(i + 1, len), i + 1, false);
            i += 1 + len;
            continue;
        }
        if (isAscii(c)) {
            out.append(p.sliced(i, 1), i);
            ++i;
            continue;
        }
        // A run, so that a half-width letter and its sound mark fold into one character.
        qsizetype j = i + 1;
        while (j < n && !isAscii(p[j]))
            ++j;
        appendFolded(out, p.sliced(i, j - i), i, quoted);
        i = j;
    }
    out.offsets.push_back(n);
    return out;
}

// Whether every character of the code page that the engine may take for c, ignoring case,
// folds as c does: only then can a literal c be looked for as its folded spellings.
bool foldsAsOne(QChar c) {
    static const QHash<char16_t, QSet<QString>> foldsByCase = [] {
        QHash<char16_t, QSet<QString>> table;
        for (char16_t t : cp932spellings::decodable()) {
            const QString one(QChar{t});
            const QString narrow = narrowFold(one);
            if (narrow.size() == 1)
                table[narrow.front().toCaseFolded().unicode()].insert(folding::fold(one));
        }
        return table;
    }();
    const auto it = foldsByCase.constFind(c.toCaseFolded().unicode());
    if (it == foldsByCase.constEnd())
        return true;
    const QString own = folding::fold(QString(c));
    return std::all_of(it->begin(), it->end(), [&](const QString& f) { return f == own; });
}

constexpr qsizetype MaxStrings = 16;
constexpr qsizetype MaxLength = 64;
constexpr int MaxRunLength = 4096;

// What is known of the texts a part of the pattern matches: all of them, when they are few
// (exact), texts of which each match holds one (required), and a run of characters of one
// kind that each match holds. Unset: nothing known. atom is set when the part is a single
// item that takes one character at a time.
struct Info {
    std::optional<QStringList> exact;
    std::optional<QStringList> required;
    QString atom;
    std::optional<CharRun> run;
};

Info literal(const QString& s) {
    Info info;
    info.exact = QStringList{s};
    return info;
}
Info empty() {
    return literal(QString());
}
Info oneOf(const QString& atom) {
    Info info;
    info.atom = atom;
    return info;
}
Info requiring(std::optional<QStringList> required) {
    Info info;
    info.required = std::move(required);
    return info;
}

const std::optional<CharRun>& longer(const std::optional<CharRun>& a,
                                     const std::optional<CharRun>& b) {
    return b && (!a || b->length > a->length) ? b : a;
}

// A requirement is worth keeping when none of its texts is empty; longer texts filter better.
std::optional<QStringList> better(const std::optional<QStringList>& a,
                                  const std::optional<QStringList>& b) {
    const auto score = [](const std::optional<QStringList>& s) -> qsizetype {
        if (!s || s->isEmpty())
            return 0;
        qsizetype shortest = MaxLength;
        for (const QString& t : *s)
            shortest = std::min(shortest, t.size());
        return shortest;
    };
    if (score(b) > score(a))
        return b;
    return score(a) > 0 ? a : std::nullopt;
}

std::optional<QStringList> product(const QStringList& a, const QStringList& b) {
    if (a.size() * b.size() > MaxStrings)
        return std::nullopt;
    QStringList out;
    for (const QString& x : a) {
        for (const QString& y : b) {
            if (x.size() + y.size() > MaxLength)
                return std::nullopt;
            out.append(x + y);
        }
    }
    out.removeDuplicates();
    return out;
}

// Parts of a sequence, one after the other.
class Concat {
public:
    void add(const Info& x) {
        addRun(x);
        if (x.exact) {
            if (std::optional<QStringList> joined = product(m_run, *x.exact)) {
                m_run = std::move(*joined);
                return;
            }
        }
        m_allExact = false;
        m_best = better(m_best, m_run);
        m_best = better(m_best, x.required);
        m_run = x.exact ? *x.exact : QStringList{QString()};
    }
    Info result() const {
        Info out = m_allExact ? literal(QString()) : requiring(better(m_best, m_run));
        if (m_allExact)
            out.exact = m_run;
        out.run = longer(m_bestRun, m_openRun);
        return out;
    }

private:
    // Runs of the same item one after the other add up; anything else ends the run.
    void addRun(const Info& x) {
        const bool item = x.run && !x.atom.isEmpty();
        if (item && m_openRun && m_openRun->atom == x.atom) {
            m_openRun->length = std::min(m_openRun->length + x.run->length, MaxRunLength);
            return;
        }
        m_bestRun = longer(m_bestRun, m_openRun);
        m_openRun.reset();
        if (item)
            m_openRun = x.run;
        else
            m_bestRun = longer(m_bestRun, x.run);
    }

    QStringList m_run{QString()};
    bool m_allExact = true;
    std::optional<QStringList> m_best;
    std::optional<CharRun> m_openRun;
    std::optional<CharRun> m_bestRun;
};

// Reads the typed pattern (already known to compile) for what every match must hold. Any
// construct it does not know makes it give up: then nothing is known, which is always safe.
class LiteralScan {
public:
    explicit LiteralScan(const QString& p) : m_p(p) {}

    // What the whole pattern is known to need, or nothing.
    std::optional<Info> result() {
        const Info info = alternation();
        if (m_failed || m_i != m_p.size())
            return std::nullopt;
        return info;
    }

private:
    bool at(qsizetype k, char16_t c) const { return k < m_p.size() && m_p[k] == QChar(c); }
    QChar peek() const { return m_i < m_p.size() ? m_p[m_i] : QChar(); }
    Info fail() {
        m_failed = true;
        return {};
    }

    Info alternation() {
        std::vector<Info> branches{sequence()};
        while (!m_failed && at(m_i, u'|')) {
            ++m_i;
            branches.push_back(sequence());
        }
        if (branches.size() == 1)
            return branches.front();
        Info out;
        QStringList exact;
        QStringList required;
        QStringList atoms;
        int least = MaxRunLength;
        bool allExact = true;
        bool allRequire = true;
        bool allRun = true;
        for (const Info& b : branches) {
            // A match takes one branch: a run of the least length, of any branch's item.
            allRun = allRun && b.run.has_value();
            if (b.run) {
                atoms.append(b.run->atom);
                least = std::min(least, b.run->length);
            }
            allExact = allExact && b.exact.has_value();
            if (b.exact)
                exact += *b.exact;
            const std::optional<QStringList> r = better(b.exact, b.required);
            allRequire = allRequire && r.has_value();
            if (r)
                required += *r;
        }
        exact.removeDuplicates();
        required.removeDuplicates();
        if (allExact && exact.size() <= MaxStrings)
            out.exact = exact;
        if (allRequire && required.size() <= MaxStrings)
            out.required = required;
        if (allRun) {
            atoms.removeDuplicates();
            out.run = CharRun{atoms.join(u'|'), least};
        }
        return out;
    }

    Info sequence() {
        Concat concat;
        while (!m_failed && m_i < m_p.size() && !at(m_i, u'|') && !at(m_i, u')')) {
            // A quoted or folded run: all but its last character stand alone, the last one
            // takes the quantifier that follows.
            const std::vector<Info> parts = piece();
            if (m_failed || parts.empty())
                continue;
            for (size_t k = 0; k + 1 < parts.size(); ++k)
                concat.add(parts[k]);
            concat.add(quantified(parts.back()));
        }
        return concat.result();
    }

    std::vector<Info> piece() {
        const QChar c = m_p[m_i];
        if (m_quoted && c == u'\\' && at(m_i + 1, u'E')) {
            m_quoted = false;
            m_i += 2;
            return {};
        }
        if (m_quoted || !isAscii(c)) {
            // A run, folded as the engine's pattern folds it.
            qsizetype j = m_i + 1;
            while (!isAscii(c) && j < m_p.size() && !isAscii(m_p[j]))
                ++j;
            const QString run = m_p.mid(m_i, j - m_i);
            m_i = j;
            if (m_quoted && at(m_i, u'\\') && at(m_i + 1, u'E')) {
                // A quantifier after the quote applies to its last character.
                m_quoted = false;
                m_i += 2;
            }
            return folded(run);
        }
        ++m_i;
        switch (c.unicode()) {
        case u'\\':
            return escape();
        case u'(':
            return {group()};
        case u'[': {
            const qsizetype from = m_i - 1;
            skipClass();
            return {oneOf(m_p.mid(from, m_i - from))};
        }
        case u'.':
            return {oneOf(QStringLiteral("."))};
        case u'^':
        case u'$':
            return {empty()};
        case u'*':
        case u'+':
        case u'?':
            fail();
            return {};
        case u'{':
            if (quantifierAhead(m_i - 1) != Quantifier::No)
                fail(); // nothing to repeat: not expected of a pattern that compiles
            return folded(QString(c));
        default:
            return folded(QString(c));
        }
    }

    // Literal characters as the engine compares them; one that case makes ambiguous is known
    // only as some character.
    static std::vector<Info> folded(const QString& typed) {
        std::vector<Info> out;
        for (QChar f : narrowFold(typed))
            out.push_back(foldsAsOne(f) ? literal(QString(f)) : Info{});
        return out;
    }

    std::vector<Info> escape() {
        if (m_i >= m_p.size()) {
            fail();
            return {};
        }
        const QChar c = m_p[m_i++];
        if (!isAscii(c)) {
            QString typed(c);
            if (c.isHighSurrogate() && m_i < m_p.size())
                typed += m_p[m_i++];
            return folded(typed);
        }
        if (!c.isLetterOrNumber())
            return folded(QString(c));
        switch (c.unicode()) {
        case u'Q':
            m_quoted = true;
            return {};
        case u'E':
            return {};
        case u'b':
        case u'B':
        case u'A':
        case u'z':
        case u'Z':
        case u'G':
        case u'K':
            return {empty()};
        case u'p':
        case u'P':
            if (at(m_i, u'{')) {
                const qsizetype from = m_i - 2;
                skipArgument();
                return {oneOf(m_p.mid(from, m_i - from))};
            }
            skipArgument();
            return {Info{}};
        case u'x':
        case u'o':
        case u'g':
        case u'k':
        case u'N':
            skipArgument();
            return {Info{}};
        case u'c':
            ++m_i;
            return {Info{}};
        case u'd':
        case u'D':
        case u'w':
        case u'W':
        case u's':
        case u'S':
        case u'h':
        case u'H':
        case u'v':
        case u'V':
            return {oneOf(m_p.mid(m_i - 2, 2))};
        case u'R':
        case u'X':
        case u'C':
        case u'a':
        case u'e':
        case u'f':
        case u'n':
        case u'r':
        case u't':
            return {Info{}};
        default:
            if (c.isDigit()) {
                while (m_i < m_p.size() && m_p[m_i].isDigit())
                    ++m_i;
                return {Info{}};
            }
            fail();
            return {};
        }
    }

    // The braces, angle brackets, quotes or characters after \p, \x, \g, \k and the like.
    void skipArgument() {
        static const QHash<char16_t, char16_t> closers = {
            {u'{', u'}'}, {u'<', u'>'}, {u'\'', u'\''}};
        if (m_i >= m_p.size())
            return;
        const auto closer = closers.constFind(m_p[m_i].unicode());
        if (closer != closers.constEnd()) {
            const qsizetype end = m_p.indexOf(QChar(*closer), m_i + 1);
            if (end < 0)
                fail();
            m_i = end < 0 ? m_p.size() : end + 1;
            return;
        }
        // \xhh, \g1, \g-1, \pL: a few characters at most; what they match is unknown anyway.
        if (m_p[m_i] == u'-' || m_p[m_i] == u'+')
            ++m_i;
        const qsizetype start = m_i;
        while (m_i < m_p.size() && m_i - start < 2 && isAscii(m_p[m_i]) &&
               m_p[m_i].isLetterOrNumber())
            ++m_i;
    }

    void skipClass() {
        if (at(m_i, u'^'))
            ++m_i;
        if (at(m_i, u']'))
            ++m_i;
        while (m_i < m_p.size()) {
            const QChar c = m_p[m_i];
            if (c == u'\\') {
                if (at(m_i + 1, u'Q') || at(m_i + 1, u'E'))
                    return void(fail());
                m_i += 2;
            } else if (c == u'[' && at(m_i + 1, u':')) {
                const qsizetype end = m_p.indexOf(QStringLiteral(":]"), m_i + 2);
                if (end < 0)
                    return void(fail());
                m_i = end + 2;
            } else if (c == u']') {
                ++m_i;
                return;
            } else {
                ++m_i;
            }
        }
        fail();
    }

    Info group() {
        bool zeroWidth = false;
        if (at(m_i, u'*'))
            return fail();
        if (at(m_i, u'?')) {
            ++m_i;
            const QChar c = peek();
            if (c == u':' || c == u'>') {
                ++m_i;
            } else if (c == u'=' || c == u'!') {
                ++m_i;
                zeroWidth = true;
            } else if (c == u'<' && (at(m_i + 1, u'=') || at(m_i + 1, u'!'))) {
                m_i += 2;
                zeroWidth = true;
            } else if (c == u'<' || c == u'\'' || (c == u'P' && at(m_i + 1, u'<'))) {
                const QChar closer = c == u'\'' ? QChar(u'\'') : QChar(u'>');
                const qsizetype end = m_p.indexOf(closer, m_i + (c == u'P' ? 2 : 1));
                if (end < 0)
                    return fail();
                m_i = end + 1;
            } else {
                // Options, comments, conditions, recursion, branch resets: give up.
                return fail();
            }
        }
        const bool quoted = m_quoted;
        const Info inner = alternation();
        if (m_failed || !at(m_i, u')') || quoted != m_quoted)
            return fail();
        ++m_i;
        return zeroWidth ? empty() : inner;
    }

    enum class Quantifier { No, AtLeastOne, MaybeNone };

    // Whether a quantifier stands at k, and whether it allows no repetition at all. Braces
    // that some version of the engine might read as a quantifier, and another not, give up.
    Quantifier quantifierAhead(qsizetype k) {
        if (k >= m_p.size())
            return Quantifier::No;
        const QChar c = m_p[k];
        if (c == u'*' || c == u'?')
            return Quantifier::MaybeNone;
        if (c == u'+')
            return Quantifier::AtLeastOne;
        if (c != u'{')
            return Quantifier::No;
        const qsizetype end = m_p.indexOf(u'}', k);
        if (end < 0)
            return Quantifier::No;
        const QString inside = m_p.mid(k + 1, end - k - 1);
        static const QRegularExpression strict(QStringLiteral("^(\\d+)(,\\d*)?$"));
        const QRegularExpressionMatch m = strict.match(inside);
        if (m.hasMatch())
            return m.captured(1).toInt() == 0 ? Quantifier::MaybeNone : Quantifier::AtLeastOne;
        static const QRegularExpression loose(QStringLiteral("^[\\d, ]*$"));
        if (loose.match(inside).hasMatch())
            fail();
        return Quantifier::No;
    }

    // The least number of repetitions of a quantifier at k that allows at least one.
    int leastCount(qsizetype k) const {
        if (m_p[k] != u'{')
            return 1;
        qsizetype end = k + 1;
        while (end < m_p.size() && m_p[end].isDigit())
            ++end;
        return std::clamp(m_p.mid(k + 1, end - k - 1).toInt(), 1, MaxRunLength);
    }

    Info quantified(Info atom) {
        if (m_quoted)
            return atom; // a quantifier sign inside \Q…\E is a literal
        if (!atom.atom.isEmpty())
            atom.run = CharRun{atom.atom, 1};
        const qsizetype from = m_i;
        const Quantifier q = quantifierAhead(m_i);
        if (q == Quantifier::No)
            return atom;
        m_i = m_p[m_i] == u'{' ? m_p.indexOf(u'}', m_i) + 1 : m_i + 1;
        if (at(m_i, u'?') || at(m_i, u'+'))
            ++m_i; // lazy or possessive
        if (quantifierAhead(m_i) != Quantifier::No)
            return fail();
        if (q == Quantifier::MaybeNone)
            return {};
        Info out = requiring(better(atom.exact, atom.required));
        out.atom = atom.atom;
        out.run = atom.atom.isEmpty() ? atom.run : CharRun{atom.atom, leastCount(from)};
        return out;
    }

    QString m_p;
    qsizetype m_i = 0;
    bool m_failed = false;
    bool m_quoted = false;
};

} // namespace

QString narrowFold(QStringView text, std::vector<qsizetype>* sources) {
    QString out = folding::fold(text);
    for (QChar& c : out)
        c = narrowOne(c);
    if (!sources)
        return out;
    // Folding keeps one character for one, but for a half-width letter with its sound mark.
    sources->clear();
    sources->reserve(static_cast<size_t>(out.size()) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        sources->push_back(i);
        const bool pair = i + 1 < n && isHalfWidthKana(text[i]) && isSoundMark(text[i + 1]) &&
                          folding::fold(text.sliced(i, 2)).size() == 1;
        i += pair ? 2 : 1;
    }
    if (sources->size() != static_cast<size_t>(out.size())) {
        // Not expected; positions then stay within the text at least.
        sources->resize(static_cast<size_t>(out.size()));
        for (size_t k = 0; k < sources->size(); ++k)
            (*sources)[k] = std::min<qsizetype>(static_cast<qsizetype>(k), n);
    }
    sources->push_back(n);
    return out;
}

Pattern::Pattern(const QString& pattern, int matchLimit) : m_source(pattern) {
    Rewritten engine = rewrite(pattern, matchLimit);
    m_sourceOffsets = std::move(engine.offsets);
    m_regex = QRegularExpression(engine.engine, QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::UseUnicodePropertiesOption);
    // Compiled here, once: the workers then only match with it.
    m_regex.optimize();
    if (!m_regex.isValid())
        return;
    if (const std::optional<Info> info = LiteralScan(pattern).result()) {
        m_required = better(info->exact, info->required);
        m_run = info->run;
    }
}

qsizetype Pattern::errorOffset() const {
    const qsizetype at = m_regex.patternErrorOffset();
    if (at < 0)
        return -1;
    return m_sourceOffsets[std::min(static_cast<size_t>(at), m_sourceOffsets.size() - 1)];
}

Answer Pattern::searchFolded(const QString& folded) const {
    if (!isValid())
        return Answer::NoMatch;
    const QRegularExpressionMatch m = m_regex.match(folded);
    if (m.hasMatch())
        return Answer::Match;
    // A valid pattern whose match is not valid: the engine stopped at one of its limits.
    return m.isValid() ? Answer::NoMatch : Answer::Limit;
}

Answer Pattern::search(QStringView text) const {
    return searchFolded(narrowFold(text));
}

std::optional<std::vector<qsizetype>> Pattern::singleMatches(const QString& folded,
                                                             qsizetype most) const {
    if (!isValid())
        return std::nullopt;
    std::vector<qsizetype> places;
    QRegularExpressionMatchIterator it = m_regex.globalMatch(folded);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Anything but one character a match is not what the caller expects: no answer.
        if (!m.isValid() || m.capturedLength() != 1 ||
            static_cast<qsizetype>(places.size()) >= most)
            return std::nullopt;
        places.push_back(m.capturedStart());
    }
    return places;
}

QList<Span> Pattern::hits(QStringView text, bool* limit) const {
    QList<Span> spans;
    if (!isValid())
        return spans;
    std::vector<qsizetype> sources;
    const QString folded = narrowFold(text, &sources);
    for (qsizetype from = 0; from <= folded.size();) {
        const QRegularExpressionMatch m = m_regex.match(folded, from);
        if (!m.isValid()) {
            if (limit)
                *limit = true;
            break;
        }
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart();
        qsizetype end = m.capturedEnd();
        if (end > start) {
            const qsizetype s = sources[static_cast<size_t>(start)];
            spans.append({s, sources[static_cast<size_t>(end)] - s});
        } else {
            // An empty match: go on after it, never inside a surrogate pair.
            end += end < folded.size() && folded[end].isHighSurrogate() ? 2 : 1;
        }
        from = std::max(end, from + 1);
    }
    return spans;
}

} // namespace textpattern
