#pragma once

#include <QString>

#include <optional>

// The title of every message box that has none of its own.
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

// Every message box and file dialog of the program goes through this, so that tests answer
// them without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A box without an icon whose first button is the default.
    virtual MessageAnswer message(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                                  const QString& title = AppTitle) = 0;
    // The chosen file's full path, or nothing when the dialog was cancelled or failed.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
};
