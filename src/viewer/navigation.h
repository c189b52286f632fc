#pragma once

#include "page.h"
#include "prompts/prompts.h"
#include "viewer/pagemarks.h"

#include <QString>

#include <array>
#include <vector>

class ThreadLog;

// Key codes and modifier values as the popup's key handler numbers them.
namespace viewerkeys {
enum Code : int {
    Backspace = 8,
    Enter = 13,
    Esc = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Digit0 = 48, // to Digit0 + 9: the digits of the main keyboard
    C = 67,
    E = 69,
    F = 70,
    J = 74,
    R = 82,
    F3 = 114,
};
// Modifier value: Shift 1 + Ctrl 2 + Alt 4.
enum Shift : int { None = 0, ShiftKey = 1, Ctrl = 2, CtrlShift = 3, Alt = 4 };
} // namespace viewerkeys

namespace viewerinput {
InputRequest searchRequest(); // Ctrl+F: the search word, unfiltered
InputRequest jumpRequest();   // J: the post number, numeric filter, four characters
} // namespace viewerinput

// One thing the window does for the navigation, in the order given.
struct ViewerEffect {
    enum Kind {
        ClosePopup,     // close the popup by its one close routine (which calls popupClosed())
        SetScrollValue, // VScroll1's value := value; the change event follows only on a change
        ReadCursor,     // cursorPoint := the mouse position
        ScrollText,     // scroll Text1 by dx characters sideways and dy lines
        MovePopup,      // move the popup by dx, dy twips, keeping its size
        MoveCursor,     // move the mouse to cursorPoint + (dx, dy) pixels
        StopTimer,      // disable the pointer watch (Timer1)
    };
    Kind kind;
    int value = 0;
    int dx = 0;
    int dy = 0;

    friend bool operator==(const ViewerEffect& a, const ViewerEffect& b) {
        return a.kind == b.kind && a.value == b.value && a.dx == b.dx && a.dy == b.dy;
    }
};

struct KeyAnswer {
    std::vector<ViewerEffect> effects;
    bool refused = false;       // the handler stopped at once: no cursor read, no moves
    bool answerDropped = false; // the popup closed while the dialog was open
    bool inputAsked = false;    // the input dialog was shown
};

// The popup's navigation state and its key handling, without widgets.
//
// The window owns VScroll1 (minimum 0, maximum lastPost) and Text1, and keeps this contract:
// - Every move here sets currentPost first and then answers SetScrollValue; the window sets
//   the bar to that value. Only when the value really changes does the bar raise its change
//   event, and the window then runs ShowPage(bar value) followed by
//   scrollBarChanged(bar value read again after ShowPage returned), because ShowPage lets
//   pending events run and a key handled there may have moved the bar on.
// - While the thumb is dragged (scroll event, e.g. QScrollBar::sliderMoved with tracking
//   off) the window runs ShowPage(scrollBarScrolled(value)).
// - ShowPage is: linesThatFit from the box, composePage, Label1 while measuring, the text,
//   then the pending events once. A tick or key handled there may close the popup; the
//   window must not touch the closed popup afterwards, nor perform the remaining effects
//   that concern it.
// - The window's close routine, whatever the cause, calls popupClosed(). An answer of the
//   input dialog that returns after that is dropped (KeyAnswer::answerDropped).
class ViewerNavigation {
public:
    static constexpr int HistorySize = 1001; // entry 0 is never written and always reads 0
    static constexpr int BookmarkCount = 11; // entry d for digit d

    explicit ViewerNavigation(const ThreadLog& log) : m_log(log) {}

    // How Ctrl+F and F3 search the log; FindPost unless the window gives a faster one that
    // answers the same.
    using PostFinder = int (*)(const ThreadLog& log, const QString& word, int from, bool exact);
    void setPostFinder(PostFinder find) { m_find = find; }

    // The popup has loaded: post 0, no bookmarks, no search word, empty stack.
    void popupLoaded();
    // The popup has closed: the history is cleared and pending dialog answers are dropped.
    void popupClosed();
    bool isOpen() const { return m_open; }

    // Key-down of the popup (seen before its controls). Asks through prompts for Ctrl+F and J.
    // Keys while no popup is open are refused.
    KeyAnswer keyDown(int keyCode, int shift, Prompts& prompts);

    // The popup has opened on a post that a search of the posts found for word: as after a
    // Ctrl+F search for it from the top, so that F3 goes on to the next post with it. exact:
    // F3 then compares as that search did, with case and width counting; pattern: word is a
    // regular expression, which F3 looks for.
    std::vector<ViewerEffect> openedOnMatch(int post, const QString& word, bool exact,
                                            bool pattern = false);

    // Jump from a clicked post number, pushing the place left onto the history first.
    // Returns the new scroll-bar value.
    int pushAndGoTo(int post);

    // Scroll event of VScroll1: returns the post to show.
    int scrollBarScrolled(int value);
    // Change event of VScroll1, after ShowPage, with the bar's value read again.
    void scrollBarChanged(int value);

    int currentPost() const { return m_currentPost; }
    int historyDepth() const { return m_historyDepth; }
    const std::array<int, HistorySize>& history() const { return m_history; }
    const std::array<int, BookmarkCount>& bookmarks() const { return m_bookmarks; }
    const QString& lastSearchWord() const { return m_search.word; }
    bool lastSearchExact() const { return m_search.exact; }
    // The last search as F3 repeats it and the page marks it.
    const SearchWord& searchWord() const { return m_search; }

private:
    int clampPost(int post) const;
    void push();
    ViewerEffect goTo(int post);
    bool dialogStillOpen(unsigned generation) const;
    void searchKey(KeyAnswer& answer, Prompts& prompts);
    void jumpKey(KeyAnswer& answer, Prompts& prompts);
    bool pageKey(KeyAnswer& answer, int keyCode, int shift);

    const ThreadLog& m_log;
    PostFinder m_find = &FindPost;
    bool m_open = false;
    unsigned m_generation = 0; // counts closings, so an answer knows its popup is gone
    int m_currentPost = 0;
    int m_historyDepth = 0;
    std::array<int, HistorySize> m_history{};
    std::array<int, BookmarkCount> m_bookmarks{};
    SearchWord m_search; // lastSearchWord, and how it was searched
};

// What Text1's own key-down does after the popup's handler: Ctrl+C copies the selection as
// text, and a key without modifiers is swallowed so the box neither moves its caret nor acts.
// Keys that would scroll the page inside the box (Space, Up, Down, Page Up/Down, Home, End)
// and the popup's own moves (Ctrl+Shift with an arrow) are swallowed with any modifiers, so
// that the page always shows from its first line.
struct TextBoxKey {
    bool copySelection = false;
    bool swallow = false;
};
TextBoxKey textBoxKeyDown(int keyCode, int shift);
