#include "postformat.h"

#include "logstore/threadlog.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// The same, ignoring case. No character folds to ASCII that is not a letter, so a token that
// begins with such a character (every close a post is stripped of) is led by an exact scan too.
qsizetype findTokenFolded(QStringView text, QStringView token, qsizetype from) {
    const char16_t first = token.front().unicode();
    if (first >= 0x80 || QChar::isLetter(first))
        return text.indexOf(token, from, Qt::CaseInsensitive);
    for (;;) {
        const qsizetype at = text.indexOf(QChar(first), from);
        if (at < 0 || text.size() - at < token.size())
            return -1;
        if (text.sliced(at, token.size()).compare(token, Qt::CaseInsensitive) == 0)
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

QString decodeBody(QStringView bodyField) {
    QString body;
    body.reserve(bodyField.size() + 2);
    body += QStringLiteral("　　");
    body += bodyField;
    body = ReplaceToken(body, QStringLiteral("</a>"), QString(), false);
    body = ReplaceToken(body, QStringLiteral("＠｀"), QStringLiteral(","), false);
    // &lt; and &gt; are undone before the tag passes, so an escaped <br> typed by a poster
    // also becomes a break.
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
    std::array<QStringView, 4> fields; // views: only the name and body are rewritten
    qsizetype start = 0;
    for (size_t f = 0; f < fields.size() && start <= logLine.size(); ++f) {
        qsizetype comma = logLine.indexOf(u',', start);
        if (comma < 0)
            comma = logLine.size();
        fields[f] = QStringView(logLine).sliced(start, comma - start);
        start = comma + 1;
    }
    const QStringView mail = fields[1];
    const QString name = decodeName(fields[0].toString());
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
    return FormatPost(log.line(index), index);
}

QString ReplaceToken(const QString& text, const QString& token, const QString& replacement,
                     bool collapse) {
    if (text.isEmpty() || token.isEmpty())
        return text;
    qsizetype at = text.indexOf(token);
    if (at < 0)
        return text; // shared, not copied: most posts hold most tokens nowhere
    QString result;
    result.reserve(text.size());
    const qsizetype n = token.size();
    qsizetype rest = 0;
    for (; at >= 0; at = text.indexOf(token, rest)) {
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

// Where a token occurs first in head + text[pos..], when that occurrence starts inside head
// (possibly running on into the text); -1 otherwise. Only a few characters of the text can
// take part, so the search runs over head and those alone.
qsizetype findStartingIn(const QString& head, qsizetype from, const QString& text, qsizetype pos,
                         const QString& token, Qt::CaseSensitivity cs) {
    if (from >= head.size())
        return -1;
    const QStringView headPart = QStringView(head).sliced(from);
    if (cs == Qt::CaseSensitive && !headPart.contains(token.front()))
        return -1;
    QString window = headPart.toString();
    window += QStringView(text).sliced(pos, std::min(token.size() - 1, text.size() - pos));
    const qsizetype at = window.indexOf(token, 0, cs);
    return at >= 0 && at < headPart.size() ? from + at : -1;
}

} // namespace

QString StripSpans(const QString& text, const QString& open, const QString& close,
                   const QString& replacement) {
    if (text.isEmpty() || open.isEmpty() || close.isEmpty())
        return text;
    // What is left to strip is head (the replacement of the last span, empty at first)
    // followed by text from pos: each step reads the text once, whatever the replacement
    // holds. Qt folds case one code unit for one, so a close match is as long as close.
    QString result;
    QString head;
    qsizetype pos = 0;
    for (;;) {
        qsizetype openAt = findStartingIn(head, 0, text, pos, open, Qt::CaseSensitive);
        qsizetype closeEnd = -1; // in text
        if (openAt >= 0) {
            const qsizetype closeAt =
                findStartingIn(head, openAt, text, pos, close, Qt::CaseInsensitive);
            if (closeAt >= 0) {
                // A close inside the replacement takes nothing from the text: the next step
                // would find the same span in the same replacement again, for ever. Stop as
                // if it had no close.
                if (closeAt + close.size() <= head.size())
                    break;
                closeEnd = pos + closeAt + close.size() - head.size();
            } else {
                const qsizetype at = findTokenFolded(text, close, pos);
                if (at < 0)
                    break;
                closeEnd = at + close.size();
            }
            result += QStringView(head).first(openAt);
        } else {
            openAt = text.indexOf(open, pos);
            if (openAt < 0)
                break;
            const qsizetype at = findTokenFolded(text, close, openAt);
            if (at < 0)
                break;
            closeEnd = at + close.size();
            result += head;
            result += QStringView(text).sliced(pos, openAt - pos);
        }
        head = replacement;
        pos = closeEnd;
    }
    result += head;
    result += QStringView(text).sliced(pos);
    return result;
}

int CountLineBreaks(const QString& text) {
    // A scan for CR runs vectorised; a general substring count does not.
    int count = 0;
    for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == u'\n')
            ++count;
    }
    return count;
}
