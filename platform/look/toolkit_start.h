#pragma once
// How every windowed program starts its toolkit, the tests' application included, in one order:
// the display chosen before anything else, then the platform and the look held, the toolkit's
// command line made, the application built, and the session's own settings given back once it
// stands. A program settles its runtime folder between the display's choice and the start.

#include "platform/look/toolkit_look.h"
#include "platform/runtime/display.h"

#include <optional>
#include <string>
#include <utility>

namespace look {

// The toolkit platform `program`'s windows show on (chooseDisplay), decided before the
// application exists, since the toolkit ends the program on a missing display with no word of
// its own. Empty, after saying why on standard error, when they cannot be shown.
std::optional<std::string> toolkitPlatform(const std::string &program);

// What is held while the application is built; Toolkit<App> below is the one to use.
class ToolkitStart {
protected:
    // `argv0` is given to the toolkit as the program's name; without it, `name`.
    ToolkitStart(const std::string &platform, std::string name, const char *argv0);
    // Once the application stands.
    void started();

    ToolkitPlatform m_platform;
    ToolkitLook m_look;
    ToolkitArguments m_arguments;
    std::string m_name;
};

// The program's application (`App`, a QApplication), started on `platform` with the screens'
// look and no command line of the program's, and named `name`. It lives as long as this object.
template<class App>
class Toolkit : private ToolkitStart {
public:
    Toolkit(const std::string &platform, std::string name, const char *argv0 = nullptr)
        : ToolkitStart(platform, std::move(name), argv0)
        , m_application(m_arguments.argc(), m_arguments.argv())
    {
        started();
    }
    Toolkit(const Toolkit &) = delete;
    Toolkit &operator=(const Toolkit &) = delete;

    App &application() { return m_application; }

private:
    App m_application;
};

} // namespace look
