/*
 * Makes the test executable's single QApplication through the program's own toolkit start-up, on
 * the platform QT_QPA_PLATFORM names or offscreen otherwise, and runs its events for waits.
 */
#include "qt_application.h"

#include "platform/controls/start_up.h"
#include "platform/look/toolkit_start.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

QApplication &application()
{
    // Matters only before the first call; after that the static below already exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit is never deleted, so the application lives until the process exits; aborts when
    // toolkitPlatform finds no platform.
    static QApplication *app = [] {
        const std::optional<std::string> platform = look::toolkitPlatform(
            program_invocation_short_name);
        if (!platform)
            std::abort();
        // Kept to the executable's end, as the programs keep theirs to the end of main.
        auto *toolkit = new look::Toolkit<QApplication>(*platform, program_invocation_short_name);
        controls::installScreenRules();
        return &toolkit->application();
    }();
    return *app;
}

bool applicationOnDisplay(const QByteArray &display, std::string &failure)
{
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    application();
    // An application already made on another platform ends here as a failure.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    failure = "the toolkit does not use the display";
    return false;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Events run in slices of at most 50 ms; done is checked once more after the time runs out, so
    // a change made in the last slice still counts.
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace test_support
