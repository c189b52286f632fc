// Stowlet at its largest: the favorite list picked in the file dialog, 5001 results in the list
// and a popup open on a thread of 1005 posts. Prints the resident size in kilobytes and ends. With
// --empty it prints the resident size of the smallest Qt Widgets program instead.

#include "generatedstore.h"

#include "logstore/sourcepaths.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

[[noreturn]] void report() {
    std::printf("%ld\n", residentKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
}

// The last favorite line is the first result: give its thread the longest log there is.
void writeLongLog(const stowletbench::GeneratedStore& store) {
    QByteArray log;
    for (int i = 0; i < 1005; ++i)
        log += stowletbench::cp932(
                   QStringLiteral(
                       "名無しさん,sage,2026/12/10(木) 20:00:01 ID:Lnx%1,今日は雨です。 <br> "
                       "<a href=\"../test/read.cgi/news/1/2\" target=\"_blank\">&gt;&gt;2</a> "
                       "そっちも雨なのか &amp; 寒い")
                       .arg(i)) +
               "\r\n";
    const QString last = store.indexPaths().constLast();
    stowletbench::writeBytes(last.left(last.size() - 4) + QStringLiteral(".dat"), log);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--empty") == 0) {
        QWidget window;
        window.show();
        QTimer::singleShot(0, &window, [] { report(); });
        return app.exec();
    }
    static stowletbench::GeneratedStore store(5001);
    writeLongLog(store);
    return runStowlet(app, [](Form1& form) {
        // The window's own file dialog, answered as soon as it is up.
        auto* answer = new QTimer(&form);
        QObject::connect(answer, &QTimer::timeout, [answer] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                answer->stop();
                dialog->selectFile(store.favoritePath());
                static_cast<QDialog*>(dialog)->accept(); // as its Open button does
            }
        });
        answer->start(10);
        form.Cmd1_Click();
        Module1& module = form.module();
        if (module.sourcePaths.favoritePath != store.favoritePath()) {
            std::fprintf(stderr, "the file dialog did not pick the favorite list\n");
            std::_Exit(1);
        }
        module.conditions.selectField(0, ChoiceAll);
        form.CmdStart_Click();
        QListWidget* list = form.list1();
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &press);
        if (list->count() != 5001 || !form.form2()->isOpen()) {
            std::fprintf(stderr, "the results or the popup did not come up\n");
            std::_Exit(1);
        }
        QTimer::singleShot(0, [] { report(); });
    });
}
