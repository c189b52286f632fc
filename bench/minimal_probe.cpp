// The smallest Qt Widgets program: one empty window, ended as soon as it has come up.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QTimer::singleShot(0, &window, [] { std::_Exit(0); });
    return app.exec();
}
