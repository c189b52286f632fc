#pragma once

#include "conditionpanel.h"
#include "fieldfilter.h"
#include "logstore/indexline.h"
#include "logstore/resulttable.h"
#include "logstore/textpattern.h"
#include "posttext.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    std::shared_ptr<const posttext::Query> postQuery;    // for the post text; shared by the workers
    std::shared_ptr<const textpattern::Pattern> pattern; // for a title or memo pattern
    std::shared_ptr<const fieldfilter::Filter> fieldFilter; // what the pattern needs in bytes
};

struct Check {
    QString message; // empty when every condition is usable
    std::vector<PreparedCondition> conditions;
};

// Reads and checks all six conditions, joined or not; the first bad one gives its message.
Check prepareConditions(const ConditionPanel& panel);

// Where the popup of a match opens: on the first post that matched a post-text condition,
// with that condition's value as the popup's search word.
struct PostHit {
    int post = -1; // -1: at the top, with no search word
    QString word;
    bool exact = false;   // the value was searched with case and width counting
    bool pattern = false; // the value is a regular expression
};

// Reads a thread's log for a post-text condition: the index of its first matching post, or
// nothing (also for a missing or unreadable log); sets *limitHit when a pattern made the
// engine give up on a post. Called from several threads at once.
using PostReader = std::function<std::optional<int>(
    const QString& logRoot, const ThreadRecord& record, const posttext::Query& query,
    const std::atomic<bool>* cancel, bool* limitHit)>;

// What the post-text conditions of one record need, and what they leave behind.
struct PostContext {
    QString logRoot;
    PostReader read; // unset: the record's log below logRoot
    const std::atomic<bool>* cancel = nullptr;
    bool interrupted = false; // a log was left unread to the end because of a cancel
    PostHit hit;
};

// What a test says of a record. Unknown: a pattern made the engine give up on the field or a
// post, so the thread could not be tested.
enum class Verdict { No, Yes, Unknown };

// The test of one condition on a thread's fields with its entry number, before negation.
// Decodes only the field it tests. The post text is tested only with a context.
Verdict verdict(const PreparedCondition& condition, indexline::LazyFields& fields,
                PostContext* posts = nullptr);
bool test(const PreparedCondition& condition, indexline::LazyFields& fields,
          PostContext* posts = nullptr);

// Condition 1 and every joined condition, combined strictly from left to right. A condition
// that cannot change the result (one joined by "and" to a false result, or by "or" to a true
// one) is not tested, so its log is not read. An unknown outcome stays unknown through "not";
// "and" with a false one and "or" with a true one still decide.
Verdict evaluate(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& fields,
                 PostContext* posts = nullptr);
bool matches(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& fields,
             PostContext* posts = nullptr);

// Whether a run tests the post text: condition 1 or a joined condition is 本文.
bool readsLogs(const std::vector<PreparedCondition>& conditions);

// How a run that reads logs goes: on worker threads, reporting progress, stoppable.
struct LogOptions {
    int threads = 0; // 0: one per core
    // On the thread that runs the search: records done so far and the total, now and then.
    std::function<void(int done, int total)> progress;
    const std::atomic<bool>* cancel = nullptr;
    PostReader read; // unset: the record's log below logRoot
};

// What a finished run shows.
struct Outcome {
    QString message; // set when the run stopped before changing anything
    ResultTable table;
    QStringList listItems; // the titles of the matches, or the single no-match line
    bool listEnabled = true;
    QString infoText; // empty, the no-match picture, or the note of a cancelled run
    QString entryText;
    std::vector<PostHit> postHits; // one per match for a run that read logs, else empty
    bool cancelled = false;
    int untested = 0; // threads left out because a pattern could not be tested on them
};

// A run goes in two steps, so that the window can empty its controls and let pending events
// run in between, before any index file is read. begin() checks the conditions and reads the
// favorite list.
struct Start {
    QString message; // set when the run stops here
    std::vector<PreparedCondition> conditions;
    QStringList favoriteLines;
    bool readsLogs = false; // then finish() tests the records on worker threads
};
Start begin(const ConditionPanel& panel, const QString& favoritePath);

// The rest: the walk from the favorite list's last line to its first, on the calling thread,
// which may be one of its own; logs only matters when the run reads logs.
Outcome finish(const Start& start, const QString& logRoot, const LogOptions& logs = {});

// Both steps, for callers without a window.
Outcome run(const ConditionPanel& panel, const QString& favoritePath, const QString& logRoot,
            const LogOptions& logs = {});

QString entryText(int count);
// Label3 while a run reads logs, and the information box after it was cancelled.
QString progressText(int done, int total);
QString cancelledText(int done, int total);
// The information box after a run that left threads out because of a pattern.
QString untestedText(int count);
// A pattern that does not compile: the condition, the place in the pattern and the reason.
QString patternMessage(int n, const textpattern::Pattern& pattern);
extern const QString noMatchLine;
extern const QString noMatchPicture;

} // namespace search
