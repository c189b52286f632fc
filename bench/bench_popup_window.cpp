// A right press on a result in the main window, through the real windows, until the popup's
// page has been painted; beside a bare text box of the popup's font shown with the same page
// and painted (what painting the page costs any program), and a bare read of what has to be
// read. Two results: a 100 MB log of 1005 long posts and one of 500,000 short posts.

#include "hugelogs.h"
#include "ratio_reporter.h"

#include "logstore/sourcepaths.h"
#include "logstore/threadlog.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"
#include "ui/qtprompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stowlet's main window after a search of 全て: result 0 is the last favorite line's thread,
// which holds the long posts, result 1 the other with the short ones.
struct Window {
    stowletbench::GeneratedStore store{2};
    Module1 module;
    QtPrompts prompts;
    Form1 form{module, prompts};
    std::string longPath;
    std::string shortPath;

    Window() {
        const auto datOf = [](const QString& index) {
            return index.left(index.size() - 4) + QStringLiteral(".dat");
        };
        stowletbench::writeHugeLog(datOf(store.indexPaths()[1]), 1005);
        stowletbench::writeHugeLog(datOf(store.indexPaths()[0]), 500000);
        longPath = QFile::encodeName(datOf(store.indexPaths()[1])).toStdString();
        shortPath = QFile::encodeName(datOf(store.indexPaths()[0])).toStdString();
        prompts.setParent(&form);
        form.show();
        applyFavoritePick(module.sourcePaths, store.favoritePath());
        module.conditions.selectField(0, ChoiceAll);
        form.CmdStart_Click();
        // The pointer stays on the popup, so that its watch does not close it meanwhile.
        Form2* popup = form.form2();
        popup->setCursorReader([popup] { return popup->geometry().center(); });
        QCoreApplication::processEvents();
    }
};

Window& window() {
    static Window w;
    return w;
}

// Notes when the popup's text box has painted itself.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        watched->event(event); // the paint itself, so that it is inside the time
        painted = true;
        return true;
    }
};

void pressToPainted(benchmark::State& state, int row) {
    Window& w = window();
    QListWidget* list = w.form.list1();
    if (list->count() != 2) {
        state.SkipWithError("the search did not list both threads");
        return;
    }
    const QPoint at = list->visualItemRect(list->item(row)).center();
    PaintWatch watch;
    w.form.form2()->text1()->viewport()->installEventFilter(&watch);
    for (auto _ : state) {
        watch.painted = false;
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &press);
        QElapsedTimer waited;
        waited.start();
        while (!watch.painted && waited.elapsed() < 10000)
            QCoreApplication::processEvents();
        state.PauseTiming();
        const bool open = w.form.form2()->isOpen();
        w.form.form2()->closePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!watch.painted || !open) {
            state.SkipWithError("the popup did not come up painted");
            break;
        }
    }
    w.form.form2()->text1()->viewport()->removeEventFilter(&watch);
}

// The page and the text box's size of a press on the row, as the popup shows them.
struct Shown {
    QString page;
    QSize box;
};

Shown shownFor(int row) {
    Window& w = window();
    QListWidget* list = w.form.list1();
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &press);
    QCoreApplication::processEvents();
    Shown shown{w.form.form2()->pageText(), w.form.form2()->text1()->size()};
    w.form.form2()->closePopup();
    QCoreApplication::processEvents();
    return shown;
}

// The painting floor: a bare text box with the popup's font and size, given the same page and
// shown until it has painted; hidden again outside the time, as the popup is closed. No
// measuring, no layout of a window around it, no log.
void paintFloor(benchmark::State& state, int row) {
    if (window().form.list1()->count() != 2) {
        state.SkipWithError("the search did not list both threads");
        return;
    }
    const Shown shown = shownFor(row);
    // Set up as the popup's box shows a page: no frame, no wrapping, a horizontal scroll bar.
    QPlainTextEdit box;
    box.setFont(QGuiApplication::font());
    box.setReadOnly(true);
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setFrameShape(QFrame::NoFrame);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.document()->setDocumentMargin(1);
    box.resize(shown.box);
    PaintWatch watch;
    box.viewport()->installEventFilter(&watch);
    for (auto _ : state) {
        watch.painted = false;
        box.setPlainText(shown.page);
        box.show();
        QElapsedTimer waited;
        waited.start();
        while (!watch.painted && waited.elapsed() < 10000)
            QCoreApplication::processEvents();
        state.PauseTiming();
        box.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!watch.painted) {
            state.SkipWithError("the text box did not paint");
            break;
        }
    }
}

void longProgram(benchmark::State& state) {
    pressToPainted(state, 0);
}
void longFloor(benchmark::State& state) {
    paintFloor(state, 0);
}
void shortFloor(benchmark::State& state) {
    paintFloor(state, 1);
}
void longBaseline(benchmark::State& state) {
    std::vector<char> buffer(1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(stowletbench::bareRead(window().longPath, 0, buffer));
}
void shortProgram(benchmark::State& state) {
    pressToPainted(state, 1);
}
void shortBaseline(benchmark::State& state) {
    std::vector<char> buffer(64 * 1024); // as PopupShortPosts/baseline
    for (auto _ : state)
        benchmark::DoNotOptimize(
            stowletbench::bareRead(window().shortPath, ThreadLog::MaxPosts, buffer));
}

} // namespace

BENCHMARK(longProgram)->Name("PressToPaintedLong/program")->Unit(benchmark::kMillisecond);
BENCHMARK(longFloor)->Name("PressToPaintedLong/painting")->Unit(benchmark::kMillisecond);
BENCHMARK(longBaseline)->Name("PressToPaintedLong/reading")->Unit(benchmark::kMillisecond);
BENCHMARK(shortProgram)->Name("PressToPaintedShort/program")->Unit(benchmark::kMillisecond);
BENCHMARK(shortFloor)->Name("PressToPaintedShort/painting")->Unit(benchmark::kMillisecond);
BENCHMARK(shortBaseline)->Name("PressToPaintedShort/reading")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    const int status = stowletbench::runWithRatios(argc, argv,
                                                   {{"PressToPaintedLong/painting", 2.0},
                                                    {"PressToPaintedShort/painting", 2.0},
                                                    {"PressToPaintedLong/reading", 0},
                                                    {"PressToPaintedShort/reading", 0}});
    // The windows go before the application object does.
    std::fflush(stdout);
    std::_Exit(status);
}
