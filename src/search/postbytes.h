#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <vector>

// Looking at the raw CP932 bytes of a log line for what its post may show, without decoding.
namespace postbytes {

// Characters in a row, each as the byte sequences that may stand for it.
using Run = QList<QList<QByteArray>>;

// Where s (one or more bytes) next occurs in data[from, end), or -1.
qsizetype find(const char* data, qsizetype from, qsizetype end, const QByteArray& s);

// Two bytes in a row, each compared after an OR with its mask (0x20 lets an ASCII letter's case
// not count).
struct BytePair {
    unsigned char first;
    unsigned char firstMask;
    unsigned char second;
    unsigned char secondMask;
};

// Every pair of bytes with which run[k] followed by run[k + 1] can begin, ASCII letters in either
// case: more places than the run has, never fewer.
std::vector<BytePair> pairsOf(const Run& run, qsizetype k);
// Where data[p] and data[p + 1] next match one of the pairs, from p = from on; -1 when nowhere.
qsizetype findAnyPair(const char* data, qsizetype from, qsizetype end,
                      const std::vector<BytePair>& pairs);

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
