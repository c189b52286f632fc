/*
 * Checks the geometry of a popup placed by the pointer: its size and position, its border lines,
 * the conversion to pixels, and when the pointer has moved too far away. Lengths are in twips, 15
 * to a pixel, while pointer positions and the scroll bar width are in pixels. LayoutPopup combines
 * the screen input with a label size and returns the window, its parts and the border. The
 * expected numbers depend on the screen set up in one helper, so changing that helper shifts them.
 */
#include "viewer/popuplayout.h"

#include <QtTest>

using namespace popuplayout;

class TestPopupLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void measuresBeforePlacing();
    void border();
    void pixels_data();
    void pixels();
    void pointerWatch_data();
    void pointerWatch();
};

namespace {

QRectF rectF(const twips::RectF& r) {
    return QRectF(r.left, r.top, r.width, r.height);
}

// 1920 x 1080 pixels, 17-pixel scroll bars.
LayoutInput screen(int cursorX, int cursorY) {
    // 1920 * 15 = 28800 and 1080 * 15 = 16200; the cursor is passed on in pixels.
    LayoutInput in;
    in.screenWidth = 28800;
    in.screenHeight = 16200;
    in.scrollBarPx = 17;
    in.cursorX = cursorX;
    in.cursorY = cursorY;
    in.lastPost = 30;
    return in;
}

} // namespace

void TestPopupLayout::layout_data() {
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<double>("labelHeight");
    QTest::addColumn<int>("cursorX");
    QTest::addColumn<int>("cursorY");
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QRectF>("text1");

    // Text1 3090 x 2255, window 3420 x 2330, bottom 300 below and left 500 left of the pointer.
    QTest::newRow("pointer mid-screen")
        << 3000.0 << 2000.0 << 800 << 600 << QRectF(11500, 6970, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
    QTest::newRow("page taller than the screen")
        << 3000.0 << 16000.0 << 800 << 1079 << QRectF(11500, 285, 3420, 16200)
        << QRectF(45, 45, 3090, 16125);
    // 15945 + 255 = 16200 already reaches the screen height, so the text is cut to 16200 - 75 =
    // 16125 and the window fills the screen exactly.
    QTest::newRow("box as high as the screen")
        << 3000.0 << 15945.0 << 800 << 1079 << QRectF(11500, 285, 3420, 16200)
        << QRectF(45, 45, 3090, 16125);
    // The text box is compared with the screen, not the window. 15895 + 255 = 16150 is below 16200
    // and stays uncut, so the window becomes 16225, higher than the screen.
    QTest::newRow("box shorter by less than 75")
        << 3000.0 << 15895.0 << 800 << 1079 << QRectF(11500, 260, 3420, 16225)
        << QRectF(45, 45, 3090, 16150);
    // 14311 + 90 = 14401 is cut to half the screen, 14400. The limit applies to the text, so the
    // window is 330 wider.
    QTest::newRow("wider than half the screen")
        << 14311.0 << 2000.0 << 800 << 600 << QRectF(11500, 6970, 14730, 2330)
        << QRectF(45, 45, 14400, 2255);
    QTest::newRow("just fits half the screen")
        << 14220.0 << 2000.0 << 800 << 600 << QRectF(11500, 6970, 14640, 2330)
        << QRectF(45, 45, 14310, 2255);
    // 1500 + 300 - 2330 = -530 would be above the screen, so the top is held at 0.
    QTest::newRow("pointer near the top")
        << 3000.0 << 2000.0 << 800 << 100 << QRectF(11500, 0, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
    QTest::newRow("pointer near the right edge")
        << 3000.0 << 2000.0 << 1900 << 600 << QRectF(25380, 6970, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
    // 1725 * 15 - 500 + 3420 = 28795 stays within 28800. One pixel further gives 28810, and the
    // window is moved back to 28800 - 3420 = 25380.
    QTest::newRow("right edge not quite reached")
        << 3000.0 << 2000.0 << 1725 << 600 << QRectF(25375, 6970, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
    QTest::newRow("right edge just passed")
        << 3000.0 << 2000.0 << 1726 << 600 << QRectF(25380, 6970, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
    // The left edge is not held to the screen: 150 - 500 = -350 stands.
    QTest::newRow("pointer near the left edge")
        << 3000.0 << 2000.0 << 10 << 600 << QRectF(-350, 6970, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
    // The bottom is not held either: 14155 + 2330 = 16485 is past 16200.
    QTest::newRow("pointer near the bottom")
        << 3000.0 << 2000.0 << 800 << 1079 << QRectF(11500, 14155, 3420, 2330)
        << QRectF(45, 45, 3090, 2255);
}

void TestPopupLayout::layout() {
    QFETCH(double, labelWidth);
    QFETCH(double, labelHeight);
    QFETCH(int, cursorX);
    QFETCH(int, cursorY);
    QFETCH(QRectF, window);
    QFETCH(QRectF, text1);
    const PopupGeometry g =
        LayoutPopup(screen(cursorX, cursorY), twips::SizeF{labelWidth, labelHeight});
    QCOMPARE(rectF(g.window), window);
    QCOMPARE(rectF(g.text1), text1);
    // The scroll bar stands right of the text, between the bottom and right border lines.
    QCOMPARE(rectF(g.vscroll1), QRectF(45 + text1.width(), 30, 255, window.height() - 60));
    QCOMPARE(g.vscrollMaximum, 30);
    // The label comes back with no size, whatever size was measured.
    QCOMPARE(rectF(g.label1), QRectF(45, 45, 0, 0));
    QCOMPARE(g.border, DrawBorder(window.width(), window.height()));
}

void TestPopupLayout::measuresBeforePlacing() {
    // 15900 is the screen height less 300, and a different pointer position below gives the same
    // height.
    QCOMPARE(measuringTextHeight(screen(0, 0)), 15900.0);
    const double asked = measuringTextHeight(screen(800, 600));
    const PopupGeometry g = LayoutPopup(screen(800, 600), twips::SizeF{3000, 2000});
    QCOMPARE(asked, 15900.0);
    QCOMPARE(rectF(g.window), QRectF(11500, 6970, 3420, 2330));
}

void TestPopupLayout::border() {
    const std::array<BorderLine, 4> lines = DrawBorder(3420, 2330);
    // The lines come in the order top, bottom, left, right. The far ones lie 30 inside the window:
    // 2330 - 30 = 2300 and 3420 - 30 = 3390. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    QCOMPARE(lines[0], (BorderLine{15, 15, 3405, 15}));
    QCOMPARE(lines[1], (BorderLine{15, 2300, 3405, 2300}));
    QCOMPARE(lines[2], (BorderLine{15, 15, 15, 2315}));
    QCOMPARE(lines[3], (BorderLine{3390, 15, 3390, 2315}));
}

void TestPopupLayout::pixels_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("pixels");
    QTest::newRow("whole") << 3420.0 << 228;
    // 22.5 / 15 = 1.5 and 37.5 / 15 = 2.5 both round to 2, the even neighbour.
    QTest::newRow("half up to even") << 22.5 << 2;
    QTest::newRow("half down to even") << 37.5 << 2;
    QTest::newRow("below half") << 7.0 << 0;
    QTest::newRow("negative half") << -22.5 << -2;
    QTest::newRow("half an odd screen") << 10237.5 << 682;
}

void TestPopupLayout::pixels() {
    QFETCH(double, length);
    QFETCH(int, pixels);
    QCOMPARE(twips::toPixels(length), pixels);
    // Position and size are rounded separately. With 22.5 for both, the width is 2, although the
    // right edge at 45 / 15 = 3 would leave only 1.
    QCOMPARE(twips::toPixels(twips::RectF{length, 15, length, 30}), QRect(pixels, 1, pixels, 2));
}

void TestPopupLayout::pointerWatch_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("answer");
    // The popup spans 1050 to 4050 across and 1545 to 3045 down, in twips.
    const int stay = int(WatchAnswer::Stay);
    const int close = int(WatchAnswer::Close);
    QTest::newRow("inside") << true << 150 << 150 << stay;
    QTest::newRow("45 left") << true << 67 << 150 << stay;
    QTest::newRow("60 left") << true << 66 << 150 << close;
    // The right side allows more than the others: 274 * 15 = 4110 is 60 past 4050 and stays, while
    // 60 past the left, top or bottom closes.
    QTest::newRow("60 right") << true << 274 << 150 << stay;
    QTest::newRow("75 right") << true << 275 << 150 << close;
    QTest::newRow("45 above") << true << 150 << 100 << stay;
    QTest::newRow("60 above") << true << 150 << 99 << close;
    QTest::newRow("45 below") << true << 150 << 206 << stay;
    QTest::newRow("60 below") << true << 150 << 207 << close;
    // The pointer is over the rectangle here, so the missing popup alone decides the answer.
    QTest::newRow("no popup") << false << 150 << 150 << int(WatchAnswer::StopTimer);
}

void TestPopupLayout::pointerWatch() {
    QFETCH(bool, open);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, answer);
    QCOMPARE(int(popuplayout::pointerWatch(open, x, y, twips::RectF{1050, 1545, 3000, 1500})),
             answer);
}

// QRect and QRectF belong to Qt Core, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(TestPopupLayout)
#include "tst_popuplayout.moc"
