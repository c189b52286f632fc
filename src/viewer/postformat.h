#pragma once

#include <QString>

struct ThreadLog;

// Turns a line of a thread log into the text the popup shows for that post. Nothing is kept
// between calls.

// The display text of the log line of post index: a header line with number, mail, name and
// date, the body in indented lines, and an empty line. Always holds at least three CR LF.
// Missing fields (a line with fewer than four) count as empty.
QString FormatPost(const QString& logLine, int index);
// The same for entry index of a loaded log (0 to lastPost).
QString FormatPost(const ThreadLog& log, int index);

// Replaces every occurrence of token (exact comparison, never searched again inside a
// replacement). With collapse, each pair of back-to-back tokens met from the left is left as
// one unreplaced token instead, for a later pass to replace. token must not be empty.
QString ReplaceToken(const QString& text, const QString& token, const QString& replacement,
                     bool collapse);

// Replaces each span from open (exact comparison) to the next close at or after it (case
// insensitive, full and half width kept apart) by replacement. A span without a close ends
// the stripping: it and everything after it stay as they are. open and close must not be
// empty (the text is then returned as it is).
QString StripSpans(const QString& text, const QString& open, const QString& close,
                   const QString& replacement);

// The number of CR LF pairs in text; a lone CR or LF does not count.
int CountLineBreaks(const QString& text);
