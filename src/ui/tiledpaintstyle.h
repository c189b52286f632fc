#pragma once

#include <QObject>
#include <QStyle>

// A style of the application's kind that draws scroll bars in tiles of 64 by 64 pixels. Qt's
// raster engine hands every fill of more than about a hundred spans (a row each, or a pixel
// each along a line) to its own pool of threads and waits for them: a scroll bar as tall as
// the screen woke them two dozen times each time it was drawn, and one without a range
// eighty times, most of what showing a popup cost beyond painting its text. The bars look as
// they did.
QStyle* makeTiledPaintStyle(QObject* owner);
