#pragma once

#include <QString>

#include <optional>

// The title of the main window and of every message box that has none of its own.
inline const QString AppTitle = QStringLiteral("Stowlet");

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// An open or save file dialog.
struct FileDialogRequest {
    QString title;
    QString filter;               // "name|pattern|name|pattern…"
    bool pathMustExist = false;   // the chosen file's folder must exist
    bool overwritePrompt = false; // save: ask before an existing file is chosen
    QString fileName;             // start from this file; empty: the current folder
};

// What the input dialog is asked with, and what it answers.
struct InputRequest {
    QString formName;    // caption
    QString message;     // prompt
    QString initialText; // text the box starts with
    QString secret;      // password character, empty for none
    int inputLimit = 0;  // -1 turns the numeric key filter on
    int limit = 0;       // length limit of that filter
    bool minus = false;  // the filter lets "-" pass
};
struct InputAnswer {
    QString text;
    bool accepted = false; // OK pressed; the text is used only then
};

// Every question the program puts to the user goes through this, so that tests answer them
// without a person.
class Prompts {
public:
    virtual ~Prompts();

    // A box without an icon whose first button is the default.
    virtual MessageAnswer message(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                                  const QString& title = AppTitle) = 0;
    // The chosen file's full path, or nothing when the dialog was cancelled or failed.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
    // The modal input dialog; returns when it has closed. Window events (timer ticks) go on
    // meanwhile, so whatever asked may have gone away by then.
    virtual InputAnswer input(const InputRequest& request) = 0;

    bool askYesNo(const QString& text, const QString& title = AppTitle) {
        return message(text, MessageButtons::YesNo, title) == MessageAnswer::Yes;
    }
    bool askOkCancel(const QString& text, const QString& title = AppTitle) {
        return message(text, MessageButtons::OkCancel, title) == MessageAnswer::Ok;
    }
};
