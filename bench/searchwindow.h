#pragma once

// Stowlet's real main window on a chosen favorite list, for the benchmarks that time a press of
// 検索スタート up to the result list's first paint that shows the results.

#include "../tests/common/scriptedprompts.h"
#include "ui/form1.h"
#include "ui/module1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <benchmark/benchmark.h>

namespace stowletbench {

// Notes a paint of the result list while it holds the expected number of lines: the paint has
// completed once the event loop that delivered it is done with the update. The list is emptied
// at the press and filled in one step at the end, so that is the paint of the results.
class ResultPaintWatch : public QObject {
public:
    explicit ResultPaintWatch(QListWidget* list) : m_list(list) {}
    int expected = -1;
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_list->count() == expected)
            painted = true;
        return false;
    }

private:
    QListWidget* m_list;
};

struct SearchWindow {
    Module1 module;
    ScriptedPrompts prompts;
    Form1 form{module, prompts};
    ResultPaintWatch watch{form.list1()};

    // Shows the window and picks the favorite list through its file dialog.
    explicit SearchWindow(const QString& favoritePath) {
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        pick(favoritePath);
        form.list1()->viewport()->installEventFilter(&watch);
    }
    // The favorite list picked through the window's file dialog.
    void pick(const QString& favoritePath) {
        prompts.setNextFile(favoritePath);
        form.Cmd1_Click();
    }
    void choose(const char* name, int index) {
        form.findChild<QComboBox*>(QLatin1String(name))->setCurrentIndex(index);
    }
    // Condition 1 as the field, the value and the comparison.
    void condition(int field, const QString& value, int compare) {
        choose("Combo1(0)", field);
        form.findChild<QComboBox*>(QStringLiteral("Combo2(0)"))->setEditText(value);
        choose("Combo3(0)", compare);
    }

    // The press, then the events until the list has painted expected results (however long a
    // search on worker threads takes). False when it never did.
    bool pressUntilPainted(int expected) {
        auto* start = form.findChild<QPushButton*>(QStringLiteral("CmdStart"));
        watch.expected = expected;
        watch.painted = false;
        QTest::mouseClick(start, Qt::LeftButton);
        // A search on worker threads reports its progress while it lasts, so events keep coming.
        QElapsedTimer waited;
        waited.start();
        while (!watch.painted && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return watch.painted;
    }
};

} // namespace stowletbench
