#pragma once

#include "logstore/threadrecord.h"

#include <QString>

// Texts the main window shows for a match; no widgets here.
namespace infotext {

// The eight lines of the information box for a record, joined by CR LF.
QString informationText(const ThreadRecord& record);

// The tooltip over a result line: its favorite list line, five spaces, the line's text.
QString resultToolTip(const QString& resultPath, const QString& itemText);

// "選択数" and the number of checked results.
QString selectionCountText(int checked);

// Shown when a right press finds the thread's log missing or unreadable.
inline const QString logNotReadable =
    QStringLiteral("(´・ω・`) このスレのログが見つからないか、読めませんですた。");

// Shown in the information box when no browser took a pressed address.
QString addressNotOpenedText(const QString& address);

} // namespace infotext
