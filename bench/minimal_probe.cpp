// The smallest Qt Widgets program: one empty window, ended as soon as it has painted.

#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    stowletbench::exitAfterFirstPaint();
    QWidget window;
    window.show();
    return app.exec();
}
