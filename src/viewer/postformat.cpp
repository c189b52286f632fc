#include "postformat.h"

#include "logstore/threadlog.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Exact search, led by a vectorised scan for the token's first character: tokens begin with
// characters that are rare in posts ('<', '&', '＠'), so this beats a general substring search.
qsizetype findToken(QStringView text, QStringView token, qsizetype from = 0) {
    const QChar first = token.front();
    for (;;) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || text.size() - at < token.size())
            return -1;
        if (text.sliced(at, token.size()) == token)
            return at;
        from = at + 1;
    }
}

const QString crlf = QStringLiteral("\r\n");

// Every line break of a body is followed by this indent; the first line gets two
// full-width spaces of its own.
const QString bodyBreak = QStringLiteral("\r\n 　　");

QString decodeName(QString name) {
    name = ReplaceToken(name, QStringLiteral("<b>"), QString(), false);
    name = ReplaceToken(name, QStringLiteral("</b>"), QString(), false);
    name = ReplaceToken(name, QStringLiteral("＠｀"), QStringLiteral(","), false);
    name = ReplaceToken(name, QStringLiteral("&lt;"), QStringLiteral("<"), false);
    name = ReplaceToken(name, QStringLiteral("&gt;"), QStringLiteral(">"), false);
    return name;
}

QString decodeBody(const QString& bodyField) {
    QString body = QStringLiteral("　　") + bodyField;
    body = ReplaceToken(body, QStringLiteral("</a>"), QString(), false);
    body = ReplaceToken(body, QStringLiteral("＠｀"), QStringLiteral(","), false);
    // References are decoded before the tags are taken out, so a line-break tag that a
    // poster typed (stored escaped) breaks the line too.
    body = ReplaceToken(body, QStringLiteral("&lt;"), QStringLiteral("<"), false);
    body = ReplaceToken(body, QStringLiteral("&gt;"), QStringLiteral(">"), false);
    body = StripSpans(body, QStringLiteral("<a href=\""), QStringLiteral("\" target=\"_blank\">"),
                      QString());
    body = StripSpans(body, QStringLiteral("&"), QStringLiteral(";"), QStringLiteral("☆"));
    body = ReplaceToken(body, QStringLiteral(" <br> "), QStringLiteral("<br>"), false);
    // Two passes: a run of n tags gives ceil(n / 2) breaks.
    body = ReplaceToken(body, QStringLiteral("<br>"), bodyBreak, true);
    body = ReplaceToken(body, QStringLiteral("<br>"), bodyBreak, false);
    return body;
}

} // namespace

QString FormatPost(const QString& logLine, int index) {
    // Fields 0 to 3 of the line; the rest is not used, and missing ones are empty.
    std::array<QString, 4> fields;
    qsizetype start = 0;
    for (size_t f = 0; f < fields.size() && start <= logLine.size(); ++f) {
        qsizetype comma = logLine.indexOf(u',', start);
        if (comma < 0)
            comma = logLine.size();
        fields[f] = logLine.sliced(start, comma - start);
        start = comma + 1;
    }
    const QString& mail = fields[1];
    const QString name = decodeName(fields[0]);
    const QString body = decodeBody(fields[3]);

    QString text;
    text.reserve(name.size() + mail.size() + fields[2].size() + body.size() + 40);
    text += QStringLiteral("■ ");
    text += QString::number(index + 1);
    text += QStringLiteral("  名前：");
    if (!mail.isEmpty()) {
        text += QStringLiteral(" <");
        text += mail;
        text += QStringLiteral("> ");
    }
    text += name;
    text += u' ';
    text += QStringLiteral(" 投稿日：");
    text += fields[2];
    text += QStringLiteral(" ■");
    text += crlf;
    text += body;
    text += crlf;
    text += crlf;
    return text;
}

QString FormatPost(const ThreadLog& log, int index) {
    if (index < 0 || index >= log.logLines.size())
        return FormatPost(QString(), index);
    return FormatPost(log.logLines[index], index);
}

QString ReplaceToken(const QString& text, const QString& token, const QString& replacement,
                     bool collapse) {
    if (text.isEmpty() || token.isEmpty())
        return text;
    qsizetype at = findToken(text, token);
    if (at < 0)
        return text; // shared, not copied: most posts hold most tokens nowhere
    QString result;
    result.reserve(text.size());
    const qsizetype n = token.size();
    qsizetype rest = 0;
    for (; at >= 0; at = findToken(text, token, rest)) {
        result += QStringView(text).sliced(rest, at - rest);
        if (collapse && QStringView(text).sliced(at + n).startsWith(token)) {
            result += token;
            rest = at + 2 * n;
        } else {
            result += replacement;
            rest = at + n;
        }
    }
    result += QStringView(text).sliced(rest);
    return result;
}

namespace {

// Whether an opening token could begin inside the replacement (wholly, or running on into
// the text after it).
bool openCanStartIn(const QString& replacement, const QString& open) {
    if (replacement.contains(open))
        return true;
    const qsizetype most = std::min(replacement.size(), open.size() - 1);
    for (qsizetype k = 1; k <= most; ++k) {
        if (QStringView(replacement).last(k) == QStringView(open).first(k))
            return true;
    }
    return false;
}

} // namespace

QString StripSpans(const QString& text, const QString& open, const QString& close,
                   const QString& replacement) {
    if (text.isEmpty() || open.isEmpty() || close.isEmpty())
        return text;
    qsizetype start = findToken(text, open);
    if (start < 0)
        return text;
    QString result;
    if (!openCanStartIn(replacement, open)) {
        // The search for the next span goes on in "replacement + what follows close"; when the
        // replacement cannot begin a span that is the text after close, so one pass will do.
        // Qt folds case one code unit for one, so a match is as long as close.
        qsizetype pos = 0;
        for (; start >= 0; start = findToken(text, open, pos)) {
            const qsizetype end = text.indexOf(close, start, Qt::CaseInsensitive);
            if (end < 0)
                break;
            result += QStringView(text).sliced(pos, start - pos);
            result += replacement;
            pos = end + close.size();
        }
        result += QStringView(text).sliced(pos);
        return result;
    }
    QString rest = text;
    for (; start >= 0; start = findToken(rest, open)) {
        const qsizetype end = rest.indexOf(close, start, Qt::CaseInsensitive);
        if (end < 0)
            break;
        // A close inside the opening token with a replacement as long as the span would give
        // the same rest again, for ever: such a step ends the stripping instead.
        if (end + close.size() - start <= replacement.size())
            break;
        result += QStringView(rest).first(start);
        rest = replacement + rest.sliced(end + close.size());
    }
    result += rest;
    return result;
}

int CountLineBreaks(const QString& text) {
    return static_cast<int>(text.count(crlf));
}
