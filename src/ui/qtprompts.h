#pragma once

#include "frminput.h"

#include "prompts/prompts.h"

class QWidget;

// The real boxes and dialogs: Japanese button texts, no icon, modal to the parent window.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    // The window the boxes belong to.
    void setParent(QWidget* parent) { m_parent = parent; }
    // The window the input dialog belongs to (the popup, which asks for words and numbers), so
    // that the window manager returns to it when the dialog closes.
    void setInputOwner(QWidget* owner) { m_inputOwner = owner; }

    MessageAnswer message(const QString& text, MessageButtons buttons,
                          const QString& title) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;
    InputAnswer input(const InputRequest& request) override;

    // The input dialog; its window is up while input() waits.
    frmInput& inputDialog() { return m_input; }
    // The request put to the given dialog.
    static InputAnswer ask(frmInput& dialog, const InputRequest& request, QWidget* owner = nullptr);

private:
    std::optional<QString> fileDialog(const FileDialogRequest& request, bool save);
    QWidget* m_parent;
    QWidget* m_inputOwner = nullptr;
    frmInput m_input;
};
