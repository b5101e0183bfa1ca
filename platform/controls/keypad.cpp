#include "platform/controls/keypad.h"

#include "platform/controls/window_style.h"

#include <QKeyEvent>
#include <QLocale>

#include <cstring>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace controls {

namespace {

// The key code of the keypad's decimal key in the X server's map, 0 where there is none. Read
// at each key: a new map may number the keys anew.
unsigned int xKeypadDecimalCode()
{
    Display *display = x11Display();
    if (!display)
        return 0;
    XkbDescPtr map = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!map)
        return 0;
    unsigned int code = 0;
    if (XkbGetNames(display, XkbKeyNamesMask, map) == Success && map->names && map->names->keys) {
        for (int k = map->min_key_code; k <= map->max_key_code && code == 0; ++k) {
            if (std::strncmp(map->names->keys[k].name, "KPDL", XkbKeyNameLength) == 0)
                code = static_cast<unsigned int>(k);
        }
    }
    XkbFreeKeyboard(map, 0, True);
    return code;
}

} // namespace

bool isKeypadDecimal(const QKeyEvent *event)
{
    const QString text = event->text();
    // No layout puts a digit on the key: the digits typed into a box cost no look-up.
    if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isDigit())
        return false;
    if (event->modifiers() & Qt::KeypadModifier) {
        return text == QLatin1String(",") || text == QLatin1String(".")
               || text == QLocale::system().decimalPoint();
    }
    return event->nativeScanCode() != 0 && event->nativeScanCode() == xKeypadDecimalCode();
}

} // namespace controls
