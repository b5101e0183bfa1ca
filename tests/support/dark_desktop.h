#pragma once
// A clerk's dark Plasma colour scheme, as the desktop writes it in the user's configuration
// folder: a program that takes the desktop's colours would draw near-white text on near-black.

#include <fstream>
#include <string>

namespace test_support {

// Writes kdeglobals into `folder` (the XDG_CONFIG_HOME of the program to start).
inline bool writeDarkKdeglobals(const std::string &folder)
{
    std::ofstream kdeglobals(folder + "/kdeglobals");
    for (const char *group : {"View", "Window", "Button", "Selection", "Tooltip"})
        kdeglobals << "[Colors:" << group
                   << "]\nBackgroundNormal=35,38,41\nBackgroundAlternate=49,54,59\n"
                      "ForegroundNormal=252,252,252\nForegroundInactive=161,169,177\n\n";
    kdeglobals << "[General]\nColorScheme=BreezeDark\nwidgetStyle=Breeze\n";
    return static_cast<bool>(kdeglobals.flush());
}

} // namespace test_support
