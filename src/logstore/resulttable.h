#pragma once

#include "threadrecord.h"

#include <QStringList>

#include <utility>
#include <vector>

// The matches of the last search: entry k is line k of the result list.
struct ResultTable {
    QStringList resultPaths;                 // favorite list line of each match, as read
    std::vector<ThreadRecord> resultRecords; // record of each match

    int resultCount() const { return static_cast<int>(resultRecords.size()); }
    void clear() {
        resultPaths.clear();
        resultRecords.clear();
    }
    void append(const QString& path, ThreadRecord record) {
        resultPaths.append(path);
        resultRecords.push_back(std::move(record));
    }
};
