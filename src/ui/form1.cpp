/*
 * Builds the main window, ties its controls to the models of Module1 and answers its close,
 * activation and key events. A change in a condition's control goes to the ConditionPanel model
 * first; after a field choice or an and/or change, the condition and the start button are redrawn
 * from that model, so the model holds the state and the widgets show it. Searches and transfers
 * have a worker thread apiece, which Esc stops and closing the window abandons before the results
 * are cleared.
 */
#include "form1.h"

#include "form2.h"
#include "infobox.h"
#include "module1.h"
#include "numerickeyinput.h"
#include "platform/windowsystem.h"
#include "prompts/prompts.h"
#include "resultitems.h"
#include "search/searchrun.h"
#include "shell/form1design.h"
#include "shell/infotext.h"
#include "tiledpaintstyle.h"
#include "workerthread.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The parent owns the new control, so the returned pointer is valid as long as the parent lives.
// The place is given in twips and relative to that parent.
template <typename W> W* control(QWidget* parent, const QString& name, const twips::Rect& place) {
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(twips::toPixels(place));
    return w;
}

QPushButton* button(QWidget* parent, const QString& name, const twips::Rect& place,
                    const QString& caption) {
    auto* b = control<QPushButton>(parent, name, place);
    b->setText(caption);
    // Without auto-default a focused button does not click itself on Enter; the key goes up to the
    // window, where keyPressEvent decides.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The order of the steps counts: connectControls needs the controls, BuildConditionPanel needs
// frame and scroll bar, and a condition can be shown once its widgets exist and the model has
// started. The module and the prompts are kept as references and must outlive the window.
Form1::Form1(Module1& module, Prompts& prompts, QWidget* parent)
    // A fixed single border: no maximise box and, on Windows, no sizing frame either.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_module(module), m_prompts(prompts) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppTitle);
    setFixedSize(twips::toPixels(form1design::ClientWidth),
                 twips::toPixels(form1design::ClientHeight));
    makeControls();
    connectControls();
    // A press on a result deactivates the window, which then repaints whole, its bars too.
    QStyle* bars = makeTiledPaintStyle(this);
    // findChildren searches the whole object tree, which includes child windows, so the window()
    // test leaves out bars that belong to another window. Controls created after this loop, such
    // as the condition boxes, are not covered.
    for (QScrollBar* bar : findChildren<QScrollBar*>()) {
        if (bar->window() == this)
            bar->setStyle(bars);
    }

    // The start-up sequence.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the full screen area, counting from the screen's own corner, which
        // need not be 0,0. On a 1920 × 1080 screen an 800 × 600 window gets the offset (1920 -
        // 800) / 2 = 560 and (1080 - 600) / 2 = 240.
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    BuildConditionPanel();
    m_module.conditions.startUp();
    for (int i = 0; i < ConditionPanel::Count; ++i) {
        showCondition(i);
        // Connecting comes after the first display, so that filling and showing the boxes at
        // start-up does not run Combo1_Click as if the user had chosen a field.
        connectCondition(i);
    }
    showStartButton();
}

void Form1::makeControls() {
    using namespace form1design;
    m_checkBoxStyle = conditionwidgets::makeCheckBoxStyle(this);
    const panellayout::Design design;
    m_cmd1 = button(this, QStringLiteral("Cmd1"), Cmd1Place, QStringLiteral("ファイル指定"));
    m_cmdStart =
        button(this, QStringLiteral("CmdStart"), CmdStartPlace, QStringLiteral("検索スタート"));
    m_cmdStart->setEnabled(false);
    m_picture1 = control<QWidget>(this, QStringLiteral("Picture1"), design.picture1);
    m_frame2 = control<QGroupBox>(m_picture1, QStringLiteral("Frame2"), design.frame2);
    m_vscroll1 = control<QScrollBar>(this, QStringLiteral("VScroll1"), design.vscroll1);
    m_vscroll1->setOrientation(Qt::Vertical);
    // Starting values: BuildConditionPanel replaces range and steps with those of the computed
    // layout. The value stays 0 through that, so VScroll1_Change does not run.
    m_vscroll1->setRange(0, 150);
    m_vscroll1->setSingleStep(5);
    m_vscroll1->setPageStep(30);
    m_cmd2 = button(this, QStringLiteral("Cmd2"), Cmd2Place, QStringLiteral("移動先"));
    m_cmd2->setEnabled(false);
    m_cmd2->setToolTip(QStringLiteral("移動先をしていします。"));
    // Qt's default tab order follows creation order, so Tab reaches the move button before the
    // copy button although its index is higher.
    m_moveStart[1] = button(this, QStringLiteral("MoveStart(1)"), MoveStart1Place,
                            QStringLiteral("移動スタート"));
    m_moveStart[0] = button(this, QStringLiteral("MoveStart(0)"), MoveStart0Place,
                            QStringLiteral("コピースタート"));
    for (QPushButton* b : m_moveStart)
        b->setEnabled(false);
    m_text1 = control<InfoBox>(this, QStringLiteral("Text1"), Text1Place);
    // Created after Text1 because later siblings are stacked on top; in the other order the text
    // would cover this box.
    m_chkOnTop = control<QCheckBox>(this, QStringLiteral("chkOnTop"), ChkOnTopPlace);
    m_chkOnTop->setStyle(m_checkBoxStyle);
    m_chkOnTop->setText(QStringLiteral("最前面"));
    m_chkOnTop->setToolTip(QStringLiteral("がいしゅつです。"));
    // The box sits over the information box's lower right corner; the text's scroll bar
    // ends above it.
    m_text1->keepScrollBarAbove(m_text1->geometry().bottom() - m_chkOnTop->y() + 1);
    m_list1 = control<QListWidget>(this, QStringLiteral("List1"), List1Place);
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With uniform sizes the view takes one size for all rows, which keeps long lists quick. That
    // size has to fit the widest title, hence the delegate's widestRow, which showResults sets
    // before it adds the items.
    m_list1->setUniformItemSizes(true);
    m_list1Items = new ResultItemDelegate(m_list1);
    // setItemDelegate takes no ownership; the list owns the delegate as its parent.
    m_list1->setItemDelegate(m_list1Items);
    // Without tracking, moves arrive only while a button is held, and List1_MouseMove ignores
    // those, so the tooltip text would never be set.
    m_list1->viewport()->setMouseTracking(true);
    // The mouse events of a scrolling view go to its viewport, so a filter on the list itself
    // would miss them.
    m_list1->viewport()->installEventFilter(this);
    m_label3 = control<QLabel>(this, QStringLiteral("Label3"), Label3Place);
    m_label5 = control<QLabel>(this, QStringLiteral("Label5"), Label5Place);
    m_cmdSelect[0] =
        button(this, QStringLiteral("CmdSelect(0)"), CmdSelect0Place, QStringLiteral("全選択解除"));
    m_cmdSelect[1] =
        button(this, QStringLiteral("CmdSelect(1)"), CmdSelect1Place, QStringLiteral("全選択"));
    // Made before Form2, which receives the pointer. The timer is not started here.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(50);
    m_form2 = new Form2(m_module, m_prompts, m_timer1, this);
    m_searchWork = new WorkerThread(this);
    m_transferWork = new WorkerThread(this);
}

void Form1::connectControls() {
    for (int n = 0; n < 2; ++n) {
        connect(m_moveStart[static_cast<size_t>(n)], &QPushButton::clicked, this,
                [this, n] { MoveStart_Click(n); });
        connect(m_cmdSelect[static_cast<size_t>(n)], &QPushButton::clicked, this,
                [this, n] { CmdSelect_Click(n); });
    }
    connect(m_cmd1, &QPushButton::clicked, this, &Form1::Cmd1_Click);
    connect(m_cmdStart, &QPushButton::clicked, this, &Form1::CmdStart_Click);
    connect(m_cmd2, &QPushButton::clicked, this, &Form1::Cmd2_Click);
    connect(m_chkOnTop, &QCheckBox::toggled, this, &Form1::chkOnTop_Click);
    connect(m_vscroll1, &QScrollBar::valueChanged, this, &Form1::VScroll1_Change);
    connect(m_timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    // With the window as context object the slot runs in the window's thread even when the signal
    // comes from the worker, so it may touch the label.
    connect(m_searchWork, &WorkerThread::progress, this,
            [this](int done, int total) { m_label3->setText(search::progressText(done, total)); });
    // Said in the information box: a message box would take the popup's place and close it.
    connect(m_form2, &Form2::addressNotOpened, this, [this](const QString& address) {
        m_text1->setText(infotext::addressNotOpenedText(address));
    });
    // Whatever empties the list (a new search, a transfer's status line) forgets the widest.
    connect(m_list1->model(), &QAbstractItemModel::modelAboutToBeReset, m_list1Items,
            [items = m_list1Items] { items->widestRow = -1; });
    // One click can arrive here through several of the three signals; that does no harm, since
    // List1_Click works everything out anew from the list. The flag matters for changes by
    // program: checking 500 unchecked rows would otherwise count 500 rows 500 times.
    const auto clicked = [this] {
        if (!m_fillingList)
            List1_Click();
    };
    connect(m_list1, &QListWidget::itemClicked, this, clicked);
    connect(m_list1, &QListWidget::itemChanged, this, clicked);
    connect(m_list1, &QListWidget::currentRowChanged, this, clicked);
}

Form1::~Form1() = default;

void Form1::BuildConditionPanel() {
    const panellayout::Design design;
    // Font metrics are in pixels while the layout is computed in twips.
    const int mHeight = fontMetrics().height() * twips::PerPixel;
    const panellayout::Layout layout = panellayout::compute(design, mHeight, 0);

    // Condition 0 as designed, then five copies of it. Each control is made in the parent it
    // ends up in: moving a made widget to another parent costs a style and font pass.
    for (int i = 0; i < ConditionPanel::Count; ++i)
        m_conditions[static_cast<size_t>(i)] =
            conditionwidgets::create(i, m_frame2, design, m_checkBoxStyle);

    for (int i = 0; i < ConditionPanel::Count; ++i) {
        ConditionWidgets& w = m_conditions[static_cast<size_t>(i)];
        conditionwidgets::place(w, i, layout.conditions[static_cast<size_t>(i)], m_frame2);
        QRect dropDown = layout.dropDowns[static_cast<size_t>(i)];
        // Room for the closed box, its entries and 2 more: with mHeight 180, ten entries and a box
        // height of 300 that is 180 × 10 + 300 + 2 = 2102. The entries must be in combo1 by now,
        // as later ones are not counted.
        dropDown.setHeight(mHeight * w.combo1->count() +
                           layout.conditions[static_cast<size_t>(i)].combo1.height + 2);
        winsys::sizeDropDown(w.combo1, dropDown);
    }

    // The member is declared as a plain QWidget; the cast holds because makeControls creates a
    // QGroupBox. The 6 in the title is plain text and does not follow ConditionPanel::Count.
    static_cast<QGroupBox*>(m_frame2)->setTitle(QStringLiteral("条件設定：") + QStringLiteral("6") +
                                                QStringLiteral("つまで併用可能です。"));
    m_frame2->setGeometry(twips::toPixels(layout.frame2));
    m_picture1->setGeometry(twips::toPixels(layout.picture1));
    m_vscroll1->setGeometry(twips::toPixels(layout.vscroll1));
    // The first condition has no earlier one to be joined to. place() shows these boxes, so hiding
    // them has to come after the loop.
    m_conditions[0].checkAnd->hide();
    m_conditions[0].checkOr->hide();

    m_vscroll1->setRange(0, layout.scrollMax);
    m_vscroll1->setPageStep(layout.scrollLarge);
    m_vscroll1->setSingleStep(layout.scrollSmall);
}

void Form1::connectCondition(int i) {
    ConditionWidgets& w = m_conditions[static_cast<size_t>(i)];
    // The lambdas below capture this reference. It refers to the object inside Module1, not to a
    // local, so it stays valid after this method returns.
    ConditionPanel& model = m_module.conditions;
    connect(w.combo1, &QComboBox::currentIndexChanged, this, [this, i](int choice) {
        Combo1_Click(i, choice);
        // A pick in the box reports activated right after this change: the same pick. The
        // mark lasts until the events of this pick are done.
        m_fieldChanged[static_cast<size_t>(i)] = true;
        // A change made by program sends no activated signal; without this reset its mark would
        // remain and swallow the user's next pick of the selected entry.
        QTimer::singleShot(0, this, [this, i] { m_fieldChanged[static_cast<size_t>(i)] = false; });
    });
    // Picking the entry that is already selected changes no index, yet it is a click too.
    connect(w.combo1, &QComboBox::activated, this, [this, i](int choice) {
        // Reads the mark and clears it in one step. Going from entry 1 to entry 3 runs
        // Combo1_Click from the index change, and activated finds the mark and does nothing.
        // Picking 3 again changes no index, so the mark is false and the call is made here.
        if (!std::exchange(m_fieldChanged[static_cast<size_t>(i)], false))
            Combo1_Click(i, choice);
    });
    connect(w.combo2, &QComboBox::editTextChanged, this,
            [&model, i](const QString& text) { model.setValueText(i, text); });
    // Picking an entry in an editable box can change both its text and its index, so the model may
    // hear of one pick through this slot and the one above.
    connect(w.combo2, &QComboBox::currentIndexChanged, this, [&model, i](int index) {
        // An index of -1 means that no entry is selected, so there is none to hand to the model.
        if (index >= 0)
            model.selectValueEntry(i, index);
    });
    connect(w.combo3, &QComboBox::currentIndexChanged, this,
            [&model, i](int index) { model.selectCompare(i, index); });
    connect(w.check2, &QCheckBox::toggled, this, [&model, i](bool on) { model.setNegate(i, on); });
    connect(w.checkAnd, &QCheckBox::toggled, this, [this, &model, i](bool on) {
        model.setAnd(i, on);
        // The model may have changed more than the box that was toggled, so the whole condition is
        // read back. This does not loop, because conditionwidgets::show sends no change reports.
        showCondition(i);
        showStartButton();
    });
    connect(w.checkOr, &QCheckBox::toggled, this, [this, &model, i](bool on) {
        model.setOr(i, on);
        showCondition(i);
        showStartButton();
    });
    w.checkAnd->installEventFilter(this);
    w.checkOr->installEventFilter(this);
    // The key rule is passed as a function, not as a value, so a call after a new field choice
    // gets the rule that applies then.
    new NumericKeyInput(w.combo2, w.combo2->lineEdit(), [&model, i] { return model.keyFilter(i); });
}

void Form1::Combo1_Click(int i, int choice) {
    // The model comes first: both calls below display what it holds after the choice.
    m_module.conditions.selectField(i, choice);
    showCondition(i);
    showStartButton();
}

void Form1::showCondition(int i) {
    conditionwidgets::show(m_conditions[static_cast<size_t>(i)], m_module.conditions.condition(i));
}

void Form1::showStartButton() {
    m_cmdStart->setEnabled(m_module.conditions.startEnabled());
}

void Form1::showLabel3Running(bool running) {
    m_label3->setGeometry(
        twips::toPixels(running ? form1design::Label3RunningPlace : form1design::Label3Place));
}

void Form1::chkOnTop_Click() {
    winsys::SetTopmost(this, m_chkOnTop->isChecked() ? 1 : 0);
}

void Form1::VScroll1_Change(int value) {
    // The frame is a child of Picture1, which clips it, so moving it vertically scrolls the
    // conditions. Its horizontal place is kept.
    m_frame2->move(m_frame2->x(), twips::toPixels(panellayout::frame2Top(value)));
}

void Form1::comeToFront() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // Comes after show(), since windowHandle() is null until the window has been created in the
    // system.
    winsys::bringToFront(windowHandle());
}

void Form1::closeEvent(QCloseEvent* event) {
    // A close that arrives while the first is still at work is accepted at once, so the steps
    // below do not run inside themselves.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // A move ends its group first, so that every thread is whole in one tree and listed.
    m_transferWork->abandon();
    if (m_searchWork->isRunning()) {
        m_searchWork->abandon();
        // Gives back what the search had disabled, as its normal end will not come.
        showPostSearchRunning(false);
        m_searching = false;
    }
    // Both lists go together: List1_MouseDown pairs a result with its post by index, and old posts
    // beside new results would open the wrong place.
    m_module.results.clear();
    m_module.resultPosts.clear();
    m_timer1->stop();
    // By default Qt ends the program when its last window closes, so a window left visible could
    // keep it running.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
    event->accept();
    // The window object outlives its closing; if it is shown again, its next close must run the
    // full sequence.
    m_closing = false;
}

void Form1::changeEvent(QEvent* event) {
    // This event reports both gaining and losing activation; isActiveWindow() picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form1_Activate();
    QWidget::changeEvent(event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Other keys fall through during a transfer. Enter can therefore still press the focused
    // button, which may be the one that now stops the run.
    if (m_transferWork->isRunning() && event->key() == Qt::Key_Escape) {
        m_transferWork->stop();
        return;
    }
    if (m_searchWork->isRunning()) {
        // Esc stops the search of the posts; Enter, which started it, does not.
        if (event->key() == Qt::Key_Escape)
            m_searchWork->stop();
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter)
            return;
    }
    // Enter presses the focused button, or else the default button, the search start.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button that is disabled is passed over and Enter goes to the search start. If
        // that is disabled too, the key is used up without effect.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && focused->isEnabled())
            focused->click();
        else if (m_cmdStart->isEnabled())
            m_cmdStart->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Form1::isJoinToggle(QObject* watched, QEvent* event) {
    // Only the release that toggles the box counts: the end of a click on it, or of Space
    // pressed on it. The release of the Tab that moved the focus onto it is not a choice.
    const auto* box = qobject_cast<QAbstractButton*>(watched);
    // The filter runs before the box handles its release, so a box about to toggle is still down
    // here. Pressing on the box, dragging off it and releasing outside gives false, because Qt
    // lifts the button when the pointer leaves it.
    if (!box || !box->isDown())
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key can send repeated releases; the real one, which toggles the box, is not
        // marked as a repeat.
        return key->key() == Qt::Key_Space && !key->isAutoRepeat();
    }
    return false;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Here the result decides whether the list sees the event: true keeps it from the view.
    if (watched == m_list1->viewport())
        return List1_ViewportEvent(event);
    if (isJoinToggle(watched, event)) {
        // Releasing on one combiner box clears the other, before the box's own click.
        for (int i = 0; i < ConditionPanel::Count; ++i) {
            const ConditionWidgets& w = m_conditions[static_cast<size_t>(i)];
            if (watched == w.checkAnd)
                m_module.conditions.releasedOnAnd(i);
            else if (watched == w.checkOr)
                m_module.conditions.releasedOnOr(i);
            else
                continue;
            showCondition(i);
            showStartButton();
        }
    }
    // The release must still reach the box, which then toggles and reports its new state through
    // the toggled signal. Returning true after the loop would leave the box unchanged.
    return QWidget::eventFilter(watched, event);
}
