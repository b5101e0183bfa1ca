#pragma once
// What kalvari-host reads from its command line. The toolkit's own options (-platform wayland,
// -style Windows, ...) are taken and ignored, since the toolkit is never given them.

#include <string>

struct HostOptions {
    std::string caption = "Kalvari";
    bool hidden = false; // the window made but never mapped
    bool ready = false;  // "ready" on standard output once the window exists
    bool help = false;
    // What to say on standard error of an option not known or without its value ("" when all
    // were read); the host then ends with status 2.
    std::string problem;
};

// Options are read as the toolkit writes them: one dash or two, a value after a blank or "=";
// after "--", and words that are no option, nothing is read.
HostOptions readHostOptions(int argc, char **argv);

// The answer to --help, for standard output.
extern const char *const kHostHelp;
