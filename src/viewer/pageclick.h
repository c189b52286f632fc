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

// What a press in the page means. text: the page with CR LF breaks; caret: characters before
// the caret. A post number at the caret (quote marks before it skipped, a range read as its
// first number, ASCII digits only) wins when it names an existing post; failing that, the
// first web address on the caret's line opens if the caret is not before it: "http:", else a
// clipped "ttp:" or a bare "www." with the missing front added. It runs to the next ASCII space.
PageClick resolvePageClick(const QString& text, int caret, int lastPost);

// The caret in text (lines ended by CR LF) for a caret counted with each line break as one
// character, as Qt's text boxes count it.
int caretInPageText(const QString& text, int positionWithSingleBreaks);

// The address as a URL to open, or nothing unless it parses cleanly as http or https with a
// host. Page text is anyone's writing: nothing else may reach the system's opener.
std::optional<QUrl> openableAddress(const QString& address);
