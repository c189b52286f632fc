#pragma once

#include <QString>

class ThreadLog;

// The popup's search (Ctrl+F, F3) over a loaded log, with the byte test of the post search: a
// post is decoded, formatted and folded only where its raw bytes may show the word. Answers
// what FindPost answers.
namespace postfind {

int findPost(const ThreadLog& log, const QString& word, int from, bool exact = false);

} // namespace postfind
