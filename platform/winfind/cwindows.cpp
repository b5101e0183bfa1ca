/*
 * Answers whether a window with a given caption is showing on the X display. CorreApp opens its
 * own connection and walks the root's children. For each viewable top-level window it finds the
 * client window inside any frame and compares that client's caption, read from _NET_WM_NAME
 * through readProperty or else from WM_NAME. While it walks, XErrorGuard keeps X errors from
 * vanished windows from ending the program, and the connection is closed before returning.
 */
#include "platform/winfind/cwindows.h"

#include "platform/winfind/xproperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <deque>
#include <vector>

namespace {

// A window may vanish while we look at it; Xlib's default handler would end the program.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

class XErrorGuard {
public:
    // Installs the ignoring handler and remembers the previous one, which the destructor puts
    // back.
    XErrorGuard() : m_previous(XSetErrorHandler(ignoreXError)) {}
    ~XErrorGuard() { XSetErrorHandler(m_previous); }

private:
    int (*m_previous)(Display *, XErrorEvent *);
};

std::vector<Window> childrenOf(Display *display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // The children Xlib returns are copied and its list is freed; a failed query gives an empty
    // vector.
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

bool isViewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    // Windows that are unmapped, or have an unmapped ancestor, are not IsViewable.
    return attributes.map_state == IsViewable;
}

bool hasProperty(Display *display, Window window, Atom property)
{
    return winfind::readProperty(display, window, property, AnyPropertyType, 0).type != None;
}

// Under a window manager the application's window sits inside a frame: the client is the
// descendant that carries WM_STATE. Without a manager the top-level window is the client.
Window clientWindow(Display *display, Window topLevel)
{
    // With only_if_exists set to True, the result is None when nothing on the server ever interned
    // WM_STATE, and that is taken as no window manager.
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None || hasProperty(display, topLevel, wmState))
        return topLevel;
    // The search is breadth-first, so the shallowest descendant carrying WM_STATE wins; when there
    // is none, the top-level window itself is used.
    std::deque<Window> pending;
    for (Window child : childrenOf(display, topLevel))
        pending.push_back(child);
    while (!pending.empty()) {
        const Window window = pending.front();
        pending.pop_front();
        if (hasProperty(display, window, wmState))
            return window;
        for (Window child : childrenOf(display, window))
            pending.push_back(child);
    }
    return topLevel;
}

} // namespace

std::string cWindows::fTituloVentana(void *displayHandle, unsigned long window) const
{
    auto *display = static_cast<Display *>(displayHandle);
    // A request of up to 1024 32-bit units reads at most 4096 bytes of the UTF-8 title.
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", True);
    if (netWmName != None && utf8String != None) {
        std::string caption
            = winfind::readProperty(display, window, netWmName, utf8String, 1024).bytes;
        if (!caption.empty())
            return caption;
    }

    XTextProperty property;
    if (!XGetWMName(display, window, &property) || !property.value)
        return {};
    std::string caption;
    char **list = nullptr;
    int count = 0;
    // Xutf8TextPropertyToTextList returns a positive count of unconvertible characters on partial
    // success and a negative code on failure, hence the test >= Success.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list) {
        if (count > 0 && list[0])
            caption = list[0];
        XFreeStringList(list);
    }
    XFree(property.value);
    return caption;
}

bool cWindows::CorreApp(const std::string &sApp) const
{
    if (sApp.empty())
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool found = false;
    {
        XErrorGuard guard;
        const Window root = DefaultRootWindow(display);
        for (Window topLevel : childrenOf(display, root)) {
            if (!isViewable(display, topLevel))
                continue;
            const Window client = clientWindow(display, topLevel);
            // A framed client that is not viewable is skipped, even when its frame is viewable.
            if (client != topLevel && !isViewable(display, client))
                continue;
            const std::string caption = fTituloVentana(display, client);
            if (!caption.empty() && caption == sApp) {
                found = true;
                break;
            }
        }
        // Flushes the pending requests while the ignoring handler is still installed, so their
        // errors reach it and not the handler the guard restores.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return found;
}
