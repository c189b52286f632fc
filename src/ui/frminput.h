#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

// What the input dialog hands back: the typed text, and whether OK accepted it.
struct DialogResult {
    QString text;
    bool accepted = false;
};

// The modal prompt. One object for the program's life; every fInputBox builds a fresh
// window, runs it modally and drops it, keeping the answer for the caller to read.
class frmInput {
public:
    // nFormName: the caption; nMessage: the prompt; nInputBox: the initial text; nSecret:
    // empty, or the character shown for each typed one; nInputLimit -1 puts the numeric key
    // filter with nLimit and nMinus on the text box. Returns once the dialog has closed.
    // owner, when given, is the window the dialog belongs to: the window system keeps the
    // dialog above it and activates it again when the dialog closes.
    DialogResult fInputBox(const QString& nFormName, const QString& nMessage,
                           const QString& nInputBox = QString(), const QString& nSecret = QString(),
                           int nInputLimit = 0, int nLimit = 0, bool nMinus = false,
                           QWidget* owner = nullptr);

    const DialogResult& dialogResult() const { return m_result; }
    // The dialog's window while fInputBox waits for it, else null.
    QDialog* window() const { return m_window; }

private:
    int m_inputLimit = 0;
    int m_limit = 0;
    bool m_minus = false;
    DialogResult m_result;
    QPointer<QDialog> m_window;
};
