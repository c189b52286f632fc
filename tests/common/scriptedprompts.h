#pragma once

// Answers the program's questions from queues filled beforehand and records what was asked,
// so that nothing waits for a person.

#include "prompts/prompts.h"

#include <QList>
#include <QQueue>

class ScriptedPrompts : public Prompts {
public:
    struct Message {
        QString text;
        MessageButtons buttons;
        QString title;
        bool scripted; // answered from the queue
    };
    struct FileQuestion {
        FileDialogRequest request;
        bool save;
    };

    // The answer to the next box. A box with only OK takes a queued Ok and otherwise leaves
    // the queue to the questions after it.
    void setNextAnswer(MessageAnswer answer) { m_answers.enqueue(answer); }
    // The next file dialog's path, or nothing for a cancel.
    void setNextFile(const std::optional<QString>& path) { m_files.enqueue(path); }
    // The next input dialog's answer: the text typed and whether OK took it.
    void setNextText(const QString& text, bool accepted = true) {
        m_texts.enqueue(InputAnswer{text, accepted});
    }
    // A box the queue does not answer gets its escape button (OK, Cancel, No) rather than the
    // first one.
    void answerUnscriptedWithEscape() { m_escape = true; }

    MessageAnswer message(const QString& text, MessageButtons buttons,
                          const QString& title) override {
        const bool okOnly = buttons == MessageButtons::Ok;
        const bool scripted =
            !m_answers.isEmpty() && (!okOnly || m_answers.head() == MessageAnswer::Ok);
        messages.append({text, buttons, title, scripted});
        if (scripted)
            return m_answers.dequeue();
        if (okOnly)
            return MessageAnswer::Ok;
        if (buttons == MessageButtons::OkCancel)
            return m_escape ? MessageAnswer::Cancel : MessageAnswer::Ok;
        return m_escape ? MessageAnswer::No : MessageAnswer::Yes;
    }
    std::optional<QString> openFile(const FileDialogRequest& request) override {
        return file(request, false);
    }
    std::optional<QString> saveFile(const FileDialogRequest& request) override {
        return file(request, true);
    }
    // An input dialog the queue does not answer is cancelled.
    InputAnswer input(const InputRequest& request) override {
        inputs.append(request);
        return m_texts.isEmpty() ? InputAnswer{} : m_texts.dequeue();
    }

    QList<Message> messages;
    QList<FileQuestion> fileQuestions;
    QList<InputRequest> inputs;

private:
    std::optional<QString> file(const FileDialogRequest& request, bool save) {
        fileQuestions.append({request, save});
        return m_files.isEmpty() ? std::nullopt : m_files.dequeue();
    }

    QQueue<MessageAnswer> m_answers;
    QQueue<std::optional<QString>> m_files;
    QQueue<InputAnswer> m_texts;
    bool m_escape = false;
};
