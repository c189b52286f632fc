// The smallest Qt Widgets program that shows Japanese text: one label, ended as soon as it has
// come up. Beside the empty window it shows what loading the fonts alone costs.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("検索スタート"));
    window.show();
    QTimer::singleShot(0, &window, [] { std::_Exit(0); });
    return app.exec();
}
