// Drives the main window through a search on a store and saves a picture of it:
//   stowlet_screenshot <store folder> <picture.png>
// The file dialog is answered by script; everything else goes through the widgets.

#include "ui/form1.h"
#include "ui/module1.h"
#include "ui/scripteddialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: stowlet_screenshot <store folder> <picture.png>\n", stderr);
        return 2;
    }
    const QString store = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString picture = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir::setCurrent(store);

    Module1 module;
    ScriptedDialogs dialogs;
    Form1 form(module, dialogs);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    dialogs.chooseNext(store + QStringLiteral("/favorite.idx"));
    form.Cmd1_Click();
    // Every thread that is not in the archive: "全て", and "not 倉庫行き".
    form.findChild<QComboBox*>(QStringLiteral("Combo1(0)"))->setCurrentIndex(11);
    form.findChild<QCheckBox*>(QStringLiteral("CheckAnd(1)"))->setChecked(true);
    form.findChild<QCheckBox*>(QStringLiteral("Check2(1)"))->setChecked(true);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CmdStart")), Qt::LeftButton);

    QListWidget* list = form.list1();
    if (list->count() < 2)
        return 1;
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      second.center() + QPoint(40, 0));
    QTest::qWait(300);

    const QRect area = form.frameGeometry();
    const QPixmap shot =
        form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!shot.save(picture, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("saved %s (%d x %d)\n", argv[2], shot.width(), shot.height());
    return 0;
}
