#pragma once

#include "dialogs.h"

class QWidget;

// The real boxes and dialogs: Japanese button texts, no icon, modal to the parent window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    // The window the boxes belong to.
    void setParent(QWidget* parent) { m_parent = parent; }

    MessageAnswer message(const QString& text, MessageButtons buttons,
                          const QString& title) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;

private:
    std::optional<QString> fileDialog(const FileDialogRequest& request, bool save);
    QWidget* m_parent;
};
