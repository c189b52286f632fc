#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Looking at the raw CP932 bytes of a log line for what its post may show, without decoding.
namespace postbytes {

// Characters in a row, each as the byte sequences that may stand for it.
using Run = QList<QList<QByteArray>>;

// Where s (one or more bytes) next occurs in data[from, end), or -1.
qsizetype find(const char* data, qsizetype from, qsizetype end, const QByteArray& s);

// Whether data[pos, end) begins with characters k, k + 1, … of run.
bool runAt(const char* data, qsizetype pos, qsizetype end, const Run& run, qsizetype k);
// Whether data[start, pos) ends with characters 0 … k of run.
bool runBefore(const char* data, qsizetype start, qsizetype pos, const Run& run, qsizetype k);
// Whether bytes hold the whole run anywhere.
bool holdsRun(QByteArrayView bytes, const Run& run);

// The bytes of a log line with what the formatter takes out without putting a character of
// its own in its place: bold tags in the name, link tags in the body, the fields after the
// body. Whatever the formatter replaces by its own characters (references, breaks, the comma
// stand-in) stays, since a run of the value can never span those. The fields are kept apart
// by CR, which no line holds. scratch is working room.
void visibleBytes(QByteArrayView line, QByteArray& out, QByteArray& scratch);

} // namespace postbytes
