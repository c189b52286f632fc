#include "searchrun.h"

#include "dates.h"
#include "logstore/favoritelist.h"
#include "logstore/folding.h"
#include "logstore/indexreadahead.h"
#include "logstore/numbers.h"
#include "parallelrun.h"
#include "postreadahead.h"

#include <cmath>

namespace search {

const QString noMatchLine =
    QStringLiteral("（;・∀・）! Error.存在しませんでした。検索条件を再考慮してください。");

const QString noMatchPicture =
    QStringList{
        QStringLiteral("  　|￣￣￣￣￣￣￣￣￣￣|"),
        QStringLiteral("  　| 該当するスレッドは     |"),
        QStringLiteral("  　| 見つかりませんでした. |"),
        QStringLiteral("  　|＿＿＿＿＿＿＿＿＿＿|"),
        QStringLiteral("  　　　 ∧∧ ||"),
        QStringLiteral("  .　　　( ﾟдﾟ)||"),
        QStringLiteral("  　　　 /　づΦ"),
    }
        .join(QStringLiteral("\r\n"));

QString entryText(int count) {
    return QStringLiteral("エントリー") + QString::number(count);
}

QString progressText(int done, int total) {
    return QStringLiteral("本文検索中… ") + QString::number(done) + u'/' + QString::number(total);
}

QString cancelledText(int done, int total) {
    return QStringLiteral("(・∀・)本文検索を中止しました。\r\n調べたスレッド: ") +
           QString::number(done) + u'/' + QString::number(total) +
           QStringLiteral("\r\n見つかった分だけ表示しています。");
}

namespace {

QString inputMessage(int n) {
    return QStringLiteral("(・∀・)正しく入力してね。 （第") + QString::number(n) +
           QStringLiteral("条件");
}
QString importanceMessage(int n) {
    return QStringLiteral("(・∀・)正しく入力、もしくは選択してね。 （第") + QString::number(n) +
           QStringLiteral("条件");
}
QString dateMessage(int n) {
    return QStringLiteral("(・∀・)正しく入力してね。（第") + QString::number(n) +
           QStringLiteral("条件） （例）2002/01/01");
}

bool compareNumbers(std::int64_t field, std::int64_t value, int compare) {
    switch (compare) {
    case 0:
        return field >= value;
    case 1:
        return field == value;
    case 2:
        return field <= value;
    default:
        return false;
    }
}

bool compareField(QStringView field, std::int32_t value, int compare) {
    const std::optional<std::int32_t> number = numbers::readWhole(field);
    return number && compareNumbers(*number, value, compare);
}

bool compareText(QStringView field, const PreparedCondition& c) {
    switch (c.compare) {
    case 0:
        return folding::fold(field) == c.foldedValue;
    case 1:
        return folding::fold(field).contains(c.foldedValue);
    case 2:
        return field == c.value;
    case 3:
        return field.contains(c.value);
    default:
        return false;
    }
}

bool compareDate(QStringView field, const PreparedCondition& c) {
    if (field.isEmpty())
        return false;
    const std::optional<QDate> date = dates::read(field.left(10));
    if (!date)
        return false;
    switch (c.compare) {
    case 0:
        return *date >= c.date;
    case 1:
        return *date == c.date;
    case 2:
        return *date <= c.date;
    default:
        return false;
    }
}

} // namespace

Check prepareConditions(const ConditionPanel& panel) {
    Check check;
    for (int i = 0; i < ConditionPanel::Count; ++i) {
        const ConditionControls& controls = panel.condition(i);
        const int n = i + 1;
        PreparedCondition c;
        c.choice = controls.fieldChoice;
        c.combiner = panel.combiner(i);
        c.negate = controls.negate;
        c.value = controls.valueText;
        c.compare = controls.compareIndex;
        switch (c.choice) {
        case ChoiceArchived:
            c.value = QStringLiteral("112");
            break;
        case ChoiceEntryNo:
        case ChoiceResponses: {
            const std::optional<std::int32_t> number = numbers::readWhole(c.value);
            if (!number) {
                check.message = inputMessage(n);
                return check;
            }
            c.number = *number;
            break;
        }
        case ChoiceTitle:
        case ChoiceMemo:
            if (c.value.isEmpty()) {
                check.message = inputMessage(n);
                return check;
            }
            c.foldedValue = folding::fold(c.value);
            break;
        case ChoicePostText:
            if (c.value.isEmpty()) {
                check.message = inputMessage(n);
                return check;
            }
            if (c.compare == 0 || c.compare == 1)
                c.postQuery = std::make_shared<const posttext::Query>(
                    c.value, c.compare == 0 ? posttext::Mode::Folded : posttext::Mode::Exact);
            break;
        case ChoiceImportance: {
            const std::optional<double> number = numbers::read(c.value);
            if (!number || *number > 3 || *number < -3) {
                check.message = importanceMessage(n);
                return check;
            }
            c.number = static_cast<std::int32_t>(numbers::roundHalfEven(*number)) + 5;
            c.value = QString::number(c.number);
            break;
        }
        case ChoiceLastFetched:
        case ChoiceLastWritten: {
            const std::optional<QDate> date = dates::readEntered(c.value);
            if (!date) {
                check.message = dateMessage(n);
                return check;
            }
            c.date = *date;
            break;
        }
        default:
            break;
        }
        check.conditions.push_back(c);
    }
    return check;
}

namespace {

bool testPosts(const PreparedCondition& c, indexline::LazyFields& r, PostContext* posts) {
    if (!posts || !c.postQuery)
        return false;
    const ThreadRecord record = r.record();
    const std::optional<int> post =
        posts->read
            ? posts->read(posts->logRoot, record, *c.postQuery, posts->cancel)
            : posttext::firstMatchOfRecord(posts->logRoot, record, *c.postQuery, posts->cancel);
    if (!post) {
        // A read cut short says nothing about the log.
        if (posts->cancel && posts->cancel->load(std::memory_order_relaxed))
            posts->interrupted = true;
        return false;
    }
    if (!c.negate && posts->hit.post < 0)
        posts->hit = PostHit{*post, c.value, c.postQuery->mode() == posttext::Mode::Exact};
    return true;
}

} // namespace

bool test(const PreparedCondition& c, indexline::LazyFields& r, PostContext* posts) {
    switch (c.choice) {
    case ChoiceArchived: {
        const std::optional<double> status = numbers::read(r[ThreadRecord::Status]);
        return status && *status == 112;
    }
    case ChoiceEntryNo:
        return compareField(r[ThreadRecord::EntryNo], c.number, c.compare);
    case ChoiceResponses:
        return compareField(r[ThreadRecord::ResponseCount], c.number, c.compare);
    case ChoiceTitle:
        return compareText(r[ThreadRecord::Title], c);
    case ChoiceMemo:
        return compareText(r[ThreadRecord::Memo], c);
    case ChoiceBoardName:
        return r[ThreadRecord::BoardName] == c.value;
    case ChoiceServer:
        return r[ThreadRecord::Server] == c.value;
    case ChoiceFolder:
        return r[ThreadRecord::BoardFolder] == c.value;
    case ChoiceImportance:
        return compareField(r[ThreadRecord::Importance], c.number, c.compare);
    case ChoiceLastFetched:
        return compareDate(r[ThreadRecord::LastFetched], c);
    case ChoiceLastWritten:
        return compareDate(r[ThreadRecord::LastWritten], c);
    case ChoiceAll:
        return true;
    case ChoicePostText:
        return testPosts(c, r, posts);
    default:
        return false;
    }
}

bool matches(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& record,
             PostContext* posts) {
    bool result = false;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const PreparedCondition& c = conditions[i];
        if (i > 0 && c.combiner == Combiner::None)
            continue;
        // False and …, true or …: nothing can change the result any more.
        const bool settled = c.combiner == Combiner::And ? !result : result;
        if (i > 0 && settled)
            continue;
        const bool outcome = test(c, record, posts) != c.negate;
        if (i == 0)
            result = outcome;
        else if (c.combiner == Combiner::And)
            result = result && outcome;
        else
            result = result || outcome;
    }
    return result;
}

bool readsLogs(const std::vector<PreparedCondition>& conditions) {
    for (size_t i = 0; i < conditions.size(); ++i) {
        if (conditions[i].choice == ChoicePostText &&
            (i == 0 || conditions[i].combiner != Combiner::None))
            return true;
    }
    return false;
}

namespace {

struct Found {
    ThreadRecord record;
    PostHit hit;
};

// Record k of the walk, which is favorite line count - 1 - k, from its index line (nothing when
// the file gives none); nothing when it does not match, or when a cancel left one of its logs
// unread.
std::optional<Found> testRecord(const Start& start, std::optional<QByteArrayView> indexLine, int k,
                                PostContext* posts) {
    if (!indexLine)
        return std::nullopt;
    const int count = static_cast<int>(start.favoriteLines.size());
    const int n = count - 1 - k;
    // The conditions decode only the fields they test; a match is decoded whole.
    indexline::LazyFields fields(*indexLine, favoritelist::entryNumber(count, n));
    if (!matches(start.conditions, fields, posts) || (posts && posts->interrupted))
        return std::nullopt;
    return Found{fields.record(), posts ? posts->hit : PostHit{}};
}

struct Collected {
    ResultTable table;
    std::vector<PostHit> hits; // one per match, when the run read logs
    bool cancelled = false;
    int done = 0; // records tested to their end
};

// The walk from the favorite list's last line to its first. Without a post-text condition it
// runs on this thread with one reader, as the fields alone decide; with one, the records are
// tested on worker threads and the matches keep the order of the walk. A cancelled walk keeps
// the matches of the records tested so far.
Collected collect(const Start& start, const QString& logRoot, const LogOptions& options) {
    Collected collected;
    const int count = static_cast<int>(start.favoriteLines.size());
    const auto lineOf = [&](int k) { return start.favoriteLines[count - 1 - k]; };
    if (!start.readsLogs) {
        // The files are read on threads of their own; the walk takes them in its order.
        indexline::IndexReadAhead reader(logRoot, start.favoriteLines);
        for (int k = 0; k < count; ++k) {
            if (std::optional<Found> found = testRecord(start, reader.next(k), k, nullptr))
                collected.table.append(lineOf(k), std::move(found->record));
        }
        collected.done = count;
        return collected;
    }
    // Each slot is written by the one worker that tests its record.
    std::vector<std::optional<Found>> found(static_cast<size_t>(count));
    PostReadAhead ahead(logRoot, start.favoriteLines);
    const parallelrun::Test test = [&](int k) -> std::optional<int> {
        ahead.reached(k);
        indexline::TreeReader reader(logRoot);
        PostContext posts{logRoot, options.read, options.cancel, false, {}};
        found[static_cast<size_t>(k)] = testRecord(start, reader.firstLineOf(lineOf(k)), k, &posts);
        return found[static_cast<size_t>(k)] ? std::optional<int>(0) : std::nullopt;
    };
    parallelrun::Options run;
    run.threads = options.threads;
    run.progress = options.progress;
    run.cancel = options.cancel;
    const parallelrun::Outcome out = parallelrun::run(count, test, run);
    for (const parallelrun::Match& m : out.matches) {
        Found& f = *found[static_cast<size_t>(m.index)];
        collected.table.append(lineOf(m.index), std::move(f.record));
        collected.hits.push_back(std::move(f.hit));
    }
    collected.cancelled = out.cancelled;
    collected.done = out.done;
    return collected;
}

} // namespace

Start begin(const ConditionPanel& panel, const QString& favoritePath) {
    Start start;
    Check check = prepareConditions(panel);
    if (!check.message.isEmpty()) {
        start.message = check.message;
        return start;
    }
    favoritelist::Read list = favoritelist::read(favoritePath);
    if (!list.lines) {
        start.message = list.message;
        return start;
    }
    start.conditions = std::move(check.conditions);
    start.favoriteLines = std::move(*list.lines);
    start.readsLogs = readsLogs(start.conditions);
    return start;
}

Outcome finish(const Start& start, const QString& logRoot, const LogOptions& logs) {
    Outcome outcome;
    Collected collected = collect(start, logRoot, logs);
    outcome.table = std::move(collected.table);
    outcome.postHits = std::move(collected.hits);
    outcome.cancelled = collected.cancelled;
    if (outcome.cancelled) {
        // Not "nothing found": the run did not look everywhere.
        outcome.infoText =
            cancelledText(collected.done, static_cast<int>(start.favoriteLines.size()));
        if (outcome.table.resultCount() == 0)
            outcome.listEnabled = false;
    } else if (outcome.table.resultCount() == 0) {
        outcome.listItems = QStringList{noMatchLine};
        outcome.listEnabled = false;
        outcome.infoText = noMatchPicture;
    }
    for (const ThreadRecord& record : outcome.table.resultRecords)
        outcome.listItems.append(record[ThreadRecord::Title]);
    outcome.entryText = entryText(outcome.table.resultCount());
    return outcome;
}

Outcome run(const ConditionPanel& panel, const QString& favoritePath, const QString& logRoot,
            const LogOptions& logs) {
    const Start start = begin(panel, favoritePath);
    if (!start.message.isEmpty()) {
        Outcome outcome;
        outcome.message = start.message;
        return outcome;
    }
    return finish(start, logRoot, logs);
}

} // namespace search
