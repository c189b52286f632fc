#pragma once

#include "conditionwidgets.h"

#include "search/searchrun.h"

#include <QWidget>

#include <array>

class Form2;
class InfoBox;
class QCheckBox;
class QLabel;
class QListWidget;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class QStyle;
class QTimer;
class Prompts;
class WorkerThread;
class ResultItemDelegate;
struct Module1;

namespace transfer {
class FileOperations;
struct RunOutcome;
} // namespace transfer

// The main window: picking the favorite list, the six search conditions, the search, the
// result list with its information box, and the transfer buttons. Every control carries its
// name as objectName ("Cmd1", "Combo2(3)", "MoveStart(0)", …). The logic lives in the models
// of Module1; the window forwards the events and shows their state.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs the start-up sequence; the caller shows it.
    Form1(Module1& module, Prompts& prompts, QWidget* parent = nullptr);
    ~Form1() override;

    Module1& module() { return m_module; }

    // The controls that other parts of the program drive.
    QPushButton* cmd2() const { return m_cmd2; }
    QPushButton* moveStart(int n) const { return m_moveStart[static_cast<size_t>(n)]; }
    QListWidget* list1() const { return m_list1; }
    InfoBox* text1() const { return m_text1; }
    QLabel* label3() const { return m_label3; }
    QLabel* label5() const { return m_label5; }
    QWidget* picture1() const { return m_picture1; }
    QTimer* timer1() const { return m_timer1; }
    Form2* form2() const { return m_form2; }
    // A search that reads logs, off the window's thread.
    WorkerThread* searchWork() const { return m_searchWork; }
    // How such a search reads logs; tests put a slow or counting reader here.
    void setPostReader(search::PostReader read) { m_postReader = std::move(read); }
    // The copy or move, off the window's thread once its questions are answered.
    WorkerThread* transferWork() const { return m_transferWork; }

    // The behaviours, as the window's events run them; callable by program too.
    void Cmd1_Click();
    void CmdStart_Click();
    void CmdSelect_Click(int n); // 1: check all, 0: uncheck all
    void List1_Click();          // checked count and information box of the current item
    void chkOnTop_Click();
    void VScroll1_Change(int value);

    int checkedCount() const;

    // The file services of the copy and move; nothing, the default, means this machine's.
    // Tests put faults in here.
    void setTransferFiles(transfer::FileOperations* files) { m_transferFiles = files; }

    // Another start of the program asked this one to come to the front.
    void comeToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window and its condition panel (form1.cpp).
    void makeControls();
    void connectControls();
    void BuildConditionPanel();
    void connectCondition(int i);
    void Combo1_Click(int i, int choice); // the field-selection behaviour of condition i
    void showCondition(int i);
    void showStartButton();
    static bool isJoinToggle(QObject* watched, QEvent* event);
    // Label3 takes Label5's place too while a long run shows its progress there.
    void showLabel3Running(bool running);

    // The search (form1search.cpp).
    void prepareWindowForRun(); // the run's one yield, before any index file is read
    // A search of the posts, shown when its thread is done.
    void postSearchFinished(const search::Outcome& outcome);
    void showPostSearchRunning(bool running);
    void showOutcome(const search::Outcome& outcome);

    // The result list and the popup it opens (form1list.cpp).
    void showResults(const QStringList& titles);    // one checked item each
    void showStatusLines(const QStringList& lines); // in place of the results, no check box
    void emptyList();
    // The list's own mouse and tooltip events; true when taken.
    bool List1_ViewportEvent(QEvent* event);
    void List1_MouseMove(const QMouseEvent* event);
    // A right press on a result opens the popup on its thread; true when the press is taken.
    bool List1_MouseDown(const QMouseEvent* event);
    // The main window became active: stop timer1() and close the popup if it is open.
    void Form1_Activate();
    // Each tick of timer1() (50 ms, stopped at start): the popup's pointer watch.
    void Timer1_Timer();

    // The destination and the transfer (form1transfer.cpp).
    // Cmd2: choosing the destination list file (the save dialog through the prompts, starting
    // from module().fileDialog), then enabling moveStart(0) and moveStart(1).
    void Cmd2_Click();
    // MoveStart(0) "コピースタート" (n = 0) copies and MoveStart(1) "移動スタート" (n = 1)
    // moves the checked results to module().destination. Once the questions are answered the
    // threads go on transferWork(); meanwhile the pressed button reads 中止 and stops the run,
    // as Esc does.
    void MoveStart_Click(int n);
    // The window while a copy or move runs (pressed: the button that started it), and after.
    void showTransferRunning(bool running, int pressed);
    void showTransferOutcome(const transfer::RunOutcome& outcome);

    Module1& m_module;
    Prompts& m_prompts;

    QStyle* m_checkBoxStyle = nullptr; // the check boxes' closer spacing
    QPushButton* m_cmd1 = nullptr;
    QPushButton* m_cmdStart = nullptr;
    QWidget* m_picture1 = nullptr;
    QWidget* m_frame2 = nullptr;
    std::array<ConditionWidgets, ConditionPanel::Count> m_conditions;
    std::array<bool, ConditionPanel::Count> m_fieldChanged{}; // Combo1(i) changed in this pick
    QScrollBar* m_vscroll1 = nullptr;
    QPushButton* m_cmd2 = nullptr;
    std::array<QPushButton*, 2> m_moveStart{};
    transfer::FileOperations* m_transferFiles = nullptr;
    InfoBox* m_text1 = nullptr;
    QCheckBox* m_chkOnTop = nullptr;
    QListWidget* m_list1 = nullptr;
    ResultItemDelegate* m_list1Items = nullptr; // sizes List1's items
    QLabel* m_label3 = nullptr;
    QLabel* m_label5 = nullptr;
    std::array<QPushButton*, 2> m_cmdSelect{};
    QTimer* m_timer1 = nullptr;
    Form2* m_form2 = nullptr; // the popup
    WorkerThread* m_searchWork = nullptr;
    search::PostReader m_postReader;
    // What a search of the posts disabled, to be given back at its end.
    std::array<bool, 4> m_enabledBeforeRun{}; // Cmd1, Cmd2, MoveStart(0), MoveStart(1)
    WorkerThread* m_transferWork = nullptr;
    // What a copy or move changed while it ran, to be given back at its end.
    std::array<bool, 3> m_enabledBeforeTransfer{}; // Cmd1, CmdStart, Cmd2
    QString m_label3BeforeTransfer;

    bool m_searching = false;   // a search run is under way (its one yield may re-enter)
    bool m_fillingList = false; // the program, not the user, is changing List1
    bool m_closing = false;
};
