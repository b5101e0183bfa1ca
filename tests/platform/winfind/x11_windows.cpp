/*
 * Inspects the X display named by DISPLAY directly through Xlib, so the tests can check windows
 * without the finder under test. Each public function opens its own connection, does one job and
 * closes it, so no state survives between calls. Name matching lives in windowsNamed, which takes
 * the root window's direct children as the top-level windows. On that base it counts windows,
 * sends a close request, follows the input focus up to its top-level window and presses keys.
 */
#include "x11_windows.h"

#include "tests/support/x_keys.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

// WM_NAME of type STRING is Latin-1.
std::string latin1ToUtf8(const char *text)
{
    // Bytes below 0x80 are copied as they are. Any other Latin-1 byte needs exactly two UTF-8
    // bytes; for example, 0xF3 gives 0xC0|3 = 0xC3 and then 0x80|0x33 = 0xB3.
    std::string out;
    for (const char *p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The top-level windows with this WM_NAME, in stacking order.
std::vector<Window> windowsNamed(Display *display, const std::string &caption)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    // Only the root's direct children are checked, so windows nested inside them are never
    // matched.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XTextProperty property;
            if (XGetWMName(display, children[i], &property) && property.value) {
                const char *name = reinterpret_cast<const char *>(property.value);
                // The raw comparison covers names already stored as UTF-8 or ASCII. The Latin-1
                // conversion is tried only for names typed STRING.
                if (caption == name
                    || (property.encoding == XA_STRING && caption == latin1ToUtf8(name)))
                    found.push_back(children[i]);
                // Each name's value is freed inside the loop, and the children array is freed
                // after it.
                XFree(property.value);
            }
        }
        if (children)
            XFree(children);
    }
    return found;
}

Window windowNamed(Display *display, const std::string &caption)
{
    const std::vector<Window> found = windowsNamed(display, caption);
    // 0 stands for no window; with several matches, the first one that XQueryTree lists wins.
    return found.empty() ? 0 : found.front();
}

} // namespace

bool anyWindowNamed(const std::string &caption)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool found = windowNamed(display, caption) != 0;
    XCloseDisplay(display);
    return found;
}

int countWindowsNamed(const std::string &caption)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const auto count = static_cast<int>(windowsNamed(display, caption).size());
    XCloseDisplay(display);
    return count;
}

bool closeWindowNamed(const std::string &caption)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = windowNamed(display, caption);
    if (window) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        // Format 32 lets data.l carry the WM_DELETE_WINDOW atom and a timestamp. With an empty
        // event mask, the event goes to the client that created the window.
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(
            XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &close);
        // Pushes the request out before the connection is closed.
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
}

bool keyboardIsWithWindowNamed(const std::string &caption)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window named = windowNamed(display, caption);
    // The toolkit may give the keyboard to a window inside the top-level one.
    bool inside = false;
    // Climbs from the focus window through its parents, stopping at a match, at None or
    // PointerRoot, or once the parent is the root. For example, with focus on inner window W2
    // inside top-level W1: the first pass finds no match and moves to W1, and the second pass
    // matches. No named window means no loop at all.
    for (Window w = focus; named && w != None && w != PointerRoot && !inside;) {
        inside = w == named;
        Window root = 0;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // When the parent is the root, w was itself top-level and has already been compared, so
        // the walk ends.
        w = parent == root ? None : parent;
    }
    XCloseDisplay(display);
    return inside;
}

bool typeKeyNamed(const char *name)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeySym key = XStringToKeysym(name);
    // The release is sent only if the press succeeded, and an unknown key name sends neither.
    const bool typed = key != NoSymbol && test_support::typeXKeyForReal(display, key, true)
                       && test_support::typeXKeyForReal(display, key, false);
    XCloseDisplay(display);
    return typed;
}
