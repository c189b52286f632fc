#pragma once

#include <functional>

class Form1;
class QApplication;

// Japanese for Qt's own texts, the windows' font and Stowlet's icon; once, before any window
// is made.
void prepareJapaneseDesktop(QApplication& app);

// Runs Stowlet in app: one instance per user, the main window, the event loop. A start that
// finds another instance running hands over to it and returns 0 at once. shown, when given,
// is called once when the main window has come up (the benchmarks stop there).
int runStowlet(QApplication& app, const std::function<void(Form1&)>& shown = {});
