#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// A few byte strings of one or two bytes, looked for in one pass over the data, so that the
// texts of several spellings of a word cost one reading of a log rather than one each.
namespace needleset {

class NeedleSet {
public:
    // The index of needle (one or two bytes), added unless it is there already.
    qsizetype add(const QByteArray& needle);
    const QList<QByteArray>& needles() const { return m_needles; }

    // The first place in data[from, end) where some needle begins and ends within, or -1.
    qsizetype find(const char* data, qsizetype from, qsizetype end) const;
    // Whether needle k stands at data[at, end).
    bool at(const char* data, qsizetype at, qsizetype end, qsizetype k) const;

private:
    qsizetype findEach(const char* data, qsizetype from, qsizetype end) const;

    QList<QByteArray> m_needles;
};

// The first place in data[from + 1, end) of byte a or b with one of before's bytes right
// before it, or -1.
qsizetype findPreceded(const char* data, qsizetype from, qsizetype end, char a, char b,
                       const std::array<bool, 256>& before);

} // namespace needleset
