/*
 * Puts the program's questions to the user as modal Qt dialogs and turns the outcome into a plain
 * value. Message boxes map the pressed button to an answer, both file dialogs share one routine
 * that returns a path or nothing, and text prompts are handed to frmInput. These calls block until
 * the dialog closes.
 */
#include "qtprompts.h"

#include "transfer/filedialogstate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// The open dialog refuses a name whose folder is not there, and stays open.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool pathMustExist = false;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        // Returning without the base call keeps the dialog open: /a/b/c.txt is refused while /a/b
        // is missing, but passed on when only c.txt is.
        if (pathMustExist && !files.isEmpty() && !QFileInfo(files.first()).dir().exists())
            return;
        QFileDialog::accept();
    }
};

} // namespace

MessageAnswer QtPrompts::message(const QString& text, MessageButtons buttons,
                                 const QString& title) {
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title);
    box.setText(text);
    // Keeps angle brackets in a message from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (buttons) {
    case MessageButtons::Ok:
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        // Closing the box counts as pressing the escape button, so a dismissed box gives Ok here
        // and Cancel or No in the cases below.
        box.setEscapeButton(first);
        break;
    case MessageButtons::OkCancel:
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        second = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setEscapeButton(second);
        break;
    case MessageButtons::YesNo:
        first = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        second = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        box.setEscapeButton(second);
        break;
    }
    box.setDefaultButton(first);
    box.exec();
    const bool firstChosen = box.clickedButton() == first;
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        return firstChosen ? MessageAnswer::Ok : MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        break;
    }
    return firstChosen ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtPrompts::openFile(const FileDialogRequest& request) {
    return fileDialog(request, false);
}

std::optional<QString> QtPrompts::saveFile(const FileDialogRequest& request) {
    return fileDialog(request, true);
}

std::optional<QString> QtPrompts::fileDialog(const FileDialogRequest& request, bool save) {
    FileDialog dialog(m_parent, request.title);
    // Saving needs an existing folder whatever the request says.
    dialog.pathMustExist = request.pathMustExist || save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A typed name need not exist; only its folder may have to.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is a negative, hence the inversion: with overwritePrompt true, Qt asks before an
    // existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.setNameFilter(transfer::qtNameFilters(request.filter));
    if (request.fileName.isEmpty()) {
        dialog.setDirectory(QDir::currentPath());
    } else {
        const QFileInfo start(request.fileName);
        // With /data as the current folder, logs/a.txt opens /data/logs with a.txt filled in.
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An empty name counts as a cancelled dialog, so a returned path is not empty.
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

InputAnswer QtPrompts::input(const InputRequest& request) {
    return ask(m_input, request, m_inputOwner);
}

InputAnswer QtPrompts::ask(frmInput& dialog, const InputRequest& request, QWidget* owner) {
    const DialogResult typed =
        dialog.fInputBox(request.formName, request.message, request.initialText, request.secret,
                         request.inputLimit, request.limit, request.minus, owner);
    // The Cancel button hands back the typed text too, so callers must check the second value
    // before using the first.
    return InputAnswer{typed.text, typed.accepted};
}
