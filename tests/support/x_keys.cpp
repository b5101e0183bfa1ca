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
    sendXKeyEvent(x, to, key, true, time);
    sendXKeyEvent(x, to, key, false, time);
}

void sendXKeyEvent(Display *x, Window to, const TeclaX &key, bool press, Time time)
{
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = x;
    e.xkey.window = to;
    e.xkey.root = DefaultRootWindow(x);
    e.xkey.time = time;
    e.xkey.state = key.state;
    e.xkey.keycode = XKeysymToKeycode(x, key.sym);
    e.xkey.same_screen = True;
    XSendEvent(x, to, True, press ? KeyPressMask : KeyReleaseMask, &e);
}

void sendXClick(Display *x, Window to, int atX, int atY, int rootX, int rootY, Time time)
{
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = x;
        e.xbutton.window = to;
        e.xbutton.root = DefaultRootWindow(x);
        e.xbutton.time = time;
        e.xbutton.x = atX;
        e.xbutton.y = atY;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        // To the client that made the window, whatever events it asked for.
        XSendEvent(x, to, False, NoEventMask, &e);
    }
}

} // namespace test_support
