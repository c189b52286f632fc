#include "pageclick.h"

#include <algorithm>

namespace {

// Characters at 1-based positions; outside the text there is nothing.
class Chars {
public:
    explicit Chars(const QString& text) : m_text(text) {}
    char16_t at(qsizetype pos) const {
        return pos >= 1 && pos <= m_text.size() ? m_text[pos - 1].unicode() : 0;
    }
    bool isDigit(qsizetype pos) const {
        const char16_t c = at(pos);
        return c >= u'0' && c <= u'9';
    }
    bool isGreater(qsizetype pos) const {
        const char16_t c = at(pos);
        return c == u'>' || c == u'＞';
    }

private:
    const QString& m_text;
};

// The post number under the press, or nothing.
std::optional<qint64> numberAt(const QString& text, qsizetype caret) {
    const Chars c(text);
    qsizetype p = caret + 1;
    while (c.isGreater(p))
        ++p;
    if (!c.isDigit(p))
        --p;
    if (!c.isDigit(p))
        return std::nullopt;

    // Walk left over digits, and over a "-" joining two digit runs, to where the number
    // starts; a leading "-" with nothing before it belongs to the number as its sign.
    qsizetype k = p;
    qsizetype start;
    do {
        if (c.at(k - 1) == u'-') {
            start = k - 1;
            k -= 2;
        } else {
            start = k;
            k -= 1;
        }
    } while (c.isDigit(k));

    qsizetype i = start;
    const bool negative = c.at(i) == u'-';
    if (negative)
        ++i;
    qint64 value = 0;
    constexpr qint64 huge = qint64(1) << 40; // far beyond any post; stops the digits growing
    for (; c.isDigit(i); ++i)
        value = std::min(huge, value * 10 + (c.at(i) - u'0'));
    return negative ? -value : value;
}

PageClick addressAt(const QString& text, qsizetype caret) {
    const QString crlf = QStringLiteral("\r\n");
    // The line holding the character after the caret.
    const qsizetype before = caret >= 2 ? text.lastIndexOf(crlf, caret - 2) : -1;
    const qsizetype lineStart = before < 0 ? 0 : before + 2;
    qsizetype lineEnd = text.indexOf(crlf, lineStart);
    if (lineEnd < 0)
        lineEnd = text.size();
    const QStringView line = QStringView(text).sliced(lineStart, lineEnd - lineStart);
    const qsizetype offset = caret - lineStart; // 0-based here

    QString front;
    qsizetype start = line.indexOf(u"http:");
    if (start < 0) {
        start = line.indexOf(u"ttp:");
        front = QStringLiteral("h");
    }
    if (start < 0) {
        start = line.indexOf(u"www.");
        front = QStringLiteral("http://");
    }
    if (start < 0 || offset < start)
        return PageClick{};
    qsizetype end = line.indexOf(u' ', start);
    if (end < 0)
        end = line.size();
    PageClick click;
    click.kind = PageClick::OpenAddress;
    click.address = front + line.sliced(start, end - start).toString();
    return click;
}

} // namespace

PageClick resolvePageClick(const QString& text, int caret, int lastPost) {
    if (caret <= 0 || caret > text.size())
        return PageClick{};
    const std::optional<qint64> number = numberAt(text, caret);
    if (number && *number >= 1 && *number <= qint64(lastPost) + 1) {
        PageClick click;
        click.kind = PageClick::JumpToPost;
        click.post = static_cast<int>(*number - 1);
        return click;
    }
    return addressAt(text, caret);
}

int caretInPageText(const QString& text, int positionWithSingleBreaks) {
    qsizetype pos = 0;
    for (int left = positionWithSingleBreaks; left > 0 && pos < text.size(); --left) {
        const bool crlf = text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n';
        pos += crlf ? 2 : 1;
    }
    return static_cast<int>(pos);
}

std::optional<QUrl> openableAddress(const QString& address) {
    // No space or control character anywhere, so that nothing but the address itself can
    // reach the system's opener.
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    if (!address.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive))
        return std::nullopt;
    return url;
}
