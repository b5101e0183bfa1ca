#pragma once
// Where a windowed program shows its windows: on the X11 display that DISPLAY names, where the
// host window is looked for and the keys are read, whatever the session's type or the toolkit's
// platform list says (a Wayland desktop's XWayland included). Decided before the toolkit
// starts, which would otherwise pick its Wayland plugin on such a desktop, or end the program
// with an abort and a text in English.

#include "platform/runtime/held_variable.h"

#include <string>
#include <utility>

struct DisplayChoice {
    // What the program says on standard error before it ends with status 1 ("" when it can
    // show its windows).
    std::string problem;
    // The toolkit platform to start with: the X11 one, its options kept where the list gives
    // them; or the list as it stands where it names offscreen or minimal first, which need no
    // display (the tests).
    std::string platform;
};

DisplayChoice chooseDisplay(const std::string &program);

// The command line the toolkit is given: the program's name alone. The toolkit takes options
// of its own from the program's (-platform wayland, -display, -style), which would overrule the
// display chosen here and the look the screens are drawn for.
class ToolkitArguments {
public:
    explicit ToolkitArguments(std::string programName) : m_name(std::move(programName)) {}
    ToolkitArguments(const ToolkitArguments &) = delete;
    ToolkitArguments &operator=(const ToolkitArguments &) = delete;
    int &argc() { return m_argc; }
    char **argv() { return m_argv; }

private:
    std::string m_name;
    int m_argc = 1;
    char *m_argv[2] = {m_name.data(), nullptr};
};

// Starts the toolkit on the chosen platform: QT_QPA_PLATFORM holds it until restore(), which
// gives the session its own value back once the toolkit stands, so that a viewer the program
// opens chooses its own.
class ToolkitPlatform {
public:
    explicit ToolkitPlatform(const std::string &platform);

    void restore();

private:
    HeldVariable m_held;
};
