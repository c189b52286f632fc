#include "numerickeyinput.h"

#include "numerickeyfilter.h"
#include "platform/desktop.h"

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

int NumericKeyInput::keyCodeOf(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste))
        return keycode::CtrlV;
    const int key = event->key();
    if (key == Qt::Key_Backspace)
        return keycode::Backspace;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    const QString text = event->text();
    if (text.isEmpty())
        return -1;
    const char32_t c = text.toUcs4().value(0);
    if (c < 0x20 || c == 0x7F)
        return -1; // Enter, Tab, Esc: the dialog and the focus chain handle them
    return static_cast<int>(c);
}

bool NumericKeyInput::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    if (event->type() != QEvent::KeyPress)
        return false;
    const KeyFilter filter = m_settings ? m_settings() : KeyFilter();
    if (!filter.active)
        return false;
    const int code = keyCodeOf(static_cast<QKeyEvent*>(event));
    if (code < 0)
        return false;
    TextBoxState box;
    box.text = m_edit->text();
    if (m_edit->hasSelectedText()) {
        box.selStart = m_edit->selectionStart();
        box.selLength = static_cast<int>(m_edit->selectedText().size());
    } else {
        box.selStart = m_edit->cursorPosition();
    }
    bool accepted;
    if (code == keycode::CtrlV) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        accepted =
            acceptPaste(clipboard ? clipboard->text() : QString(), box, filter.limit, filter.minus);
    } else {
        accepted = FilterNumericKey(code, box, filter.limit, filter.minus).key != 0;
    }
    if (accepted)
        return false;
    platform::beep();
    return true;
}
