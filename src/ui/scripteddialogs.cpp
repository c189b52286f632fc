/*
 * Records each question before answering it from the front of a queue. Open and save dialogs draw
 * on the same queue of paths, so paths must be queued in the order the dialogs will come.
 */
#include "scripteddialogs.h"

MessageAnswer ScriptedDialogs::message(const QString& text, MessageButtons buttons,
                                       const QString& title) {
    messages.append({text, buttons, title});
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogRequest& request) {
    fileQuestions.append({request, false});
    return m_files.isEmpty() ? std::nullopt : m_files.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    fileQuestions.append({request, true});
    return m_files.isEmpty() ? std::nullopt : m_files.dequeue();
}
