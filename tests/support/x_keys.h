#pragma once
// Keys and clicks as the X server sends them, for the suites on a display of their own. Include
// after the test framework: Xlib's macros would replace its names.

#include <X11/Xlib.h>

namespace test_support {

// A key of the display: its symbol and the modifiers held with it.
struct TeclaX {
    KeySym sym;
    unsigned int state = 0;
};

// The X server's clock, by a property change it stamps on `stamp`, a window of `x`.
Time xServerTime(Display *x, Window stamp);

// The key pressed and released, sent to `to` stamped `time`, as the X server sends typed keys.
void sendXKey(Display *x, Window to, const TeclaX &key, Time time);
// The key only pressed, or only released: keys typed fast overlap.
void sendXKeyEvent(Display *x, Window to, const TeclaX &key, bool press, Time time);

// The key pressed, or released, as the keyboard does it (through the server's test extension):
// the X server holds it down until it is released, and sends it to the window that has the
// keyboard. False where the server has no such extension.
bool typeXKeyForReal(Display *x, KeySym sym, bool press);

// A click of the first button at (`atX`, `atY`) of the window `to`, the point (`rootX`,
// `rootY`) of the screen: pressed and released, stamped `time`, as the X server sends it.
void sendXClick(Display *x, Window to, int atX, int atY, int rootX, int rootY, Time time);

} // namespace test_support
