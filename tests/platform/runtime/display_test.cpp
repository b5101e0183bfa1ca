#include "platform/runtime/display.h"

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <optional>
#include <string>

namespace {

const std::string kElsewhere = ". Ejecútelo en una sesión de escritorio, o entre a esta máquina"
                               " con ssh -X desde una que la tenga.";

std::string x11Only(const std::string &platforms)
{
    return "kalvari-host necesita una pantalla gráfica: QT_QPA_PLATFORM indica \"" + platforms
           + "\", y el programa solo se muestra en X11. Ejecútelo con QT_QPA_PLATFORM=xcb (en"
             " un escritorio Wayland, por XWayland).";
}

// Each platform the toolkit may be told, with each display: only X11 shows the windows, and
// only the offscreen and minimal platforms need no display.
TEST(DisplayProblem, SaysWhatTheWindowsNeedBeforeTheToolkitStarts)
{
    QProcess server;
    std::string failure;
    const std::string open = test_support::startXvfb(server, failure).toStdString();
    ASSERT_FALSE(open.empty()) << failure;
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4093"));
    const std::string unset = "kalvari-host necesita una pantalla gráfica: la variable DISPLAY no"
                              " está definida"
                              + kElsewhere;
    const std::string closed = "kalvari-host necesita una pantalla gráfica: no se puede abrir la"
                               " pantalla \":4093\" que indica la variable DISPLAY"
                               + kElsewhere;
    const struct {
        const char *platform; // nullptr: unset
        std::optional<std::string> display;
        std::string said;
    } cases[] = {
        {nullptr, open, ""},
        {nullptr, std::nullopt, unset},
        {nullptr, std::string(), unset},
        {nullptr, ":4093", closed},
        {"", open, ""},
        {"xcb", open, ""},
        {"xcb", ":4093", closed},
        {"xcb:nograb", std::nullopt, unset},
        {"xcb;wayland", ":4093", closed},
        {"offscreen", std::nullopt, ""},
        {"minimal", ":4093", ""},
        {"offscreen:fontengine=freetype", std::nullopt, ""},
        {"wayland", std::nullopt, x11Only("wayland")},
        {"wayland", open, x11Only("wayland")},
        {"wayland;xcb", open, x11Only("wayland;xcb")},
        {"wayland;xcb", std::nullopt, x11Only("wayland;xcb")},
        {"eglfs", open, x11Only("eglfs")},
        {"vnc:size=800x600", std::nullopt, x11Only("vnc:size=800x600")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "(unset)") + ", DISPLAY "
                     + c.display.value_or("(unset)"));
        const test_support::ScopedEnv platform{"QT_QPA_PLATFORM", c.platform};
        const test_support::ScopedEnv display{"DISPLAY", c.display ? c.display->c_str() : nullptr};
        EXPECT_EQ(displayProblem("kalvari-host"), c.said);
    }
    server.terminate();
    server.waitForFinished(3000);
}

} // namespace
