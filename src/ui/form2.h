#pragma once

#include "search/searchrun.h"
#include "viewer/navigation.h"
#include "viewer/popuplayout.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class PageTextBox;
class QLabel;
class QPlainTextEdit;
class QScrollBar;
class QTimer;
class Prompts;
class ThreadRecord;
struct Module1;

// The popup: a borderless window beside the mouse that shows the posts of the thread loaded
// into Module1's threadLog, one page at a time. Its controls carry their names as objectName
// ("Text1", "VScroll1", "Label1", "Line1(0)" … "Line1(3)"). The navigation core decides what
// keys, the scroll bar and clicks do; the window performs its answers.
//
// The window lives as long as the main window and is shown and hidden for each opening.
// Showing a page lets pending events run, and a key or timer tick handled there may close
// the popup; after every step that can do so the window checks isOpen() before going on.
class Form2 : public QWidget {
    Q_OBJECT

public:
    // timer1 is the main window's pointer watch; prompts asks for the search word and the
    // post to jump to. The window is a tool window of owner.
    Form2(Module1& module, Prompts& prompts, QTimer* timer1, QWidget* owner);
    ~Form2() override;

    // A right press on a result: the mouse is read into Module1's cursorPoint, an open popup
    // closes, the thread's log is loaded into Module1's threadLog, and the popup opens on it
    // beside the mouse (Form2_Load), on the post a search of the posts found with its word
    // ready for F3 (at.post >= 0), and Timer1 starts its watch. A log that cannot be read is
    // said in a message instead. Ignored while a load is under way.
    void openThread(const ThreadRecord& record, const search::PostHit& at);
    // The one close routine, whatever the cause: history cleared, off the top layer, Timer1
    // stopped, hidden. Does nothing while the popup is closed.
    void closePopup();
    bool isOpen() const { return m_nav.isOpen(); }

    // The main window was activated. While the popup loads, in the second after it showed
    // and in the second after its search or jump dialog closed, unless the user has pressed a
    // key or a button in it since, that is the system's choice, not the user's: showing a
    // window moves the activation about (Wine hands it back to the main window), an activation
    // from the last close can arrive late (X without a window manager), and some window
    // managers hand the focus of a closing dialog of a tool window to the main window. The
    // popup then asks for the activation again, stays open and answers true. Otherwise answers
    // false.
    bool takeActivationBack();

    // A tick of Timer1: reads the mouse and closes the popup when it has left.
    void watchPointer();

    // Puts the page that begins with post first into Text1.
    void ShowPage(int first);

    // The mouse position in screen pixels as the popup reads it; tests replace the reading.
    QPoint readCursor() const { return m_readCursor(); }
    void setCursorReader(std::function<QPoint()> read) { m_readCursor = std::move(read); }

    const ViewerNavigation& navigation() const { return m_nav; }
    // The popup's place and size on the screen, in twips.
    const twips::RectF& place() const { return m_place; }
    // The page as it was put into Text1, lines ended by CR LF.
    const QString& pageText() const { return m_page; }
    QPlainTextEdit* text1() const;
    QScrollBar* vscroll1() const { return m_vscroll1; }
    QLabel* label1() const { return m_label1; }

Q_SIGNALS:
    // A pressed web address could not be handed to a browser.
    void addressNotOpened(const QString& address);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fresh state, laid out around the first page at Module1's cursorPoint, above other
    // windows, shown.
    void Form2_Load();
    // Goes to a post that a search of the posts found for word, as a Ctrl+F search would, so
    // that F3 goes on to the next one (exact: comparing as that search did; pattern: word is a
    // regular expression). The word is marked on the pages shown.
    void openOnMatch(int post, const QString& word, bool exact, bool pattern);
    bool LayoutPopup();
    void DrawBorder(const std::array<popuplayout::BorderLine, 4>& lines);
    void Form2_KeyDown(int keyCode, int shift);
    void perform(const std::vector<ViewerEffect>& effects);
    void VScroll1_Change(int value);
    void VScroll1_Scroll(int value);
    void Text1_MouseDown();
    void copySelection();
    // Marks the last search word on the page as a background behind its hits; the text and
    // its layout stay as they are. Without a new page, only when the search word has changed.
    void showMarks(bool newPage);

    Module1& m_module;
    Prompts& m_prompts;
    QTimer* m_timer1;
    ViewerNavigation m_nav;
    std::function<QPoint()> m_readCursor;

    PageTextBox* m_text1 = nullptr;
    QScrollBar* m_vscroll1 = nullptr;
    QLabel* m_label1 = nullptr;
    std::array<QWidget*, 4> m_line1{};

    twips::RectF m_place;
    QString m_page;
    int m_pageFirst = 0;
    SearchWord m_marked; // what the page's marks show
    bool m_measuring = false;
    bool m_loading = false;
    // Runs from the popup's load, its showing or the close of its search or jump dialog until
    // the popup's next key or press, or its close; a second at most.
    QDeadlineTimer m_regainUntil{0};
};
