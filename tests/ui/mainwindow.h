#pragma once

// The main window as the window tests drive it: its shared state, prompts that answer from a
// script, the pointer where the test puts it, and the steps a user takes.

#include "windowsteps.h"

#include "../common/scriptedprompts.h"

#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"
#include "ui/workerthread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

template <typename WindowPrompts = ScriptedPrompts> struct MainWindow {
    Module1 module{QStringLiteral("2024/05/01")};
    WindowPrompts prompts;
    Form1 form{module, prompts};
    QPoint cursor{300, 400}; // what the popup reads as the mouse

    MainWindow() {
        form.form2()->setCursorReader([this] { return cursor; });
    }

    void show() {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("main window not exposed");
    }

    template <typename W> W* get(const QString& name) {
        W* w = form.findChild<W*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QPushButton* button(const char* name) { return get<QPushButton>(QString::fromLatin1(name)); }
    QComboBox* combo(const char* array, int i) {
        return get<QComboBox>(QString::fromLatin1(array) + u'(' + QString::number(i) + u')');
    }
    QCheckBox* check(const char* array, int i) {
        return get<QCheckBox>(QString::fromLatin1(array) + u'(' + QString::number(i) + u')');
    }

    // A click on a button; a copy or move it starts goes on on a thread of its own, and the
    // click waits for it.
    void click(const char* name) {
        QTest::mouseClick(button(name), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !form.transferWork()->isRunning(); }, 60'000));
    }
    void chooseFavorite(const QString& path) {
        prompts.setNextFile(path);
        click("Cmd1");
    }
    void searchAll() {
        combo("Combo1", 0)->setCurrentIndex(11); // "全て"
        click("CmdStart");
    }

    QStringList items() const {
        QStringList texts;
        for (int k = 0; k < form.list1()->count(); ++k)
            texts << form.list1()->item(k)->text();
        return texts;
    }
    QList<bool> checks() const {
        QList<bool> marks;
        for (int k = 0; k < form.list1()->count(); ++k)
            marks << (form.list1()->item(k)->checkState() == Qt::Checked);
        return marks;
    }
    void rightPress(const QString& title) { rightPressResult(form, title); }
};
