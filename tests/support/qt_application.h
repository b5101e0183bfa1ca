#pragma once
// The one QApplication of a test executable, made on first use.

class QApplication;

namespace test_support {

// Offscreen unless QT_QPA_PLATFORM says otherwise; with the program's screen font and keyboard.
QApplication &application();

} // namespace test_support
