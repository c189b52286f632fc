/*
 * Renders one scroll bar twice, once with the application's style and once with the style from
 * makeTiledPaintStyle, and compares the two pictures pixel by pixel. The data rows vary direction,
 * size, range, value and enabled state, and a single test body turns each row into both pictures.
 * A few slightly different pixels are tolerated, so the verdict rests on how many differ and by
 * how much.
 */
#include "ui/tiledpaintstyle.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

// Scroll bars drawn in tiles must look exactly as the application's style draws them whole.
class TestTiledPaintStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsAsTheStyle_data();
    void drawsAsTheStyle();
};

void TestTiledPaintStyle::drawsAsTheStyle_data() {
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("popup's bar, at the top") << Qt::Vertical << QSize(14, 796) << 1005 << 0 << true;
    QTest::newRow("popup's bar, further down")
        << Qt::Vertical << QSize(14, 796) << 1005 << 640 << true;
    QTest::newRow("one post: no range") << Qt::Vertical << QSize(14, 796) << 0 << 0 << true;
    QTest::newRow("tall and disabled") << Qt::Vertical << QSize(17, 300) << 50 << 10 << false;
    QTest::newRow("text box's bar") << Qt::Horizontal << QSize(400, 14) << 300 << 120 << true;
    QTest::newRow("wide, no range") << Qt::Horizontal << QSize(613, 16) << 0 << 0 << true;
    QTest::newRow("odd sizes over both edges") << Qt::Vertical << QSize(65, 129) << 7 << 3 << true;
    QTest::newRow("smaller than a tile") << Qt::Vertical << QSize(14, 60) << 5 << 2 << true;
}

void TestTiledPaintStyle::drawsAsTheStyle() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QSize, size);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QObject owner;
    QStyle* tiled = makeTiledPaintStyle(&owner);
    // Each call builds a fresh bar, so no state carries over from one picture to the other. A null
    // style leaves the bar with the application's own.
    const auto draw = [&](QStyle* style) {
        QScrollBar bar(orientation);
        if (style)
            bar.setStyle(style);
        // The range has to come before the value: a new bar ends at 99, so a value of 640 set
        // first would be cut to 99.
        bar.setRange(0, maximum);
        bar.setPageStep(20);
        bar.setValue(value);
        bar.setEnabled(enabled);
        bar.resize(size);
        return bar.grab().toImage();
    };
    const QImage whole = draw(nullptr).convertToFormat(QImage::Format_ARGB32);
    const QImage tiles = draw(tiled).convertToFormat(QImage::Format_ARGB32);
    // The loops below take their bounds from whole and read tiles at the same places, so the sizes
    // must match first.
    QCOMPARE(tiles.size(), whole.size());
    // Tiles are laid over what is below them, so an edge pixel drawn with part of its coverage
    // may round a few levels apart; a bar drawn twice over, or a tile missing, differs in whole
    // rows and columns.
    int differing = 0;
    int most = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y);
            const QRgb b = tiles.pixel(x, y);
            // The distance between two pixels is that of their worst channel: (10, 20, 30, 255)
            // against (12, 20, 25, 255) gives 5.
            const int apart =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (apart > 0)
                ++differing;
            most = std::max(most, apart);
        }
    }
    QVERIFY2(differing <= 6 && most <= 24,
             qPrintable(QStringLiteral("%1 pixels apart, by up to %2").arg(differing).arg(most)));
}

QTEST_MAIN(TestTiledPaintStyle)
#include "tst_tiledpaintstyle.moc"
