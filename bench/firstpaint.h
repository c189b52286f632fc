#pragma once

// Ends a start-up probe once the first window has painted: the exit is queued behind the paint,
// so it runs when the window and all its children are drawn and handed to the display.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace stowletbench {

class FirstPaintExit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                m_seen = true;
                QTimer::singleShot(0, [] { std::_Exit(0); });
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

// Call once the application exists, before any window is shown.
inline void exitAfterFirstPaint() {
    QCoreApplication::instance()->installEventFilter(new FirstPaintExit);
}

} // namespace stowletbench
