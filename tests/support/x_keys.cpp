/*
 * Builds X events by hand and sends them with XSendEvent, so a window gets keys and clicks stamped
 * with a time the caller picks, such as one from xServerTime. typeXKeyForReal goes through the
 * server's test extension instead.
 */
#include "tests/support/x_keys.h"

#include <X11/Xatom.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace test_support {

Time xServerTime(Display *x, Window stamp)
{
    XSelectInput(x, stamp, PropertyChangeMask);
    // Appending zero bytes still changes the property, so the server sends a PropertyNotify
    // carrying its own timestamp. The mask is selected first so that this event reaches the
    // client.
    XChangeProperty(x, stamp, XInternAtom(x, "RENTFORM_TEST_TIME", False), XA_STRING, 8,
                    PropModeAppend, nullptr, 0);
    XEvent e{};
    XWindowEvent(x, stamp, PropertyChangeMask, &e);
    return e.xproperty.time;
}

void sendXKey(Display *x, Window to, const TeclaX &key, Time time)
{
    // Both events carry one time, so the receiver sees the press and the release at the same
    // instant.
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

bool typeXKeyForReal(Display *x, KeySym sym, bool press)
{
    // Uses a separate connection on the same display, so the raw request never mixes with Xlib's
    // queue on `x`. It is closed before every return.
    xcb_connection_t *c = xcb_connect(DisplayString(x), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const char name[] = "XTEST";
    xcb_query_extension_reply_t *extension
        = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
    const bool present = extension && extension->present;
    if (present) {
        // Its FakeInput request: the type of event and the key's code, at once; the library
        // fills in the opcode and the length.
        uint8_t request[36] = {};
        request[1] = 2;
        request[4] = press ? KeyPress : KeyRelease;
        request[5] = static_cast<uint8_t>(XKeysymToKeycode(x, sym));
        iovec parts[3] = {};
        // xcb_send_request needs two spare entries before the vector it is given, for its own use,
        // so the request sits in the third.
        parts[2].iov_base = request;
        parts[2].iov_len = sizeof request;
        const xcb_protocol_request_t protocol{1, nullptr, extension->major_opcode, 1};
        xcb_send_request(c, 0, &parts[2], &protocol);
        // A round trip: the server has handled it when this returns.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    std::free(extension);
    xcb_disconnect(c);
    return present;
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
        // The button is still held during the release, so the state shows Button1Mask, as in a
        // real click.
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        // To the client that made the window, whatever events it asked for.
        XSendEvent(x, to, False, NoEventMask, &e);
    }
}

} // namespace test_support
