#pragma once

#include <QString>

#include <array>

// One thread as its index file describes it: 21 fields of the index line and the entry number.
struct ThreadRecord {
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

    std::array<QString, FieldCount> fields;

    const QString& operator[](int f) const { return fields[static_cast<size_t>(f)]; }
    QString& operator[](int f) { return fields[static_cast<size_t>(f)]; }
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
