#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a value box asks the input method to behave.
enum class ImeMode {
    NoControl, // left as the system has it
    Disable,   // input method disabled for the box
    Hiragana,  // hiragana input on
    Off,       // input method off, but the user may turn it on
};

// The numeric key filter of a value box.
struct KeyFilter {
    bool active = false;
    int limit = 0;
    bool minus = false;
};

// What a condition can test, in the order of the field selectors: twelve record fields, then
// the text of the thread's posts.
enum FieldChoiceId {
    ChoiceArchived = 0,
    ChoiceEntryNo,
    ChoiceResponses,
    ChoiceTitle,
    ChoiceMemo,
    ChoiceBoardName,
    ChoiceServer,
    ChoiceFolder,
    ChoiceImportance,
    ChoiceLastFetched,
    ChoiceLastWritten,
    ChoiceAll,
    ChoicePostText,
    FieldChoiceCount
};

// The comparison entries that take the value as a regular expression.
constexpr int TextComparePattern = 4; // after と一致, を含む and their (大小区別) forms
constexpr int PostComparePattern = 2; // after を含む and を含む(大小区別)

struct FieldChoice {
    QString label;
    QStringList compares; // entries of the comparison box
    bool valueEnabled;
    bool compareEnabled;
    QString defaultValue; // empty for the server and date choices, whose default is computed
    int defaultCompare;
    QStringList valueEntries;            // the value list; the server choice uses the server list
    std::optional<QString> selectOnFill; // value list entry selected while filling
    std::optional<QString> toolTip;      // unset: the box keeps its earlier tooltip
    std::optional<ImeMode> ime;          // unset: the box keeps its earlier mode
    KeyFilter keyFilter;
};

const FieldChoice& fieldChoice(int choice);

// The server host names offered by the server choice, in alphabetical order.
const QStringList& serverList();
