// Drives the main window through a search on a store and saves a picture of it; given a
// second picture, also right-clicks a result, pages its popup once and saves that:
//   stowlet_screenshot <store folder> <picture.png> [<popup.png>]
// The file dialog is answered by script; everything else goes through the widgets and the
// display's own mouse pointer.

#include "../common/scriptedprompts.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

bool save(const QRect& area, QScreen* screen, const QString& path) {
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!shot.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("saved %s (%d x %d)\n", qPrintable(path), shot.width(), shot.height());
    return true;
}

// Opens the popup on a result as a user does, pages once and saves the main window with it.
bool popupPicture(Form1& form, const QString& title, const QString& path) {
    QListWidget* list = form.list1();
    const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fputs("the result to preview is not in the list\n", stderr);
        return false;
    }
    const QPoint press = list->visualItemRect(found.first()).center() + QPoint(-60, 0);
    QCursor::setPos(list->viewport()->mapToGlobal(press));
    QTest::qWait(100);
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, press);
    Form2* popup = form.form2();
    QTest::qWait(300);
    if (!popup->isVisible()) {
        std::fputs("no popup opened\n", stderr);
        return false;
    }
    QTest::keyClick(popup->text1(), Qt::Key_Space);
    QTest::qWait(300);
    if (!popup->isVisible() || popup->navigation().currentPost() != 1) {
        std::fputs("the popup did not page\n", stderr);
        return false;
    }
    const QRect area =
        form.frameGeometry().united(popup->frameGeometry()) & form.screen()->geometry();
    if (!save(area, form.screen(), path))
        return false;

    // The pointer leaves: the watch closes the popup.
    QCursor::setPos(popup->geometry().topLeft() + QPoint(-40, 40));
    QTest::qWait(300);
    if (popup->isVisible()) {
        std::fputs("the popup stayed open after the pointer left\n", stderr);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fputs("usage: stowlet_screenshot <store folder> <picture.png> [<popup.png>]\n",
                   stderr);
        return 2;
    }
    const QString store = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const auto picture = [argv](int n) {
        return QFileInfo(QString::fromLocal8Bit(argv[n])).absoluteFilePath();
    };
    const QString mainPicture = picture(2);
    const QString popupPicturePath = argc == 4 ? picture(3) : QString();
    QDir::setCurrent(store);
    prepareJapaneseDesktop(app);

    Module1 module;
    ScriptedPrompts prompts;
    Form1 form(module, prompts);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    prompts.setNextFile(store + QStringLiteral("/favorite.idx"));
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

    if (!save(form.frameGeometry(), form.screen(), mainPicture))
        return 1;
    if (!popupPicturePath.isEmpty() &&
        !popupPicture(form, QStringLiteral("既婚男性が語るスレ Part12"), popupPicturePath))
        return 1;
    return 0;
}
