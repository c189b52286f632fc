#include "searchrun.h"

#include "dates.h"
#include "logstore/favoritelist.h"
#include "logstore/folding.h"
#include "logstore/numbers.h"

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

bool test(const PreparedCondition& c, indexline::LazyFields& r) {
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
    default:
        return false;
    }
}

bool matches(const std::vector<PreparedCondition>& conditions, indexline::LazyFields& record) {
    bool result = false;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const PreparedCondition& c = conditions[i];
        if (i > 0 && c.combiner == Combiner::None)
            continue;
        const bool outcome = test(c, record) != c.negate;
        if (i == 0)
            result = outcome;
        else if (c.combiner == Combiner::And)
            result = result && outcome;
        else
            result = result || outcome;
    }
    return result;
}

ResultTable collectMatches(const std::vector<PreparedCondition>& conditions,
                           const QStringList& favoriteLines, const QString& logRoot) {
    ResultTable table;
    indexline::TreeReader reader(logRoot);
    const int count = static_cast<int>(favoriteLines.size());
    for (int n = count - 1; n >= 0; --n) {
        const QString& line = favoriteLines[n];
        const std::optional<QByteArrayView> indexLine = reader.firstLineOf(line);
        if (!indexLine)
            continue;
        // The conditions decode only the fields they test; a match is decoded whole.
        indexline::LazyFields fields(*indexLine, favoritelist::entryNumber(count, n));
        if (matches(conditions, fields))
            table.append(line, fields.record());
    }
    return table;
}

Outcome run(const ConditionPanel& panel, const QString& favoritePath, const QString& logRoot,
            const std::function<void()>& windowPrepared) {
    Outcome outcome;
    const Check check = prepareConditions(panel);
    if (!check.message.isEmpty()) {
        outcome.message = check.message;
        return outcome;
    }
    favoritelist::Read list = favoritelist::read(favoritePath);
    if (!list.lines) {
        outcome.message = list.message;
        return outcome;
    }
    if (windowPrepared)
        windowPrepared();
    outcome.table = collectMatches(check.conditions, *list.lines, logRoot);
    if (outcome.table.resultCount() == 0) {
        outcome.listItems = QStringList{noMatchLine};
        outcome.listEnabled = false;
        outcome.infoText = noMatchPicture;
    } else {
        for (const ThreadRecord& record : outcome.table.resultRecords)
            outcome.listItems.append(record[ThreadRecord::Title]);
    }
    outcome.entryText = entryText(outcome.table.resultCount());
    return outcome;
}

} // namespace search
