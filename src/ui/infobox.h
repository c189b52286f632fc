#pragma once

#include <QPlainTextEdit>

// The main window's information box: a borderless, read-only text in the button-face colour
// that keeps its text exactly as set (lines joined by CR LF).
class InfoBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit InfoBox(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // Keeps the lowest pixels of the box's right edge free of its scroll bar, for a control
    // that sits over that corner.
    void keepScrollBarAbove(int pixels);

private:
    QString m_text;
};
