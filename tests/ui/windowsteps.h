#pragma once

// Steps the window tests take the way a user does.

#include "../common/scriptedprompts.h"

#include "ui/form1.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>

// Picks the favorite list at favoritePath with ファイル指定 and lists every thread (全て).
inline void listEveryThread(Form1& form, ScriptedPrompts& prompts, const QString& favoritePath) {
    prompts.setNextFile(favoritePath);
    form.Cmd1_Click();
    form.findChild<QComboBox*>(QStringLiteral("Combo1(0)"))->setCurrentIndex(11); // "全て"
    form.CmdStart_Click();
}

// A right press on the result shown with this title.
inline void rightPressResult(Form1& form, const QString& title) {
    QListWidget* list = form.list1();
    const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                      list->visualItemRect(found.first()).center());
}
