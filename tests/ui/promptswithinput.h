#pragma once

// Boxes and file dialogs from a script; the real input dialog, owned by the popup as in the
// program, answered through its window.

#include "../common/scriptedprompts.h"

#include "ui/frminput.h"
#include "ui/qtprompts.h"

class PromptsWithInputDialog : public ScriptedPrompts {
public:
    frmInput inputDialog;
    QWidget* owner = nullptr; // the popup
    InputAnswer input(const InputRequest& request) override {
        return QtPrompts::ask(inputDialog, request, owner);
    }
};
