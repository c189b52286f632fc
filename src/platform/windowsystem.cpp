#include "windowsystem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QWindow>

namespace winsys {

void SetTopmost(QWidget* window, int flag) {
    if (!window)
        return;
    const bool on = flag != 0;
    Qt::WindowFlags wanted = window->windowFlags();
    wanted.setFlag(Qt::WindowStaysOnTopHint, on);
    // Where the system can, it puts the window in its layer itself, each time it is asked.
    if (QWindow* handle = window->windowHandle())
        setTopmostNatively(handle, on);
    if (window->windowFlags() == wanted)
        return;
    if (QWindow* handle = window->windowHandle()) {
        // Changing the flags through the widget would hide and show the window again; the
        // native window takes the new layer as it stands.
        window->overrideWindowFlags(wanted);
        handle->setFlags(wanted);
    } else {
        window->setWindowFlags(wanted);
    }
}

void ScrollTextHorizontally(QAbstractScrollArea* box, int characters, int lines) {
    if (!box)
        return;
    // Scroll bars of a text box move without taking the focus, so it stays where it was.
    QScrollBar* h = box->horizontalScrollBar();
    h->setValue(h->value() + characters * box->fontMetrics().averageCharWidth());
    QScrollBar* v = box->verticalScrollBar();
    const bool byLine = qobject_cast<QPlainTextEdit*>(box) != nullptr;
    v->setValue(v->value() + lines * (byLine ? 1 : box->fontMetrics().lineSpacing()));
}

int listHitTest(const QListWidget* list, QPoint clientPixels) {
    if (!list)
        return -1;
    const QListWidgetItem* item = list->itemAt(clientPixels);
    if (!item)
        return -1;
    const int row = list->row(item);
    return row >= 0 && row < list->count() ? row : -1;
}

void sizeDropDown(QComboBox* combo, const QRect& pixels) {
    if (!combo)
        return;
    combo->move(pixels.left(), pixels.top());
    combo->resize(pixels.width(), combo->height());
    // The rest of the height is the opened list; it holds as many items as fit there.
    // An empty box has no row to measure; asking its view would build the list window early.
    const int rowHeight =
        qMax(1, combo->count() > 0 && combo->view() ? combo->view()->sizeHintForRow(0) : 0);
    const int fitting = (pixels.height() - combo->height()) /
                        (rowHeight > 1 ? rowHeight : qMax(1, combo->fontMetrics().height()));
    combo->setMaxVisibleItems(qMax(1, fitting));
}

void setCursorPos(QPoint screenPixels) {
    QCursor::setPos(screenPixels);
}

int scrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void releaseMouse(QWidget* pressed) {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (!pressed)
        return;
    // Let the pressed widget see the release it would otherwise wait for.
    const QPoint global = QCursor::pos();
    QMouseEvent release(QEvent::MouseButtonRelease, pressed->mapFromGlobal(global), global,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pressed, &release);
}

} // namespace winsys
