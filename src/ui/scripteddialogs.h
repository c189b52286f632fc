#pragma once

#include "dialogs.h"

#include <QList>
#include <QQueue>

// Answers boxes and file dialogs from queues filled beforehand, and records what was asked,
// so that nothing waits for a person. An empty queue answers with the first button, and a
// file dialog with a cancel.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        MessageButtons buttons;
        QString title;
    };
    struct FileQuestion {
        FileDialogRequest request;
        bool save;
    };

    void answerNext(MessageAnswer answer) { m_answers.enqueue(answer); }
    // A path, or nothing for a cancelled dialog.
    void chooseNext(const std::optional<QString>& path) { m_files.enqueue(path); }

    MessageAnswer message(const QString& text, MessageButtons buttons,
                          const QString& title) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;

    QList<Message> messages;
    QList<FileQuestion> fileQuestions;

private:
    QQueue<MessageAnswer> m_answers;
    QQueue<std::optional<QString>> m_files;
};
