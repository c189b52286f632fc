#pragma once

#include "conditionpanel.h"
#include "logstore/indexline.h"
#include "logstore/resulttable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace search {

// One condition as the run evaluates it, read once from the panel.
struct PreparedCondition {
    int choice = ChoiceAll;
    Combiner combiner = Combiner::None;
    bool negate = false;
    int compare = 0;
    QString value;       // exact text (for the importance choice: the entered number plus 5)
    QString foldedValue; // for the folding text comparisons
    std::int32_t number = 0;
    QDate date;
};

struct Check {
    QString message; // empty when every condition is usable
    std::vector<PreparedCondition> conditions;
};

// Reads and checks all six conditions, joined or not; the first bad one gives its message.
Check prepareConditions(const ConditionPanel& panel);

// The test of one condition on a thread's fields with its entry number, before negation.
// Decodes only the field it tests.
bool test(const PreparedCondition& condition, indexline::LazyFields& fields);

// Condition 1 and every joined condition, combined strictly from left to right.
bool matches(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& fields);

// Walks the favorite lines from the last to the first and collects the matches.
ResultTable collectMatches(const std::vector<PreparedCondition>& conditions,
                           const QStringList& favoriteLines, const QString& logRoot);

// What a finished run shows.
struct Outcome {
    QString message; // set when the run stopped before changing anything
    ResultTable table;
    QStringList listItems; // the titles of the matches, or the single no-match line
    bool listEnabled = true;
    QString infoText; // empty, or the no-match picture
    QString entryText;
};

// The whole run. windowPrepared is called once, after the checks and before any index file
// is read, so that the window can empty its controls and let pending events run.
Outcome run(const ConditionPanel& panel, const QString& favoritePath, const QString& logRoot,
            const std::function<void()>& windowPrepared = {});

QString entryText(int count);
extern const QString noMatchLine;
extern const QString noMatchPicture;

} // namespace search
