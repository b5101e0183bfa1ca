/*
 * Wraps XGetWindowProperty so that callers get the property's type plus either 32-bit items or
 * bytes, and Xlib's buffer is freed on every path.
 */
#include "platform/winfind/xproperty.h"

#include <X11/Xlib.h>

namespace winfind {

XProperty readProperty(Display *display, Window window, Atom property, Atom type, long length)
{
    XProperty read;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, length, False, type,
                                          &actual, &format, &count, &after, &data);
    if (status == Success) {
        read.type = actual;
        // Format-16 data is not copied. When the type differs from the one asked for, the actual
        // type is returned with no items.
        if (data && (type == AnyPropertyType || actual == type)) {
            if (format == 32)
                read.items.assign(reinterpret_cast<const long *>(data),
                                  reinterpret_cast<const long *>(data) + count);
            else if (format == 8)
                read.bytes.assign(reinterpret_cast<const char *>(data), count);
        }
    }
    if (data)
        XFree(data);
    return read;
}

} // namespace winfind
