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

private:
    QString m_text;
};
