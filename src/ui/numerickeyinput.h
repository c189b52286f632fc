#pragma once

#include "search/fieldchoice.h"

#include <QObject>

#include <functional>

class QLineEdit;

// Puts the numeric key filter in front of a line edit (or a combo box with its line edit):
// each typed character is offered to FilterNumericKey before the box sees it, and a refused
// one is dropped with a beep.
class NumericKeyInput : public QObject {
public:
    // settings is asked at every key, so the filter can follow a changing field choice; an
    // inactive filter lets every key pass. The guard watches target, which receives the key
    // events, and reads the text, caret and selection of edit.
    NumericKeyInput(QObject* target, QLineEdit* edit, std::function<KeyFilter()> settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    std::function<KeyFilter()> m_settings;
};
