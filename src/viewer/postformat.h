#pragma once

#include <QString>

class ThreadLog;

// Log line to popup text, and the small rewriting helpers it is built from. All pure.

// One post as the popup shows it: header, indented body lines, then a blank line (so the
// result never has fewer than three CR LF). A short log line is read as if its missing
// fields were empty.
QString FormatPost(const QString& logLine, int index);
// The same for entry index of a loaded log (0 to lastPost).
QString FormatPost(const ThreadLog& log, int index);

// Left-to-right, case-sensitive replacement; inserted text is not rescanned. collapse turns
// each adjacent token pair into a single token left for a second pass, which is how runs of
// <br> are halved. token must not be empty.
QString ReplaceToken(const QString& text, const QString& token, const QString& replacement,
                     bool collapse);

// Cuts out open ... close spans (open matched exactly, close ignoring case but not width)
// and puts replacement in their place; the search resumes at the start of the replacement.
// An unclosed open, or a close found inside the replacement itself (which would repeat
// without end), stops the work and keeps the rest. Empty open or close: text unchanged.
QString StripSpans(const QString& text, const QString& open, const QString& close,
                   const QString& replacement);

// CR LF pairs only: the paging measures lines by them.
int CountLineBreaks(const QString& text);
