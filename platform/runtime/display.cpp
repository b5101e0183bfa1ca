#include "platform/runtime/display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// QT_QPA_PLATFORM holds a list ("wayland;xcb"), each entry a name with options after a colon.
std::string_view entryName(std::string_view entry)
{
    return entry.substr(0, entry.find(':'));
}

// The list's X11 entry with its options ("xcb:nograb"), else the plain one.
std::string x11Entry(std::string_view list)
{
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (entryName(entry) == "xcb")
            return std::string(entry);
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return "xcb";
}

// The X library writes a server's refusal ("Authorization required, but no authorization
// protocol specified") on standard error itself, in English, before the program's own words:
// the probe's output is dropped.
bool opens(const char *name)
{
    std::fflush(stderr);
    const int kept = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = kept >= 0 && nowhere >= 0 && dup2(nowhere, STDERR_FILENO) >= 0;
    Display *display = XOpenDisplay(name);
    if (quiet)
        dup2(kept, STDERR_FILENO);
    if (kept >= 0)
        close(kept);
    if (nowhere >= 0)
        close(nowhere);
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

DisplayChoice chooseDisplay(const std::string &program)
{
    const char *setting = std::getenv("QT_QPA_PLATFORM");
    const std::string_view list = setting ? setting : "";
    const std::string_view first = entryName(list.substr(0, list.find(';')));
    if (first == "offscreen" || first == "minimal")
        return {{}, std::string(list)};

    const char *name = std::getenv("DISPLAY");
    std::string why;
    if (!name || !*name)
        why = "la variable DISPLAY no está definida";
    else if (!opens(name))
        why = "no se puede abrir la pantalla \"" + std::string(name)
              + "\" que indica la variable DISPLAY";
    if (why.empty())
        return {{}, x11Entry(list)};

    const std::string needs = program + " necesita una pantalla gráfica: " + why;
    // On a Wayland desktop the clerk is already in a session: what is missing is its X server.
    const char *session = std::getenv("XDG_SESSION_TYPE");
    if (isSet("WAYLAND_DISPLAY") || (session && std::string_view(session) == "wayland"))
        return {needs
                    + ". El programa se muestra en X11: en un escritorio Wayland, active"
                      " XWayland, que define DISPLAY.",
                {}};
    return {needs
                + ". Ejecútelo en una sesión de escritorio, o entre a esta máquina con ssh -X"
                  " desde una que la tenga.",
            {}};
}

ToolkitPlatform::ToolkitPlatform(const std::string &platform)
    : m_held("QT_QPA_PLATFORM", platform.c_str())
{}

void ToolkitPlatform::restore()
{
    m_held.restore();
}
