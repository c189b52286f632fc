#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Regular expressions (Qt's, that is PCRE2 syntax) that ignore case and width the way the
// folded text comparisons do, without changing what the pattern's own syntax means.
//
// The text is folded as the comparisons fold it (folding::fold: half-width to full-width,
// then upper case, the code page's look-alikes made one), and then every full-width form of
// an ASCII character, and the ideographic space, is taken back to ASCII. So the text holds
// ASCII letters, digits and signs wherever it held either width, and half-width katakana
// as full-width katakana, a letter and its sound mark as one character.
//
// The pattern's ASCII is left exactly as typed: every metacharacter, escape, class and
// quantifier keeps its meaning, and case is ignored by the engine (caseless, with Unicode
// properties, so \w also takes kana and kanji). Only the pattern's other characters are
// folded: a run of them becomes what the text's fold makes of it, and where that is ASCII it
// is written as \x{..}, a literal in any place (`＊` stays a literal asterisk, `ｄ` after a
// backslash stays a letter, `{２}` never becomes a quantifier). Inside \Q…\E such a
// character ends the quote for its \x{..} and opens it again.
namespace textpattern {

// The text that patterns are matched against, and optionally for each of its characters the
// position in text of the character (or letter and sound mark) it came from; sources then
// holds one more entry, text's size.
QString narrowFold(QStringView text, std::vector<qsizetype>* sources = nullptr);

// How much backtracking a single text may cost before it counts as not testable: a title or
// memo is short, and is tested on the window's thread; a post may be long.
constexpr int FieldMatchLimit = 20000;
constexpr int PostMatchLimit = 1000000;

enum class Answer { NoMatch, Match, Limit };

// A run that every match holds: at least length characters in a row, each one that atom
// takes. atom is a part of the pattern as typed that matches one character at a time (a class,
// an escape such as \d, a dot), or several such parts as alternatives joined by '|'.
struct CharRun {
    QString atom;
    int length = 0;
    bool operator==(const CharRun& o) const { return atom == o.atom && length == o.length; }
};

struct Span {
    qsizetype start;
    qsizetype length;
    bool operator==(const Span& o) const { return start == o.start && length == o.length; }
};

class Pattern {
public:
    Pattern(const QString& pattern, int matchLimit);

    const QString& source() const { return m_source; }
    bool isValid() const { return m_regex.isValid(); }
    // Where the pattern is wrong, as a position in the pattern as typed (0-based), and why.
    qsizetype errorOffset() const;
    QString errorText() const { return m_regex.errorString(); }

    // Whether the pattern occurs in text (folded here), or the engine gave up on it.
    Answer search(QStringView text) const;
    // The same for text that narrowFold has made.
    Answer searchFolded(const QString& folded) const;
    // Every non-empty match in text, left to right, as positions in text; limit is set when
    // the engine gave up before the end.
    QList<Span> hits(QStringView text, bool* limit = nullptr) const;

    // Texts of which every match holds at least one (in the narrowFold form), or nothing when
    // the pattern does not say: then every text must be matched.
    const std::optional<QStringList>& requiredLiterals() const { return m_required; }
    // The longest run of one kind of character that every match holds, when the pattern says.
    const std::optional<CharRun>& requiredRun() const { return m_run; }

    // For a pattern that matches one character at a time (a CharRun's atom): the places of
    // folded (narrowFold text) where it matches, or nothing when more than most do.
    std::optional<std::vector<qsizetype>> singleMatches(const QString& folded,
                                                        qsizetype most) const;

    // What the engine is given.
    QString enginePattern() const { return m_regex.pattern(); }

private:
    QString m_source;
    QRegularExpression m_regex;
    std::vector<qsizetype> m_sourceOffsets; // engine pattern position -> typed position
    std::optional<QStringList> m_required;
    std::optional<CharRun> m_run;
};

} // namespace textpattern
