/*
 * Tests chooseDisplay, which picks the toolkit platform from QT_QPA_PLATFORM, DISPLAY and the
 * session variables or returns a problem text, and ToolkitPlatform, which holds QT_QPA_PLATFORM at
 * the chosen value only until restore. Problem texts are kNeeds, then the reason, then one closing
 * hint: kXWayland where the session type or a WAYLAND_DISPLAY socket shows Wayland, kElsewhere
 * otherwise. A real display comes from an Xvfb server started for the first test and stopped at
 * its end.
 */
#include "platform/runtime/display.h"

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

const std::string kNeeds = "kalvari-host necesita una pantalla gráfica: ";
const std::string kElsewhere = ". Ejecútelo en una sesión de escritorio, o entre a esta máquina"
                               " con ssh -X desde una que la tenga.";
const std::string kXWayland = ". El programa se muestra en X11: en un escritorio Wayland, active"
                              " XWayland, que define DISPLAY.";

// Each platform list the session may give the toolkit, beside each display and session type:
// wherever an X server opens the windows show on X11, and only the offscreen and minimal
// platforms, which need no display, are kept as given.
TEST(ChooseDisplay, X11WheneverADisplayOpensWhateverTheSessionSays)
{
    QProcess server;
    std::string failure;
    // startXvfb gives the name of a display that opens, or an empty string with the reason in
    // failure.
    const std::string open = test_support::startXvfb(server, failure).toStdString();
    ASSERT_FALSE(open.empty()) << failure;
    // ":4093" serves as a display that cannot open, which holds only while no X socket of that
    // number exists.
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4093"));
    const std::string unset = kNeeds + "la variable DISPLAY no está definida";
    const std::string closed
        = kNeeds + "no se puede abrir la pantalla \":4093\" que indica la variable DISPLAY";
    // WaylandSocketOnly sets WAYLAND_DISPLAY while XDG_SESSION_TYPE says x11, so a Wayland socket
    // alone also brings the Wayland hint.
    enum Session { X11, Wayland, WaylandSocketOnly };
    // Options after a colon stay with xcb, as in "xcb:nograb", while other platforms such as eglfs
    // or vnc become plain xcb once a display opens.
    const struct {
        const char *platform; // nullptr: unset
        std::optional<std::string> display;
        Session session;
        std::string platformChosen; // "" with a problem
        std::string problem;
    } cases[] = {
        {nullptr, open, X11, "xcb", ""},
        {nullptr, open, Wayland, "xcb", ""},
        {nullptr, open, WaylandSocketOnly, "xcb", ""},
        {"", open, Wayland, "xcb", ""},
        {"xcb", open, X11, "xcb", ""},
        {"wayland", open, Wayland, "xcb", ""},
        {"wayland;xcb", open, Wayland, "xcb", ""},
        {"wayland-egl;xcb:nograb", open, Wayland, "xcb:nograb", ""},
        {"xcb:nograb;wayland", open, X11, "xcb:nograb", ""},
        {"eglfs", open, X11, "xcb", ""},
        {"vnc:size=800x600", open, X11, "xcb", ""},
        {nullptr, std::nullopt, X11, "", unset + kElsewhere},
        {nullptr, std::string(), X11, "", unset + kElsewhere},
        {nullptr, ":4093", X11, "", closed + kElsewhere},
        {"xcb:nograb", std::nullopt, X11, "", unset + kElsewhere},
        {"xcb;wayland", ":4093", X11, "", closed + kElsewhere},
        {"eglfs", std::nullopt, X11, "", unset + kElsewhere},
        {nullptr, std::nullopt, Wayland, "", unset + kXWayland},
        {"wayland;xcb", std::nullopt, Wayland, "", unset + kXWayland},
        {"wayland", ":4093", WaylandSocketOnly, "", closed + kXWayland},
        {"offscreen", std::nullopt, X11, "offscreen", ""},
        {"offscreen", open, Wayland, "offscreen", ""},
        {"minimal", ":4093", X11, "minimal", ""},
        {"offscreen:fontengine=freetype", std::nullopt, X11, "offscreen:fontengine=freetype", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "(unset)") + ", DISPLAY "
                     + c.display.value_or("(unset)") + ", session " + std::to_string(c.session));
        // Each ScopedEnv sets its variable for this round, or unsets it when given nullptr.
        const test_support::ScopedEnv platform{"QT_QPA_PLATFORM", c.platform};
        const test_support::ScopedEnv display{"DISPLAY", c.display ? c.display->c_str() : nullptr};
        const test_support::ScopedEnv type{"XDG_SESSION_TYPE",
                                           c.session == Wayland ? "wayland" : "x11"};
        const test_support::ScopedEnv socket{"WAYLAND_DISPLAY",
                                             c.session == X11 ? nullptr : "wayland-0"};
        // The name passed in begins the problem text, as kNeeds shows.
        const DisplayChoice chosen = chooseDisplay("kalvari-host");
        EXPECT_EQ(chosen.problem, c.problem);
        EXPECT_EQ(chosen.platform, c.platformChosen);
    }
    // Stops the Xvfb server, waiting up to 3 seconds for it to end.
    server.terminate();
    server.waitForFinished(3000);
}

// The toolkit starts on the chosen platform, and whatever the program opens afterwards sees
// the session's own setting again, set or unset.
TEST(ToolkitPlatform, HoldsTheChoiceOnlyUntilTheToolkitStands)
{
    // Runs once with QT_QPA_PLATFORM unset and once set, since restore must bring back either
    // state.
    for (const char *session : {static_cast<const char *>(nullptr), "wayland;xcb"}) {
        const test_support::ScopedEnv given{"QT_QPA_PLATFORM", session};
        {
            // Until restore, the chosen platform stands in the environment for the toolkit to
            // read.
            ToolkitPlatform platform("xcb");
            EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb");
            platform.restore();
            if (session)
                EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), session);
            else
                EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
            // A change made after restore must outlive the object, so its destruction does not set
            // the variable again.
            setenv("QT_QPA_PLATFORM", "changed later", 1);
        }
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "changed later");
    }
}

} // namespace
