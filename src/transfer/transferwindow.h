#pragma once

#include <QString>

namespace transfer {

// What the transfer run asks of the main window: its message boxes (no icon, the first
// button the default) and the controls it reads and changes.
class TransferWindow {
public:
    virtual ~TransferWindow() = default;

    // A Yes/No box; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // A box with only an OK button.
    virtual void showMessage(const QString& text, const QString& title) = 0;

    // The result list (List1): item i shows result i.
    virtual int listCount() const = 0;
    virtual bool isListItemChecked(int item) const = 0;
    virtual void clearList() = 0;
    virtual void addListItem(const QString& text) = 0;
    virtual void setListEnabled(bool enabled) = 0;

    // The information box (Text1).
    virtual void setInfoText(const QString& text) = 0;
    // Empties the entry count (Label3) and the checked count (Label5).
    virtual void emptyCountLabels() = 0;
    // The copy and move buttons, MoveStart(0) and MoveStart(1).
    virtual void setTransferButtonsEnabled(bool enabled) = 0;
};

} // namespace transfer
