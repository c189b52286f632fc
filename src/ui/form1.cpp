#include "form1.h"

#include "form2.h"
#include "infobox.h"
#include "module1.h"
#include "numerickeyinput.h"
#include "platform/desktop.h"
#include "prompts/prompts.h"
#include "search/infotext.h"
#include "search/searchrun.h"
#include "windowsystem.h"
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
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The design of the window's own controls, in twips.
constexpr twips::Rect Cmd1Place{315, 90, 1320, 420};
constexpr twips::Rect CmdStartPlace{1755, 90, 1320, 420};
constexpr twips::Rect Cmd2Place{45, 4635, 870, 420};
constexpr twips::Rect MoveStart1Place{945, 4635, 1275, 420};
constexpr twips::Rect MoveStart0Place{2250, 4635, 1320, 420};
constexpr twips::Rect Text1Place{90, 5130, 3480, 1635};
constexpr twips::Rect ChkOnTopPlace{2835, 6465, 960, 240};
constexpr twips::Rect List1Place{3645, 60, 5730, 6285};
constexpr twips::Rect Label3Place{4005, 6480, 1320, 240};
constexpr twips::Rect Label5Place{5400, 6480, 1275, 240};
// While the posts are searched the progress also takes Label5's place, empty then.
constexpr twips::Rect Label3RunningPlace{4005, 6480, 2595, 240};
constexpr twips::Rect CmdSelect0Place{6660, 6405, 1320, 330};
constexpr twips::Rect CmdSelect1Place{8010, 6405, 1320, 330};
constexpr int ClientWidth = 9420;
constexpr int ClientHeight = 6825;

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
    b->setAutoDefault(false);
    return b;
}

// The row of the widest title. Titles are ranked by their characters' advances, each looked up
// once; the few at the top are measured whole, as the view measures them, since kerning can
// change a title's width by a pixel or two.
int widestTitle(const QStringList& titles, const QFont& font) {
    const QFontMetricsF metrics(font);
    QHash<char16_t, qreal> advances;
    std::vector<std::pair<qreal, int>> estimates;
    estimates.reserve(static_cast<size_t>(titles.size()));
    for (qsizetype k = 0; k < titles.size(); ++k) {
        qreal width = 0;
        for (const QChar c : titles[k]) {
            auto known = advances.constFind(c.unicode());
            if (known == advances.constEnd())
                known = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
            width += *known;
        }
        estimates.emplace_back(width, static_cast<int>(k));
    }
    constexpr size_t measured = 16;
    const size_t top = std::min(measured, estimates.size());
    std::partial_sort(estimates.begin(), estimates.begin() + static_cast<std::ptrdiff_t>(top),
                      estimates.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = -1;
    qreal widestWidth = -1;
    for (size_t k = 0; k < top; ++k) {
        const qreal width = metrics.horizontalAdvance(titles[estimates[k].second]);
        if (width > widestWidth) {
            widestWidth = width;
            widest = estimates[k].second;
        }
    }
    return widest;
}

} // namespace

// With one size for all items the view measures a single item instead of every title. That
// item is the widest, so that the widest title still scrolls fully into view.
class ResultItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int widestRow = -1;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QModelIndex widest = widestRow >= 0 ? index.siblingAtRow(widestRow) : QModelIndex();
        return QStyledItemDelegate::sizeHint(option, widest.isValid() ? widest : index);
    }
};

Form1::Form1(Module1& module, Prompts& prompts, QWidget* parent)
    // A fixed single border: no maximise box and, on Windows, no sizing frame either.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_module(module), m_prompts(prompts) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppTitle);
    setFixedSize(twips::toPixels(ClientWidth), twips::toPixels(ClientHeight));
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
    m_vscroll1->setRange(0, 150);
    m_vscroll1->setSingleStep(5);
    m_vscroll1->setPageStep(30);
    m_cmd2 = button(this, QStringLiteral("Cmd2"), Cmd2Place, QStringLiteral("移動先"));
    m_cmd2->setEnabled(false);
    m_cmd2->setToolTip(QStringLiteral("移動先をしていします。"));
    m_moveStart[1] = button(this, QStringLiteral("MoveStart(1)"), MoveStart1Place,
                            QStringLiteral("移動スタート"));
    m_moveStart[0] = button(this, QStringLiteral("MoveStart(0)"), MoveStart0Place,
                            QStringLiteral("コピースタート"));
    m_text1 = control<InfoBox>(this, QStringLiteral("Text1"), Text1Place);
    m_chkOnTop = control<QCheckBox>(this, QStringLiteral("chkOnTop"), ChkOnTopPlace);
    m_chkOnTop->setStyle(m_checkBoxStyle);
    m_chkOnTop->setText(QStringLiteral("最前面"));
    m_chkOnTop->setToolTip(QStringLiteral("がいしゅつです。"));
    // The box sits over the information box's lower right corner; the text's scroll bar
    // ends above it.
    m_text1->keepScrollBarAbove(m_text1->geometry().bottom() - m_chkOnTop->y() + 1);
    m_list1 = control<QListWidget>(this, QStringLiteral("List1"), List1Place);
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setUniformItemSizes(true);
    m_list1Items = new ResultItemDelegate(m_list1);
    m_list1->setItemDelegate(m_list1Items);
    // Whatever empties the list (a new search, a transfer's status line) forgets the widest.
    connect(m_list1->model(), &QAbstractItemModel::modelAboutToBeReset, m_list1Items,
            [items = m_list1Items] { items->widestRow = -1; });
    m_list1->viewport()->setMouseTracking(true);
    m_list1->viewport()->installEventFilter(this);
    m_label3 = control<QLabel>(this, QStringLiteral("Label3"), Label3Place);
    m_label5 = control<QLabel>(this, QStringLiteral("Label5"), Label5Place);
    m_cmdSelect[0] =
        button(this, QStringLiteral("CmdSelect(0)"), CmdSelect0Place, QStringLiteral("全選択解除"));
    m_cmdSelect[1] =
        button(this, QStringLiteral("CmdSelect(1)"), CmdSelect1Place, QStringLiteral("全選択"));
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(50);
    m_form2 = new Form2(m_module, m_prompts, m_timer1, this);
    m_searchWork = new WorkerThread(this);
    m_transferWork = new WorkerThread(this);
    connect(m_searchWork, &WorkerThread::progress, this,
            [this](int done, int total) { m_label3->setText(search::progressText(done, total)); });

    for (int n = 0; n < 2; ++n) {
        m_moveStart[static_cast<size_t>(n)]->setEnabled(false);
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
    // Said in the information box: a message box would take the popup's place and close it.
    connect(m_form2, &Form2::addressNotOpened, this, [this](const QString& address) {
        m_text1->setText(infotext::addressNotOpenedText(address));
    });
    connect(m_list1, &QListWidget::itemClicked, this, [this] {
        if (!m_fillingList)
            List1_Click();
    });
    connect(m_list1, &QListWidget::itemChanged, this, [this] {
        if (!m_fillingList)
            List1_Click();
    });
    connect(m_list1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_fillingList)
            List1_Click();
    });

    // The start-up sequence.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    BuildConditionPanel();
    m_module.conditions.startUp();
    for (int i = 0; i < ConditionPanel::Count; ++i) {
        showCondition(i);
        connectCondition(i);
    }
    showStartButton();
}

Form1::~Form1() = default;

void Form1::BuildConditionPanel() {
    const panellayout::Design design;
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
        dropDown.setHeight(mHeight * w.combo1->count() +
                           layout.conditions[static_cast<size_t>(i)].combo1.height + 2);
        winsys::sizeDropDown(w.combo1, dropDown);
    }

    static_cast<QGroupBox*>(m_frame2)->setTitle(QStringLiteral("条件設定：") + QStringLiteral("6") +
                                                QStringLiteral("つまで併用可能です。"));
    m_frame2->setGeometry(twips::toPixels(layout.frame2));
    m_picture1->setGeometry(twips::toPixels(layout.picture1));
    m_vscroll1->setGeometry(twips::toPixels(layout.vscroll1));
    m_conditions[0].checkAnd->hide();
    m_conditions[0].checkOr->hide();

    m_vscroll1->setRange(0, layout.scrollMax);
    m_vscroll1->setPageStep(layout.scrollLarge);
    m_vscroll1->setSingleStep(layout.scrollSmall);
}

void Form1::connectCondition(int i) {
    ConditionWidgets& w = m_conditions[static_cast<size_t>(i)];
    ConditionPanel& model = m_module.conditions;
    connect(w.combo1, &QComboBox::currentIndexChanged, this, [this, i](int choice) {
        Combo1_Click(i, choice);
        // A pick in the box reports activated right after this change: the same pick. The
        // mark lasts until the events of this pick are done.
        m_fieldChanged[static_cast<size_t>(i)] = true;
        QTimer::singleShot(0, this, [this, i] { m_fieldChanged[static_cast<size_t>(i)] = false; });
    });
    // Picking the entry that is already selected changes no index, yet it is a click too.
    connect(w.combo1, &QComboBox::activated, this, [this, i](int choice) {
        if (!std::exchange(m_fieldChanged[static_cast<size_t>(i)], false))
            Combo1_Click(i, choice);
    });
    connect(w.combo2, &QComboBox::editTextChanged, this,
            [&model, i](const QString& text) { model.setValueText(i, text); });
    connect(w.combo2, &QComboBox::currentIndexChanged, this, [&model, i](int index) {
        if (index >= 0)
            model.selectValueEntry(i, index);
    });
    connect(w.combo3, &QComboBox::currentIndexChanged, this,
            [&model, i](int index) { model.selectCompare(i, index); });
    connect(w.check2, &QCheckBox::toggled, this, [&model, i](bool on) { model.setNegate(i, on); });
    connect(w.checkAnd, &QCheckBox::toggled, this, [this, &model, i](bool on) {
        model.setAnd(i, on);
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
    new NumericKeyInput(w.combo2, w.combo2->lineEdit(), [&model, i] { return model.keyFilter(i); });
}

void Form1::Combo1_Click(int i, int choice) {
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

void Form1::Cmd1_Click() {
    for (;;) {
        FileDialogRequest request;
        request.title = favoritepick::dialogTitle;
        request.filter = favoritepick::dialogFilter;
        request.pathMustExist = true;
        request.fileName = m_module.fileDialog.fileName;
        const std::optional<QString> chosen = m_prompts.openFile(request);
        if (!chosen)
            return;
        m_module.fileDialog.fileName = *chosen;
        const FavoritePick pick = applyFavoritePick(m_module.sourcePaths, *chosen);
        if (pick == FavoritePick::Missing)
            return;
        if (pick == FavoritePick::AskName &&
            m_prompts.message(favoritepick::nameQuestion, MessageButtons::YesNo,
                              favoritepick::nameQuestionTitle) == MessageAnswer::No)
            continue;
        break;
    }
    if (m_module.conditions.condition(0).fieldChoice >= 0) {
        m_module.conditions.setStartEnabled(true);
        showStartButton();
    }
}

void Form1::CmdStart_Click() {
    // While the posts are searched the button stops the search.
    if (m_searchWork->isRunning()) {
        m_searchWork->stop();
        return;
    }
    // The run yields once; a second start arriving then must not begin a run inside it.
    if (m_searching)
        return;
    m_searching = true;
    search::Start start = search::begin(m_module.conditions, m_module.sourcePaths.favoritePath);
    if (!start.message.isEmpty()) {
        m_searching = false;
        m_prompts.message(start.message, MessageButtons::Ok);
        return;
    }
    prepareWindowForRun();
    const QString logRoot = m_module.sourcePaths.logRoot;
    if (!start.readsLogs) {
        const search::Outcome outcome = search::finish(start, logRoot);
        m_searching = false;
        showOutcome(outcome);
        return;
    }
    // The logs are read beside the window, which shows how far the search is.
    showPostSearchRunning(true);
    m_label3->setText(search::progressText(0, static_cast<int>(start.favoriteLines.size())));
    m_searchWork->start([this, start = std::move(start), logRoot, read = m_postReader](
                            const WorkerThread::Progress& progress, const std::atomic<bool>& stop) {
        search::LogOptions options;
        options.progress = progress;
        options.cancel = &stop;
        options.read = read;
        auto outcome = std::make_shared<search::Outcome>(search::finish(start, logRoot, options));
        return [this, outcome] { postSearchFinished(*outcome); };
    });
}

void Form1::prepareWindowForRun() {
    m_picture1->setEnabled(false);
    m_list1->setEnabled(true);
    m_fillingList = true;
    m_list1->clear();
    m_fillingList = false;
    m_text1->setText(QString());
    m_label3->clear();
    m_label5->clear();
    QCoreApplication::processEvents();
}

void Form1::showPostSearchRunning(bool running) {
    const std::array<QWidget*, 4> conflicting{m_cmd1, m_cmd2, m_moveStart[0], m_moveStart[1]};
    for (size_t k = 0; k < conflicting.size(); ++k) {
        if (running)
            m_enabledBeforeRun[k] = conflicting[k]->isEnabled();
        conflicting[k]->setEnabled(!running && m_enabledBeforeRun[k]);
    }
    m_cmdStart->setText(running ? QStringLiteral("中止") : QStringLiteral("検索スタート"));
    showLabel3Running(running);
}

void Form1::showLabel3Running(bool running) {
    m_label3->setGeometry(twips::toPixels(running ? Label3RunningPlace : Label3Place));
}

void Form1::postSearchFinished(const search::Outcome& outcome) {
    showPostSearchRunning(false);
    m_searching = false;
    showOutcome(outcome);
    if (outcome.cancelled)
        m_text1->setText(outcome.infoText);
}

void Form1::showOutcome(const search::Outcome& outcome) {
    m_module.results = outcome.table;
    m_module.resultPosts = outcome.postHits;
    m_fillingList = true;
    if (outcome.listEnabled) {
        m_list1Items->widestRow = widestTitle(outcome.listItems, m_list1->font());
        // Every match starts checked. An item made whole before it joins the list costs the
        // view one insertion instead of three changes.
        for (const QString& title : outcome.listItems) {
            auto* item = new QListWidgetItem(title);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            m_list1->addItem(item);
        }
    } else {
        // The no-match line is a message, not a result: it has no check box to count.
        m_list1->setEnabled(false);
        for (const QString& line : outcome.listItems)
            (new QListWidgetItem(line, m_list1))->setFlags(Qt::ItemIsEnabled);
        m_text1->setText(outcome.infoText);
    }
    m_fillingList = false;
    // A note on threads that could not be tested goes beside the matches too.
    if (outcome.listEnabled && !outcome.infoText.isEmpty())
        m_text1->setText(outcome.infoText);
    if (m_cmd2->isEnabled()) {
        m_moveStart[0]->setEnabled(true);
        m_moveStart[1]->setEnabled(true);
    }
    m_label3->setText(outcome.entryText);
    m_cmd2->setEnabled(true);
    m_picture1->setEnabled(true);
}

void Form1::CmdSelect_Click(int n) {
    m_fillingList = true;
    if (n == 1) {
        m_list1->hide();
        for (int k = m_list1->count() - 1; k >= 0; --k) {
            if (m_list1->item(k)->flags() & Qt::ItemIsUserCheckable)
                m_list1->item(k)->setCheckState(Qt::Checked);
        }
        m_list1->show();
    } else {
        for (int k = 0; k < m_list1->count(); ++k) {
            if (m_list1->item(k)->flags() & Qt::ItemIsUserCheckable)
                m_list1->item(k)->setCheckState(Qt::Unchecked);
        }
    }
    m_fillingList = false;
}

int Form1::checkedCount() const {
    int count = 0;
    for (int k = 0; k < m_list1->count(); ++k) {
        if (m_list1->item(k)->checkState() == Qt::Checked)
            ++count;
    }
    return count;
}

void Form1::List1_Click() {
    m_label5->setText(infotext::selectionCountText(checkedCount()));
    const int c = m_list1->currentRow();
    if (c >= 0 && c < m_module.results.resultCount())
        m_text1->setText(
            infotext::informationText(m_module.results.resultRecords[static_cast<size_t>(c)]));
}

void Form1::List1_MouseMove(const QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton)
        return;
    const int c = winsys::listHitTest(m_list1, event->position().toPoint());
    if (c >= 0)
        m_list1->setToolTip(infotext::resultToolTip(m_module.results.resultPaths.value(c),
                                                    m_list1->item(c)->text()));
    else
        m_list1->setToolTip(QString());
}

bool Form1::List1_MouseDown(const QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The view leaves the current item alone when the press is on a check box; a click
        // anywhere on an item makes it current.
        const int c = winsys::listHitTest(m_list1, event->position().toPoint());
        if (c >= 0 && c != m_list1->currentRow())
            m_list1->setCurrentRow(c);
        return false;
    }
    if (event->button() != Qt::RightButton)
        return false;
    const int c = winsys::listHitTest(m_list1, event->position().toPoint());
    if (c < 0)
        return true;
    m_list1->setCurrentRow(c);
    m_module.cursorPoint = m_form2->readCursor();
    List1_RightPress(c);
    return true;
}

void Form1::chkOnTop_Click() {
    winsys::SetTopmost(this, m_chkOnTop->isChecked() ? 1 : 0);
}

void Form1::VScroll1_Change(int value) {
    m_frame2->move(m_frame2->x(), twips::toPixels(panellayout::frame2Top(value)));
}

void Form1::comeToFront() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    platform::bringToFront(windowHandle());
}

void Form1::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // A move ends its group first, so that every thread is whole in one tree and listed.
    m_transferWork->abandon();
    if (m_searchWork->isRunning()) {
        m_searchWork->abandon();
        showPostSearchRunning(false);
        m_searching = false;
    }
    m_module.results.clear();
    m_module.resultPosts.clear();
    m_timer1->stop();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
    event->accept();
    m_closing = false;
}

void Form1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form1_Activate();
    QWidget::changeEvent(event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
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
    if (!box || !box->isDown())
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return key->key() == Qt::Key_Space && !key->isAutoRepeat();
    }
    return false;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list1->viewport()) {
        // Event filters see the events of a disabled widget too: a disabled list shows no
        // tooltip and takes no press, or it would open a thread that may be gone by now.
        if (!m_list1->isEnabled()) {
            switch (event->type()) {
            case QEvent::ToolTip:
                QToolTip::hideText();
                return true;
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::ContextMenu:
            case QEvent::Wheel:
                return true;
            default:
                return false;
            }
        }
        switch (event->type()) {
        case QEvent::MouseMove:
            List1_MouseMove(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonPress:
            return List1_MouseDown(static_cast<QMouseEvent*>(event));
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(event);
            if (m_list1->toolTip().isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), m_list1->toolTip(), m_list1->viewport());
            return true;
        }
        default:
            break;
        }
        return false;
    }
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
    return QWidget::eventFilter(watched, event);
}

void Form1::List1_RightPress(int c) {
    if (m_form2->isLoading() || c < 0 || c >= m_module.results.resultCount())
        return;
    // A match found in the posts opens on the post found, its word ready for F3.
    const search::PostHit hit = static_cast<size_t>(c) < m_module.resultPosts.size()
                                    ? m_module.resultPosts[static_cast<size_t>(c)]
                                    : search::PostHit{};
    // An open popup goes first: the load replaces the log it shows.
    m_form2->closePopup();
    if (LoadThreadLog(m_module.threadLog, m_module.sourcePaths.logRoot,
                      m_module.results.resultRecords[static_cast<size_t>(c)])) {
        m_form2->Form2_Load();
        if (hit.post >= 0)
            m_form2->openOnMatch(hit.post, hit.word, hit.exact, hit.pattern);
    } else {
        m_prompts.message(infotext::logNotReadable, MessageButtons::Ok);
    }
    // Without a popup the first tick only stops the watch again.
    m_timer1->start();
}

void Form1::Form1_Activate() {
    // The system's choice as the popup opened or its dialog closed, not the user's: it stays.
    if (m_form2->takeActivationBack())
        return;
    m_timer1->stop();
    m_form2->closePopup();
}

void Form1::Timer1_Timer() {
    m_form2->watchPointer();
}
