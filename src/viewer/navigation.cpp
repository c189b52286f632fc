/*
 * Turns the popup's keys into a list of effects for the caller to carry out, while keeping the
 * current post, the history, the bookmarks and the last search itself. Each move is clamped to the
 * log, and searches and jumps push the old place before they leave it. A prompt can outlast the
 * popup it was opened from, so its answer is used only if the popup is still the same one.
 * popupLoaded() must come before keys or matches have any effect. History and bookmarks hold a
 * post plus one, which leaves 0 to mean an empty entry.
 */
#include "navigation.h"

#include "logstore/numbers.h"
#include "logstore/threadlog.h"
#include "viewer/page.h"

#include <algorithm>
#include <cmath>

using namespace viewerkeys;

namespace viewerinput {

InputRequest searchRequest() {
    InputRequest r;
    r.formName = QStringLiteral("簡易検索");
    r.message = QStringLiteral("検索ワードを入力してください");
    return r;
}

InputRequest jumpRequest() {
    InputRequest r;
    r.formName = QStringLiteral("ジャンプ先指定");
    r.message = QStringLiteral("数字を入力してください");
    r.inputLimit = -1;
    r.limit = 4;
    return r;
}

} // namespace viewerinput

namespace {

constexpr int pageStep = 20;
constexpr int textScrollChars = 20;
constexpr int popupStepTwips = 150;
constexpr int cursorStepPx = 10; // 150 twips at 15 twips a pixel: the mouse keeps its place

ViewerEffect effect(ViewerEffect::Kind kind, int value = 0, int dx = 0, int dy = 0) {
    return ViewerEffect{kind, value, dx, dy};
}

// A post number as typed: a whole number, or nothing (empty, "1/2", "1.5").
std::optional<double> wholeNumber(const QString& text) {
    const std::optional<double> n = numbers::read(text);
    if (!n || std::floor(*n) != *n)
        return std::nullopt;
    return n;
}

} // namespace

// Setting the depth to 0 is enough to forget old places, since push() writes a slot before the
// depth lets it be read.
void ViewerNavigation::popupLoaded() {
    m_open = true;
    ++m_generation;
    m_currentPost = 0;
    m_historyDepth = 0;
    m_search = SearchWord{};
    m_bookmarks.fill(0);
}

void ViewerNavigation::popupClosed() {
    m_open = false;
    ++m_generation;
    m_history.fill(0);
}

// Posts count from 0, and lastPost itself is a valid place. std::clamp needs lastPost to be at
// least 0.
int ViewerNavigation::clampPost(int post) const {
    return std::clamp(post, 0, m_log.lastPost);
}

// Must run before the current post changes, as it stores the place being left. From post 4 the
// entry is 5, and going back subtracts the one again.
void ViewerNavigation::push() {
    if (m_historyDepth == HistorySize - 1) {
        // Full: the oldest place goes, so the newest can still be gone back to.
        std::move(m_history.begin() + 2, m_history.end(), m_history.begin() + 1);
    } else {
        ++m_historyDepth;
    }
    m_history[static_cast<size_t>(m_historyDepth)] = m_currentPost + 1;
}

ViewerEffect ViewerNavigation::goTo(int post) {
    m_currentPost = clampPost(post);
    return effect(ViewerEffect::SetScrollValue, m_currentPost);
}

// Belongs after popupLoaded(), which would wipe the search set here. The search is kept so that F3
// can go on from this match, and the push lets Backspace return to the post shown before it.
std::vector<ViewerEffect> ViewerNavigation::openedOnMatch(int post, const QString& word, bool exact,
                                                          bool pattern) {
    if (!m_open || post < 0)
        return {};
    m_search = SearchWord{word, exact, nullptr};
    if (pattern)
        m_search.pattern =
            std::make_shared<const textpattern::Pattern>(word, textpattern::PostMatchLimit);
    push();
    return {goTo(post)};
}

// Hands back the clamped post itself instead of an effect.
int ViewerNavigation::pushAndGoTo(int post) {
    push();
    return goTo(post).value;
}

int ViewerNavigation::scrollBarScrolled(int value) {
    m_currentPost = clampPost(value);
    return m_currentPost;
}

// Scrolling moves the current post without a history entry.
void ViewerNavigation::scrollBarChanged(int value) {
    m_currentPost = clampPost(value);
}

// While a prompt waits, the popup may close, or close and load again. The open flag alone would
// miss the second case, so callers take the generation before they ask.
bool ViewerNavigation::dialogStillOpen(unsigned generation) const {
    return m_open && generation == m_generation;
}

void ViewerNavigation::searchKey(KeyAnswer& answer, Prompts& prompts) {
    const unsigned generation = m_generation;
    const InputAnswer typed = prompts.input(viewerinput::searchRequest());
    answer.inputAsked = true;
    if (!dialogStillOpen(generation)) {
        answer.answerDropped = true;
        return;
    }
    if (!typed.accepted)
        return;
    // Kept even when nothing is found, so F3 repeats this word. The null pattern drops one left by
    // an earlier search.
    m_search = SearchWord{typed.text, false, nullptr};
    const int r = m_find(m_log, typed.text, m_currentPost, false);
    if (r >= 0) {
        push();
        answer.effects.push_back(goTo(r));
    }
}

void ViewerNavigation::jumpKey(KeyAnswer& answer, Prompts& prompts) {
    const unsigned generation = m_generation;
    const InputAnswer typed = prompts.input(viewerinput::jumpRequest());
    answer.inputAsked = true;
    if (!dialogStillOpen(generation)) {
        answer.answerDropped = true;
        return;
    }
    if (!typed.accepted)
        return;
    const std::optional<double> n = wholeNumber(typed.text);
    // Typed numbers count from 1: with a lastPost of 10, 1 to 11 become posts 0 to 10, while 0 and
    // 12 do nothing. The range is checked as a double, so a huge number never reaches the cast to
    // int.
    if (n && *n - 1 > -1 && *n - 1 <= m_log.lastPost) {
        push();
        answer.effects.push_back(goTo(static_cast<int>(*n) - 1));
    }
}

// Space, Up and Down. False when the key is refused: a step forward on the end marker or a
// step back on the first post.
bool ViewerNavigation::pageKey(KeyAnswer& answer, int keyCode, int shift) {
    int step = 0; // any other modifier: no move, the bar is only set again
    if (keyCode == Space) {
        if (shift == None)
            step = 1;
        else if (shift == ShiftKey)
            step = -1;
        else if (shift == Ctrl)
            step = pageStep;
        else if (shift == CtrlShift)
            step = -pageStep;
    } else if (shift == None || shift == Ctrl) {
        // Ctrl+Up gives -20 and plain Down 1. Ctrl+Shift leaves the step at 0, because keyDown()
        // moves the popup for it.
        step = (keyCode == Up ? -1 : 1) * (shift == Ctrl ? pageStep : 1);
    }
    // Only a step that starts at the limit is refused. One that would overshoot is clamped: from
    // post 3, a step of -20 lands on 0.
    if ((step > 0 && m_currentPost == m_log.lastPost) || (step < 0 && m_currentPost == 0))
        return false;
    m_currentPost = clampPost(m_currentPost + step);
    answer.effects.push_back(effect(ViewerEffect::SetScrollValue, m_currentPost));
    return true;
}

// Works in two stages: the switch handles what the key does to the place and the search, then the
// modifiers decide on scrolling or moving the popup. A refused key returns at once with no further
// effects.
KeyAnswer ViewerNavigation::keyDown(int keyCode, int shift, Prompts& prompts) {
    KeyAnswer answer;
    if (!m_open) {
        answer.refused = true;
        return answer;
    }
    // Closing does not return early; the effects after the switch still follow.
    if (keyCode == Esc || keyCode == Enter)
        answer.effects.push_back(effect(ViewerEffect::ClosePopup));

    switch (keyCode) {
    case Backspace:
    case R: {
        // push() never writes slot 0, so going back stops when the depth reaches it.
        const int entry = m_history[static_cast<size_t>(m_historyDepth)];
        if (entry != 0) {
            // The entry left stays; the next push overwrites it.
            m_currentPost = clampPost(entry - 1);
            --m_historyDepth;
            answer.effects.push_back(effect(ViewerEffect::SetScrollValue, m_currentPost));
        }
        break;
    }
    case Space:
    case Up:
    case Down:
        if (!pageKey(answer, keyCode, shift)) {
            answer.refused = true;
            return answer;
        }
        break;
    case F:
        if (shift != Ctrl) {
            answer.refused = true;
            return answer;
        }
        searchKey(answer, prompts);
        break;
    case J:
        jumpKey(answer, prompts);
        break;
    case F3: {
        // Both searches begin one post further on, so that the match now shown is not found again.
        const int r = m_search.pattern
                          ? FindSearchWord(m_log, m_search, m_currentPost + 1)
                          : m_find(m_log, m_search.word, m_currentPost + 1, m_search.exact);
        if (r >= 0) {
            push();
            answer.effects.push_back(goTo(r));
        }
        break;
    }
    default:
        if (keyCode >= Digit0 && keyCode <= Digit0 + 9) {
            const size_t d = static_cast<size_t>(keyCode - Digit0);
            if (shift == ShiftKey) {
                // Shift+3 on post 7 stores 8, and a plain 3 then returns to post 7.
                m_bookmarks[d] = m_currentPost + 1;
            } else if (shift == None && m_bookmarks[d] != 0) {
                answer.effects.push_back(goTo(m_bookmarks[d] - 1)); // no push
            }
        }
        break;
    }
    // The popup this key was meant for has closed or been loaded anew, so nothing more may be done
    // to it.
    if (answer.answerDropped)
        return answer;

    answer.effects.push_back(effect(ViewerEffect::ReadCursor));
    if (shift == None) {
        if (keyCode == Left)
            answer.effects.push_back(effect(ViewerEffect::ScrollText, 0, -textScrollChars, 0));
        else if (keyCode == Right)
            answer.effects.push_back(effect(ViewerEffect::ScrollText, 0, textScrollChars, 0));
        else if (keyCode == E)
            answer.effects.push_back(effect(ViewerEffect::StopTimer));
    } else if (shift == CtrlShift) {
        int dx = 0;
        int dy = 0;
        if (keyCode == Left)
            dx = -1;
        else if (keyCode == Right)
            dx = 1;
        else if (keyCode == Up)
            dy = -1;
        else if (keyCode == Down)
            dy = 1;
        // Popup and mouse go the same distance: Ctrl+Shift+Left moves the popup by -150 twips and
        // the mouse by -10 pixels. Up and Down have already passed through pageKey() with a step
        // of 0.
        if (dx != 0 || dy != 0) {
            answer.effects.push_back(
                effect(ViewerEffect::MovePopup, 0, dx * popupStepTwips, dy * popupStepTwips));
            answer.effects.push_back(
                effect(ViewerEffect::MoveCursor, 0, dx * cursorStepPx, dy * cursorStepPx));
        }
    }
    return answer;
}

// Decides separately whether to copy and whether to keep the key from the text box. Ctrl+C copies
// without being swallowed. Keys without a modifier are swallowed, scrolling keys with any modifier
// too, and so are Ctrl+Shift+Left and Right, which move the popup.
TextBoxKey textBoxKeyDown(int keyCode, int shift) {
    TextBoxKey key;
    key.copySelection = keyCode == C && shift == Ctrl;
    const bool scrolls = keyCode == Space || keyCode == Up || keyCode == Down ||
                         keyCode == PageUp || keyCode == PageDown || keyCode == Home ||
                         keyCode == End;
    const bool movesPopup = shift == CtrlShift && (keyCode == Left || keyCode == Right);
    key.swallow = shift == None || scrolls || movesPopup;
    return key;
}
