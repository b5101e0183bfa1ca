#pragma once
// The window finder: is the host program's main window open on this display?

#include <string>

class cWindows {
public:
    // True when a visible top-level window of the X display named by DISPLAY has exactly
    // this caption (case and blanks count). No display means no host: False.
    bool CorreApp(const std::string &sApp) const;

private:
    // The caption of a window as UTF-8: _NET_WM_NAME, else WM_NAME; "" when it has none.
    std::string fTituloVentana(void *display, unsigned long window) const;
};
