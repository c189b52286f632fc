#include "postformat.h"

#include "logstore/threadlog.h"

#include <QStringList>

namespace {

const QString crlf = QStringLiteral("\r\n");

// Every line break of a body is followed by this indent; the first line gets two
// full-width spaces of its own.
const QString bodyBreak = QStringLiteral("\r\n 　　");

QString field(const QStringList& fields, qsizetype i) {
    return i < fields.size() ? fields[i] : QString();
}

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
    const QStringList fields = logLine.split(u',');
    const QString mail = field(fields, 1);

    QString text = QStringLiteral("■ ") + QString::number(index + 1) + QStringLiteral("  名前：");
    if (!mail.isEmpty())
        text += QStringLiteral(" <") + mail + QStringLiteral("> ");
    text += decodeName(field(fields, 0)) + u' ';
    text += QStringLiteral(" 投稿日：") + field(fields, 2) + QStringLiteral(" ■");
    text += crlf + decodeBody(field(fields, 3)) + crlf + crlf;
    return text;
}

QString FormatPost(const ThreadLog& log, int index) {
    if (index < 0 || index >= log.logLines.size())
        return FormatPost(QString(), index);
    return FormatPost(log.logLines[index], index);
}

QString ReplaceToken(const QString& text, const QString& token, const QString& replacement,
                     bool collapse) {
    QString result;
    if (text.isEmpty() || token.isEmpty())
        return text;
    const qsizetype n = token.size();
    qsizetype rest = 0;
    for (;;) {
        const qsizetype at = text.indexOf(token, rest);
        if (at < 0)
            break;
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

QString StripSpans(const QString& text, const QString& open, const QString& close,
                   const QString& replacement) {
    if (text.isEmpty() || open.isEmpty() || close.isEmpty())
        return text;
    QString result;
    // The replacement is searched again for open, as the next span may begin inside it.
    QString rest = text;
    for (;;) {
        const qsizetype start = rest.indexOf(open);
        if (start < 0)
            break;
        // Qt folds case one code unit for one, so the match is as long as close.
        const qsizetype end = rest.indexOf(close, start, Qt::CaseInsensitive);
        if (end < 0)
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
