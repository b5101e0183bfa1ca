/*
 * Picks the display's platform before the application exists, and builds what is held around it:
 * the platform and look kept while it is built, and its command line made from argv0 or the name.
 */
#include "platform/look/toolkit_start.h"

#include <QApplication>

#include <cstdio>

namespace look {

std::optional<std::string> toolkitPlatform(const std::string &program)
{
    const DisplayChoice display = chooseDisplay(program);
    if (display.problem.empty())
        return display.platform;
    std::fprintf(stderr, "%s\n", display.problem.c_str());
    return std::nullopt;
}

ToolkitStart::ToolkitStart(const std::string &platform, std::string name, const char *argv0)
    : m_platform(platform)
    , m_arguments(argv0 ? std::string(argv0) : name)
    , m_name(std::move(name))
{}

void ToolkitStart::started()
{
    // The held platform comes back first; then the look applies the style and palette, and the
    // application is named.
    m_platform.restore();
    m_look.started();
    QApplication::setApplicationName(QString::fromStdString(m_name));
}

} // namespace look
