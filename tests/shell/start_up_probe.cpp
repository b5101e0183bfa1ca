// Preloaded into the real program by the start-up test: the first time the program's event
// loop turns, its start-up done, it writes on its output how the toolkit shows its screens
// (how_shown.h), and which of the session's look settings it hands on to the programs it
// starts. It changes nothing in the program.

#include "tests/shell/how_shown.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void tellsHowTheProgramShows()
{
    QTimer::singleShot(0, qApp, [] {
        for (const auto &[name, value] : how_shown::ofThisProgram())
            std::printf("%s: %s\n", name.c_str(), value.c_str());
        for (const char *name : {"QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"}) {
            const char *value = std::getenv(name);
            std::printf("%s: %s\n", name, value ? value : "(sin valor)");
        }
        std::fflush(stdout);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(tellsHowTheProgramShows)
