// Starts Stowlet and ends the process as soon as its main window has painted.

#include "firstpaint.h"

#include "ui/application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    stowletbench::exitAfterFirstPaint();
    return runStowlet(app, {});
}
