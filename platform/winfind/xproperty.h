#pragma once
// A window property read from the X server in one step: the request, the check of its type and
// item size, and the release of Xlib's copy. A missing property, one of another type than
// asked and a window that vanished (its X error goes to the caller's handler) all read as
// nothing, so every reader meets them alike.

#include <string>
#include <vector>

struct _XDisplay;

namespace winfind {

struct XProperty {
    unsigned long type = 0;  // the property's type; 0 (None) when there is no such property
    std::vector<long> items; // 32-bit items (atoms, windows, cardinals), as Xlib hands them
    std::string bytes;       // 8-bit items (a text)
};

// Up to `length` 32-bit units of `property` on `window`, of `type` (0: any type). Items come
// only when the property has that type, or any type was asked for.
XProperty readProperty(_XDisplay *display, unsigned long window, unsigned long property,
                       unsigned long type, long length);

} // namespace winfind
