#pragma once

// The answers a benchmark gives to a transfer run's questions.

#include "prompts/prompts.h"

namespace stowletbench {

// Yes to every question, but to the removal of emptied folders when keepFolders is set.
class YesPrompts : public Prompts {
public:
    explicit YesPrompts(bool keepFolders = false) : m_keepFolders(keepFolders) {}
    MessageAnswer message(const QString& text, MessageButtons buttons, const QString&) override {
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        return m_keepFolders && text.startsWith(QStringLiteral("空になった")) ? MessageAnswer::No
                                                                              : MessageAnswer::Yes;
    }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    InputAnswer input(const InputRequest&) override { return {}; }

private:
    bool m_keepFolders;
};

} // namespace stowletbench
