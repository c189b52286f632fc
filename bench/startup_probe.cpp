// Starts Stowlet and ends the process as soon as its main window has come up.

#include "ui/application.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return runStowlet(app, [](Form1&) { std::_Exit(0); });
}
