#pragma once
// The one QApplication of a test executable, made on first use.

#include <QByteArray>

#include <functional>
#include <string>

class QApplication;

namespace test_support {

// Offscreen unless QT_QPA_PLATFORM says otherwise; with the program's screen font and keyboard.
QApplication &application();
// The application made on the X display `display` (":N"); false, `failure` saying why, when
// the toolkit does not use it.
bool applicationOnDisplay(const QByteArray &display, std::string &failure);

// Runs the application's events until `done` holds or `ms` have passed; whether it holds.
bool waitFor(const std::function<bool()> &done, int ms = 20000);

} // namespace test_support
