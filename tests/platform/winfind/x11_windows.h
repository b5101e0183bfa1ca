#pragma once
// Looks at the display without the finder under test (kept apart: Xlib's macros clash with
// the test framework's names).

#include <string>

// Any top-level window of the display named by DISPLAY, mapped or not, with this WM_NAME.
bool anyWindowNamed(const std::string &caption);
