// The main window's destination button and its two transfer buttons, wired to the transfer
// core through two adapters: everything the choice and the run show goes through them.

#include "form1.h"

#include "dialogs.h"
#include "infobox.h"
#include "module1.h"
#include "transfer/destination.h"
#include "transfer/localfileoperations.h"
#include "transfer/transferrun.h"
#include "transfer/transferwindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The destination choice's dialogs, shown through the main window's Dialogs.
class DestinationDialogsOf : public transfer::DestinationDialogs {
public:
    explicit DestinationDialogsOf(Dialogs& dialogs) : m_dialogs(dialogs) {}

    std::optional<QString> showSave(const transfer::SaveDialogRequest& request) override;
    bool askOkCancel(const QString& text, const QString& title) override;

private:
    Dialogs& m_dialogs;
};

// The main window as the transfer run sees it: its boxes go through the window's Dialogs, and
// it reads and changes List1, Text1, Label3, Label5 and the two transfer buttons.
class TransferWindowOf : public transfer::TransferWindow {
public:
    explicit TransferWindowOf(Form1& form) : m_form(form) {}

    bool askYesNo(const QString& text, const QString& title) override;
    void showMessage(const QString& text, const QString& title) override;
    int listCount() const override;
    bool isListItemChecked(int item) const override;
    void clearList() override;
    void addListItem(const QString& text) override;
    void setListEnabled(bool enabled) override;
    void setInfoText(const QString& text) override;
    void emptyCountLabels() override;
    void setTransferButtonsEnabled(bool enabled) override;

private:
    Form1& m_form;
};

std::optional<QString> DestinationDialogsOf::showSave(const transfer::SaveDialogRequest& request) {
    FileDialogRequest file;
    file.title = request.title;
    file.filter = request.filter;
    file.overwritePrompt = request.overwritePrompt;
    file.fileName = request.fileName;
    return m_dialogs.saveFile(file);
}

bool DestinationDialogsOf::askOkCancel(const QString& text, const QString& title) {
    return m_dialogs.message(text, MessageButtons::OkCancel, title) == MessageAnswer::Ok;
}

bool TransferWindowOf::askYesNo(const QString& text, const QString& title) {
    return m_form.dialogs().message(text, MessageButtons::YesNo, title) == MessageAnswer::Yes;
}

void TransferWindowOf::showMessage(const QString& text, const QString& title) {
    m_form.dialogs().message(text, MessageButtons::Ok, title);
}

int TransferWindowOf::listCount() const {
    return m_form.list1()->count();
}

bool TransferWindowOf::isListItemChecked(int item) const {
    const QListWidgetItem* line = m_form.list1()->item(item);
    return line && line->checkState() == Qt::Checked;
}

void TransferWindowOf::clearList() {
    m_form.list1()->clear();
}

void TransferWindowOf::addListItem(const QString& text) {
    // A status line, not a result: it has no check box.
    (new QListWidgetItem(text, m_form.list1()))->setFlags(Qt::ItemIsEnabled);
}

void TransferWindowOf::setListEnabled(bool enabled) {
    m_form.list1()->setEnabled(enabled);
}

void TransferWindowOf::setInfoText(const QString& text) {
    m_form.text1()->setText(text);
}

void TransferWindowOf::emptyCountLabels() {
    m_form.label3()->clear();
    m_form.label5()->clear();
}

void TransferWindowOf::setTransferButtonsEnabled(bool enabled) {
    m_form.moveStart(0)->setEnabled(enabled);
    m_form.moveStart(1)->setEnabled(enabled);
}

} // namespace

void Form1::Cmd2_Click() {
    DestinationDialogsOf dialogs(m_dialogs);
    const transfer::DestinationChoice choice = transfer::chooseDestination(
        m_module.destination, m_module.fileDialog, m_module.sourcePaths.sourceFolder, dialogs);
    if (choice == transfer::DestinationChoice::Chosen) {
        m_moveStart[0]->setEnabled(true);
        m_moveStart[1]->setEnabled(true);
    }
}

void Form1::MoveStart_Click(int n) {
    TransferWindowOf window(*this);
    transfer::LocalFileOperations local;
    transfer::FileOperations& files = m_transferFiles ? *m_transferFiles : local;
    const transfer::TransferMode mode =
        n == 1 ? transfer::TransferMode::Move : transfer::TransferMode::Copy;
    transfer::TransferRun(window, files)
        .run(mode, m_module.results, m_module.sourcePaths.logRoot, m_module.destination);
}
