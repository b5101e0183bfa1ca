/*
 * Opens its own connection to the display on each call, copies the single pixel at (x, y) of the
 * root window, and closes the connection before returning.
 */
#include "x11_pixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::optional<std::uint32_t> screenColourAt(int x, int y)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<std::uint32_t> colour;
    if (XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes,
                                  ZPixmap)) {
        // The mask keeps only the low 24 bits of the pixel value.
        colour = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
    }
    // Reached whether or not the image was read, so the connection is closed on both paths.
    XCloseDisplay(display);
    return colour;
}
