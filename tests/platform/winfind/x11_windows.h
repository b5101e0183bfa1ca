#pragma once
// Looks at the display without the finder under test (kept apart: Xlib's macros clash with
// the test framework's names).

#include <string>

// Any top-level window of the display named by DISPLAY, mapped or not, with this WM_NAME.
bool anyWindowNamed(const std::string &caption);
// How many top-level windows, mapped or not, have this WM_NAME.
int countWindowsNamed(const std::string &caption);

// Asks the top-level window with this WM_NAME (UTF-8 as the toolkit writes it) to close, as a
// window manager's close button does (WM_DELETE_WINDOW). False when no such window is there.
bool closeWindowNamed(const std::string &caption);

// Whether the keyboard (the X input focus) is with the top-level window with this WM_NAME or a
// window inside it.
bool keyboardIsWithWindowNamed(const std::string &caption);

// The key named as X names its symbols ("F1") pressed and released as the keyboard does it,
// reaching the window that has the keyboard. False where the display takes no such keys.
bool typeKeyNamed(const char *name);
