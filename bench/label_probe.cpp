// The smallest Qt Widgets program that shows Japanese text: one label, ended as soon as it has
// painted. Beside the empty window it shows what loading the fonts alone costs.

#include "firstpaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    stowletbench::exitAfterFirstPaint();
    QLabel window(QStringLiteral("検索スタート"));
    window.show();
    return app.exec();
}
