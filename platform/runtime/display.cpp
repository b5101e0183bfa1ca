#include "platform/runtime/display.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace {

// The platform the toolkit tries first: QT_QPA_PLATFORM holds a list ("wayland;xcb"), each
// entry a name with options after a colon; unset or empty, the toolkit takes xcb.
std::string_view firstPlatform(std::string_view list)
{
    return list.substr(0, list.find_first_of(";:"));
}

} // namespace

std::string displayProblem(const std::string &program)
{
    const std::string needs = program + " necesita una pantalla gráfica: ";
    const char *platforms = std::getenv("QT_QPA_PLATFORM");
    const std::string_view platform = firstPlatform(platforms ? platforms : "");
    if (platform == "offscreen" || platform == "minimal")
        return {};
    // A Wayland desktop's setting among them: without its own plugin the toolkit aborts, and
    // with it the windows would be out of reach of the host-window look-up.
    if (!platform.empty() && platform != "xcb")
        return needs + "QT_QPA_PLATFORM indica \"" + platforms
               + "\", y el programa solo se muestra en X11. Ejecútelo con QT_QPA_PLATFORM=xcb"
                 " (en un escritorio Wayland, por XWayland).";
    const char *name = std::getenv("DISPLAY");
    std::string why;
    if (!name || !*name)
        why = "la variable DISPLAY no está definida";
    else if (Display *display = XOpenDisplay(name))
        XCloseDisplay(display);
    else
        why = "no se puede abrir la pantalla \"" + std::string(name)
              + "\" que indica la variable DISPLAY";
    if (why.empty())
        return {};
    return needs + why
           + ". Ejecútelo en una sesión de escritorio, o entre a esta máquina con ssh -X desde"
             " una que la tenga.";
}
