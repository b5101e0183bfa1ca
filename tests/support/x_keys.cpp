#include "tests/support/x_keys.h"

#include <X11/Xatom.h>

#include <initializer_list>

namespace test_support {

Time xServerTime(Display *x, Window stamp)
{
    XSelectInput(x, stamp, PropertyChangeMask);
    XChangeProperty(x, stamp, XInternAtom(x, "RENTFORM_TEST_TIME", False), XA_STRING, 8,
                    PropModeAppend, nullptr, 0);
    XEvent e{};
    XWindowEvent(x, stamp, PropertyChangeMask, &e);
    return e.xproperty.time;
}

void sendXKey(Display *x, Window to, const TeclaX &key, Time time)
{
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = x;
        e.xkey.window = to;
        e.xkey.root = DefaultRootWindow(x);
        e.xkey.time = time;
        e.xkey.state = key.state;
        e.xkey.keycode = XKeysymToKeycode(x, key.sym);
        e.xkey.same_screen = True;
        XSendEvent(x, to, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
}

} // namespace test_support
