#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What a left press in the page means, from the page text and the caret alone.
struct PageClick {
    enum Kind {
        Nothing,
        JumpToPost,  // release the mouse, push, go to post (an index, 0 to lastPost)
        OpenAddress, // hand address to the window layer's safe opener
    };
    Kind kind = Nothing;
    int post = 0;
    QString address;
};

// text is the page as it was put into the text box (lines ended by CR LF), caret the number
// of characters before the caret. A number under or right after the caret (">" or "＞" runs
// skipped, "12-34" read as 12) jumps when it is a post number 1 to lastPost + 1; otherwise the
// first address of the caret's line ("http:", else "ttp:" given an "h", else "www." given
// "http://") opens when the caret is on or after its start. The address ends at the first
// ASCII space. Only "0" to "9" count as digits.
PageClick resolvePageClick(const QString& text, int caret, int lastPost);

// The caret in text (lines ended by CR LF) for a caret counted with each line break as one
// character, as Qt's text boxes count it.
int caretInPageText(const QString& text, int positionWithSingleBreaks);

// The address as a URL to open, or nothing unless it parses cleanly as http or https with a
// host. Page text is anyone's writing: nothing else may reach the system's opener.
std::optional<QUrl> openableAddress(const QString& address);
