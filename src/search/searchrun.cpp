/*
 * Runs a search over the threads of a favorite list and turns the result into table rows, list
 * titles, an entry count and messages. begin checks the entered conditions and loads the list,
 * finish walks the list and fills the Outcome, and run does one after the other. For each record
 * the conditions are judged from left to right by evaluate, with a third answer, Unknown, for a
 * pattern that gave up. The walk stays on the calling thread unless a condition needs the threads'
 * logs, in which case the records are spread over workers, each with a PostContext of its own.
 */
#include "searchrun.h"

#include "dates.h"
#include "logstore/favoritelist.h"
#include "logstore/folding.h"
#include "logstore/indexreadahead.h"
#include "logstore/numbers.h"
#include "parallelrun.h"
#include "postreadahead.h"

#include <algorithm>
#include <cmath>

namespace search {

// Used by finish as the list's single item, with the list disabled, so that it is not taken for
// the title of a found thread.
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

// total is the number of favorite lines, while done counts only the records tested to their end,
// so a cancelled run normally shows done below total.
QString cancelledText(int done, int total) {
    return QStringLiteral("(・∀・)本文検索を中止しました。\r\n調べたスレッド: ") +
           QString::number(done) + u'/' + QString::number(total) +
           QStringLiteral("\r\n見つかった分だけ表示しています。");
}

QString untestedText(int count) {
    return QStringLiteral("(・∀・)正規表現が複雑すぎて調べきれないスレッドがありました。\r\n"
                          "調べられなかったスレッド: ") +
           QString::number(count) + QStringLiteral("\r\nそれらは結果に入っていません。");
}

// The error offset counts from 0 and the message from 1: offset 2 is shown as 3文字目. An offset at
// or past the end of the source, such as 5 for a pattern of 5 characters, is shown as 末尾, and a
// negative one as the first character.
QString patternMessage(int n, const textpattern::Pattern& pattern) {
    const qsizetype at = pattern.errorOffset();
    const QString place =
        at >= pattern.source().size()
            ? QStringLiteral("末尾")
            : QString::number(std::max<qsizetype>(at, 0) + 1) + QStringLiteral("文字目");
    return QStringLiteral("(・∀・)正規表現を正しく入力してね。 （第") + QString::number(n) +
           QStringLiteral("条件の") + place + QStringLiteral("）\r\n") + pattern.errorText();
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

// compare is the position in the condition's choice of comparisons: 0 is at least, 1 is equal, 2
// is at most. Any other index matches nothing.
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

// A field that does not read as a whole number fails every comparison, "at most" included. With
// negate set, the same record therefore passes the condition.
bool compareField(QStringView field, std::int32_t value, int compare) {
    const std::optional<std::int32_t> number = numbers::readWhole(field);
    return number && compareNumbers(*number, value, compare);
}

// Indexes 0 and 1 compare folded text, for equality and containment; 2 and 3 do the same on the
// text as entered. Only the field is folded here, since prepareConditions folded the value once
// for all records. Pattern conditions are handled by testText before this is reached.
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
    // Ten characters are the length of a date such as 2002/01/01, so anything after them, such as
    // a time of day, plays no part and two moments of one day compare as equal.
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

// Stops at the first condition that is not valid and reports it by its number counted from 1. A
// message that is not empty means failure, and the conditions gathered up to then must not be
// used; on success there is one entry per panel condition, in panel order, which evaluate relies
// on for the combiners.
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
            // An empty value would be contained in every field, so it is refused instead of
            // matching all threads.
            if (c.value.isEmpty()) {
                check.message = inputMessage(n);
                return check;
            }
            c.foldedValue = folding::fold(c.value);
            if (c.compare == TextComparePattern) {
                // Held by a shared pointer to const, so copying the condition into the list shares
                // the one compiled pattern instead of compiling it again.
                c.pattern = std::make_shared<const textpattern::Pattern>(
                    c.value, textpattern::FieldMatchLimit);
                // Validity is settled before the field filter is derived from the pattern, so a
                // filter exists only beside a pattern that compiled.
                if (!c.pattern->isValid()) {
                    check.message = patternMessage(n, *c.pattern);
                    return check;
                }
                c.fieldFilter = std::make_shared<const fieldfilter::Filter>(*c.pattern);
            }
            break;
        case ChoicePostText:
            if (c.value.isEmpty()) {
                check.message = inputMessage(n);
                return check;
            }
            // For any other compare index postQuery stays null, and testPosts then answers No.
            if (c.compare == 0 || c.compare == 1 || c.compare == PostComparePattern) {
                const posttext::Mode mode = c.compare == 0   ? posttext::Mode::Folded
                                            : c.compare == 1 ? posttext::Mode::Exact
                                                             : posttext::Mode::Pattern;
                c.postQuery = std::make_shared<const posttext::Query>(c.value, mode);
                if (c.postQuery->pattern() && !c.postQuery->pattern()->isValid()) {
                    check.message = patternMessage(n, *c.postQuery->pattern());
                    return check;
                }
            }
            break;
        case ChoiceImportance: {
            const std::optional<double> number = numbers::read(c.value);
            // The range is checked before rounding, so 3.4 is refused even though it lies closest
            // to 3.
            if (!number || *number > 3 || *number < -3) {
                check.message = importanceMessage(n);
                return check;
            }
            // The entered scale of -3 to 3 is moved to the one compared with the record's field, 2
            // to 8: an entered -3 becomes 2, 0 becomes 5 and 2 becomes 7. The text value is
            // rewritten to agree with the number.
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

// Looks for the first matching post in the record's log, through the caller's read function when
// one is given and straight from the file otherwise. Without a PostContext there is no log root to
// read from, and the answer is No.
Verdict testPosts(const PreparedCondition& c, indexline::LazyFields& r, PostContext* posts) {
    if (!posts || !c.postQuery)
        return Verdict::No;
    const ThreadRecord record = r.record();
    bool limitHit = false;
    const std::optional<int> post =
        posts->read ? posts->read(posts->logRoot, record, *c.postQuery, posts->cancel, &limitHit)
                    : posttext::firstMatchOfRecord(posts->logRoot, record, *c.postQuery,
                                                   posts->cancel, &limitHit);
    // A post that was found counts even when cancel was set meanwhile. With none found and cancel
    // set, it cannot be told whether the log was read to its end, so the record is marked as
    // interrupted.
    if (!post) {
        // A read cut short says nothing about the log.
        if (posts->cancel && posts->cancel->load(std::memory_order_relaxed))
            posts->interrupted = true;
        return limitHit ? Verdict::Unknown : Verdict::No;
    }
    // Only the first hit of a record is kept; a negative post number means that none is stored
    // yet. A hit of a negated condition speaks against the record, so it is not offered as the
    // post to show.
    if (!c.negate && posts->hit.post < 0)
        posts->hit = PostHit{*post, c.value, c.postQuery->mode() == posttext::Mode::Exact,
                             c.postQuery->mode() == posttext::Mode::Pattern};
    return Verdict::Yes;
}

Verdict fromBool(bool b) {
    return b ? Verdict::Yes : Verdict::No;
}

// Plain comparisons always give Yes or No; only a pattern can give Unknown, when the engine
// reaches its limit. The filter works on the raw bytes and may only rule a field out: a field it
// lets through still has to be matched.
Verdict testText(indexline::LazyFields& r, int f, const PreparedCondition& c) {
    if (!c.pattern)
        return fromBool(compareText(r[f], c));
    // A field whose bytes cannot hold a match is neither decoded nor matched.
    if (c.fieldFilter && !c.fieldFilter->mayMatch(r.raw(f)))
        return Verdict::No;
    switch (c.pattern->search(r[f])) {
    case textpattern::Answer::Match:
        return Verdict::Yes;
    case textpattern::Answer::Limit:
        return Verdict::Unknown;
    default:
        return Verdict::No;
    }
}

// Unknown stays Unknown, because the opposite of an outcome nobody knows is not known either.
Verdict negated(Verdict v, bool negate) {
    if (!negate || v == Verdict::Unknown)
        return v;
    return v == Verdict::Yes ? Verdict::No : Verdict::Yes;
}

// A single No decides, even beside Unknown, as no answer to the open question could change it. Yes
// with Unknown stays Unknown.
Verdict both(Verdict a, Verdict b) {
    if (a == Verdict::No || b == Verdict::No)
        return Verdict::No;
    return a == Verdict::Yes && b == Verdict::Yes ? Verdict::Yes : Verdict::Unknown;
}

// The mirror of both: a single Yes decides even beside Unknown, while No with Unknown stays
// Unknown.
Verdict either(Verdict a, Verdict b) {
    if (a == Verdict::Yes || b == Verdict::Yes)
        return Verdict::Yes;
    return a == Verdict::No && b == Verdict::No ? Verdict::No : Verdict::Unknown;
}

} // namespace

// Unknown counts as not matching here. Neither the condition's negate nor its combiner is applied.
bool test(const PreparedCondition& c, indexline::LazyFields& r, PostContext* posts) {
    return verdict(c, r, posts) == Verdict::Yes;
}

// Judges one condition on its own; negate is left to evaluate. Fields are fetched from the lazy
// record only in the case that needs them, so an untested field costs no decoding.
Verdict verdict(const PreparedCondition& c, indexline::LazyFields& r, PostContext* posts) {
    switch (c.choice) {
    case ChoiceArchived: {
        // A status that does not read as a number gives No.
        const std::optional<double> status = numbers::read(r[ThreadRecord::Status]);
        return fromBool(status && *status == 112);
    }
    case ChoiceEntryNo:
        return fromBool(compareField(r[ThreadRecord::EntryNo], c.number, c.compare));
    case ChoiceResponses:
        return fromBool(compareField(r[ThreadRecord::ResponseCount], c.number, c.compare));
    case ChoiceTitle:
        return testText(r, ThreadRecord::Title, c);
    case ChoiceMemo:
        return testText(r, ThreadRecord::Memo, c);
    case ChoiceBoardName:
        return fromBool(r[ThreadRecord::BoardName] == c.value);
    case ChoiceServer:
        return fromBool(r[ThreadRecord::Server] == c.value);
    case ChoiceFolder:
        return fromBool(r[ThreadRecord::BoardFolder] == c.value);
    case ChoiceImportance:
        return fromBool(compareField(r[ThreadRecord::Importance], c.number, c.compare));
    case ChoiceLastFetched:
        return fromBool(compareDate(r[ThreadRecord::LastFetched], c));
    case ChoiceLastWritten:
        return fromBool(compareDate(r[ThreadRecord::LastWritten], c));
    case ChoiceAll:
        return Verdict::Yes;
    case ChoicePostText:
        return testPosts(c, r, posts);
    default:
        return Verdict::No;
    }
}

// Combines strictly from left to right, without giving And precedence: A or B and C is judged as
// (A or B) and C. The first condition counts whatever its combiner is, and later ones with None
// are left out. With no conditions at all the answer is No.
Verdict evaluate(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& record,
                 PostContext* posts) {
    Verdict result = Verdict::No;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const PreparedCondition& c = conditions[i];
        if (i > 0 && c.combiner == Combiner::None)
            continue;
        // False and …, true or …: nothing can change the result any more.
        const bool settled =
            c.combiner == Combiner::And ? result == Verdict::No : result == Verdict::Yes;
        // Besides saving time this spares log reads: for a title condition followed by And and a
        // post-text condition, only threads whose title may match have their log opened. Unknown
        // is not settled, since a later No under And, or Yes under Or, still decides.
        if (i > 0 && settled)
            continue;
        const Verdict outcome = negated(verdict(c, record, posts), c.negate);
        if (i == 0)
            result = outcome;
        else if (c.combiner == Combiner::And)
            result = both(result, outcome);
        else
            result = either(result, outcome);
    }
    return result;
}

bool matches(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& record,
             PostContext* posts) {
    return evaluate(conditions, record, posts) == Verdict::Yes;
}

// Must leave out the same conditions as evaluate does. If a post-text condition were evaluated but
// not reported here, collect would take the path without a PostContext and testPosts would answer
// No for every thread.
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

// Tests record k of the walk, which is favorite line count - 1 - k, from its index line
// (nothing when the file gives none), and hands a match's fields to keep; false when it does not
// match, or when a cancel left one of its logs unread. untested is set when a pattern left the
// record's outcome unknown.
template <typename Keep>
bool testRecord(const Start& start, std::optional<QByteArrayView> indexLine, int k,
                PostContext* posts, bool& untested, const Keep& keep) {
    if (!indexLine)
        return false;
    const int count = static_cast<int>(start.favoriteLines.size());
    const int n = count - 1 - k;
    // The conditions decode only the fields they test; a match is decoded whole.
    indexline::LazyFields fields(*indexLine, favoritelist::entryNumber(count, n));
    const Verdict v = evaluate(start.conditions, fields, posts);
    // Has to come before the verdict is used: a read cut short answers No, which a negated
    // condition turns into Yes, so the record would be listed without its log having been
    // searched. Such a record is not counted as untested either.
    if (posts && posts->interrupted)
        return false;
    untested = v == Verdict::Unknown;
    if (v != Verdict::Yes)
        return false;
    // fields ends with this call, so keep has to take out what it needs before it returns.
    keep(fields);
    return true;
}

// What either kind of walk hands to finish. When logs were read, hits[i] belongs to row i of the
// table, as both are appended together.
struct Collected {
    ResultTable table;
    std::vector<PostHit> hits; // one per match, when the run read logs
    bool cancelled = false;
    int done = 0;     // records tested to their end
    int untested = 0; // records a pattern could not be tested on
};

// The walk from the favorite list's last line to its first. Without a post-text condition it
// runs on this thread with one reader, as the fields alone decide; with one, the records are
// tested on worker threads and the matches keep the order of the walk. A cancelled walk keeps
// the matches of the records tested so far.
Collected collect(const Start& start, const QString& logRoot, const LogOptions& options) {
    Collected collected;
    const int count = static_cast<int>(start.favoriteLines.size());
    const auto lineOf = [&](int k) { return start.favoriteLines[count - 1 - k]; };
    // This path passes no PostContext, which is sound because readsLogs has shown that no
    // condition taking part needs one. It does not look at options, so it always runs to the end
    // and leaves hits empty.
    if (!start.readsLogs) {
        // The files are read on threads of their own; the walk takes them in its order.
        indexline::IndexReadAhead reader(logRoot, start.favoriteLines);
        for (int k = 0; k < count; ++k) {
            bool untested = false;
            testRecord(start, reader.next(k), k, nullptr, untested,
                       [&](indexline::LazyFields& fields) {
                           collected.table.append(lineOf(k), fields.record());
                       });
            collected.untested += untested;
        }
        collected.done = count;
        return collected;
    }
    // Each slot is written by the one worker that tests its record.
    std::vector<std::optional<Found>> found(static_cast<size_t>(count));
    // char instead of bool, because a vector of bool packs several flags into one byte, and
    // workers writing neighbouring flags would then race.
    std::vector<char> untested(static_cast<size_t>(count), 0);
    PostReadAhead ahead(logRoot, start.favoriteLines);
    const parallelrun::Test test = [&](int k) -> std::optional<int> {
        ahead.reached(k);
        // Each test has its own reader and PostContext, so workers share neither, and no hit or
        // interruption carries over from one record to the next. The reader stays alive until
        // testRecord is done with the index line, which is only a view and owns no bytes.
        indexline::TreeReader reader(logRoot);
        PostContext posts{logRoot, options.read, options.cancel, false, {}};
        bool unknown = false;
        const bool matched =
            testRecord(start, reader.firstLineOf(lineOf(k)), k, &posts, unknown,
                       [&](indexline::LazyFields& f) {
                           found[static_cast<size_t>(k)] = Found{f.record(), posts.hit};
                       });
        untested[static_cast<size_t>(k)] = unknown;
        // The 0 is a mere marker for a match. The record itself is waiting in its slot of found,
        // which is looked up by the match's index.
        return matched ? std::optional<int>(0) : std::nullopt;
    };
    parallelrun::Options run;
    run.threads = options.threads;
    run.progress = options.progress;
    run.cancel = options.cancel;
    const parallelrun::Outcome out = parallelrun::run(count, test, run);
    for (const parallelrun::Match& m : out.matches) {
        // The slot holds a value, since the test reports a match only after keep has filled it.
        Found& f = *found[static_cast<size_t>(m.index)];
        collected.table.append(lineOf(m.index), std::move(f.record));
        collected.hits.push_back(std::move(f.hit));
    }
    collected.cancelled = out.cancelled;
    collected.done = out.done;
    collected.untested = static_cast<int>(std::count(untested.begin(), untested.end(), 1));
    return collected;
}

} // namespace

// The conditions are checked first, so a wrong entry is reported without reading the favorite
// list. When message is set there is nothing to run, and the other members stay as they were
// constructed.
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
    // Asks start.conditions, because check.conditions has just been moved from.
    start.readsLogs = readsLogs(start.conditions);
    return start;
}

// Expects a Start whose message is empty. An ordinary run with matches leaves infoText empty; a
// cancelled run, a run without matches and a run with untested records each put text there.
Outcome finish(const Start& start, const QString& logRoot, const LogOptions& logs) {
    Outcome outcome;
    Collected collected = collect(start, logRoot, logs);
    outcome.table = std::move(collected.table);
    outcome.postHits = std::move(collected.hits);
    outcome.cancelled = collected.cancelled;
    outcome.untested = collected.untested;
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
    if (outcome.untested > 0) {
        // Said first: the box shows its first lines.
        const QString note = untestedText(outcome.untested);
        // The note is added to the other text, not put in its place: a run with no matches and 2
        // untested records shows the note followed by the picture.
        outcome.infoText =
            outcome.infoText.isEmpty() ? note : note + QStringLiteral("\r\n") + outcome.infoText;
    }
    // Titles are added in the order of the result records, so with matches item i belongs to
    // record i. Without matches the loop adds nothing, and noMatchLine, if it was set, remains the
    // only item.
    for (const ThreadRecord& record : outcome.table.resultRecords)
        outcome.listItems.append(record[ThreadRecord::Title]);
    outcome.entryText = entryText(outcome.table.resultCount());
    return outcome;
}

// When begin fails, the Outcome carries only its message and no log is touched, so callers should
// look at message before the other results.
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
