#include "qt_application.h"

#include "platform/controls/start_up.h"
#include "platform/look/toolkit_look.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cerrno>

namespace test_support {

QApplication &application()
{
    static int argc = 1;
    static char *argv[] = {program_invocation_short_name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = [] {
        look::ToolkitLook toolkitLook;
        auto *a = new QApplication(argc, argv);
        toolkitLook.started();
        controls::installScreenRules();
        return a;
    }();
    return *app;
}

bool applicationOnDisplay(const QByteArray &display, std::string &failure)
{
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    application();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    failure = "the toolkit does not use the display";
    return false;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace test_support
