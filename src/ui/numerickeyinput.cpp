/*
 * Watches key presses on their way to a line edit and swallows those that the numeric rules
 * refuse. The key is turned into a character code and judged against the text, caret and selection
 * as they stand before it takes effect.
 */
#include "numerickeyinput.h"

#include "qtkeys.h"

#include "platform/windowsystem.h"
#include "shell/numerickeyfilter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

NumericKeyInput::NumericKeyInput(QObject* target, QLineEdit* edit,
                                 std::function<KeyFilter()> settings)
    : QObject(target), m_edit(edit), m_settings(std::move(settings)) {
    target->installEventFilter(this);
    if (edit != target)
        edit->installEventFilter(this);
}

bool NumericKeyInput::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    if (event->type() != QEvent::KeyPress)
        return false;
    const KeyFilter filter = m_settings ? m_settings() : KeyFilter();
    if (!filter.active)
        return false;
    const int code = qtkeys::typedCode(*static_cast<QKeyEvent*>(event));
    // Keys that type no character, such as the arrows or Enter, pass.
    if (code < 0)
        return false;
    TextBoxState box;
    box.text = m_edit->text();
    if (m_edit->hasSelectedText()) {
        box.selStart = m_edit->selectionStart();
        box.selLength = static_cast<int>(m_edit->selectedText().size());
    } else {
        // selectionStart() is -1 without a selection, so the caret position is used instead.
        box.selStart = m_edit->cursorPosition();
    }
    bool accepted;
    if (code == keycode::CtrlV) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // A paste is judged as a whole: it is passed on or dropped, not trimmed.
        accepted =
            acceptPaste(clipboard ? clipboard->text() : QString(), box, filter.limit, filter.minus);
    } else {
        accepted = FilterNumericKey(code, box, filter.limit, filter.minus).key != 0;
    }
    if (accepted)
        return false;
    winsys::beep();
    return true;
}
