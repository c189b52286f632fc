#include "form2.h"

#include "frminput.h"
#include "module1.h"
#include "platform/windowsystem.h"
#include "qtkeys.h"
#include "search/postfind.h"
#include "shell/infotext.h"
#include "tiledpaintstyle.h"
#include "viewer/page.h"
#include "viewer/pageclick.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Text1: after its own handling of a press it tells the popup, and it keeps every key it is
// given, so that a key never travels on to the popup a second time.
class PageTextBox : public QPlainTextEdit {
public:
    PageTextBox(QWidget* parent, std::function<void()> leftPressed)
        : QPlainTextEdit(parent), m_leftPressed(std::move(leftPressed)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QPlainTextEdit::mousePressEvent(event);
        // The box has placed its caret where the button went down.
        if (event->button() == Qt::LeftButton)
            m_leftPressed();
    }
    void keyPressEvent(QKeyEvent* event) override {
        QPlainTextEdit::keyPressEvent(event);
        event->accept();
    }

private:
    std::function<void()> m_leftPressed;
};

namespace {

// How long after the popup showed, or its search or jump dialog closed, an activation of the
// main window is taken for the system's doing.
constexpr int regainMs = 1000;

// Lines are measured with this text: the star, with the kana, kanji, full-width and Latin
// letters of a page, so that the line takes the glyphs of every font a page line may draw
// with (a Latin font leaves the Japanese to a fallback font, which may be taller).
const QString lineSample = QStringLiteral("☆■あア亜ｱＡAg");

// The height of one line of the page as the text box lays it out and draws it: with the
// font's leading, over the glyphs of the fallback fonts the sample needs.
double boxLineHeight(const QFont& font) {
    // The same for every page in the same font: laid out once per font (the sample needs the
    // fallback fonts, and each page asked for it anew).
    static QHash<QString, double> heights;
    const QString key = font.key();
    if (const auto known = heights.constFind(key); known != heights.constEnd())
        return *known;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    QTextLayout layout(lineSample, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e9);
    layout.endLayout();
    double height = line.height();
    if (line.leading() < 0)
        height += std::ceil(line.leading());
    heights.insert(key, height);
    return height;
}

// The size a label takes for this caption: as wide as its longest line, as high as all its
// lines together.
// The room a page needs in the page's text box: as wide as its longest line and as high as all
// its lines together, each laid out as the box lays it out (with the glyphs of whatever
// fallback font a character needs, which may be taller than the font's own lines), plus the
// box's inner margin on every side and the one pixel the box wants below its last line before
// it counts that line as shown.
QSize captionSize(const QFont& font, const QString& caption, int margin) {
    qreal width = 0;
    qreal height = 0;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A line that comes again takes the size it took the first time: a page of one long post
    // (a pasted text, a broken log) repeats its lines, and laying out each of the 1757 lines
    // of the benchmark's 100 KB post took 125 million instructions, two thirds of the press.
    QHash<QStringView, QSizeF> seen;
    for (const QStringView text : QStringView(caption).split(QStringLiteral("\r\n"))) {
        auto known = seen.constFind(text);
        if (known == seen.constEnd()) {
            QSizeF size(0, 0);
            QTextLayout layout(text.toString(), font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(1e9);
                size.setWidth(std::max(size.width(), line.naturalTextWidth()));
                size.setHeight(size.height() + line.height());
            }
            layout.endLayout();
            known = seen.insert(text, size);
        }
        width = std::max(width, known->width());
        height += known->height();
    }
    return QSize(int(std::ceil(width)) + 2 * margin, int(std::ceil(height)) + 2 * margin + 1);
}

// A border line one pixel wide, from its first point up to (not including) its last.
QRect lineRect(const popuplayout::BorderLine& line) {
    const int x1 = twips::toPixels(line.x1);
    const int y1 = twips::toPixels(line.y1);
    const int x2 = twips::toPixels(line.x2);
    const int y2 = twips::toPixels(line.y2);
    if (y1 == y2)
        return QRect(x1, y1, std::max(1, x2 - x1), 1);
    return QRect(x1, y1, 1, std::max(1, y2 - y1));
}

} // namespace

Form2::Form2(Module1& module, Prompts& prompts, QTimer* timer1, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_module(module), m_prompts(prompts), m_timer1(timer1), m_nav(module.threadLog),
      m_readCursor(&winsys::cursorPos) {
    setObjectName(QStringLiteral("Form2"));
    m_nav.setPostFinder(&postfind::findPost);
    const QFont font = QGuiApplication::font();
    setFont(font);

    QPalette tip = palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    setPalette(tip);
    setAutoFillBackground(true);

    m_text1 = new PageTextBox(this, [this] { Text1_MouseDown(); });
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setFont(font);
    m_text1->setPalette(tip); // text boxes may come with a palette of their own
    m_text1->setReadOnly(true);
    m_text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text1->setFrameShape(QFrame::NoFrame);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text1->document()->setDocumentMargin(1);
    m_text1->installEventFilter(this);
    m_text1->viewport()->installEventFilter(this); // the wheel
    // The page always shows from its first line; whatever moves the box's caret (a selection
    // dragged past the bottom, a select-all) must not scroll it.
    QScrollBar* boxBar = m_text1->verticalScrollBar();
    connect(boxBar, &QScrollBar::valueChanged, boxBar, [boxBar](int value) {
        if (value != 0)
            boxBar->setValue(0);
    });

    m_vscroll1 = new QScrollBar(Qt::Vertical, this);
    m_vscroll1->setObjectName(QStringLiteral("VScroll1"));
    m_vscroll1->setRange(0, 0);
    m_vscroll1->setSingleStep(1);
    m_vscroll1->setPageStep(20);
    // A drag reports each position through sliderMoved and the final one as a change.
    m_vscroll1->setTracking(false);
    m_vscroll1->setCursor(Qt::ArrowCursor);
    m_vscroll1->installEventFilter(this);
    connect(m_vscroll1, &QScrollBar::valueChanged, this, &Form2::VScroll1_Change);
    connect(m_vscroll1, &QScrollBar::sliderMoved, this, &Form2::VScroll1_Scroll);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(font);
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->hide();

    for (size_t n = 0; n < m_line1.size(); ++n) {
        QWidget* line = new QWidget(this);
        line->setObjectName(QStringLiteral("Line1(%1)").arg(n));
        QPalette ink = line->palette();
        ink.setColor(QPalette::Window, tip.color(QPalette::ToolTipText));
        line->setPalette(ink);
        line->setAutoFillBackground(true);
        m_line1[n] = line;
    }
    QStyle* bars = makeTiledPaintStyle(this);
    for (QScrollBar* bar : {m_vscroll1, m_text1->horizontalScrollBar()})
        bar->setStyle(bars);
}

Form2::~Form2() = default;

QPlainTextEdit* Form2::text1() const {
    return m_text1;
}

void Form2::openThread(const ThreadRecord& record, const search::PostHit& at) {
    if (m_loading)
        return;
    m_module.cursorPoint = readCursor();
    // The load replaces the log an open popup shows.
    closePopup();
    if (LoadThreadLog(m_module.threadLog, m_module.sourcePaths.logRoot, record)) {
        Form2_Load();
        if (at.post >= 0)
            openOnMatch(at.post, at.word, at.exact, at.pattern);
    } else {
        m_prompts.message(infotext::logNotReadable, MessageButtons::Ok);
    }
    // Without a popup the first tick only stops the watch again.
    m_timer1->start();
}

void Form2::Form2_Load() {
    m_loading = true;
    // Showing the popup moves the activation about, and an activation of the main window still
    // under way from the last close may arrive while the page is composed.
    m_regainUntil = QDeadlineTimer(regainMs);
    m_nav.popupLoaded();
    {
        // A fresh window: the bar at the first post, nothing shown yet.
        const QSignalBlocker quiet(m_vscroll1);
        m_vscroll1->setRange(0, 0);
        m_vscroll1->setValue(0);
    }
    if (LayoutPopup() && isOpen())
        winsys::SetTopmost(this, 1);
    m_loading = false;
}

void Form2::openOnMatch(int post, const QString& word, bool exact, bool pattern) {
    if (isOpen() && !m_loading)
        perform(m_nav.openedOnMatch(post, word, exact, pattern));
}

bool Form2::LayoutPopup() {
    popuplayout::LayoutInput in;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        in.screenWidth = double(screen->geometry().width()) * twips::PerPixel;
        in.screenHeight = double(screen->geometry().height()) * twips::PerPixel;
    }
    in.scrollBarPx = winsys::scrollBarWidth();
    in.cursorX = m_module.cursorPoint.x();
    in.cursorY = m_module.cursorPoint.y();
    in.lastPost = m_module.threadLog.lastPost;

    // Measure the first page with the tallest text box the screen can hold.
    m_measuring = true;
    const int margin = twips::toPixels(popuplayout::Margin);
    m_label1->move(margin, margin);
    m_text1->setGeometry(margin, margin, m_text1->width(),
                         twips::toPixels(popuplayout::measuringTextHeight(in)));
    ShowPage(0);
    m_measuring = false;
    if (!isOpen())
        return false; // closed while the page let events run

    const QSize measured = m_label1->size();
    const popuplayout::PopupGeometry g = popuplayout::LayoutPopup(
        in, twips::SizeF{double(measured.width()) * 15.0, double(measured.height()) * 15.0});
    m_text1->setGeometry(twips::toPixels(g.text1));
    m_label1->setGeometry(twips::toPixels(g.label1));
    m_vscroll1->setGeometry(twips::toPixels(g.vscroll1));
    {
        const QSignalBlocker quiet(m_vscroll1); // the bar stays at 0: nothing changes
        m_vscroll1->setMaximum(g.vscrollMaximum);
    }
    m_place = g.window;
    setGeometry(twips::toPixels(g.window));
    DrawBorder(g.border);

    show();
    // Keys go to the popup.
    activateWindow();
    m_regainUntil = QDeadlineTimer(regainMs);
    return isOpen();
}

void Form2::DrawBorder(const std::array<popuplayout::BorderLine, 4>& lines) {
    for (size_t n = 0; n < lines.size(); ++n) {
        m_line1[n]->setGeometry(lineRect(lines[n]));
        m_line1[n]->raise();
    }
}

void Form2::ShowPage(int first) {
    if (!isOpen())
        return;
    const double lineTwips = boxLineHeight(m_text1->font()) * twips::PerPixel;
    const int lines = linesThatFit(double(m_text1->height()) * twips::PerPixel,
                                   winsys::scrollBarWidth(), lineTwips);
    m_page = composePage(m_module.threadLog, first, lines);
    m_pageFirst = first;
    if (m_measuring) {
        m_label1->setText(m_page);
        m_label1->resize(
            captionSize(m_label1->font(), m_page, int(m_text1->document()->documentMargin())));
    }
    m_text1->setPlainText(m_page);
    showMarks(true);
    // The page is painted, and keys, ticks and scroll events that came meanwhile are handled.
    QCoreApplication::processEvents();
}

bool Form2::takeActivationBack() {
    if (!isOpen() || m_regainUntil.hasExpired()) {
        m_regainUntil = QDeadlineTimer(0);
        return false;
    }
    // While it loads, the popup activates itself once it is shown.
    if (!m_loading)
        activateWindow();
    return true;
}

void Form2::closePopup() {
    m_regainUntil = QDeadlineTimer(0);
    if (!isOpen())
        return;
    m_nav.popupClosed();
    winsys::SetTopmost(this, 0);
    m_timer1->stop();
    hide();
}

void Form2::watchPointer() {
    m_module.cursorPoint = readCursor();
    switch (popuplayout::pointerWatch(isOpen(), m_module.cursorPoint.x(), m_module.cursorPoint.y(),
                                      m_place)) {
    case popuplayout::WatchAnswer::Stay:
        break;
    case popuplayout::WatchAnswer::Close:
        closePopup();
        m_timer1->stop();
        break;
    case popuplayout::WatchAnswer::StopTimer:
        m_timer1->stop();
        break;
    }
}

void Form2::Form2_KeyDown(int keyCode, int shift) {
    m_regainUntil = QDeadlineTimer(0); // the user is at the popup again
    const KeyAnswer answer = m_nav.keyDown(keyCode, shift, m_prompts);
    if (answer.inputAsked && isOpen()) {
        m_regainUntil = QDeadlineTimer(regainMs);
        activateWindow(); // the keys come back to the popup
    }
    perform(answer.effects);
}

void Form2::showMarks(bool newPage) {
    if (!isOpen() || (!newPage && m_nav.searchWord() == m_marked))
        return;
    m_marked = m_nav.searchWord();
    if (m_marked.word.isEmpty() && m_text1->extraSelections().isEmpty())
        return;
    QList<QTextEdit::ExtraSelection> selections;
    QTextCharFormat mark;
    mark.setBackground(QColor(255, 176, 96));
    for (const textpattern::Span& hit :
         PageMarks(m_module.threadLog, m_pageFirst, m_page, m_marked)) {
        QTextCursor cursor(m_text1->document());
        cursor.setPosition(boxPosition(m_page, hit.start));
        cursor.setPosition(boxPosition(m_page, hit.start + hit.length), QTextCursor::KeepAnchor);
        selections.append(QTextEdit::ExtraSelection{cursor, mark});
    }
    m_text1->setExtraSelections(selections);
}

void Form2::perform(const std::vector<ViewerEffect>& effects) {
    for (const ViewerEffect& effect : effects) {
        switch (effect.kind) {
        case ViewerEffect::ReadCursor:
            m_module.cursorPoint = readCursor();
            continue;
        case ViewerEffect::StopTimer:
            m_timer1->stop();
            continue;
        default:
            break;
        }
        // The rest concerns the popup, which a page change may have closed meanwhile.
        if (!isOpen())
            continue;
        switch (effect.kind) {
        case ViewerEffect::ClosePopup:
            closePopup();
            break;
        case ViewerEffect::SetScrollValue:
            m_vscroll1->setValue(effect.value);
            break;
        case ViewerEffect::ScrollText:
            winsys::ScrollTextHorizontally(m_text1, effect.dx, effect.dy);
            break;
        case ViewerEffect::MovePopup:
            m_place.left += effect.dx;
            m_place.top += effect.dy;
            move(twips::toPixels(m_place.left), twips::toPixels(m_place.top));
            break;
        case ViewerEffect::MoveCursor:
            winsys::setCursorPos(m_module.cursorPoint + QPoint(effect.dx, effect.dy));
            break;
        default:
            break;
        }
    }
    // A search may have found its word on the page already shown.
    showMarks(false);
}

void Form2::VScroll1_Change(int value) {
    ShowPage(value);
    if (isOpen())
        m_nav.scrollBarChanged(m_vscroll1->value());
}

void Form2::VScroll1_Scroll(int value) {
    if (isOpen())
        ShowPage(m_nav.scrollBarScrolled(value));
}

void Form2::Text1_MouseDown() {
    m_regainUntil = QDeadlineTimer(0);
    if (!isOpen())
        return;
    const int caret = caretInPageText(m_page, m_text1->textCursor().position());
    const PageClick click = resolvePageClick(m_page, caret, m_module.threadLog.lastPost);
    switch (click.kind) {
    case PageClick::Nothing:
        break;
    case PageClick::JumpToPost:
        // The press must not go on as a selection drag over the new page.
        winsys::releaseMouse(m_text1->viewport());
        m_vscroll1->setValue(m_nav.pushAndGoTo(click.post));
        break;
    case PageClick::OpenAddress:
        // An address refused as unsafe is not the browser's failure.
        if (const std::optional<QUrl> url = openableAddress(click.address);
            url && !winsys::openAddress(*url))
            Q_EMIT addressNotOpened(click.address);
        break;
    }
}

void Form2::copySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_text1->textCursor().selection().toPlainText());
}

void Form2::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window itself, when none of its controls has the focus.
    Form2_KeyDown(qtkeys::keyCode(*event), qtkeys::shift(*event));
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == m_text1->viewport()) {
        // The wheel over the page turns it as over the scroll bar; sideways it scrolls the
        // page's long lines. The box itself never scrolls (nor zooms) on it.
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        QWidget* bar = std::abs(delta.x()) > std::abs(delta.y())
                           ? static_cast<QWidget*>(m_text1->horizontalScrollBar())
                           : static_cast<QWidget*>(m_vscroll1);
        if (isOpen())
            QCoreApplication::sendEvent(bar, event);
        return true;
    }
    // The window sees every key before its controls.
    if (event->type() == QEvent::KeyPress && (watched == m_text1 || watched == m_vscroll1)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = qtkeys::keyCode(*key);
        const int shift = qtkeys::shift(*key);
        Form2_KeyDown(code, shift);
        if (watched == m_vscroll1)
            return true; // the bar never moves by keyboard
        const TextBoxKey box = textBoxKeyDown(code, shift);
        if (box.copySelection)
            copySelection();
        return box.swallow;
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::closeEvent(QCloseEvent* event) {
    closePopup();
    event->accept();
}

void Form2::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isOpen())
        winsys::SetTopmost(this, 1);
    QWidget::changeEvent(event);
}
