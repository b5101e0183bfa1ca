#include "x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool anyWindowNamed(const std::string &caption)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XTextProperty property;
            if (XGetWMName(display, children[i], &property) && property.value) {
                found = caption == reinterpret_cast<const char *>(property.value);
                XFree(property.value);
            }
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}
