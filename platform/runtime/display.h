#pragma once
// Where a windowed program shows its windows: on the X11 display that DISPLAY names, where the
// host window is looked for and the keys are read, whatever the session's type or the toolkit's
// platform list says (a Wayland desktop's XWayland included). Decided before the toolkit
// starts, which would otherwise pick its Wayland plugin on such a desktop, or end the program
// with an abort and a text in English.

#include <string>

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

// Starts the toolkit on the chosen platform: QT_QPA_PLATFORM holds it until restore(), which
// gives the session its own value back once the toolkit stands, so that a viewer the program
// opens chooses its own.
class ToolkitPlatform {
public:
    explicit ToolkitPlatform(const std::string &platform);
    ~ToolkitPlatform();
    ToolkitPlatform(const ToolkitPlatform &) = delete;
    ToolkitPlatform &operator=(const ToolkitPlatform &) = delete;

    void restore();

private:
    bool m_restored = false;
    bool m_hadValue = false;
    std::string m_sessionValue;
};
