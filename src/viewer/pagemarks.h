#pragma once

#include "logstore/textpattern.h"

#include <QList>
#include <QString>

#include <memory>

class ThreadLog;

// What the popup marks on its page and what F3 goes on with: the word last searched for, as it
// was searched (folded, exact, or as a regular expression).
struct SearchWord {
    QString word;
    bool exact = false;
    std::shared_ptr<const textpattern::Pattern> pattern; // set: word is a pattern

    bool operator==(const SearchWord& o) const {
        return word == o.word && exact == o.exact && pattern == o.pattern;
    }
    bool operator!=(const SearchWord& o) const { return !(*this == o); }
};

// The first post at or after from (end marker included) that the search word finds, or -1: as
// FindPost for a word; a pattern is tried on each post as the popup shows it, and a post on
// which the engine gives up counts as not found.
int FindSearchWord(const ThreadLog& log, const SearchWord& search, int from);

// Every occurrence of the search word on a page composed from post first on (page, as
// composePage made it), as places in the page text: each post is searched on its own, the way
// the search finds it, and a hit is marked on the characters it was found in (a folded hit on
// the half-width letters it folded from).
QList<textpattern::Span> PageMarks(const ThreadLog& log, int first, const QString& page,
                                   const SearchWord& search);

// A place in page text (lines ended by CR LF) as a text box counts it, each break one character.
int boxPosition(const QString& page, qsizetype pagePosition);
