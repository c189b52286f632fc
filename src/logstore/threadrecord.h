#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <utility>

// One thread as its index file describes it: 21 fields of the index line and the entry number.
// A record that the search makes keeps the line's bytes in one buffer and decodes a field when
// it is first read, so a long memo that nobody looks at costs only its bytes. Reading fills a
// cache, so a record must not be read from two threads at once.
class ThreadRecord {
public:
    enum Field {
        Status = 1,
        Importance = 2,
        Title = 3,
        Server = 4,
        BoardFolder = 5,
        ThreadKey = 6,
        ResponseCount = 8,
        LastFetched = 10,
        LastWritten = 11,
        BoardName = 12,
        Memo = 17,
        EntryNo = 21,
    };
    static constexpr int FieldCount = 22;
    static constexpr int LineFieldCount = 21;
    // Where each of fields 0 to 20 lies in the line: first byte and length.
    using Spans = std::array<std::pair<qsizetype, qsizetype>, LineFieldCount>;

    ThreadRecord() = default;
    // Fields 0 to 20 from the CP932 bytes of line at spans; field 21 is entryNo.
    ThreadRecord(QByteArray line, const Spans& spans, QString entryNo);

    const QString& operator[](int f) const {
        decodeIfPending(f);
        return m_fields[static_cast<size_t>(f)];
    }
    QString& operator[](int f) {
        decodeIfPending(f);
        return m_fields[static_cast<size_t>(f)];
    }
    // Sets a field without decoding what it held.
    void set(int f, QString text);

private:
    void decodeIfPending(int f) const;

    mutable std::array<QString, FieldCount> m_fields;
    mutable std::bitset<FieldCount> m_pending; // fields still to be decoded from m_line
    QByteArray m_line;
    Spans m_spans{};
};

// The fields of an index line as views into it, without copying: what the search tests before
// it keeps a thread. Field 21 views the entry number's text, which must outlive it.
struct IndexFields {
    std::array<QStringView, ThreadRecord::FieldCount> fields;
    QStringView operator[](int f) const { return fields[static_cast<size_t>(f)]; }
};
IndexFields splitIndexLine(const QString& indexLine, const QString& entryNoText);

// A record of the fields.
ThreadRecord makeRecord(const IndexFields& fields);

// Makes a record from an index line. Fields 0 to 20 are the line's first 21 TAB-separated
// fields (missing ones empty, extra ones dropped); field 21 is always the entry number, so a
// short or long line never shows the entry number in some other field.
ThreadRecord makeRecord(const QString& indexLine, int entryNo);
